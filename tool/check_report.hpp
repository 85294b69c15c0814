// The reports of covtool check on the checks of a file's materials
// (joint_check.hpp): the text it prints and its JSON form (--format json),
// which the Python module returns as they are.
#pragma once

#include <string>
#include <vector>

#include "tool/joint_cases.hpp"
#include "tool/joint_check.hpp"
#include "tool/model.hpp"

namespace cov::tool {

std::string text_report(const CovarianceFile& file, const StoredPrecision& precision,
                        const std::vector<MaterialCheck>& checks);
std::string json_report(const CovarianceFile& file, const StoredPrecision& precision,
                        const std::vector<MaterialCheck>& checks);

}  // namespace cov::tool
