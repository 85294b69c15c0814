// The cases of a file collapsed with cross-section weights on covregrid's
// union grid (regrid/cross_section_weights.hpp): each reaction's pieces
// weighed by its own cross sections times the flux over them, the
// deviations of a reaction those of its collapsed self-covariance, the
// correlations of a case its covariance over both. Beside the values, what a
// user should know of them: output groups without cross section, a
// cross section that only a threshold inside a straddling input group gives,
// input groups whose variance stands orders of magnitude above their
// neighbours'.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "flux/spectrum.hpp"
#include "regrid/cross_section_weights.hpp"
#include "regrid/state.hpp"
#include "tool/model.hpp"

namespace cov::tool {

class WeightedCollapse {
 public:
  // Every identified reaction of the cases with a covariance that is not null
  // must have its cross sections in the file (has_cross_sections). What is
  // worth a note goes to `notes`.
  WeightedCollapse(const CovarianceFile& file, const regrid::Grid& grid, const flux::Spectrum& flux,
                   std::vector<std::string>& notes);

  // Case c (it has a covariance) collapsed, as covregrid's records take it
  // (4-byte reals, group 1 the highest, column by column) into `out`; c
  // must outlive the next call.
  void collapse(const Case& c, regrid::OutputCase& out);
  // The last case collapsed, in the model's convention; deviations and
  // correlations absent where the file has no self-covariance of a reaction.
  Case last() const;

  // The collapsed cross sections of every reaction, in increasing energy.
  std::vector<CrossSections> cross_sections() const;

 private:
  struct Weighted {
    regrid::CrossSectionWeights weights;
    std::vector<double> deviations;  // group 1 the highest; empty without a self-covariance
  };
  const Weighted& reaction(int MAT, int MT) const;

  const regrid::Grid& grid_;
  std::map<Reaction, Weighted> reactions_;
  std::vector<double> C_, cov_;  // a case on the input and on the output groups
  const Case* last_ = nullptr;
};

// Whether the file holds the cross sections of every reaction of its cases
// that are not null (and the cases name their reactions); otherwise what is
// missing, in `missing`.
bool has_cross_sections(const CovarianceFile& file, std::string* missing = nullptr);

}  // namespace cov::tool
