// The report's page made in the process from a small model: the summary of
// the self-covariances, the null cases behind their toggle, the matrices
// beyond covprobe's 200 groups.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tool/pictures/report.hpp"
#include "tool/tests/model_fixtures.hpp"

namespace cov::tool {
namespace {

using testing::case_of;
using testing::matrix;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Material 2631 (ZA 26056) on `groups` groups: a diagonal self-covariance of
// MT 1, a null cross case 1/2 and a null self-covariance of MT 2.
CovarianceFile file_of(int groups) {
  CovarianceFile file;
  file.path = "fe.boxer";
  file.holds = "relative covariances";
  file.materials = {{2631, 26056, 0}};
  for (int g = 0; g <= groups; ++g) file.boundaries.push_back(1e-5 * std::pow(10.0, 0.05 * g));
  std::vector<double> diagonal(static_cast<std::size_t>(groups * groups));
  for (int g = 0; g < groups; ++g) diagonal[static_cast<std::size_t>(g * groups + g)] = 1e-4;
  file.cases = {case_of(1, 1, 1, matrix(groups, diagonal)), case_of(2, 1, 2, Matrix(groups)),
                case_of(3, 2, 2, Matrix(groups))};
  complete(file);
  return file;
}

TEST(ReportPage, SummaryNullCasesAndMatricesBeyondCovprobe) {
  const std::string small = report_html(file_of(3));
  EXPECT_NE(small.find("<table class=\"summary\">\n"
                       "<tr><th class=\"text\">self-covariances</th><td>2</td></tr>\n"
                       "<tr><th class=\"text\">positive definite</th><td>1</td></tr>\n"
                       "<tr><th class=\"text\">positive semi-definite</th><td>0</td></tr>\n"
                       "<tr><th class=\"text\">indefinite</th><td>0</td></tr>\n"
                       "<tr><th class=\"text\">null</th><td>1</td></tr>\n</table>\n"
                       "<section id=\"joint\">"),
            std::string::npos)
      << small.substr(0, 3000);
  // The summary comes first, before the facts of the file.
  EXPECT_LT(small.find("class=\"summary\""), small.find("<th class=\"text\">kind</th>"));
  // The nuclide and the reactions beside the numbers.
  EXPECT_NE(small.find(">Fe-56 (MAT 2631), MT 1 (n,total) / MT 1 (n,total)</a></td>"),
            std::string::npos);
  // Two null cases behind a toggle, with no section of their own.
  EXPECT_NE(small.find("<details class=\"null\"><summary>2 null cases (every element 0)</summary>"),
            std::string::npos);
  EXPECT_NE(small.find("<td class=\"text name\">Fe-56 (MAT 2631), MT 1 (n,total) / MT 2 "
                       "(n,elastic)</td>"),
            std::string::npos);
  EXPECT_EQ(count(small, "<section class=\"case\""), 1);

  // 201 groups: covprobe's diagnostics are not given, and the page says so.
  const std::string large = report_html(file_of(201));
  EXPECT_NE(large.find("<tr><th class=\"text\">not checked: more than 200 groups</th><td>1</td>"),
            std::string::npos);
  EXPECT_NE(large.find("<td class=\"text\">not checked: 201 groups, above covprobe's 200</td>"),
            std::string::npos);
  EXPECT_NE(large.find("<p class=\"note\">covprobe's diagnostics: not checked: 201 groups, above "
                       "covprobe's 200 (covprobe --max-groups checks it)</p>"),
            std::string::npos);
  EXPECT_EQ(count(large, "covprobe's diagnostics</th>"), 0);
}

}  // namespace
}  // namespace cov::tool
