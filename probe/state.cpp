/*
 * Turns a run's verdicts into the text that --strict prints: admissible cases are skipped, the
 * others are joined in case order, each with its reason.
 */
#include "probe/state.hpp"

namespace cov::probe {

std::string inadmissible_cases(const std::vector<Verdict>& verdicts) {
  std::string cases;
  for (const Verdict& v : verdicts) {
    if (v.admissible()) continue;
    // Stays for an unclassified matrix, such as one of zeros.
    const char* what = "not classified";
    if (v.unreal) {
      what = "unreal";
    } else if (v.classification == Classification::NegativeDefinite) {
      what = "negative definite";
    } else if (v.classification == Classification::NegativeSemiDefinite) {
      what = "negative semi-definite";
    } else if (v.classification == Classification::Indefinite) {
      what = "indefinite";
    }
    if (!cases.empty()) cases += ", ";
    cases += "MT " + std::to_string(v.MT) + " (" + what + ")";
  }
  return cases;
}

}  // namespace cov::probe
