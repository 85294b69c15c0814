// The pictures as data: small known matrices and curves are drawn and their
// pixels read back, PNG directly, SVG through an outside renderer.
#include "tool/draw/picture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "run_program.hpp"
#include "scratch_folder.hpp"
#include "tool/draw/tests/image_support.hpp"

namespace cov::draw {
namespace {

using cov::testing::ScratchFolder;
using testing::distance;
using testing::Image;

const Rgb kWhite{255, 255, 255};
// The ends of the diverging map, written out here so that a change of the end colours in
// diverging_colour() shows as a failure.
const Rgb kPlusOne{103, 0, 31};
const Rgb kMinusOne{5, 48, 97};

// Three groups of 5, 2 and 5.3 decades: the middle one is much narrower.
const std::vector<double> kEnergies = {1e-5, 1, 100, 2e7};

// Row 0 is the lowest group. Not symmetric, so that a transposed picture shows.
const std::vector<double> kCorrelation = {
    1.0,  -0.5, 0.0,  //
    0.25, 1.0,  0.5,  //
    0.0,  0.5,  1.0,  //
};

// The picture holds spans, not copies. They stay valid after the return because kEnergies and
// kCorrelation live at namespace scope; a local vector here would leave them dangling.
MatrixPicture correlation_picture() {
  MatrixPicture p;
  p.row_energies = kEnergies;
  p.column_energies = kEnergies;
  p.values = kCorrelation;
  p.title = "MAT 9237  MT 2 / MT 4";
  p.subtitle = "u238.boxer";
  p.row_axis = "MT 2 energy (eV)";
  p.column_axis = "MT 4 energy (eV)";
  p.bar_label = "correlation";
  return p;
}

// Where boundary k of kEnergies falls on its axis, from the lowest energy.
double edge(int k) {
  // Computed apart from the drawing code, as a check on it. The axis is 12.3 decades long, so
  // boundary 1 falls at 5 / 12.3 = 0.41 and boundary 2 at 7 / 12.3 = 0.57.
  return (std::log10(kEnergies[k]) - std::log10(kEnergies[0])) /
         (std::log10(kEnergies.back()) - std::log10(kEnergies[0]));
}

// Fractions count from the lowest energy. Pixel rows count downwards, so the vertical one is
// turned round: fraction 0 is the bottom edge of the map.
double column_x(const Rect& map, double fraction) { return map.x + fraction * map.width; }
double row_y(const Rect& map, double fraction) { return map.y + (1 - fraction) * map.height; }

// The centre of cell (i, j) of a matrix over kEnergies.
struct Point {
  double x, y;
};
// The row group i sets the height and the column group j the horizontal place; swapping them would
// hide a transposed picture. The middle is taken between edges on the logarithmic axis, not
// between energies in eV.
Point cell_centre(const Rect& map, int i, int j) {
  return {column_x(map, (edge(j) + edge(j + 1)) / 2), row_y(map, (edge(i) + edge(i + 1)) / 2)};
}

// The colour the bar shows for a value, read at the bar's middle column.
Rgb bar_colour(const Image& image, const MatrixFrame& f, double value) {
  // The top of the bar is f.high. On a scale of -1 to 1, the value -0.5 lies (1 + 0.5) / 2 = 0.75
  // of the way down.
  double y = f.bar.y + (f.high - value) / (f.high - f.low) * f.bar.height;
  return image.at(f.bar.x + f.bar.width / 2, y);
}

TEST(MatrixPicture, CellsTakeTheColoursOfTheBar) {
  MatrixPicture picture = correlation_picture();
  // A default Page is a PNG of 800 x 700, which the size checks below rely on.
  Page page;
  Image image(render(picture, page));
  MatrixFrame f = frame_of(picture, page);
  ASSERT_EQ(image.width(), 800);
  ASSERT_EQ(image.height(), 700);
  auto cell = [&](int i, int j) {
    Point c = cell_centre(f.map, i, j);
    return image.at(c.x, c.y);
  };

  // Cells are filled with one flat colour, so they are compared exactly. The bar changes colour
  // along its height and is read at a single pixel, hence the tolerance of 3 per channel.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(cell(i, i), kPlusOne) << "diagonal " << i;
  EXPECT_EQ(cell(0, 2), kWhite);
  EXPECT_EQ(cell(2, 0), kWhite);
  // Cell (0, 1) holds -0.5 and cell (1, 0) holds 0.25, so exchanging rows and columns fails here.
  EXPECT_EQ(cell(0, 1), diverging_colour(-0.5));
  EXPECT_LE(distance(cell(0, 1), bar_colour(image, f, -0.5)), 3);
  EXPECT_LE(distance(cell(1, 2), bar_colour(image, f, 0.5)), 3);
  EXPECT_LE(distance(cell(1, 0), bar_colour(image, f, 0.25)), 3);

  // The bar runs from -1 at the bottom through white to +1 at the top.
  EXPECT_LE(distance(bar_colour(image, f, 0.99), kPlusOne), 3);
  // The value -1 itself would map to y = bar.y + bar.height, the first position past the bar, so
  // the ends are sampled slightly inside.
  EXPECT_LE(distance(bar_colour(image, f, -0.99), kMinusOne), 3);
  EXPECT_LE(distance(bar_colour(image, f, 0), kWhite), 3);
}

TEST(MatrixPicture, LowestGroupsAtTheLowerLeftAndCellsAsWideAsTheirLethargy) {
  MatrixPicture picture = correlation_picture();
  Page page;
  Image image(render(picture, page));
  const Rect& map = frame_of(picture, page).map;
  // Sample points sit just inside the edges of the map, clear of whatever is drawn along its
  // border.
  double left = map.x + 1, right = map.x + map.width - 2;
  double top = map.y + 1, bottom = map.y + map.height - 2;

  EXPECT_EQ(image.at(left, bottom), kPlusOne);  // row 0, column 0
  EXPECT_EQ(image.at(right, top), kPlusOne);    // row 2, column 2
  EXPECT_EQ(image.at(left, top), kWhite);       // row 2, column 0
  EXPECT_EQ(image.at(right, bottom), kWhite);   // row 0, column 2

  // Along row 0, the boundary of columns 0 and 1 lies at 5 of 12.3 decades
  // and that of columns 1 and 2 at 7; row 1 ends at 7 decades up the map.
  double x1 = column_x(map, edge(1)), x2 = column_x(map, edge(2));
  // Two pixels to either side of a computed boundary leave room for its rounding to whole pixels
  // while still pinning the place of the colour change.
  EXPECT_EQ(image.at(x1 - 2, bottom), kPlusOne);
  EXPECT_EQ(image.at(x1 + 2, bottom), diverging_colour(-0.5));
  EXPECT_EQ(image.at(x2 - 2, bottom), diverging_colour(-0.5));
  EXPECT_EQ(image.at(x2 + 2, bottom), kWhite);
  double y2 = row_y(map, edge(2));
  // A larger y is lower on the page: y2 + 2 is still in row 1, whose first value is 0.25, and y2 -
  // 2 is already in row 2, whose first value is 0.
  EXPECT_EQ(image.at(left, y2 + 2), diverging_colour(0.25));
  EXPECT_EQ(image.at(left, y2 - 2), kWhite);
}

// The largest magnitude, 0.04, takes the end colour. The others are divided by it: -0.02 / 0.04 =
// -0.5 and 0.01 / 0.04 = 0.25.
TEST(MatrixPicture, SymmetricScaleSpansTheLargestMagnitude) {
  const std::vector<double> energies = {1, 10, 100};
  const std::vector<double> covariance = {0.04, -0.02, -0.02, 0.01};
  MatrixPicture picture;
  picture.row_energies = energies;
  picture.column_energies = energies;
  picture.values = covariance;
  picture.scale = Scale::Symmetric;
  Page page{Format::Png, 600, 500};
  Image image(render(picture, page));
  MatrixFrame f = frame_of(picture, page);
  EXPECT_DOUBLE_EQ(f.low, -0.04);
  EXPECT_DOUBLE_EQ(f.high, 0.04);
  // Both groups are one decade wide, so the cell centres are at quarters of the map. Row 0 is the
  // lower one, at three quarters of the height down.
  double x0 = f.map.x + f.map.width / 4, x1 = f.map.x + 3 * f.map.width / 4;
  double y0 = f.map.y + 3 * f.map.height / 4, y1 = f.map.y + f.map.height / 4;
  EXPECT_EQ(image.at(x0, y0), kPlusOne);
  EXPECT_EQ(image.at(x1, y0), diverging_colour(-0.5));
  EXPECT_LE(distance(image.at(x1, y0), bar_colour(image, f, -0.02)), 3);
  EXPECT_EQ(image.at(x1, y1), diverging_colour(0.25));
}

TEST(MatrixPicture, PageSizeIsTheRequestedOneAndLayoutScalesWithIt) {
  MatrixPicture picture = correlation_picture();
  Page page{Format::Png, 1600, 1400};
  Image image(render(picture, page));
  EXPECT_EQ(image.width(), 1600);
  EXPECT_EQ(image.height(), 1400);
  MatrixFrame f = frame_of(picture, page);
  MatrixFrame base = frame_of(picture, Page{});
  // The map doubles with the page; the slack of 2 pixels allows for rounding in either layout.
  EXPECT_NEAR(f.map.width, 2 * base.map.width, 2);
  Point c = cell_centre(f.map, 0, 1);
  EXPECT_EQ(image.at(c.x, c.y), diverging_colour(-0.5));
}

TEST(MatrixPicture, SvgIsWellFormedAndRendersToTheSamePixels) {
  MatrixPicture picture = correlation_picture();
  Page png_page;
  Page svg_page{Format::Svg, 800, 700};
  Image reference(render(picture, png_page));
  ScratchFolder folder;
  cov::testing::write_file(folder / "map.svg", render(picture, svg_page));

  std::string svg = folder / "map.svg", png = folder / "map.png";
  for (auto [tool, package] :
       {std::pair{"xmllint", "libxml2-utils"}, std::pair{"rsvg-convert", "librsvg2-bin"}}) {
    // A missing tool skips the rest of the test instead of failing it, since the renderer comes
    // from a package outside the program.
    if (auto why = cov::testing::missing_tool(tool, package); !why.empty()) GTEST_SKIP() << why;
  }
  ASSERT_EQ(std::system(("xmllint --noout '" + svg + "'").c_str()), 0);
  // The size is forced to match the reference pixel for pixel. The white background matters
  // because Image::at() ignores alpha, so a transparent pixel would be read as the colour stored
  // beneath it.
  ASSERT_EQ(
      std::system(("rsvg-convert -w 800 -h 700 -b white -o '" + png + "' '" + svg + "'").c_str()),
      0);
  Image rendered(cov::testing::read_file(png));
  ASSERT_EQ(rendered.width(), 800);
  ASSERT_EQ(rendered.height(), 700);

  // One frame serves both images: the pages have the same size and differ only in format.
  MatrixFrame f = frame_of(picture, png_page);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      Point c = cell_centre(f.map, i, j);
      EXPECT_LE(distance(rendered.at(c.x, c.y), reference.at(c.x, c.y)), 4) << i << "," << j;
    }
  }
  for (double v : {-0.9, -0.5, 0.0, 0.5, 0.9}) {
    EXPECT_LE(distance(bar_colour(rendered, f, v), bar_colour(reference, f, v)), 4) << v;
  }
  // Text and lines are smoothed differently; nearly all pixels agree.
  int differing = 0;
  // A pixel counts as differing when some channel is off by more than 64. Fewer than 5600 of the
  // 560000 pixels, 1 %, may do so.
  for (int y = 0; y < 700; ++y) {
    for (int x = 0; x < 800; ++x) differing += distance(rendered.at(x, y), reference.at(x, y)) > 64;
  }
  EXPECT_LT(differing, 800 * 700 / 100);
}

