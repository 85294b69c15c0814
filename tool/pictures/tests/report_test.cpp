// covtool report as a process: the page of the bundled U-238 file, its
// diagnostics against covprobe's own listing, the page opened in a real
// browser, a 175-group library of 28 cases, and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "tool/draw/tests/image_support.hpp"
#include "tool/tests/covtool_run.hpp"

namespace {

using cov::draw::Rgb;
using cov::draw::testing::distance;
using cov::draw::testing::Image;
using cov::testing::read_file;
using cov::testing::run_program;
using cov::testing::write_file;
using cov::tool::testing::covtool;
using cov::tool::testing::Folder;
using cov::tool::testing::ToolRun;

const std::string kTop = COV_SOURCE_DIR;
const std::string kU238 = kTop + "/examples/u238-lanl30/";

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The report's row of the case table for a case title: the texts of its cells.
std::vector<std::string> table_row(const std::string& html, const std::string& title) {
  std::size_t at = html.find(">" + title + "</a></td>");
  EXPECT_NE(at, std::string::npos) << title;
  if (at == std::string::npos) return {};
  std::size_t end = html.find("</tr>", at);
  std::string row = html.substr(at, end - at);
  static const std::regex kCell("<td[^>]*>([^<]*)</td>");
  std::vector<std::string> cells;
  for (std::sregex_iterator m(row.begin(), row.end(), kCell), e; m != e; ++m)
    cells.push_back((*m)[1]);
  return cells;  // max |corr|, smallest, largest, inertia, class
}

TEST(CovtoolReport, OnePageForTheWholeFile) {
  Folder f;
  ToolRun run = covtool(f, "report '" + kU238 + "u238-lanl30-relcov.boxer' -o report.html");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  std::string html = read_file(f / "report.html");
  EXPECT_TRUE(html.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n"));
  EXPECT_LT(html.size(), 1u << 20);

  // Self-contained: no script, nothing fetched (the only URLs are the SVG
  // namespaces, which are names).
  EXPECT_EQ(count(html, "<script"), 0);
  EXPECT_EQ(count(html, "src="), 0);
  EXPECT_EQ(count(html, "http"), count(html, "xmlns=\"http://www.w3.org/2000/svg\"") +
                                     count(html, "xmlns:xlink=\"http://www.w3.org/1999/xlink\""));

  // 14 cases: each linked from the table, each with its map and curves.
  EXPECT_NE(html.find("<td class=\"text\">BOXER: relative covariances</td>"), std::string::npos);
  EXPECT_NE(html.find("<td class=\"text\">30, 1.390E-04 eV to 1.700E+07 eV</td>"),
            std::string::npos);
  EXPECT_NE(html.find("<th class=\"text\">group structure</th><td class=\"text\">LANL-30 (every "
                      "boundary within 3.7E-08)</td>"),
            std::string::npos);
  for (int n = 1; n <= 14; ++n) {
    std::string id = "case-" + std::to_string(n);
    EXPECT_EQ(count(html, "href=\"#" + id + "\""), 1) << id;
    EXPECT_EQ(count(html, "<section class=\"case\" id=\"" + id + "\">"), 1) << id;
  }
  EXPECT_EQ(count(html, "<svg "), 28);
  EXPECT_EQ(count(html, "covprobe's diagnostics"), 7);  // the self-covariances
  EXPECT_EQ(table_row(html, "MAT 9237, MT 2 (n,elastic) / MT 4 (n,inelastic)"),
            (std::vector<std::string>{"0.9978", "", "", "", ""}));
}

// The listed numbers of covprobe's own run on the same file, per reaction:
// the smallest and largest eigenvalue as listed, the inertia and the class.
std::map<int, std::vector<std::string>> covprobe_diagnostics() {
  cov::testing::ProgramRun probe = run_program(COVPROBE, read_file(kU238 + "probe.deck"),
                                               read_file(kU238 + "u238-lanl30-relcov.boxer"));
  EXPECT_EQ(probe.status, 0) << probe.errors;
  std::map<int, std::vector<std::string>> listed;
  static const std::regex kCase(R"(MT +(\d+)/MT +\d+ \))");
  static const std::regex kValue(R"(K\( *\d+\)= *(-?\d+\.\d+))");
  static const std::regex kInertia(R"(Positive= *(\d+) +Negative= *(\d+) +Zero= *(\d+))");
  static const std::regex kClass(R"(This matrix is (\w+(?: Definite)?))");
  std::string listing = probe.listing;
  std::smatch m;
  for (std::size_t at = 0; std::regex_search(listing.cbegin() + at, listing.cend(), m, kCase);) {
    int MT = std::stoi(m[1]);
    std::size_t start = at + m.position(0) + m.length(0);
    std::size_t end = listing.find("RELATIVE COVARIANCE", start);
    std::string block = listing.substr(start, end == std::string::npos ? end : end - start);
    std::vector<std::string> values;
    for (std::sregex_iterator v(block.begin(), block.end(), kValue), e; v != e; ++v) {
      values.push_back((*v)[1]);
    }
    // A value listed "-0.000" is below one listed "0.000".
    auto below = [](const std::string& a, const std::string& b) {
      double x = std::stod(a), y = std::stod(b);
      return x != y ? x < y : a.starts_with('-') && !b.starts_with('-');
    };
    std::string smallest = *std::min_element(values.begin(), values.end(), below);
    std::string largest = *std::max_element(values.begin(), values.end(), below);
    std::smatch inertia, kind;
    std::regex_search(block, inertia, kInertia);
    std::regex_search(block, kind, kClass);
    listed[MT] = {
        smallest, largest,
        std::string(inertia[1]) + " / " + std::string(inertia[2]) + " / " + std::string(inertia[3]),
        kind[1]};
    at = end == std::string::npos ? listing.size() : end;
  }
  return listed;
}

TEST(CovtoolReport, DiagnosticsAreCovprobesOwn) {
  Folder f;
  ToolRun run = covtool(f, "report '" + kU238 + "u238-lanl30-relcov.boxer' -o report.html");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string html = read_file(f / "report.html");
  std::map<int, std::vector<std::string>> listed = covprobe_diagnostics();
  ASSERT_EQ(listed.size(), 7u);
  // covprobe's "Positive " is a semi-definite matrix.
  const std::map<std::string, std::string> words = {{"Positive", "positive semi-definite"},
                                                    {"Indefinite", "indefinite"},
                                                    {"Positive Definite", "positive definite"}};
  // The names of the seven reactions (ENDF-6 formats manual).
  const std::map<int, std::string> kNames = {
      {1, "(n,total)"}, {2, "(n,elastic)"},  {4, "(n,inelastic)"}, {16, "(n,2n)"},
      {17, "(n,3n)"},   {18, "(n,fission)"}, {102, "(n,gamma)"}};
  std::map<std::string, int> classes;
  for (const auto& [MT, probe] : listed) {
    const std::string reaction = "MT " + std::to_string(MT) + " " + kNames.at(MT);
    const std::string title = "MAT 9237, " + reaction + " / " + reaction;
    std::vector<std::string> row = table_row(html, title);
    ASSERT_EQ(row.size(), 5u) << title;
    EXPECT_EQ(row[1], probe[0]) << title;
    EXPECT_EQ(row[2], probe[1]) << title;
    EXPECT_EQ(row[3], probe[2]) << title;
    EXPECT_EQ(row[4], words.at(probe[3])) << title;
    ++classes[words.at(probe[3])];
  }
  // The summary at the top of the page counts covprobe's classes.
  EXPECT_NE(html.find("<table class=\"summary\">\n<tr><th class=\"text\">self-covariances</th>"
                      "<td>7</td></tr>\n"),
            std::string::npos);
  for (const char* name : {"positive definite", "positive semi-definite", "indefinite"}) {
    EXPECT_NE(html.find("<tr><th class=\"text\">" + std::string(name) + "</th><td>" +
                        std::to_string(classes[name]) + "</td></tr>"),
              std::string::npos)
        << name;
  }
  EXPECT_NE(html.find("<tr><th class=\"text\">null</th><td>0</td></tr>"), std::string::npos);
}

// The page in a real browser: its DOM has the table and the pictures, and its
// screenshot shows the table's header cells and the first map's colours.
TEST(CovtoolReport, OpensInABrowser) {
  if (auto why = cov::testing::missing_tool(CHROMIUM, "chromium"); !why.empty())
    GTEST_SKIP() << why;
  Folder f;
  ToolRun run = covtool(f, "report '" + kU238 + "u238-lanl30-relcov.boxer' -o report.html");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string browser = std::string("timeout 120 '") + CHROMIUM +
                              "' --headless --no-sandbox --disable-gpu --hide-scrollbars "
                              "--user-data-dir='" +
                              (f / "profile") + "' ";
  const std::string page = "'file://" + (f / "report.html") + "'";
  ASSERT_EQ(
      std::system(
          (browser + "--dump-dom " + page + " > '" + (f / "dom.html") + "' 2> /dev/null").c_str()),
      0);
  std::string dom = read_file(f / "dom.html");
  EXPECT_NE(dom.find("<h2 id=\"cases\">Cases</h2>"), std::string::npos);
  std::string html = read_file(f / "report.html");
  EXPECT_EQ(count(dom, "<tr>"), count(html, "<tr>"));
  EXPECT_GT(count(dom, "<tr>"), 5 + 1 + 30 + 1 + 14);  // summary, groups, cases, diagnostics
  EXPECT_EQ(count(dom, "<svg "), 28);
  EXPECT_LT(dom.find("<section class=\"case\" id=\"case-1\">"), dom.find("<svg "));

  // Tall enough to reach the first map below the summaries at the top.
  ASSERT_EQ(std::system((browser + "--window-size=1300,2200 --screenshot='" + (f / "shot.png") +
                         "' " + page + " > /dev/null 2>&1")
                            .c_str()),
            0);
  Image shot(read_file(f / "shot.png"));
  int header = 0, plus_one = 0;
  for (int y = 0; y < shot.height(); ++y) {
    for (int x = 0; x < shot.width(); ++x) {
      Rgb p = shot.at(x, y);
      header += distance(p, {238, 238, 238}) <= 1;
      plus_one += distance(p, cov::draw::diverging_colour(1)) <= 3;
    }
  }
  EXPECT_GT(header, 5000) << "the tables' header cells";
  EXPECT_GT(plus_one, 5000) << "the first correlation map's +1 cells";
}

// The 28 cases of the seven reactions on the 175 groups of covregrid's
// built-in structure, from covregrid itself: one page of a few MB at most.
TEST(CovtoolReport, A175GroupLibraryOf28Cases) {
  cov::testing::ProgramRun regrid = run_program(COVREGRID, read_file(kU238 + "regrid-vitj175.deck"),
                                                read_file(kU238 + "u238-lanl30-relcov.boxer"));
  ASSERT_EQ(regrid.status, 0) << regrid.errors;
  Folder f;
  ToolRun run = covtool(f, "report '" + regrid.folder + "/cova.new' -o report.html");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string html = read_file(f / "report.html");
  EXPECT_LT(html.size(), 3u << 20);
  EXPECT_NE(html.find("175, 1.000E-05 eV to 1.964E+07 eV"), std::string::npos);
  // The 14 pairs the BOXER file holds no box for are null on the library:
  // they are listed behind a toggle, without a section of their own.
  EXPECT_EQ(count(html, "<section class=\"case\""), 14);
  EXPECT_NE(html.find("<details class=\"null\"><summary>14 null cases (every element 0)</summary>"),
            std::string::npos);
  EXPECT_EQ(count(html, "covprobe's diagnostics"), 7);
}

TEST(CovtoolReport, BadInputIsOneLineAStatusAndNoFile) {
  const std::string boxer = "'" + kU238 + "u238-lanl30-relcov.boxer'";
  // Groups 4 and 5 of the Fe-56 file share a boundary: its maps cannot be drawn.
  Folder fixtures;
  std::string equal = cov::testing::source_file("examples/files/fe56-6g.coverx");
  equal.replace(equal.find("0.1000E+04"), 10, "0.1000E+06");
  const std::string equal_boundaries = "'" + fixtures.write("equal.coverx", equal) + "'";
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  } cases[] = {
      {boxer + " --mt 5 -o keep.html", 1, "no case of the materials and reactions selected"},
      {boxer + " -o missing/keep.html", 2, "cannot create a temporary file for missing/keep.html"},
      {"'" + kU238 + "probe.deck' -o keep.html", 2, "probe.deck"},
      {equal_boundaries + " -o keep.html", 2,
       "equal.coverx, 3D record: group boundary 5 (1e+05 eV) is not below boundary 4 (1e+05 eV)"},
  };
  for (const Case& c : cases) {
    Folder f;
    write_file(f / "keep.html", "earlier");
    ToolRun run = covtool(f, "report " + c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.arguments << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.arguments;
    EXPECT_EQ(read_file(f / "keep.html"), "earlier") << c.arguments;
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(f.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 3) << c.arguments;  // keep.html, covtool.out, covtool.err
  }
}

TEST(CovtoolReport, NamesFromTheFileAreEscaped) {
  Folder f;
  write_file(f / "a&b<c>.boxer", read_file(kTop + "/examples/files/fe56-6g.boxer"));
  ToolRun run = covtool(f, "report 'a&b<c>.boxer' -o report.html");
  ASSERT_EQ(run.status, 0) << run.err;
  std::string html = read_file(f / "report.html");
  EXPECT_NE(html.find("<h1>a&amp;b&lt;c&gt;.boxer</h1>"), std::string::npos);
  EXPECT_EQ(html.find("a&b"), std::string::npos);
}

}  // namespace
