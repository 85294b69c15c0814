#include "formats/hdf5/writer.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "runtime/printable.hpp"
#include "runtime/stop.hpp"

namespace cov::formats::hdf5 {

namespace {

// A scalar attribute, or a one-dimensional one of `count` values.
bool put_attribute(hid_t object, const char* name, hid_t type, const void* value,
                   std::optional<hsize_t> count = std::nullopt) {
  Id space = space_id(count ? H5Screate_simple(1, &*count, nullptr) : H5Screate(H5S_SCALAR));
  Id a = attribute_id(H5Acreate2(object, name, type, space.get(), H5P_DEFAULT, H5P_DEFAULT));
  return a.valid() && H5Awrite(a.get(), type, value) >= 0;
}

// Texts of fixed length, UTF-8, as OpenMC writes its attributes (h5py reads
// them as bytes): kept in the attribute itself, where a variable-length text
// would go to the file's global heap, a structure that a damaged file can
// make the library loop on.
bool put_text(hid_t object, const char* name, std::string_view text) {
  const std::string shown = without_control_bytes(text);
  Id type = type_id(H5Tcopy(H5T_C_S1));
  H5Tset_size(type.get(), std::max<std::size_t>(shown.size(), 1));
  H5Tset_strpad(type.get(), H5T_STR_NULLPAD);
  H5Tset_cset(type.get(), H5T_CSET_UTF8);
  std::string value = shown;
  value.resize(std::max<std::size_t>(shown.size(), 1), '\0');
  return put_attribute(object, name, type.get(), value.data());
}

bool put_int(hid_t object, const char* name, int v) {
  return put_attribute(object, name, H5T_NATIVE_INT, &v);
}

bool put_double(hid_t object, const char* name, double v) {
  return put_attribute(object, name, H5T_NATIVE_DOUBLE, &v);
}

bool put_ints(hid_t object, const char* name, const std::vector<int>& v) {
  return put_attribute(object, name, H5T_NATIVE_INT, v.data(), v.size());
}

// What a block is, on the dataset that holds it: its reactions, the case and
// its title, and which deviations it lacks.
bool put_block(hid_t d, const Material& m, const Block& b) {
  bool written = put_int(d, "MAT", m.MAT) && put_int(d, "MT", b.MT) && put_int(d, "MAT1", b.MAT1) &&
                 put_int(d, "MT1", b.MT1);
  if (b.number > 0) written = written && put_int(d, "case", b.number);
  if (b.mode >= 0) written = written && put_int(d, "mode", b.mode);
  if (!b.title.empty()) written = written && put_text(d, "title", b.title);
  if (b.row == DeviationSource::Absent) written = written && put_text(d, "row_deviation", "absent");
  if (b.column == DeviationSource::Absent) {
    written = written && put_text(d, "column_deviation", "absent");
  }
  return written;
}

}  // namespace

Writer::Writer(const std::string& path, const std::string& shown, const Source& source,
               const WriteSettings& settings)
    : shown_(shown), settings_(settings) {
  silence_library_errors();
  Id access = property_id(H5Pcreate(H5P_FILE_ACCESS));
  // The file is new and the run's own: no other process opens it.
  H5Pset_file_locking(access.get(), false, true);
  // The object headers and chunk indexes of HDF5 1.10 (which h5py, OpenMC
  // and every reader since 2016 read): a tenth of the size of the earliest
  // ones for the many small datasets of a file.
  H5Pset_libver_bounds(access.get(), H5F_LIBVER_V110, H5F_LIBVER_LATEST);
  // No times in the root group either (its creation list is the file's).
  Id create = property_id(H5Pcreate(H5P_FILE_CREATE));
  H5Pset_obj_track_times(create.get(), false);
  file_ = file_id(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, create.get(), access.get()));
  if (!file_.valid()) fail("cannot be created");
  const hid_t root = file_.get();
  if (!put_text(root, "format", kFormatName) || !put_int(root, "format_version", kFormatVersion) ||
      !put_text(root, "source_file", source.file) || !put_text(root, "source_kind", source.kind) ||
      !put_text(root, "title", source.title) || !put_text(root, "holds", source.holds)) {
    fail("cannot be written");
  }
}

void Writer::fail(const std::string& what) const {
  const std::string reason = library_reason();
  io_failure(shown_ + ": " + what + (reason.empty() ? "" : " (HDF5: " + reason + ")"));
}

Id Writer::group(const std::string& path) {
  // The groups on the way are made as they are needed, without times in
  // them: the same data make the same bytes.
  Id create = property_id(H5Pcreate(H5P_GROUP_CREATE));
  H5Pset_obj_track_times(create.get(), false);
  Id g = group_id(H5Gopen2(file_.get(), "/", H5P_DEFAULT));
  for (std::size_t from = 1; from < path.size();) {
    const std::size_t slash = std::min(path.find('/', from), path.size());
    const std::string name = path.substr(from, slash - from);
    const htri_t there = H5Lexists(g.get(), name.c_str(), H5P_DEFAULT);
    g = group_id(there > 0
                     ? H5Gopen2(g.get(), name.c_str(), H5P_DEFAULT)
                     : H5Gcreate2(g.get(), name.c_str(), H5P_DEFAULT, create.get(), H5P_DEFAULT));
    if (!g.valid()) fail("cannot be written: group " + path.substr(0, slash));
    from = slash + 1;
  }
  return g;
}

