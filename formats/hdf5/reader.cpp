/*
 * Opens an HDF5 covariance file, from disk or from an image in memory, and indexes it at once:
 * both constructors go through open() to read_index(), which builds a Material for each group that
 * holds mf33. The index keeps names, attributes, energy boundaries and block lists; the matrices
 * and vectors stay in the file until covariance(), deviation() and their like fetch them through
 * values(). Objects does the checked library calls, and sizes, types and links are tested before
 * data is used. A failure ends in fail_at as one line naming the file and the object.
 */
#include "formats/hdf5/reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "runtime/printable.hpp"
#include "runtime/stop.hpp"

namespace cov::formats::hdf5 {

namespace {

// Deflate writes at least one byte for every 1032 it stands for; a little
// more allows for the chunks' own overhead.
constexpr double kMostExpansion = 1100;
// Claims of up to 65536 bytes (8192 doubles) are not compared with the stored size: a buffer that
// small does no harm even if the claim is false.
constexpr hsize_t kSmallestBound = 1 << 16;

// The caller has built `what` before this runs, so a reason taken from the library's stack is
// already in the text when the stack is emptied. An empty `where` drops the comma too: "a.h5: no
// dataset /x" against "a.h5, group /x: ...".
[[noreturn]] void fail_at(const std::string& shown, const std::string& where,
                          const std::string& what) {
  library_reason();  // cleared: the line says it all
  io_failure(shown + (where.empty() ? "" : ", " + where) + ": " + what);
}

// The whole name must be a number that to_string writes back unchanged. Each number thus has one
// spelling, and a path rebuilt from the integers, as covariance_path does, is the path that was
// found in the file.
std::optional<int> integer_name(std::string_view name) {
  int v = 0;
  const auto r = std::from_chars(name.data(), name.data() + name.size(), v);
  if (r.ec != std::errc() || r.ptr != name.data() + name.size() || v < 0) return std::nullopt;
  if (std::to_string(v) != name) return std::nullopt;  // "02", "+2"
  return v;
}

// The names of the links of a group, in increasing order of name; a link
// that is not a hard link (a soft or an external one) is refused.
struct LinkNames {
  std::vector<std::string> names;
  std::string refused;
};
// Returning 1 stops the iteration early without counting as an error, since H5Literate passes a
// positive value on. links() therefore has to look at `refused` as well as at a negative result.
herr_t collect_link(hid_t, const char* name, const H5L_info_t* info, void* data) {
  auto* out = static_cast<LinkNames*>(data);
  if (info->type != H5L_TYPE_HARD) {
    out->refused = name;
    return 1;
  }
  out->names.emplace_back(name);
  return 0;
}

// External links are never followed.
herr_t refuse_external_link(const char*, const char*, const char*, const char*, unsigned*, hid_t,
                            void*) {
  // A negative value makes the library give up the traversal, so opening a path through such a
  // link fails.
  return -1;
}

enum class Kind { None, Group, Dataset, Other };

// How a text reads on a message line: without control bytes, and short.
std::string quoted(std::string_view text) {
  // The cut comes before the escaping, so 60 counts bytes of the raw text; the shown form can be
  // longer.
  std::string shown = printable(text.substr(0, 60));
  if (text.size() > 60) shown += "...";
  return "\"" + shown + "\"";
}

}  // namespace

// The objects of the open file as the reader walks them: each named by its
// path, each failure a line naming it.
class Objects {
 public:
  Objects(hid_t file, hid_t links, const std::string& shown)
      : file_(file), links_(links), shown_(shown) {}

  [[noreturn]] void fail(const std::string& where, const std::string& what) const {
    fail_at(shown_, where, what);
  }

