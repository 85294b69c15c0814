// A repair of a joint matrix and the report of what it changed, as covtool
// fix prints it and covtool sample records it.
#pragma once

#include <string>
#include <vector>

#include "joint/repair.hpp"
#include "joint/spectrum.hpp"
#include "tool/joint_cases.hpp"
#include "tool/json.hpp"

namespace cov::tool {

// "clip", "higham", "jitter".
std::string_view method_name(joint::RepairMethod m);

struct RepairOutcome {
  joint::RepairMethod method = joint::RepairMethod::Higham;
  joint::Repaired repaired;
  joint::SpectrumReport before, after;
  // ||C' - C|| / ||C||, Frobenius norms.
  double relative_change = 0;
  // Per row: sqrt(C'_ii / C_ii) - 1, 0 where both are 0 and infinite where
  // only C_ii is.
  std::vector<double> deviation_change;
};

// The repair and the spectrum after; `before` is the spectrum of the joint
// matrix (spectrum_of), which the caller has looked at already.
RepairOutcome repair_joint(const JointOfFile& j, const joint::SpectrumReport& before,
                           const joint::RepairOptions& options);

// The spectrum of the joint matrix alone (its rounding bound worked out at
// the same time); without the vectors of the negative eigenvalues, no
// reactions of them.
joint::SpectrumReport spectrum_of(const JointOfFile& j,
                                  joint::Eigenvectors vectors = joint::Eigenvectors::None);

// The report's lines: the method, the norm of the change, the inertia
// before and after, and per reaction the largest change of a deviation.
std::string repair_text(const RepairOutcome& r, const joint::JointMatrix& m);
// The same as members of an open JSON object, the changes group by group.
void repair_json(JsonWriter& j, const RepairOutcome& r, const joint::JointMatrix& m);

}  // namespace cov::tool
