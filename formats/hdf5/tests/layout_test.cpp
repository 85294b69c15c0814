// The HDF5 layout written and read by the same types: a file of two
// materials read back array for array, the names of materials, and every
// kind of damaged or foreign file refused with one line naming the object.
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files.hpp"
#include "formats/hdf5/reader.hpp"
#include "formats/hdf5/writer.hpp"
#include "runtime/stop.hpp"
#include "scratch_folder.hpp"

namespace cov::formats::hdf5 {
namespace {

using testing::ScratchFolder;

std::vector<double> ramp(std::size_t n, double scale) {
  std::vector<double> v(n);
  for (std::size_t k = 0; k < n; ++k) v[k] = scale * static_cast<double>(k + 1) / 7.0;
  return v;
}

Material material(std::string name, int MAT, int groups) {
  Material m;
  m.name = std::move(name);
  m.MAT = MAT;
  m.ZA = 92238;
  m.AWR = 236.0058;
  m.source = {"u238.errorr", "ENDF-6 tape", "", ""};
  for (int g = 0; g <= groups; ++g) m.energy.push_back(1e-5 * std::pow(10.0, g));
  m.reactions = {2, 4};
  return m;
}

Block block(int MT, int MAT1, int MT1, int number, bool covariance, bool correlation) {
  Block b;
  b.MT = MT;
  b.MAT1 = MAT1;
  b.MT1 = MT1;
  b.number = number;
  b.has_covariance = covariance;
  b.has_correlation = correlation;
  b.covariance_origin = covariance ? "stored" : "";
  b.correlation_origin = correlation ? "stored" : "";
  return b;
}

// U238 with a self block and a cross block, and a second material whose
// block names U238's MT 2: 80 groups, so the matrices are compressed.
std::string write_example(const ScratchFolder& folder, int deflate) {
  const std::string path = folder / ("example" + std::to_string(deflate) + ".h5");
  Writer w(path, "example.h5", {"u238.errorr", "ENDF-6 tape", "a title", "relative covariances"},
           {deflate});
  Material u = material("U238", 9237, 80);
  w.material(u);
  Block self = block(2, 9237, 2, 1, true, true);
  self.correlation_origin = "from-covariance";
  w.covariance(u, self, ramp(6400, 1e-4));
  w.correlation(u, self, ramp(6400, 1e-2));
  Block cross = block(2, 9237, 4, 2, false, true);
  cross.row = DeviationSource::Absent;
  w.correlation(u, cross, ramp(6400, -1e-3));
  w.deviation(u, 2, ramp(80, 1e-2), "diagonal");
  w.block_deviation(u, self, Side::Column, ramp(80, 2e-2), "stored");
  w.cross_section(u, 2, ramp(80, 10));
  w.factor(u, {"eigen", "none needed", {2}, 80, 3}, ramp(240, 1));
  Material pu = material("Pu239", 9437, 80);
  pu.ZA = 94239;
  pu.reactions = {18};
  w.material(pu);
  Block across = block(18, 9237, 2, 3, true, false);
  across.other = "U238";
  across.mode = 2;
  across.title = "a case";
  w.covariance(pu, across, ramp(6400, 3e-5));
  w.close();
  return path;
}

TEST(Hdf5Layout, ReadsBackWhatWasWritten) {
  ScratchFolder folder;
  for (int deflate : {0, 4}) {
    Reader r(write_example(folder, deflate), "example.h5");
    EXPECT_EQ(r.source().title, "a title");
    EXPECT_EQ(r.source().holds, "relative covariances");
    ASSERT_EQ(r.materials().size(), 2u);
    const Material& pu = r.materials()[0];  // in the order of the names
    const Material& u = r.materials()[1];
    EXPECT_EQ(u.name, "U238");
    EXPECT_EQ(u.MAT, 9237);
    EXPECT_EQ(u.ZA, 92238);
    EXPECT_EQ(u.AWR, 236.0058);
    EXPECT_EQ(u.source.kind, "ENDF-6 tape");
    EXPECT_EQ(u.energy, material("U238", 9237, 80).energy);
    EXPECT_EQ(u.reactions, (std::vector<int>{2, 4}));
    ASSERT_EQ(u.blocks.size(), 2u);
    const Block& self = u.blocks[0];
    EXPECT_TRUE(self.has_covariance && self.has_correlation);
    EXPECT_EQ(self.covariance_origin, "stored");
    EXPECT_EQ(self.correlation_origin, "from-covariance");
    EXPECT_EQ(self.number, 1);
    EXPECT_EQ(self.column, DeviationSource::Own);
    EXPECT_EQ(self.column_origin, "stored");
    EXPECT_EQ(r.covariance(u, self), ramp(6400, 1e-4));
    EXPECT_EQ(r.correlation(u, self), ramp(6400, 1e-2));
    EXPECT_EQ(r.block_deviation(u, self, Side::Column), ramp(80, 2e-2));
    const Block& cross = u.blocks[1];
    EXPECT_FALSE(cross.has_covariance);
    EXPECT_EQ(cross.MT1, 4);
    EXPECT_EQ(cross.row, DeviationSource::Absent);
    EXPECT_EQ(cross.column, DeviationSource::Reaction);
    EXPECT_EQ(r.correlation(u, cross), ramp(6400, -1e-3));
    ASSERT_EQ(u.deviations.size(), 1u);
    EXPECT_EQ(u.deviations[0].second, "diagonal");
    EXPECT_EQ(r.deviation(u, 2), ramp(80, 1e-2));
    EXPECT_EQ(u.cross_sections, std::vector<int>{2});
    EXPECT_EQ(r.cross_section(u, 2), ramp(80, 10));
    ASSERT_TRUE(u.factor);
    EXPECT_EQ(u.factor->method, "eigen");
    EXPECT_EQ(u.factor->reactions, std::vector<int>{2});
    EXPECT_EQ(r.factor(u), ramp(240, 1));
    ASSERT_EQ(pu.blocks.size(), 1u);
    EXPECT_EQ(pu.blocks[0].MAT1, 9237);
    EXPECT_EQ(pu.blocks[0].other, "U238");
    EXPECT_EQ(pu.blocks[0].mode, 2);
    EXPECT_EQ(pu.blocks[0].title, "a case");
    EXPECT_EQ(r.covariance(pu, pu.blocks[0]), ramp(6400, 3e-5));
  }
  // Compressed is smaller.
  EXPECT_LT(testing::read_file(folder / "example4.h5").size(),
            testing::read_file(folder / "example0.h5").size() / 2);
}

std::string refusal(const std::function<void()>& read) {
  try {
    read();
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 2);
    EXPECT_EQ(s.text().find('\n'), std::string::npos) << s.text();
    return s.text();
  }
  return "not refused";
}

// A file made with the C library as another program would, then changed.
std::string foreign(const ScratchFolder& folder, const std::string& name,
                    const std::function<void(hid_t)>& change) {
  const std::string path = folder / name;
  {
    ScratchFolder unused;
    Writer w(path, name, {});
    Material m = material("U238", 9237, 3);
    m.reactions = {2};
    w.material(m);
    w.covariance(m, block(2, 9237, 2, 1, true, false), ramp(9, 1));
    w.close();
  }
  silence_library_errors();
  const hid_t f = H5Fopen(path.c_str(), H5F_ACC_RDWR, H5P_DEFAULT);
  change(f);
  H5Fclose(f);
  return path;
}

void replace_dataset(hid_t f, const char* path, std::vector<double> values, hsize_t rows,
                     hsize_t columns) {
  H5Ldelete(f, path, H5P_DEFAULT);
  const hsize_t dims[2] = {rows, columns};
  const hid_t space = H5Screate_simple(columns ? 2 : 1, dims, nullptr);
  const hid_t d = H5Dcreate2(f, path, H5T_IEEE_F64LE, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
  H5Dwrite(d, H5T_NATIVE_DOUBLE, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
  H5Dclose(d);
  H5Sclose(space);
}

TEST(Hdf5Layout, RefusesDamagedAndForeignFilesWithOneLine) {
  ScratchFolder folder;
  const std::string good = testing::read_file(write_example(folder, 4));
  const std::string mf33 = "/U238/covariance/mf33";
  struct Row {
    std::string name, path, expected;
  };
  const std::vector<Row> rows = {
      {"empty", folder.write("empty.h5", ""), "empty.h5: not an HDF5 file that can be read"},
      {"text", folder.write("text.h5", "not hdf5\n"), "not an HDF5 file that can be read (HDF5:"},
      {"truncated", folder.write("truncated.h5", good.substr(0, good.size() / 2)), "truncated.h5"},
      {"signature only", folder.write("signature.h5", good.substr(0, 8) + std::string(600, '\0')),
       "not an HDF5 file that can be read"},
      {"no materials",
       foreign(folder, "none.h5", [](hid_t f) { H5Ldelete(f, "/U238", H5P_DEFAULT); }),
       "none.h5: an HDF5 file without covariances in covtool's layout"},
      {"other format",
       foreign(folder, "format.h5",
               [](hid_t f) {
                 H5Adelete(f, "format");
                 const hid_t t = H5Tcopy(H5T_C_S1);
                 H5Tset_size(t, 5);
                 const hid_t s = H5Screate(H5S_SCALAR);
                 const hid_t a = H5Acreate2(f, "format", t, s, H5P_DEFAULT, H5P_DEFAULT);
                 H5Awrite(a, t, "other");
                 H5Aclose(a);
                 H5Sclose(s);
                 H5Tclose(t);
               }),
       "the root group: attribute format is \"other\", not \"covtools covariance\""},
      {"no MAT",
       foreign(folder, "mat.h5",
               [](hid_t f) { H5Adelete_by_name(f, "/U238", "MAT", H5P_DEFAULT); }),
       "mat.h5, group /U238: attribute MAT (the material's number) expected"},
      {"energy decreasing",
       foreign(folder, "energy.h5",
               [&](hid_t f) {
                 replace_dataset(f, (mf33 + "/energy").c_str(), {4, 3, 2, 1}, 4, 0);
               }),
       "energy.h5, dataset /U238/covariance/mf33/energy, value 2: boundaries in increasing "
       "energy, eV, expected"},
      {"block shape",
       foreign(folder, "shape.h5",
               [&](hid_t f) { replace_dataset(f, (mf33 + "/2/2").c_str(), ramp(6, 1), 2, 3); }),
       "shape.h5, dataset /U238/covariance/mf33/2/2: a 3 x 3 matrix expected"},
      {"not finite",
       foreign(folder, "nan.h5",
               [&](hid_t f) {
                 std::vector<double> v = ramp(9, 1);
                 v[5] = std::numeric_limits<double>::infinity();
                 replace_dataset(f, (mf33 + "/2/2").c_str(), v, 3, 3);
               }),
       "nan.h5, dataset /U238/covariance/mf33/2/2, row 2, column 3: not a finite number"},
      {"soft link",
       foreign(folder, "soft.h5",
               [&](hid_t f) {
                 H5Lcreate_soft((mf33 + "/2/2").c_str(), f, (mf33 + "/2/4").c_str(), H5P_DEFAULT,
                                H5P_DEFAULT);
               }),
       "soft.h5, group /U238/covariance/mf33/2: the link \"4\" is a soft or external link"},
      {"external link",
       foreign(folder, "external.h5",
               [&](hid_t f) {
                 H5Lcreate_external("/etc/other.h5", "/x", f, (mf33 + "/deviation").c_str(),
                                    H5P_DEFAULT, H5P_DEFAULT);
               }),
       "external.h5, group /U238/covariance/mf33: the link \"deviation\" is a soft or external "
       "link"},
      {"external storage",
       foreign(folder, "storage.h5",
               [&](hid_t f) {
                 const std::string p = mf33 + "/cross_section/2";
                 const hsize_t n = 3;
                 const hid_t space = H5Screate_simple(1, &n, nullptr);
                 const hid_t create = H5Pcreate(H5P_DATASET_CREATE);
                 H5Pset_external(create, "/etc/passwd", 0, 24);
                 const hid_t links = H5Pcreate(H5P_LINK_CREATE);
                 H5Pset_create_intermediate_group(links, 1);
                 H5Dclose(
                     H5Dcreate2(f, p.c_str(), H5T_IEEE_F64LE, space, links, create, H5P_DEFAULT));
                 H5Pclose(links);
                 H5Pclose(create);
                 H5Sclose(space);
               }),
       "storage.h5, dataset /U238/covariance/mf33/cross_section/2: its values are kept in other "
       "files"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string text = refusal([&] {
      Reader r(row.path, row.path.substr(row.path.rfind('/') + 1));
      for (const Material& m : r.materials()) {
        for (const Block& b : m.blocks)
          if (b.has_covariance) r.covariance(m, b);
        for (int MT : m.cross_sections) r.cross_section(m, MT);
      }
    });
    EXPECT_NE(text.find(row.expected), std::string::npos) << text;
  }
  // The same from memory, as the fuzz target reads.
  EXPECT_NE(refusal([&] {
              Reader(std::span<const char>(good.data(), 100), "image");
            }).find("image: not an HDF5 file that can be read"),
            std::string::npos);
  Reader whole(std::span<const char>(good.data(), good.size()), "image");
  EXPECT_EQ(whole.materials().size(), 2u);
  // The reader needs the image only while it opens it.
  std::optional<Reader> from_copy;
  {
    const std::vector<char> copy(good.begin(), good.end());
    from_copy.emplace(std::span<const char>(copy.data(), copy.size()), "image");
  }
  const Material& m = from_copy->materials().front();
  EXPECT_EQ(from_copy->covariance(m, m.blocks.front()), whole.covariance(m, m.blocks.front()));
}

}  // namespace
}  // namespace cov::formats::hdf5