  // Tells what stands at a path, and is the probe for the optional parts of the layout: a missing
  // object is an answer, not a failure.
  Kind kind(const std::string& path) const {
    const htri_t there = H5Lexists(file_, path.c_str(), links_);
    // The library reports an error, rather than a plain no, when a group on the way to the last
    // link is missing. Both count as None, and the stack is emptied so that a later reason() does
    // not report this probe.
    if (there <= 0) {
      library_reason();
      return Kind::None;
    }
    Id o = {H5Oopen(file_, path.c_str(), links_), H5Oclose};
    // A link that is there but does not open stops the run; returning None would pass damage off
    // as an absent object.
    if (!o.valid()) fail(object_word(path), "cannot be opened (" + reason() + ")");
    switch (H5Iget_type(o.get())) {
      case H5I_GROUP:
        return Kind::Group;
      case H5I_DATASET:
        return Kind::Dataset;
      default:
        return Kind::Other;
    }
  }

  Id group(const std::string& path) const {
    if (kind(path) != Kind::Group) fail("", "no group " + path + " (" + expected_layout() + ")");
    Id g = group_id(H5Gopen2(file_, path.c_str(), H5P_DEFAULT));
    if (!g.valid()) fail("group " + path, "cannot be opened (" + reason() + ")");
    return g;
  }

  std::vector<std::string> links(const std::string& path) const {
    Id g = group(path);
    LinkNames out;
    hsize_t at = 0;
    // H5_ITER_INC over the name index gives the order of strings, in which "102" comes before
    // "18". Callers that need numeric order sort afterwards.
    if (H5Literate(g.get(), H5_INDEX_NAME, H5_ITER_INC, &at, collect_link, &out) < 0) {
      fail("group " + path, "cannot be read (" + reason() + ")");
    }
    if (!out.refused.empty()) {
      fail("group " + path, "the link " + quoted(out.refused) +
                                " is a soft or external link; covariance files hold their "
                                "objects themselves");
    }
    return out.names;
  }

  Id dataset(const std::string& path) const {
    if (kind(path) != Kind::Dataset) fail("", "no dataset " + path);
    // kind() has gone over the path with links_, which refuses external links, before this open
    // with the default properties.
    Id d = dataset_id(H5Dopen2(file_, path.c_str(), H5P_DEFAULT));
    if (!d.valid()) fail("dataset " + path, "cannot be opened (" + reason() + ")");
    return d;
  }

  // The extents of a dataset, checked against what the caller expects
  // (columns 0: a vector), and that it holds numbers of class `cls`.
  std::vector<hsize_t> extents(hid_t d, const std::string& path, H5T_class_t cls) const {
    // Tests only the number class and that the rank is at most 2; comparing the extents is left to
    // the caller. A scalar comes back as an empty vector, which callers refuse by testing
    // dims.size().
    Id type = type_id(H5Dget_type(d));
    const H5T_class_t found = H5Tget_class(type.get());
    if (found != cls) {
      fail("dataset " + path,
           cls == H5T_FLOAT ? "floating-point numbers expected" : "integers expected");
    }
    Id space = space_id(H5Dget_space(d));
    const int rank = H5Sget_simple_extent_ndims(space.get());
    if (rank < 0 || rank > 2) fail("dataset " + path, "a vector or a matrix expected");
    std::vector<hsize_t> dims(static_cast<std::size_t>(rank));
    if (rank > 0) H5Sget_simple_extent_dims(space.get(), dims.data(), nullptr);
    return dims;
  }

  // Refuses data kept outside the file, and a claimed size that the bytes the
  // file stores for the dataset cannot hold.
  void check_storage(hid_t d, const std::string& path, hsize_t bytes) const {
    // Callers run this before they allocate the buffer, so a false extent in a damaged file cannot
    // ask for memory out of proportion to the file.
    Id create = property_id(H5Dget_create_plist(d));
    const H5D_layout_t layout = H5Pget_layout(create.get());
    if (layout == H5D_VIRTUAL || H5Pget_external_count(create.get()) > 0) {
      fail("dataset " + path, "its values are kept in other files; covariance files hold them");
    }
    if (bytes <= kSmallestBound) return;
    const hsize_t stored = H5Dget_storage_size(d);
    hsize_t file_size = 0;
    H5Fget_filesize(file_, &file_size);
    // With 500 bytes stored, at most 550000 bytes of values are believed, so a claim of 1 MiB
    // (1048576) is refused; with 1000 stored the bound is 1100000 and it passes. The product is
    // taken in double so that it cannot wrap. If the file size query fails, file_size stays 0 and
    // anything stored is refused.
    if (stored > file_size ||
        static_cast<double>(bytes) > kMostExpansion * static_cast<double>(stored)) {
      fail("dataset " + path, std::to_string(bytes) +
                                  " bytes of values claimed, of which the file "
                                  "stores " +
                                  std::to_string(stored) + " (a damaged file)");
    }
  }

