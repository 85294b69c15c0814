// BOXER boxes as the writer codes them, and read back by the reader: a box
// laid out by hand, vectors and matrices of every shape through continuation
// boxes, and the row that no box can hold.
#include "formats/boxer_writer.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "formats/boxer.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {
namespace {

BoxerHeader header(int ITYPE, int NROW, int NCOL, int NVF = 14) {
  BoxerHeader h;
  h.ITYPE = ITYPE;
  h.label = " WRITER TEST";
  h.MAT = 1306;
  h.MT = ITYPE == 0 ? 0 : 2;
  h.MAT1 = ITYPE == 0 ? 0 : 1306;
  h.MT1 = ITYPE == 0 ? 0 : 4;
  h.NVF = NVF;
  h.NROW = NROW;
  h.NCOL = NCOL;
  return h;
}

std::vector<BoxerItem> read_back(const std::string& text) {
  auto file = TextIn::from_memory(text, "cova.lib", 20);
  TextOut listing("listing", 6);
  auto state = std::make_unique<BoxerState>();
  std::vector<BoxerItem> items;
  boxer_items(*state, {*file, listing}, [&](const BoxerItem& item) { items.push_back(item); });
  return items;
}

TEST(BoxerWriter, CodesRunsAsLaidOutByHand) {
  // 1, 1: one value for two equal elements; 2: a value of its own; then in
  // the second row of a matrix, a copy of the row above.
  TextOut out;
  write_boxer_item(out, header(0, 3, 1, 10), std::vector<double>{1.0, 1.0, 2.0}, "x");
  write_boxer_item(out, header(3, 2, 2, 10), std::vector<double>{0.5, 0.25, 0.5, 0.25}, "x");
  EXPECT_EQ(out.text(),
            "0 WRITER TEST                        1306   0    0   0   2 10   2  3   0   3   1\n"
            " 1.000E+00 2.000E+00\n"
            " -2 -1\n"
            "3 WRITER TEST                        1306   2 1306   4   2 10   3  3   0   2   2\n"
            " 5.000E-01 2.500E-01\n"
            " -1 -1  2\n");
}

TEST(BoxerWriter, EveryShapeComesBackAsWrittenThroughContinuationBoxes) {
  // Distinct values defeat the run coding: a value and a control word per
  // element, so that 1000 of them need two boxes.
  std::vector<double> distinct(1000);
  for (std::size_t k = 0; k < distinct.size(); ++k) distinct[k] = 1.0 + 0.5 * double(k);
  // 50 x 50 of distinct values: 17 rows fit the 880 values of a box, and
  // the 1275 of the upper triangle take two boxes.
  const int n = 50;
  std::vector<double> full(std::size_t(n) * n), symmetric(full.size());
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      full[std::size_t(a * n + b)] = a * n + b + 1;
      symmetric[std::size_t(a * n + b)] = std::min(a, b) * n + std::max(a, b) + 1;
    }
  }
  struct Written {
    BoxerHeader header;
    std::vector<double> elements;
    int boxes;
  } table[] = {
      {header(0, 1000, 1), distinct, 2},
      {header(2, 5, 1), {0.0, 0.0, 0.25, 0.25, 0.0}, 1},
      {header(3, n, n), full, 3},
      {header(3, n, 0), symmetric, 2},
      {header(4, 3, 0, 7), {1.0, 0.5, 0.0, 0.5, 1.0, -0.25, 0.0, -0.25, 1.0}, 1},
  };
  for (const Written& w : table) {
    TextOut out;
    write_boxer_item(out, w.header, w.elements, "x");
    const std::vector<BoxerItem> items = read_back(out.text());
    ASSERT_EQ(items.size(), 1u) << w.header.ITYPE;
    const BoxerItem& item = items[0];
    EXPECT_EQ(item.header.ITYPE, w.header.ITYPE);
    EXPECT_EQ(item.header.MT1, w.header.MT1);
    EXPECT_EQ(item.shape.NROW, w.header.NROW);
    EXPECT_EQ(item.elements, std::vector<float>(w.elements.begin(), w.elements.end()));
    std::size_t headers = 0;
    for (std::size_t at = 0; (at = out.text().find(" WRITER TEST", at)) != std::string::npos; ++at)
      ++headers;
    EXPECT_EQ(headers, std::size_t(w.boxes)) << w.header.ITYPE << " " << w.header.NCOL;
  }
}

TEST(BoxerWriter, ARowThatNoBoxHoldsStopsNamingTheMatrix) {
  const int n = 901;  // 901 distinct values in row 1
  std::vector<double> m(std::size_t(n) * n, 0.0);
  for (int b = 0; b < n; ++b) m[std::size_t(b)] = b + 1;
  TextOut out;
  try {
    write_boxer_item(out, header(3, n, n), m, "big.boxer");
    ADD_FAILURE();
  } catch (const Stop& s) {
    EXPECT_EQ(s.exit_status(), 1);
    EXPECT_EQ(s.text(),
              "big.boxer: cannot be written as BOXER: row 1 of the matrix 1306/2 1306/4 takes 901 "
              "values and 901 control words; a box holds at most 880 and 900, and a row does not "
              "continue in the next");
  }
}

}  // namespace
}  // namespace cov::formats
