// What a covprobe run holds, split by what each step reads and changes: the
// controls of record 2, the material, the case list and the verdicts of the
// cases reported on. The names are those of the listing and the messages.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "probe/diagnostics.hpp"

namespace cov::probe {

inline constexpr int kMaxCases = 100;  // maxmt

// Record 2 less NCAS: the order of the matrices IGO (for BOXER input, the
// row count of the box last read), IGM (read, not used) and IBOX, the kind of
// the covariance file (0 BOXER, 1 COVERX).
struct Controls {
  int IGO = 0, IGM = 0, IBOX = 0;
};

// Record 3: MATD or ZA, and MAT, the material they identify.
struct Material {
  int MATD = 0;
  float ZA = 0;
  int MAT = 0;
};

// The reactions checked: NCAS of them (record 2, or the COVERX file's count
// with NCAS = 0), of which the first 100 are kept in MTS.
struct CaseList {
  int NCAS = 0;
  std::array<int, kMaxCases> MTS{};
};

// What the report of a case concluded, for --strict.
struct Verdict {
  int MT = 0;
  bool unreal = false;
  Classification classification = Classification::Unclassified;
  // Positive definite or semi-definite: an admissible covariance matrix.
  bool admissible() const {
    return !unreal && (classification == Classification::PositiveDefinite ||
                       classification == Classification::PositiveSemiDefinite);
  }
};

// "MT 18 (indefinite), MT 102 (unreal)": the cases whose matrix is not
// positive definite or semi-definite, empty when there is none.
std::string inadmissible_cases(const std::vector<Verdict>& verdicts);

}  // namespace cov::probe