  // An absent attribute gives nullopt, for which callers put in a default; one that is present but
  // is not a single text stops the run. number() and integer() follow the same rule.
  std::optional<std::string> text(hid_t object, const char* name, const std::string& where) const {
    Id a = attribute(object, name);
    if (!a.valid()) return std::nullopt;
    Id type = type_id(H5Aget_type(a.get()));
    if (H5Tget_class(type.get()) != H5T_STRING)
      fail(where, attribute_word(name) + ": text expected");
    Id space = space_id(H5Aget_space(a.get()));
    if (H5Sget_simple_extent_npoints(space.get()) != 1) {
      fail(where, attribute_word(name) + ": one text expected");
    }
    std::string out;
    if (H5Tis_variable_str(type.get()) > 0) {
      Id memory = type_id(H5Tcopy(H5T_C_S1));
      H5Tset_size(memory.get(), H5T_VARIABLE);
      // The memory type takes the character set of the file's type, so the read asks for no
      // conversion between ASCII and UTF-8.
      H5Tset_cset(memory.get(), H5Tget_cset(type.get()));
      char* value = nullptr;
      if (H5Aread(a.get(), memory.get(), &value) < 0)
        fail(where, attribute_word(name) + unreadable());
      if (value) out = value;
      // The library allocated this string, so the library must free it, after the copy into `out`.
      // A null value leaves `out` empty.
      H5free_memory(value);
    } else {
      const std::size_t size = H5Tget_size(type.get());
      if (size == 0 || size > (1u << 16)) fail(where, attribute_word(name) + ": text expected");
      std::vector<char> value(size);
      if (H5Aread(a.get(), type.get(), value.data()) < 0) {
        fail(where, attribute_word(name) + unreadable());
      }
      // A fixed-length text that fills its field has no closing zero byte, so the length is
      // bounded by the field's size.
      out.assign(value.data(), strnlen(value.data(), size));
    }
    return out;
  }

  // An integer or a real attribute, one value.
  std::optional<double> number(hid_t object, const char* name, const std::string& where) const {
    Id a = attribute(object, name);
    if (!a.valid()) return std::nullopt;
    Id type = type_id(H5Aget_type(a.get()));
    const H5T_class_t cls = H5Tget_class(type.get());
    Id space = space_id(H5Aget_space(a.get()));
    if ((cls != H5T_INTEGER && cls != H5T_FLOAT) ||
        H5Sget_simple_extent_npoints(space.get()) != 1) {
      fail(where, attribute_word(name) + ": one number expected");
    }
    double v = 0;
    // The library converts on reading, so integers and floats of any width arrive as a double.
    if (H5Aread(a.get(), H5T_NATIVE_DOUBLE, &v) < 0)
      fail(where, attribute_word(name) + unreadable());
    if (!std::isfinite(v)) fail(where, attribute_word(name) + ": a finite number expected");
    return v;
  }

  std::optional<int> integer(hid_t object, const char* name, const std::string& where) const {
    const std::optional<double> v = number(object, name, where);
    if (!v) return std::nullopt;
    // The bound of 1e9 lies below the largest int, 2147483647, so the cast cannot overflow;
    // number() has already refused NaN and infinity. 33.0 gives 33 and 33.5 is refused; negative
    // whole numbers pass.
    if (*v != std::floor(*v) || std::fabs(*v) > 1e9) {
      fail(where, attribute_word(name) + ": a whole number expected");
    }
    return static_cast<int>(*v);
  }