TEST(MatrixPicture, PdfIsACompleteDocument) {
  std::string pdf = render(correlation_picture(), Page{Format::Pdf, 800, 700});
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  // The page of 800 x 700 becomes a media box of the same numbers. The search needs this exact
  // spacing, as the PDF is matched as text.
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 800 700 ]"), std::string::npos);
  EXPECT_NE(pdf.rfind("%%EOF"), std::string::npos);
}

TEST(CurvePicture, StepsAtTheirPercentOverTheirGroups) {
  const std::vector<double> a = {10, 5, 2};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The third value of b is not a number, to show that a gap is left there and the other groups
  // are still drawn.
  const std::vector<double> b = {3, 8, nan};
  CurvePicture picture;
  picture.energies = kEnergies;
  picture.curves = {{"MT 2", a}, {"MT 4", b}};
  Page page;
  Image image(render(picture, page));
  CurveFrame f = frame_of(picture, page);
  EXPECT_DOUBLE_EQ(f.top, 12);  // a step of 2 above the largest 10

  // The colour nearest to `want` within a pixel of the curve's place.
  auto nearest = [&](double fraction, double percent, Rgb want) {
    // Percent 0 is at the bottom of the plot and f.top at its top, so 10 of 12 lies a sixth of the
    // height down. Taking the best of three pixel rows allows for the line's smoothing and
    // rounding.
    double x = f.plot.x + fraction * f.plot.width;
    double y = f.plot.y + (1 - percent / f.top) * f.plot.height;
    int best = 255;
    for (int dy = -1; dy <= 1; ++dy) best = std::min(best, distance(image.at(x, y + dy), want));
    return best;
  };
  // The colours expected for the first and second curve, in the order they stand in
  // picture.curves.
  const Rgb first{31, 119, 180}, second{214, 39, 40};
  for (int g = 0; g < 3; ++g) {
    double middle = (edge(g) + edge(g + 1)) / 2;
    EXPECT_LE(nearest(middle, a[g], first), 12) << "group " << g;
    // Group 2 of b has no step to find. The check after the loop looks there at 8 %, the height of
    // the group before, where a line carried on across the gap would show.
    if (g < 2) {
      EXPECT_LE(nearest(middle, b[g], second), 12) << "group " << g;
    }
  }
  // No curve where the value is not a number.
  EXPECT_GT(nearest((edge(2) + edge(3)) / 2, 8, second), 100);
}

