// covtool's view of a sensitivity data file (SDF): what it holds, as a short
// listing, and its profiles exported for Python, in increasing energy as
// every covariance export is.
#pragma once

#include <string>

#include "formats/sdf.hpp"
#include "records/text_io.hpp"
#include "tool/export.hpp"

namespace cov::tool {

// Reads the whole file; a damaged one ends the command with one line naming
// the file, the line and the column (status 2).
formats::SdfFile read_sensitivity_file(const std::string& path);

// The title, the response, the groups, the profile counts, and one line per
// profile: nuclide, reaction, ZA, MT, unit and region, and the integrated
// sensitivity with its deviation.
void write_sensitivity_info(TextOut& out, const std::string& path, const formats::SdfFile& file);

// Writes into `folder` (made when missing): groups (the NG + 1 boundaries,
// increasing), for each profile its sensitivities and their standard
// deviations (profile<K>_<ZA>_<MT>_sens and _std, increasing energy),
// response.csv, and index.csv last, one line per profile.
void export_sensitivities(const formats::SdfFile& file, const std::string& folder,
                          ExportFormat format);

}  // namespace cov::tool