  std::vector<int> integers(hid_t object, const char* name, const std::string& where) const {
    Id a = attribute(object, name);
    // An absent attribute and one with no elements both give an empty list.
    if (!a.valid()) return {};
    Id type = type_id(H5Aget_type(a.get()));
    Id space = space_id(H5Aget_space(a.get()));
    const hssize_t n = H5Sget_simple_extent_npoints(space.get());
    // A negative n is a failed query; the upper limit of 1048576 keeps the allocation below small.
    if (H5Tget_class(type.get()) != H5T_INTEGER || n < 0 || n > (1 << 20)) {
      fail(where, attribute_word(name) + ": integers expected");
    }
    std::vector<int> v(static_cast<std::size_t>(n));
    if (n > 0 && H5Aread(a.get(), H5T_NATIVE_INT, v.data()) < 0) {
      fail(where, attribute_word(name) + unreadable());
    }
    return v;
  }

  // Empties the library's stack as it reads it, so call it once for a failure and before any other
  // library call that could replace the message.
  std::string reason() const {
    const std::string r = library_reason();
    return r.empty() ? "the HDF5 library gives no reason" : "HDF5: " + r;
  }

 private:
  Id attribute(hid_t object, const char* name) const {
    // An invalid Id stands for "not there"; an attribute that exists but cannot be opened never
    // reaches the caller that way, since fail() does not return.
    if (H5Aexists(object, name) <= 0) {
      library_reason();
      return {};
    }
    Id a = attribute_id(H5Aopen(object, name, H5P_DEFAULT));
    if (!a.valid()) fail("", attribute_word(name) + " cannot be opened (" + reason() + ")");
    return a;
  }
  std::string unreadable() const { return " cannot be read (" + reason() + ")"; }
  static std::string attribute_word(const char* name) { return std::string("attribute ") + name; }
  static std::string object_word(const std::string& path) { return "object " + path; }
  static std::string expected_layout() {
    return "covtool's HDF5 files hold /<material>/covariance/mf33";
  }

