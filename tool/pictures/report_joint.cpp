/*
 * Renders the joint check as an HTML section: the file is first screened for something that can be
 * checked, then check_materials does the numerical work, and each of its results becomes one table
 * row.
 */
#include "tool/pictures/report_joint.hpp"

#include <algorithm>
#include <cstdio>

#include "tool/joint_check.hpp"

namespace cov::tool {

std::string joint_summary_html(const CovarianceFile& file) {
  const bool any = std::any_of(file.cases.begin(), file.cases.end(), [](const Case& c) {
    return c.identified && !c.covariance.empty() && !null_matrix(c.covariance);
  });
  // An empty string leaves no heading or empty table behind. Non-finite values are ruled out here,
  // before check_materials is given the file.
  if (!any || !first_non_finite(file).empty()) return {};
  const std::vector<MaterialCheck> checks = check_materials(file, stored_precision(file));
  std::string html =
      "<section id=\"joint\">\n<h2>Joint check</h2>\n<table>\n<tr><th>MAT</th><th>order</th>"
      "<th>positive / negative / zero</th><th>smallest</th><th>largest</th>"
      "<th>negative part of the trace</th><th>verdict</th></tr>\n";
  char buf[512];
  for (const MaterialCheck& m : checks) {
    const joint::SpectrumReport& s = m.spectrum;
    const int genuine = s.genuine_negatives();
    // Order matters: negatives that are all within round-off still pass. With 3 negative
    // eigenvalues, 0 genuine gives the middle verdict and 1 genuine gives the last.
    const char* verdict = s.inertia.negative == 0 ? "positive semi-definite"
                          : genuine == 0          ? "positive semi-definite within round-off"
                                                  : "not positive semi-definite";
    // The share keeps its sign: a negative sum of -0.02 on a trace of 4 prints -0.500 %. A zero
    // trace prints 0.000 % instead of dividing by zero.
    std::snprintf(buf, sizeof buf,
                  "<tr><td>%d</td><td>%d</td><td>%d / %d / %d</td><td>%.4E</td><td>%.4E</td>"
                  "<td>%.3f %%</td><td>%s (%d genuine negative eigenvalues)</td></tr>\n",
                  m.MAT, s.order, s.inertia.positive, s.inertia.negative, s.inertia.zero,
                  s.smallest, s.largest, s.trace != 0 ? 100 * s.negative_sum / s.trace : 0.0,
                  verdict, genuine);
    html += buf;
  }
  html +=
      "</table>\n<p class=\"note\">The joint relative covariance matrix of each material's "
      "reactions, cross blocks included (covtool check lists the details).</p>\n</section>\n";
  return html;
}

}  // namespace cov::tool
