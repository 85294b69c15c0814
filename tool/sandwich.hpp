// The sandwich rule: the relative variance of a response from its relative
// sensitivities S (the profiles of a sensitivity data file) and the relative
// covariances C of the cross sections on the same groups, S^T C S, split into
// the contributions of every pair of (nuclide, reaction) blocks.
//
// Which profiles enter: the whole model's profiles (unit and region 0; the
// profiles of the parts of the model add up to them), and of those only the
// partial reactions: a profile of a sum reaction (MT 1 the total, 3, 4, 16,
// 18, 27, 101, 103-107, 452) enters only when no profile of one of its parts
// does for the same nuclide, so that no cross section counts twice. A profile
// is matched to the covariances of the reaction with its MT, of the material
// whose ZA is the profile's (or that --mat ZA=MAT names).
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sdf.hpp"
#include "tool/model.hpp"

namespace cov::tool {

struct SandwichOptions {
  std::map<int, int> mat_of_za;          // --mat ZA=MAT, for files that give no ZA
  bool self_only = false;                // --pairs self: each block with itself only
  bool outside_zero = false;             // --outside zero
  bool sensitivity_uncertainty = false;  // --with-sensitivity-uncertainty
};

// A profile that enters, on the groups of the file in increasing energy,
// and the covariance reaction it is matched to.
struct SandwichBlock {
  const formats::SdfProfile* profile = nullptr;
  std::size_t file = 0;       // in the list of covariance files
  Reaction reaction;          // its MAT and MT in that file
  std::vector<double> S, dS;  // sensitivities and their statistical deviations
  // The part of the summed magnitude of S on groups, or the parts of groups
  // by lethargy, outside the energy range of the file's groups.
  double outside_share = 0;
};

// Something of the input that does not enter, and why.
struct LeftOut {
  std::string what;    // "u-234 total (ZA 92234, MT 1, line 57)", "u238.errorr: MAT 9237 MT 51"
  std::string reason;  // "the sum of MT 2, 4, ..., whose profiles enter"
};

// The reason of the cases of a file that does not name their reactions.
inline constexpr std::string_view kUnnamedCases =
    "the file does not name their reactions (a covregrid library without its case file: "
    "--cases names it)";

// What enters, before any regrid.
struct SandwichPlan {
  std::vector<double> boundaries;     // the SDF's, increasing
  std::vector<SandwichBlock> blocks;  // by ZA, MT and nuclide name
  std::vector<LeftOut> left_out;      // profiles in file order, then covariances by file
  // For each file, the reactions whose covariances the blocks use.
  std::vector<std::set<Reaction>> needed;
  // For each file and each group of the SDF, the part of the group (by
  // lethargy) inside the energy range of the file's groups.
  std::vector<std::vector<double>> inside;
};

// Matches the profiles of `sdf` to the covariance files (as read). Two whole-
// model profiles of the same nuclide and reaction, and a reaction whose
// covariances two files hold, end the command (status 2).
SandwichPlan plan_sandwich(const formats::SdfFile& sdf, const std::string& sdf_path,
                           const std::vector<CovarianceFile>& files,
                           const SandwichOptions& options);

// Keeps the cases whose two reactions are both among `needed`.
void keep_reactions(CovarianceFile& file, const std::set<Reaction>& needed);

struct SandwichTerm {
  std::size_t a = 0, b = 0;  // blocks, a <= b
  // The contribution to the relative variance: S_a^T C_ab S_b, and for a
  // cross term (a != b) the same again for (b, a), which is equal.
  double variance = 0;
  bool null = false;  // the covariances of the pair are all 0 (a null matrix of the file)
};

struct SandwichResult {
  std::vector<SandwichTerm> terms;  // by magnitude, largest first
  double variance = 0;              // their sum
  // First-order deviation of the variance from the statistical deviations of
  // the sensitivities (independent per group), when asked for.
  std::optional<double> variance_deviation;
  // Pairs of blocks of one file that has no covariances between them (zero).
  std::vector<std::string> notes;
};

// The terms of every pair of blocks. `on_groups[f]` is file f of the plan on
// the SDF's groups (the same boundaries, increasing energy).
SandwichResult compute_sandwich(const SandwichPlan& plan,
                                const std::vector<CovarianceFile>& on_groups,
                                const SandwichOptions& options);

// The same group boundaries, to the precision of 4-byte reals (a regridded
// file holds them as covregrid does).
bool same_boundaries(const std::vector<double>& a, const std::vector<double>& b);

// The signed square root: the deviation a variance contribution stands for,
// negative for a negative contribution.
double signed_root(double variance);

// "u-238 n,gamma"
std::string block_name(const SandwichBlock& block);

}  // namespace cov::tool
