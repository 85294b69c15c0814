// COVERX files as the writer lays them out, and read back by the reader in
// both forms: the records of a small file against text laid out by hand, and
// bands, null columns and blocks of every kind through both forms.
#include "formats/coverx_writer.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace cov::formats {
namespace {

constexpr CoverxIdentification kId{"WRITER", "TEST        ", 1};

// Two groups, one pair, the matrix between the pair and itself.
CoverxContents two_groups() {
  CoverxContents c;
  c.sizes.ngroup = c.sizes.nngrup = 2;
  c.sizes.nmtrix = 1;
  c.words = "TWO GROUPS  ";
  c.boundaries = {2.0e7f, 1.0e5f, 1.0e-5f};
  c.pairs.push_back({2631, 102, 0, {}, {0.25f, 0.125f}});
  return c;
}

TEST(CoverxWriter, RecordsAsLaidOutByHand) {
  TextOut out;
  CoverxWriter w(out);
  w.head(kId, two_groups());
  // Column 1 holds only row 1; column 2 rows 1 and 2 (the diagonal is its second).
  w.matrix({2631, 102, 2631, 102, 2, 0, 0, 0, {0.0625, 0.0, 0.5, 0.0125}});
  EXPECT_EQ(out.text(),
            " 0V COVERX WRITER TEST              1\n"
            " 1D      2     2     0     0     1     1     2\n"
            " 2D  TWO GROUPS  \n"
            " 3D   0.2000E+08  0.1000E+06  0.1000E-04\n"
            " 5D   2631   102     0\n"
            " 6D   0.0000E+00  0.0000E+00  0.2500E+00  0.1250E+00\n"
            " 7D   2631   102  2631   102     1\n"
            " 8D      1     1     2     2     2\n"
            " 9D   0.6250E-01  0.5000E+00  0.1250E-01\n");
  auto in = TextIn::from_memory(out.text(), "cova.lib", 20);
  auto state = std::make_unique<CoverxState>();
  TextOut listing;
  const CoverxContents back = coverx_contents(*state, CoverxFile(*in), listing, [](auto&) {});
  EXPECT_EQ(back.words, "TWO GROUPS  ");
}

// A matrix of `n` groups whose column g holds rows from `top(g)` to `bottom(g)`,
// none for a null column (bottom below top), each value its own and of four
// digits, which the text form holds.
CoverxMatrix banded(int n, int (*top)(int), int (*bottom)(int)) {
  CoverxMatrix m{9228, 18, 9228, 102, n, 0, 0, 0, {}};
  m.values.assign(std::size_t(n) * std::size_t(n), 0.0);
  for (int g = 1; g <= n; ++g) {
    for (int r = top(g); r <= bottom(g); ++r) {
      m.values[std::size_t((g - 1) * n + r - 1)] = 0.001 * (100 * g + r);
    }
  }
  return m;
}

CoverxContents contents_for(int n, std::size_t matrices) {
  CoverxContents c;
  c.sizes.ngroup = c.sizes.nngrup = n;
  c.sizes.nmtrix = int(matrices);
  for (int g = 0; g <= n; ++g) c.boundaries.push_back(float(1.0e7 - 5.0e5 * g));
  std::vector<float> xs(std::size_t(n), 2.5f), sd(std::size_t(n), 0.125f);
  c.pairs.push_back({9228, 18, 0, xs, sd});
  c.pairs.push_back({9228, 102, 7, {}, sd});
  return c;
}

TEST(CoverxWriter, EveryMatrixComesBackAsWrittenInBothForms) {
  const int n = 12;
  const std::vector<CoverxMatrix> matrices = {
      banded(
          n, [](int g) { return g; }, [](int g) { return g; }),  // the diagonal
      banded(
          n, [](int) { return 1; }, [](int) { return 12; }),  // full
      // Rows above and below the diagonal only, a null column 5 whose
      // diagonal still is inside its (empty) band.
      banded(
          n, [](int g) { return g == 5 ? 2 : std::max(1, g - 3); },
          [](int g) { return g == 5 ? 1 : std::min(12, g + 1); }),
      banded(
          n, [](int) { return 1; }, [](int) { return 0; }),  // null
  };
  for (bool binary : {false, true}) {
    // At most 40 values a block: the full matrix takes four blocks.
    TextOut text;
    BinaryOut records;
    CoverxWriter w = binary ? CoverxWriter(records) : CoverxWriter(text);
    CoverxContents written = contents_for(n, matrices.size());
    w.head(kId, written);
    for (const CoverxMatrix& m : matrices) w.matrix(m, 40);

    auto text_in = TextIn::from_memory(text.text(), "cova.lib", 20);
    auto binary_in = BinaryIn::from_memory(records.bytes(), "cova.lib", 20);
    CoverxFile file = binary ? CoverxFile(*binary_in) : CoverxFile(*text_in);
    auto state = std::make_unique<CoverxState>();
    TextOut listing;
    std::vector<CoverxMatrix> read;
    const CoverxContents back =
        coverx_contents(*state, file, listing, [&](const CoverxMatrix& m) { read.push_back(m); });
    EXPECT_EQ(back.sizes.nmmp, 2);
    EXPECT_EQ(back.boundaries, written.boundaries);
    ASSERT_EQ(back.pairs.size(), 2u);
    EXPECT_EQ(back.pairs[0].first, written.pairs[0].first);
    EXPECT_EQ(back.pairs[1].third, 7);
    EXPECT_EQ(back.pairs[1].first, std::vector<float>(std::size_t(n), 0.0f));
    EXPECT_EQ(back.pairs[1].deviations, written.pairs[1].deviations);
    ASSERT_EQ(read.size(), matrices.size());
    for (std::size_t k = 0; k < read.size(); ++k) {
      std::vector<double> expected;
      for (double v : matrices[k].values) expected.push_back(double(float(v)));
      EXPECT_EQ(read[k].values, expected) << "matrix " << k << (binary ? " binary" : " text");
      EXPECT_EQ(read[k].MT1, 102);
    }
  }
}

}  // namespace
}  // namespace cov::formats
