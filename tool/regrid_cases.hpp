// covregrid's regridding (regrid/regridding.hpp) of the cases of any file
// covtool reads, onto other group boundaries: each case goes to covregrid's
// routines as its file reader would give it (the relative covariance and the
// deviations of its two reactions, 4-byte reals, from the highest group
// down), so that the union grid, the lethargy weights, the clipping and the
// 4-byte results are covregrid's own; the result comes back in the model's
// convention. covtool regrid writes covregrid's records from it case by case
// (FileRegridder); covtool sandwich takes the whole file (regrid_cases).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/text_io.hpp"
#include "regrid/regridding.hpp"
#include "structures/choice.hpp"
#include "tool/model.hpp"
#include "tool/weighted_regrid.hpp"

namespace cov::tool {

enum class Weight {
  Lethargy,      // covregrid's: correlations and deviations by lethargy widths
  CrossSection,  // each piece of an input group by its cross section times its flux
};

// "lethargy", "cross-section": the words of --weight.
std::string_view weight_name(Weight weight);

// How the regridding weights the pieces of the input groups (--weight,
// --flux of covtool regrid and covtool sandwich).
struct RegridOptions {
  // None: cross-section where the file holds the cross sections of every
  // reaction of its cases, lethargy otherwise.
  std::optional<Weight> weight;
  // --flux FLUX (flux/choice.hpp) of cross-section weights; empty: njoy-iwt-6
  // for an ENDF-6 tape (ERRORR's default weight, which the tape does not
  // record), 1/E for other files.
  std::string flux;
};

// What a regridding used and what it noticed.
struct RegridSummary {
  Weight weight = Weight::Lethargy;
  std::string flux;                // the flux of cross-section weights
  std::vector<std::string> notes;  // one line each, for standard error

  // "lethargy weights", "cross-section weights, flux njoy-iwt-6"
  std::string describe() const;
};

class FileRegridder {
 public:
  // The cases of `file` (read and completed) onto `boundaries` (eV,
  // increasing). Boundaries that covregrid refuses end the command with its
  // message (status 2), and so do cross-section weights for a file without
  // the cross sections and a flux without them.
  FileRegridder(const CovarianceFile& file, std::span<const double> boundaries,
                const RegridOptions& options);
  ~FileRegridder();

  const CovarianceFile& file() const { return file_; }
  std::size_t cases() const { return file_.cases.size(); }
  const regrid::Grid& grid() const { return engine_.grid(); }
  Weight weight() const { return summary_.weight; }
  // The collapsed cross sections of every reaction (cross-section weights;
  // none with lethargy weights).
  std::vector<CrossSections> cross_sections() const;
  int output_groups() const { return engine_.output_groups(); }
  // The output boundaries as the regridding holds them: 4-byte reals, in
  // increasing energy.
  std::vector<double> boundaries() const;

  // Case k of the file on the output groups, as covregrid's records take it
  // (4-byte reals, group 1 the highest, column by column); zeros for a case
  // without a covariance, as covregrid writes a case without a matrix.
  const regrid::OutputCase& regrid(std::size_t k);
  // Case k as the model holds it, with the values regrid(k) gave last.
  Case model_case(std::size_t k) const;

  // The notes are complete once every case has been regridded.
  RegridSummary summary() const;

 private:
  void note_outside_groups();
  void note_clipped(std::size_t k, const TextOut& listing);

  const CovarianceFile& file_;
  TextOut listing_;
  regrid::Regridding engine_;
  RegridSummary summary_;
  std::unique_ptr<WeightedCollapse> weighted_;  // cross-section weights
  regrid::OutputCase weighted_out_;
  std::size_t clipped_cases_ = 0;
  std::uint64_t clipped_values_ = 0;
  std::string first_clipped_;  // the case and the element of the first clipping
};

// The structure to regrid onto, its lowest boundary replaced by `lowest`;
// without one, a lowest boundary of 0 eV (where a group has no lethargy
// width) is a usage error. `words` are how the caller's options are named in
// messages: {"--groups NAME", "--lowest "} for covtool regrid.
struct StructureWords {
  std::string groups, lowest;
};
structures::ChosenStructure regrid_structure(structures::ChosenStructure s,
                                             std::optional<double> lowest,
                                             const StructureWords& words);

struct Regridded {
  CovarianceFile file;  // on the new groups
  // What the regridding noticed (RegridSummary::notes), each line naming
  // the file.
  std::vector<std::string> warnings;
  RegridSummary summary;
};

// Every case that has a covariance, onto `boundaries` (eV, increasing; as
// 4-byte reals, as covregrid holds them). The cases keep their numbers and
// reactions; their deviations, covariances and correlations are the
// regridding's results (stored); with cross-section weights the collapsed
// cross sections come too. A note of the file says how it was regridded.
// `done`, when given, is told how many cases are done after each.
Regridded regrid_cases(const CovarianceFile& file, std::span<const double> boundaries,
                       const RegridOptions& options,
                       const std::function<void(std::size_t)>& done = {});

// The same through a regridder made already (its file, its boundaries, its
// weights), whose cases it regrids.
Regridded regrid_cases(FileRegridder& regridder, const std::function<void(std::size_t)>& done = {});

}  // namespace cov::tool