  // Borrowed, not owned: the Reader keeps both identifiers open, and shown_ is a reference to its
  // string. An Objects must not outlive the Reader's members.
  hid_t file_, links_;
  const std::string& shown_;
};

// The library's printing must be off before the first call that can fail. The result of H5Fopen is
// not tested here: an invalid identifier goes on to open(), which words the failure for both
// constructors.
Reader::Reader(const std::string& path, const std::string& shown) : shown_(shown) {
  silence_library_errors();
  Id access = property_id(H5Pcreate(H5P_FILE_ACCESS));
  // A read takes no lock: a file on a read-only or network file system opens.
  H5Pset_file_locking(access.get(), false, true);
  file_ = file_id(H5Fopen(path.c_str(), H5F_ACC_RDONLY, access.get()));
  open();
}

// The core driver keeps the file in memory, growing in steps of 64 KiB, and the 0 turns off its
// backing store, so nothing is written to disk. `shown` serves as the file's name.
Reader::Reader(std::span<const char> image, const std::string& shown) : shown_(shown) {
  silence_library_errors();
  Id access = property_id(H5Pcreate(H5P_FILE_ACCESS));
  H5Pset_fapl_core(access.get(), 1 << 16, 0);
  // The library keeps a copy of the image: `image` may go once this returns.
  if (!image.empty())
    H5Pset_file_image(access.get(), const_cast<char*>(image.data()), image.size());
  file_ = file_id(H5Fopen(shown.c_str(), H5F_ACC_RDONLY, access.get()));
  open();
}

void Reader::fail(const std::string& where, const std::string& what) const {
  fail_at(shown_, where, what);
}

void Reader::open() {
  if (!file_.valid()) {
    // Fetched before fail(), which empties the stack.
    const std::string reason = library_reason();
    fail("",
         "not an HDF5 file that can be read" + (reason.empty() ? "" : " (HDF5: " + reason + ")"));
  }
  // links_ has to be ready before read_index(), whose Objects uses it for each lookup by path.
  links_ = property_id(H5Pcreate(H5P_LINK_ACCESS));
  H5Pset_elink_cb(links_.get(), refuse_external_link, nullptr);
  read_index();
}

void Reader::read_index() {
  const Objects o(file_.get(), links_.get(), shown_);
  const hid_t root = file_.get();
  // The format attribute is optional: without it the file is judged by its groups alone and
  // format_version is not looked at. With it, a missing version and lower versions are accepted.
  if (const auto format = o.text(root, "format", "the root group")) {
    if (*format != kFormatName) {
      fail("the root group",
           "attribute format is " + quoted(*format) + ", not \"" + std::string(kFormatName) + "\"");
    }
    const std::optional<int> version = o.integer(root, "format_version", "the root group");
    if (version && *version > kFormatVersion) {
      fail("the root group", "format_version " + std::to_string(*version) +
                                 ": this covtool reads versions up to " +
                                 std::to_string(kFormatVersion));
    }
  }
  // Read before the materials, because read_material falls back on source_.file and source_.kind.
  source_.file = o.text(root, "source_file", "the root group").value_or("");
  source_.kind = o.text(root, "source_kind", "the root group").value_or("");
  source_.title = o.text(root, "title", "the root group").value_or("");
  source_.holds = o.text(root, "holds", "the root group").value_or("");
  for (const std::string& name : o.links("/")) {
    // Other objects at the root, and groups without covariance/mf33, are passed over, so a file
    // may carry further data beside the covariances.
    if (o.kind("/" + name) != Kind::Group) continue;
    if (o.kind("/" + name + "/covariance/mf33") != Kind::Group) continue;
    materials_.push_back(read_material(name));
  }
  if (materials_.empty()) {
    fail("",
         "an HDF5 file without covariances in covtool's layout (no group "
         "/<material>/covariance/mf33)");
  }
  // The blocks of another material name it by its group.
  for (Material& m : materials_) {
    // This needs a second pass because a block can name a material that is read later: a block of
    // U235 with U238 finds no U238 while the first is being read.
    for (Block& b : m.blocks) {
      if (b.other.empty()) {
        b.MAT1 = m.MAT;
        continue;
      }
      const auto other = std::find_if(materials_.begin(), materials_.end(),
                                      [&](const Material& x) { return x.name == b.other; });
      if (other == materials_.end()) {
        fail("group " + mf33_path(m) + "/" + std::to_string(b.MT) + "/" + b.other,
             "no material group /" + b.other + " in the file");
      }
      b.MAT1 = other->MAT;
    }
  }
}

// Fills one Material in a fixed order: the energy boundaries come early because groups() is
// derived from them, and read_lists comes last because it goes through the finished blocks.
Material Reader::read_material(const std::string& name) {
  const Objects o(file_.get(), links_.get(), shown_);
  Material m;
  m.name = name;
  const std::string where = "group /" + name;
  Id g = o.group("/" + name);
  const std::optional<int> MAT = o.integer(g.get(), "MAT", where);
  if (!MAT) fail(where, "attribute MAT (the material's number) expected");
  m.MAT = *MAT;
  m.ZA = o.number(g.get(), "ZA", where).value_or(0);
  if (const auto origin = o.text(g.get(), "ZA_origin", where)) {
    if (*origin != "MAT") fail(where, "attribute ZA_origin \"MAT\" expected");
    // Without a ZA, or with ZA 0, there is nothing derived to mark, so the flag stays false.
    m.ZA_from_MAT = m.ZA != 0;
  }
  m.AWR = o.number(g.get(), "AWR", where).value_or(0);
  const std::string mf33 = mf33_path(m);
  Id group = o.group(mf33);
  // A missing kind means relative; an unknown one is refused, since the numbers would otherwise be
  // taken in the wrong sense.
  const std::string kind = o.text(group.get(), "kind", "group " + mf33).value_or("relative");
  if (kind == "relative") {
    m.values = Values::Relative;
  } else if (kind == "absolute") {
    m.values = Values::Absolute;
  } else if (kind == "correlation") {
    m.values = Values::Correlation;
  } else {
    fail("group " + mf33, "attribute kind is " + quoted(kind) +
                              "; \"relative\", \"absolute\" or \"correlation\" expected");
  }
  m.source.file = o.text(group.get(), "source_file", "group " + mf33).value_or(source_.file);
  m.source.kind = o.text(group.get(), "source_kind", "group " + mf33).value_or(source_.kind);

  // 0 rows asks for a vector of any length: the group count is not known until this has been read.
  m.energy = values(mf33 + "/energy", 0, 0);
  if (m.energy.size() < 2) fail("dataset " + mf33 + "/energy", "at least 2 boundaries expected");
  for (std::size_t k = 0; k < m.energy.size(); ++k) {
    // The first boundary may be 0, but equal neighbours are refused, since they would make a group
    // of no width. For 0, 1, 1 the message names value 3, counting from 1.
    if (m.energy[k] < 0 || (k > 0 && !(m.energy[k] > m.energy[k - 1]))) {
      fail("dataset " + mf33 + "/energy, value " + std::to_string(k + 1),
           "boundaries in increasing energy, eV, expected");
    }
  }
  {
    const std::string path = mf33 + "/reactions";
    Id d = o.dataset(path);
    const std::vector<hsize_t> dims = o.extents(d.get(), path, H5T_INTEGER);
    if (dims.size() != 1 || dims[0] > (1 << 16))
      fail("dataset " + path, "a vector of MT numbers expected");
    // Counts 4 bytes for each value, the int32 of the layout; the limit of 65536 entries above
    // makes that 262144 bytes at most.
    o.check_storage(d.get(), path, dims[0] * 4);
    m.reactions.resize(dims[0]);
    if (dims[0] > 0 &&
        H5Dread(d.get(), H5T_NATIVE_INT, H5S_ALL, H5S_ALL, H5P_DEFAULT, m.reactions.data()) < 0) {
      fail("dataset " + path, "cannot be read (" + o.reason() + ")");
    }
  }
  // Covariances go first: take() lets a correlation supply the case number, mode and title only
  // when the block has no covariance.
  read_blocks(m, mf33, false);
  if (o.kind(mf33 + "/correlation") == Kind::Group) read_blocks(m, mf33 + "/correlation", true);
  // Puts the blocks in the order of their case numbers instead of that of the link names; blocks
  // without a number have 0 and come first. The remaining keys settle ties.
  std::sort(m.blocks.begin(), m.blocks.end(), [](const Block& a, const Block& b) {
    return std::tie(a.number, a.MT, a.other, a.MT1) < std::tie(b.number, b.MT, b.other, b.MT1);
  });
  read_lists(m);
  return m;
}

// Walks <MT>/<MT1> and <MT>/<name1>/<MT1> below `tree`, and serves both the covariances and the
// correlation tree. It records only what each dataset's attributes say; the values are not read.
void Reader::read_blocks(Material& m, const std::string& tree, bool correlations) {
  const Objects o(file_.get(), links_.get(), shown_);
  auto take = [&](int MT, const std::string& other, int MT1, const std::string& path) {
    Id d = o.dataset(path);
    const std::string where = "dataset " + path;
    // A block present in both trees must end up as one entry, so it is looked up by MT, `other`
    // and MT1 before a new one is added.
    auto found = std::find_if(m.blocks.begin(), m.blocks.end(), [&](const Block& b) {
      return b.MT == MT && b.other == other && b.MT1 == MT1;
    });
    if (found == m.blocks.end()) {
      Block b;
      b.MT = MT;
      b.other = other;
      b.MT1 = MT1;
      m.blocks.push_back(b);
      // push_back can move the vector's storage, which would leave the old iterator dangling.
      found = m.blocks.end() - 1;
    }
    Block& b = *found;
    const std::string origin = o.text(d.get(), "origin", where).value_or("stored");
    if (correlations) {
      b.has_correlation = true;
      b.correlation_origin = origin;
    } else {
      b.has_covariance = true;
      b.covariance_origin = origin;
    }
    if (!correlations || !b.has_covariance) {
      b.number = o.integer(d.get(), "case", where).value_or(b.number);
      b.mode = o.integer(d.get(), "mode", where).value_or(b.mode);
      b.title = o.text(d.get(), "title", where).value_or(b.title);
      // An absent attribute compares unequal to the text, so the side keeps its default, Reaction.
      if (o.text(d.get(), "row_deviation", where) == "absent") b.row = DeviationSource::Absent;
      if (o.text(d.get(), "column_deviation", where) == "absent")
        b.column = DeviationSource::Absent;
    }
  };
  for (const std::string& row : o.links(tree)) {
    const std::optional<int> MT = integer_name(row);
    if (!MT) continue;  // energy, reactions, deviation, ...
    const std::string row_path = tree + "/" + row;
    if (o.kind(row_path) != Kind::Group) {
      fail("", row_path + ": a group of the blocks of MT " + row + " expected");
    }
    for (const std::string& column : o.links(row_path)) {
      const std::string path = row_path + "/" + column;
      // A numeric name is a block within the same material; any other must be a group named for
      // the second material, whose existence read_index checks later.
      if (const std::optional<int> MT1 = integer_name(column)) {
        take(*MT, "", *MT1, path);
        continue;
      }
      if (o.kind(path) != Kind::Group) fail("", path + ": a block named by its MT1 expected");
      for (const std::string& other_column : o.links(path)) {
        const std::optional<int> MT1 = integer_name(other_column);
        // The layout goes no deeper, so here a name that is no number is an error and not
        // something to skip.
        if (!MT1) fail("", path + "/" + other_column + ": a block named by its MT1 expected");
        take(*MT, column, *MT1, path + "/" + other_column);
      }
    }
  }
}

void Reader::read_lists(Material& m) {
  const Objects o(file_.get(), links_.get(), shown_);
  const std::string mf33 = mf33_path(m);
  auto reactions_of = [&](const std::string& tree) {
    std::vector<int> MTs;
    // The list trees are optional: a missing one gives an empty list.
    if (o.kind(tree) != Kind::Group) return MTs;
    for (const std::string& name : o.links(tree)) {
      const std::optional<int> MT = integer_name(name);
      if (!MT) fail("", tree + "/" + name + ": a dataset named by its MT expected");
      MTs.push_back(*MT);
    }
    std::sort(MTs.begin(), MTs.end());
    return MTs;
  };
  for (int MT : reactions_of(mf33 + "/deviation")) {
    const std::string path = deviation_path(m, MT);
    Id d = o.dataset(path);
    m.deviations.emplace_back(MT, o.text(d.get(), "origin", "dataset " + path).value_or("stored"));
  }
  m.cross_sections = reactions_of(mf33 + "/cross_section");
  // Runs after read_blocks, so a vector stored for the block itself sets Own over the Reaction or
  // Absent noted there. Sides without such a dataset keep what they had.
  for (Block& b : m.blocks) {
    for (Side side : {Side::Row, Side::Column}) {
      const std::string path = block_deviation_path(m, b, side);
      if (o.kind(path) != Kind::Dataset) continue;
      Id d = o.dataset(path);
      (side == Side::Row ? b.row : b.column) = DeviationSource::Own;
      (side == Side::Row ? b.row_origin : b.column_origin) =
          o.text(d.get(), "origin", "dataset " + path).value_or("stored");
    }
  }
  const std::string factor = factor_path(m);
  if (o.kind(factor) == Kind::Dataset) {
    Id d = o.dataset(factor);
    const std::string where = "dataset " + factor;
    const std::vector<hsize_t> dims = o.extents(d.get(), factor, H5T_FLOAT);
    // Rows are at most 16777216 and columns at most as many, so both casts to int below are exact.
    if (dims.size() != 2 || dims[0] > (1u << 24) || dims[1] > dims[0]) {
      fail(where, "a matrix of at most as many columns as rows expected");
    }
    Factor f;
    f.method = o.text(d.get(), "method", where).value_or("");
    f.repair = o.text(d.get(), "repair", where).value_or("");
    f.reactions = o.integers(d.get(), "reactions", where);
    f.rows = static_cast<int>(dims[0]);
    f.columns = static_cast<int>(dims[1]);
    m.factor = f;
  }
}

// Every array of doubles is read here. `rows` and `columns` say what is expected: 0 rows any
// vector, 0 columns a vector of `rows` values, otherwise a matrix of exactly that shape.
std::vector<double> Reader::values(const std::string& path, std::size_t rows,
                                   std::size_t columns) const {
  const Objects o(file_.get(), links_.get(), shown_);
  Id d = o.dataset(path);
  const std::vector<hsize_t> dims = o.extents(d.get(), path, H5T_FLOAT);
  const std::string where = "dataset " + path;
  // rows 0: a vector of any length.
  if (rows == 0) {
    if (dims.size() != 1) fail(where, "a vector expected");
  } else if (columns == 0) {
    if (dims.size() != 1 || dims[0] != rows) {
      fail(where, "a vector of " + std::to_string(rows) + " values expected");
    }
  } else if (dims.size() != 2 || dims[0] != rows || dims[1] != columns) {
    fail(where, "a " + std::to_string(rows) + " x " + std::to_string(columns) + " matrix expected");
  }
  hsize_t count = 1;
  for (hsize_t n : dims) {
    // Dividing before multiplying keeps the product from wrapping: for 100000 x 200000 the second
    // extent exceeds 2^34 / 100000 = 171798 and is refused. `count` is never 0 at the division, as
    // a matrix gets here only with rows above 0.
    if (n > (hsize_t{1} << 34) / count) fail(where, "too many values claimed (a damaged file)");
    count *= n;
  }
  // Must come before the allocation on the next line, which trusts `count`.
  o.check_storage(d.get(), path, count * sizeof(double));
  std::vector<double> out(count);
  if (count > 0 &&
      H5Dread(d.get(), H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, out.data()) < 0) {
    fail(where, "cannot be read (" + o.reason() + ")");
  }
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (std::isfinite(out[k])) continue;
    // The values lie row by row: in a matrix of 3 columns, k = 7 is row 7 / 3 + 1 = 3, column 7 %
    // 3 + 1 = 2.
    const std::size_t width = dims.size() == 2 ? dims[1] : out.size();
    const std::string element = dims.size() == 2 ? "row " + std::to_string(k / width + 1) +
                                                       ", column " + std::to_string(k % width + 1)
                                                 : "value " + std::to_string(k + 1);
    fail(where + ", " + element, "not a finite number");
  }
  return out;
}

