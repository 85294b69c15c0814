// What covregrid says on standard error about a run that ends normally but
// whose files are probably not what its deck meant: a reaction of the run of
// which the covariance file gave nothing at all (a typo on card 3 makes all
// its cases zero), and a MODE that writes no library. The listing and the
// files stay as the run made them; with --strict these lines make the exit
// status 3.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "regrid/covfile.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// One line per reaction of the case list (in the order the cases first name
// them) that no case found anything of on `file` (null for card input), then
// one for a MODE outside 0 to 4. Files are named as messages name them.
std::vector<std::string> run_notices(const Controls& v, const Material& material,
                                     const CaseList& cases, const CovarianceFile* file,
                                     std::string_view covariance_file_name,
                                     std::string_view library_name);

}  // namespace cov::regrid
