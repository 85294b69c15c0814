// covtool report: one self-contained HTML page for a whole covariance file
// (no script, no network): what the file is, its group structure, a table of
// its cases, and per case its correlation map and deviation curves as inline
// SVG, with covprobe's diagnostics of each self-covariance.
#pragma once

#include <optional>
#include <string>

#include "probe/diagnostics.hpp"
#include "tool/model.hpp"

namespace cov::tool {

// covprobe's diagnostics of a case: for a self-covariance (or a symmetric
// case of a file that does not name its reactions) that is not null and has
// at most covprobe's number of groups; empty otherwise.
std::optional<probe::Diagnosis> self_covariance_diagnosis(const Case& c);

// The page, whole: a summary of the self-covariances' classes and the joint
// check of each material, what the file is, its groups, a table of the cases
// (the null ones behind a toggle) and a section per case that is not null.
// `jobs` threads make the diagnostics, the pictures and the joint check;
// the page is the same for any number.
std::string report_html(const CovarianceFile& file, int jobs = 1);

}  // namespace cov::tool
