// SVG pictures prepared to stand side by side inside one HTML page.
#include "tool/draw/inline_svg.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <vector>

#include "run_program.hpp"
#include "scratch_folder.hpp"
#include "tool/draw/picture.hpp"
#include "tool/draw/tests/image_support.hpp"

namespace cov::draw {
namespace {

// cairo numbers images and surfaces across the process: they are numbered
// again within the file, in the order the file names them.
TEST(InlineSvg, ImagesAndSurfacesAreNumberedWithinTheFile) {
  const std::string svg =
      "<svg><image id=\"image8\"/><g id=\"surface14\"><use xlink:href=\"#image8\"/>"
      "<image id=\"image5\"/></g><g clip-path=\"url(#clip3)\"/><use xlink:href=\"#glyph2-7\"/>"
      "<use xlink:href=\"#image5\"/></svg>";
  EXPECT_EQ(numbered_within(svg),
            "<svg><image id=\"image1\"/><g id=\"surface1\"><use xlink:href=\"#image1\"/>"
            "<image id=\"image2\"/></g><g clip-path=\"url(#clip1)\"/>"
            "<use xlink:href=\"#glyph2-7\"/><use xlink:href=\"#image2\"/></svg>");
  // The same picture drawn twice (cairo's counters have moved on) is the same file.
  const std::vector<double> energies = {1e-5, 1, 2e7};
  const std::vector<double> values = {1, 0.5, 0.5, 1};
  MatrixPicture matrix;
  matrix.row_energies = energies;
  matrix.column_energies = energies;
  matrix.values = values;
  const Page page{Format::Svg, 400, 350};
  EXPECT_EQ(render(matrix, page), render(matrix, page));
}

TEST(InlineSvg, PrefixesDefinitionsAndReferencesAndDropsTheDeclaration) {
  const std::string svg =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><symbol overflow=\"visible\" "
      "id=\"glyph0-1\"/><clipPath id=\"clip1\"/></defs>"
      "<use xlink:href=\"#glyph0-1\" x=\"1\"/><g clip-path=\"url(#clip1)\"/>"
      "<image xlink:href=\"data:image/png;base64,AAAA\"/></svg>\n";
  EXPECT_EQ(inline_svg(svg, "c3-"),
            "<svg xmlns=\"http://www.w3.org/2000/svg\"><defs><symbol overflow=\"visible\" "
            "id=\"c3-glyph0-1\"/><clipPath id=\"c3-clip1\"/></defs>"
            "<use xlink:href=\"#c3-glyph0-1\" x=\"1\"/><g clip-path=\"url(#c3-clip1)\"/>"
            "<image xlink:href=\"data:image/png;base64,AAAA\"/></svg>\n");
}

// Two real pictures on one page: every identifier is defined once, every
// reference finds a definition on the page, the second picture takes the
// glyphs it shares with the first from there, and the page is well formed.
TEST(InlineSvg, PicturesOnOnePageShareTheirGlyphs) {
  const std::vector<double> energies = {1e-5, 1, 100, 2e7};
  const std::vector<double> values = {1, -0.5, 0, 0.25, 1, 0.5, 0, 0.5, 1};
  MatrixPicture matrix;
  matrix.row_energies = energies;
  matrix.column_energies = energies;
  matrix.values = values;
  matrix.title = "MAT 9237  MT 2 / MT 4";
  CurvePicture curves;
  curves.energies = energies;
  curves.curves = {{"MT 102", std::span<const double>(values).first(3)}};
  curves.title = "other glyphs: xyz";
  Page page{Format::Svg, 800, 700};
  const std::string alone = inline_svg(render(curves, page), "p2-");
  SvgPage svgs;
  const std::string first = svgs.add(render(matrix, page), "p1-");
  const std::string second = svgs.add(render(curves, page), "p2-");
  EXPECT_EQ(first.find("<?xml"), std::string::npos);
  EXPECT_LT(second.size(), alone.size());

  const std::string both = first + second;
  std::set<std::string> ids;
  static const std::regex kId(" id=\"([^\"]*)\"");
  for (std::sregex_iterator m(both.begin(), both.end(), kId), end; m != end; ++m) {
    EXPECT_TRUE(ids.insert((*m)[1]).second) << "defined twice: " << (*m)[1];
  }
  auto check_references = [&](const std::string& svg, int& own, int& earlier) {
    static const std::regex kReference("(?:href=\"#|url\\(#)([^\")]*)");
    for (std::sregex_iterator m(svg.begin(), svg.end(), kReference), end; m != end; ++m) {
      std::string id = (*m)[1];
      EXPECT_TRUE(ids.count(id)) << "no definition of " << id;
      (id.starts_with("p2-") ? own : earlier) += 1;
    }
  };
  int own = 0, earlier = 0;
  check_references(second, own, earlier);
  EXPECT_GT(own, 0);       // glyphs only the curves use ("x", "y", "z")
  EXPECT_GT(earlier, 10);  // digits and letters of the map's page

  if (auto why = cov::testing::missing_tool("xmllint", "libxml2-utils"); !why.empty()) {
    GTEST_SKIP() << why;
  }
  cov::testing::ScratchFolder folder;
  std::string page_file = folder / "page.xhtml";
  cov::testing::write_file(page_file, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" +
                                          first + second + "</body></html>\n");
  EXPECT_EQ(std::system(("xmllint --noout '" + page_file + "'").c_str()), 0);
}

}  // namespace
}  // namespace cov::draw
