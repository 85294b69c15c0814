// covtool plot as a process: which cases it draws and where it puts each
// cell, the names of several pictures, formats and sizes, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "run_program.hpp"
#include "tool/draw/picture.hpp"
#include "tool/draw/tests/image_support.hpp"
#include "tool/tests/covtool_run.hpp"

namespace {

using cov::draw::diverging_colour;
using cov::draw::Rgb;
using cov::draw::testing::distance;
using cov::draw::testing::Image;
using cov::testing::read_file;
using cov::testing::write_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

const std::string kTop = COV_SOURCE_DIR;
// Six groups; the 1/2 case's correlations are 0.3 on the diagonal and 0.1
// beside it, but row 0 holds 0.1 at column 1 where column 0 is all 0 (no
// deviation of MT 1 there).
const std::string kFe56 = "'" + kTop + "/examples/files/fe56-6g.boxer'";
const std::vector<double> kFe56Energies = {1e-5, 10, 1e3, 1e5, 1e6, 1e7, 2e7};

std::vector<std::string> names_in(const Folder& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder.path)) {
    std::string name = e.path().filename().string();
    if (name != "covtool.out" && name != "covtool.err") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The pixel at the centre of cell (i, j) of an 800 x 700 map over `energies`.
Rgb cell(const Image& image, const std::vector<double>& energies, int i, int j) {
  cov::draw::MatrixFrame f = cov::draw::frame_of(cov::draw::MatrixPicture{}, cov::draw::Page{});
  auto fraction = [&](double k) {
    double low = std::log10(energies.front()), high = std::log10(energies.back());
    return (std::log10(energies[static_cast<int>(k)]) - low) / (high - low);
  };
  double x = f.map.x + (fraction(j) + fraction(j + 1)) / 2 * f.map.width;
  double y = f.map.y + (1 - (fraction(i) + fraction(i + 1)) / 2) * f.map.height;
  return image.at(x, y);
}

TEST(CovtoolPlot, RowReactionUpwardsColumnReactionAcrossLowestGroupFirst) {
  Folder f;
  ToolRun run = covtool(f, "plot " + kFe56 + " --mt 1/2 -o map.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "map.png: MAT 2631, MT 1 (n,total) / MT 2 (n,elastic)\n");
  EXPECT_EQ(run.err, "");
  Image map(read_file(f / "map.png"));
  // Values of four digits read as 4-byte reals: within a level of the colour.
  EXPECT_EQ(cell(map, kFe56Energies, 0, 0), diverging_colour(0));
  EXPECT_LE(distance(cell(map, kFe56Energies, 0, 1), diverging_colour(0.1)), 1);
  EXPECT_EQ(cell(map, kFe56Energies, 1, 0), diverging_colour(0));
  EXPECT_LE(distance(cell(map, kFe56Energies, 2, 1), diverging_colour(0.1)), 1);
  EXPECT_LE(distance(cell(map, kFe56Energies, 2, 2), diverging_colour(0.3)), 1);

  // The mirror pair is the same case seen from MT 2: transposed.
  run = covtool(f, "plot " + kFe56 + " --mt 2/1 -o mirror.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "mirror.png: MAT 2631, MT 2 (n,elastic) / MT 1 (n,total)\n");
  Image mirror(read_file(f / "mirror.png"));
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      EXPECT_EQ(cell(mirror, kFe56Energies, i, j), cell(map, kFe56Energies, j, i)) << i << "," << j;
    }
  }

  // One number is the self-covariance; its diagonal is +1.
  run = covtool(f, "plot " + kFe56 + " --mt 1 -o self.png");
  ASSERT_EQ(run.status, 0) << run.err;
  Image self(read_file(f / "self.png"));
  for (int i = 0; i < 6; ++i) {
    EXPECT_LE(distance(cell(self, kFe56Energies, i, i), diverging_colour(1)), 1);
  }
}

TEST(CovtoolPlot, SeveralCasesGiveOnePictureEachAndSayWhich) {
  Folder f;
  ToolRun run = covtool(f, "plot " + kFe56 + " -o fe.svg --what cov");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "fe-mat2631-mt1-mt1.svg: MAT 2631, MT 1 (n,total) / MT 1 (n,total)\n"
            "fe-mat2631-mt1-mt2.svg: MAT 2631, MT 1 (n,total) / MT 2 (n,elastic)\n"
            "fe-mat2631-mt2-mt2.svg: MAT 2631, MT 2 (n,elastic) / MT 2 (n,elastic)\n"
            "fe-mat2631-mt102-mt102.svg: MAT 2631, MT 102 (n,gamma) / MT 102 (n,gamma)\n");
  EXPECT_EQ(names_in(f),
            (std::vector<std::string>{"fe-mat2631-mt1-mt1.svg", "fe-mat2631-mt1-mt2.svg",
                                      "fe-mat2631-mt102-mt102.svg", "fe-mat2631-mt2-mt2.svg"}));
  EXPECT_EQ(read_file(f / "fe-mat2631-mt2-mt2.svg").substr(0, 5), "<?xml");

  // The cases among some reactions.
  Folder g;
  std::filesystem::create_directory(g / "sub");
  run = covtool(g, "plot " + kFe56 + " --mt 1,102 -o sub/x.png");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "sub/x-mat2631-mt1-mt1.png: MAT 2631, MT 1 (n,total) / MT 1 (n,total)\n"
            "sub/x-mat2631-mt102-mt102.png: MAT 2631, MT 102 (n,gamma) / MT 102 (n,gamma)\n");
}