Id Writer::dataset(const std::string& path, hid_t file_type, hid_t memory_type, const void* values,
                   std::size_t rows, std::size_t columns) {
  const std::size_t rank = columns == 0 ? 1 : 2;
  const hsize_t dims[2] = {rows, columns};
  Id space = space_id(H5Screate_simple(static_cast<int>(rank), dims, nullptr));
  Id create = property_id(H5Pcreate(H5P_DATASET_CREATE));
  H5Pset_obj_track_times(create.get(), false);
  if (settings_.deflate > 0 && rows * std::max<std::size_t>(columns, 1) >= kChunkedValues) {
    // Chunks of whole rows (of single values for a vector).
    const std::size_t row_bytes = std::max<std::size_t>(columns, 1) * H5Tget_size(file_type);
    const hsize_t chunk[2] = {std::clamp<std::size_t>(kChunkBytes / row_bytes, 1, rows), columns};
    if (H5Pset_chunk(create.get(), static_cast<int>(rank), chunk) < 0 ||
        H5Pset_shuffle(create.get()) < 0 ||
        H5Pset_deflate(create.get(), static_cast<unsigned>(settings_.deflate)) < 0) {
      fail("cannot be written: dataset " + path);
    }
  }
  const std::size_t slash = path.rfind('/');
  Id parent = group(path.substr(0, slash));
  Id d = dataset_id(H5Dcreate2(parent.get(), path.substr(slash + 1).c_str(), file_type, space.get(),
                               H5P_DEFAULT, create.get(), H5P_DEFAULT));
  if (!d.valid() || H5Dwrite(d.get(), memory_type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values) < 0) {
    fail("cannot be written: dataset " + path);
  }
  return d;
}

Id Writer::dataset(const std::string& path, std::span<const double> values, std::size_t rows,
                   std::size_t columns) {
  return dataset(path, H5T_IEEE_F64LE, H5T_NATIVE_DOUBLE, values.data(), rows, columns);
}

void Writer::material(const Material& m) {
  Id g = group("/" + m.name);
  bool written = put_int(g.get(), "MAT", m.MAT);
  if (m.ZA != 0) written = written && put_double(g.get(), "ZA", m.ZA);
  if (m.ZA != 0 && m.ZA_from_MAT) written = written && put_text(g.get(), "ZA_origin", "MAT");
  if (m.AWR != 0) written = written && put_double(g.get(), "AWR", m.AWR);
  Id mf33 = group(mf33_path(m));
  written = written && put_text(mf33.get(), "kind", values_name(m.values)) &&
            put_text(mf33.get(), "source_file", m.source.file) &&
            put_text(mf33.get(), "source_kind", m.source.kind);
  if (!written) fail("cannot be written: group /" + m.name);
  dataset(mf33_path(m) + "/energy", m.energy, m.energy.size(), 0);
  dataset(mf33_path(m) + "/reactions", H5T_STD_I32LE, H5T_NATIVE_INT, m.reactions.data(),
          m.reactions.size(), 0);
}

void Writer::covariance(const Material& m, const Block& b, std::span<const double> values) {
  const auto n = static_cast<std::size_t>(m.groups());
  const std::string path = covariance_path(m, b);
  Id d = dataset(path, values, n, n);
  if (!put_text(d.get(), "kind", values_name(m.values)) ||
      !put_text(d.get(), "origin", b.covariance_origin) || !put_block(d.get(), m, b)) {
    fail("cannot be written: dataset " + path);
  }
}

void Writer::correlation(const Material& m, const Block& b, std::span<const double> values) {
  const auto n = static_cast<std::size_t>(m.groups());
  const std::string path = correlation_path(m, b);
  Id d = dataset(path, values, n, n);
  // A block without a covariance says here what it is.
  if (!put_text(d.get(), "kind", "correlation") ||
      !put_text(d.get(), "origin", b.correlation_origin) ||
      (!b.has_covariance && !put_block(d.get(), m, b))) {
    fail("cannot be written: dataset " + path);
  }
}

void Writer::deviation(const Material& m, int MT, std::span<const double> values,
                       std::string_view origin) {
  Id d = dataset(deviation_path(m, MT), values, values.size(), 0);
  if (!put_text(d.get(), "origin", origin)) fail("cannot be written: " + deviation_path(m, MT));
}

void Writer::block_deviation(const Material& m, const Block& b, Side side,
                             std::span<const double> values, std::string_view origin) {
  const std::string path = block_deviation_path(m, b, side);
  Id d = dataset(path, values, values.size(), 0);
  if (!put_text(d.get(), "origin", origin)) fail("cannot be written: " + path);
}

void Writer::cross_section(const Material& m, int MT, std::span<const double> values) {
  dataset(cross_section_path(m, MT), values, values.size(), 0);
}

void Writer::factor(const Material& m, const Factor& f, std::span<const double> values) {
  Id d = dataset(factor_path(m), values, static_cast<std::size_t>(f.rows),
                 static_cast<std::size_t>(f.columns));
  if (!put_text(d.get(), "method", f.method) || !put_text(d.get(), "repair", f.repair) ||
      !put_ints(d.get(), "reactions", f.reactions)) {
    fail("cannot be written: " + factor_path(m));
  }
}

void Writer::close() {
  if (!file_.close()) fail("cannot be written");
}

}  // namespace cov::formats::hdf5
