// The summary of covtool check at the top of covtool report's page.
#pragma once

#include <string>

#include "tool/model.hpp"

namespace cov::tool {

// A section "Joint check" with one line per material: the order of its
// joint matrix, the inertia, the extreme eigenvalues, the negative part and
// the verdict; nothing for a file without a case of known reactions.
std::string joint_summary_html(const CovarianceFile& file);

}  // namespace cov::tool