// Needs a Material with its boundaries filled in: with none, n would be 0 and values() would look
// for a vector of any length.
std::vector<double> Reader::covariance(const Material& m, const Block& b) const {
  const auto n = static_cast<std::size_t>(m.groups());
  return values(covariance_path(m, b), n, n);
}
std::vector<double> Reader::correlation(const Material& m, const Block& b) const {
  const auto n = static_cast<std::size_t>(m.groups());
  return values(correlation_path(m, b), n, n);
}
std::vector<double> Reader::deviation(const Material& m, int MT) const {
  return values(deviation_path(m, MT), static_cast<std::size_t>(m.groups()), 0);
}
// Only for a side marked Own; for the others the dataset does not exist and the call stops with
// "no dataset".
std::vector<double> Reader::block_deviation(const Material& m, const Block& b, Side side) const {
  return values(block_deviation_path(m, b, side), static_cast<std::size_t>(m.groups()), 0);
}
std::vector<double> Reader::cross_section(const Material& m, int MT) const {
  return values(cross_section_path(m, MT), static_cast<std::size_t>(m.groups()), 0);
}
std::vector<double> Reader::factor(const Material& m) const {
  // No factor is an ordinary case and gives an empty vector, where the readers above stop on a
  // missing dataset.
  if (!m.factor) return {};
  return values(factor_path(m), static_cast<std::size_t>(m.factor->rows),
                static_cast<std::size_t>(m.factor->columns));
}

}  // namespace cov::formats::hdf5