TEST(Pictures, UndrawableDataIsRefusedWithItsReason) {
  const std::vector<double> falling = {1, 10, 5};
  // Only the lowest boundary may be 0 or below, so the message names the second one, -0.5.
  // Boundaries are counted from 1 in these messages.
  const std::vector<double> negative = {-1, -0.5, 5};
  const std::vector<double> four = {1, 2, 3, 4};
  const std::vector<double> ok = {0, 1, 10};  // a lowest boundary of 0 eV is drawn
  struct Case {
    std::span<const double> energies;
    std::span<const double> values;
    std::string reason;  // empty: drawable
  } cases[] = {
      {falling, four, "the row energies are not increasing at boundary 3"},
      {negative, four, "the row energies: boundary 2 is not above 0 eV"},
      {ok, std::span<const double>(four).first(3), "the matrix has 3 values, not 4"},
      {ok, four, ""},
  };
  // The column energies are valid in each case, so a refusal comes from the rows or the values.
  // check() and render() must agree: a reason from one means an exception from the other.
  for (const Case& c : cases) {
    MatrixPicture picture;
    picture.row_energies = c.energies;
    picture.column_energies = ok;
    picture.values = c.values;
    EXPECT_EQ(check(picture), c.reason);
    if (c.reason.empty()) {
      EXPECT_NO_THROW(render(picture, Page{}));
    } else {
      EXPECT_THROW(render(picture, Page{}), std::invalid_argument);
    }
  }
  EXPECT_EQ(check(Page{Format::Png, 100, 700}),
            "the page must be 200 to 10000 wide and high, not 100 x 700");
  // The picture itself is valid here; the height of 20000, above the limit of 10000, is what
  // render() refuses.
  EXPECT_THROW(render(correlation_picture(), Page{Format::Svg, 800, 20000}), std::invalid_argument);
  CurvePicture curves;
  curves.energies = ok;
  // Three boundaries make two groups, so four values are too many; the message names the curve by
  // its label.
  curves.curves = {{"MT 2", four}};
  EXPECT_EQ(check(curves), "the curve MT 2 has 4 values, not 2");
}

TEST(Pictures, FormatComesFromTheExtension) {
  EXPECT_EQ(format_for("out.png"), Format::Png);
  // Case does not matter, and the dot in the folder's name is passed over. An extension counts
  // only on the last part of the path and needs its dot, so "png" and "dir.png/out" give no
  // format.
  EXPECT_EQ(format_for("dir.v1/Out.SVG"), Format::Svg);
  EXPECT_EQ(format_for("a.pdf"), Format::Pdf);
  EXPECT_EQ(format_for("a.jpeg"), std::nullopt);
  EXPECT_EQ(format_for("png"), std::nullopt);
  EXPECT_EQ(format_for("dir.png/out"), std::nullopt);
}

}  // namespace
}  // namespace cov::draw