TEST(CovtoolPlot, FormatFromTheExtensionSizeFromTheOptions) {
  Folder f;
  ToolRun run = covtool(f, "plot " + kFe56 + " --mt 2/2 -o a.PDF --width 600 --height 450");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string pdf = read_file(f / "a.PDF");
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
  EXPECT_NE(pdf.find("/MediaBox [ 0 0 600 450 ]"), std::string::npos);

  run =
      covtool(f, "plot " + kFe56 + " --what std --mt 1,2,102 -o std.png --width 640 --height 480");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "std.png: MAT 2631, relative standard deviations\n");
  Image curves(read_file(f / "std.png"));
  EXPECT_EQ(curves.width(), 640);
  EXPECT_EQ(curves.height(), 480);
}

// covregrid's tapes hold the ZA that the ENDF-6 rule gives for the deck's
// MAT: for carbon's ENDF/B-V number 1306 that of aluminium. Pictures and the
// report name the material by its MAT alone, and the report marks the ZA.
TEST(CovtoolPlot, AZaDerivedFromTheMatIsNoNuclideName) {
  cov::testing::ProgramRun tape =
      cov::testing::run_program(COVREGRID, read_file(kTop + "/examples/regrid/c12-endf.deck"),
                                read_file(kTop + "/examples/regrid/c12-lanl30.boxer"));
  ASSERT_EQ(tape.status, 0) << tape.errors;
  const std::string cova = "'" + tape.folder + "/cova.new'";
  Folder f;
  ToolRun run = covtool(f, "plot " + cova + " --mt 2/4 -o c.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "c.svg: MAT 1306, MT 2 (n,elastic) / MT 4 (n,inelastic)\n");
  EXPECT_EQ(read_file(f / "c.svg").find("Al-"), std::string::npos);
  run = covtool(f, "report " + cova + " -o c.html");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string html = read_file(f / "c.html");
  EXPECT_NE(html.find("MAT 1306, ZA 13020.0 (from MAT by the ENDF-6 rule)</td>"),
            std::string::npos);
  EXPECT_NE(html.find(">MAT 1306, MT 2 (n,elastic) / MT 2 (n,elastic)</a></td>"),
            std::string::npos);
  EXPECT_EQ(html.find("Al-"), std::string::npos);
}

// Of several cases, the null ones (every element 0) are left out unless
// --all; a case named alone is drawn all the same.
TEST(CovtoolPlot, NullCasesAreLeftOutUnlessAsked) {
  const std::string tape = "'" + kTop + "/examples/u238-lanl30/u238-lanl30.errorr'";
  Folder f;
  // Among MT 1, 2 and 4 the tape's case 1/4 alone is null.
  ToolRun run = covtool(f, "plot " + tape + " --mt 1,2,4 -o some.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "5 pictures written, 1 null case skipped (--all draws them)\n");
  EXPECT_EQ(names_in(f),
            (std::vector<std::string>{"some-mat9237-mt1-mt1.svg", "some-mat9237-mt1-mt2.svg",
                                      "some-mat9237-mt2-mt2.svg", "some-mat9237-mt2-mt4.svg",
                                      "some-mat9237-mt4-mt4.svg"}));
  EXPECT_NE(run.out.find("some-mat9237-mt2-mt4.svg: U-238 (MAT 9237), MT 2 (n,elastic) / MT 4 "
                         "(n,inelastic)\n"),
            std::string::npos);
  Folder all;
  run = covtool(all, "plot " + tape + " --mt 1,2,4 --all -o some.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(names_in(all).size(), 6u);
  Folder named;
  run = covtool(named, "plot " + tape + " --mt 1/4 -o null.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(names_in(named), std::vector<std::string>{"null.svg"});
  // MT 37 and 38: the self-covariance 37/37 alone, null (a cross section of zeros).
  Folder none;
  run = covtool(none, "plot " + tape + " --mt 37,38 -o none.svg");
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(run.err.ends_with(
      "u238-lanl30.errorr: every case selected is null (every element 0): nothing to draw; "
      "--all draws them\n"))
      << run.err;
  EXPECT_TRUE(names_in(none).empty());
}

// Every refusal: one line on standard error, its status, no file written and
// an earlier picture of the same name untouched.
TEST(CovtoolPlot, BadInputIsOneLineAStatusAndNoFile) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {"--mt 1/102 -o keep.png", 1, "fe56-6g.boxer: no case MT 1 / MT 102"},
      {"--mt 5 -o keep.png", 1, "fe56-6g.boxer: no case MT 5 / MT 5"},
      {"--what std --mt 1,5 -o keep.png", 1, "fe56-6g.boxer: no deviations of MAT 2631 MT 5"},
      {"-o keep.jpg", 2,
       "keep.jpg: the picture's format comes from the extension: .png, .svg or .pdf"},
      {"-o missing/keep.png", 2,
       "cannot create a temporary file for missing/keep-mat2631-mt1-mt1.png: No such file"},
      {"-o keep.png --width 20", 2, "the page must be 200 to 10000 wide and high, not 20 x 700"},
      {"--mt 1/2/3 -o keep.png", 2, "--mt 1/2/3: a pair is two reaction numbers A/B, given alone"},
      {"--mt 1/2 --mt 102 -o keep.png", 2, "a pair is two reaction numbers A/B, given alone"},
      {"--what all -o keep.png", 2, "--what"},
  };
  for (const Case& c : cases) {
    Folder f;
    write_file(f / "keep.png", "earlier");
    ToolRun run = covtool(f, "plot " + kFe56 + " " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_EQ(names_in(f), std::vector<std::string>{"keep.png"}) << c.arguments;
    EXPECT_EQ(read_file(f / "keep.png"), "earlier") << c.arguments;
  }
}

// The README's picture is what its command draws today: the map itself pixel
// for pixel, and the text within the smoothing of another font renderer.
TEST(CovtoolPlot, TheReadmePictureIsCurrent) {
  Folder f;
  ToolRun run = covtool(
      f, "plot '" + kTop +
             "/examples/u238-lanl30/u238-lanl30-corr.boxer' --mt 2/2 -o u238-mt2-correlation.png");
  ASSERT_EQ(run.status, 0) << run.err;
  Image now(read_file(f / "u238-mt2-correlation.png"));
  Image committed(read_file(kTop + "/docs/u238-mt2-correlation.png"));
  ASSERT_EQ(now.width(), committed.width());
  ASSERT_EQ(now.height(), committed.height());
  cov::draw::MatrixFrame frame = cov::draw::frame_of(cov::draw::MatrixPicture{}, cov::draw::Page{});
  int differing = 0;
  for (int y = 0; y < now.height(); ++y) {
    for (int x = 0; x < now.width(); ++x) {
      bool in_map = x >= frame.map.x && x < frame.map.x + frame.map.width && y >= frame.map.y &&
                    y < frame.map.y + frame.map.height;
      if (in_map) {
        ASSERT_EQ(now.at(x, y), committed.at(x, y)) << "map pixel " << x << "," << y;
      } else {
        differing += distance(now.at(x, y), committed.at(x, y)) > 64;
      }
    }
  }
  EXPECT_LT(differing, now.width() * now.height() / 100)
      << "redraw it: covtool plot examples/u238-lanl30/u238-lanl30-corr.boxer --mt 2/2 -o "
         "docs/u238-mt2-correlation.png";
}

}  // namespace
