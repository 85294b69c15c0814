// The matrix diagnostics of covprobe: the correlation test (warning, rescaling,
// unreal matrices), all eigenvalues in percent of the trace, the inertia and
// the classification of one relative covariance matrix. Two steps: analyse()
// works out a Diagnosis from the matrix alone (no listing, no shared state, so
// several matrices may be analysed at once), and write_report() lists it.
#pragma once

#include <span>
#include <vector>

#include "records/text_io.hpp"

namespace cov::probe {

// The largest order the checker handles (its matrix storage is 200 x 200)
// unless the run allows more groups.
inline constexpr int kMaxOrder = 200;

// A coefficient of the correlation test above the warning threshold: pair
// (I, J), I > J, counted from 1, and UCORR as computed (possibly not a number).
struct CorrelationWarning {
  int I = 0, J = 0;
  float UCORR = 0;
};

// The inertia of the matrix, everything in single precision as it is listed:
// the sum of the eigenvalues (TRACE), of the positive and of the negative
// ones, the zero tolerance relative to the trace, and the counts above, below
// and within it.
struct Inertia {
  float TRACE = 0, positive_sum = 0, negative_sum = 0, tolerance = 0;
  int positive = 0, negative = 0, zero = 0;
};

enum class Classification {
  PositiveDefinite,
  NegativeDefinite,
  PositiveSemiDefinite,
  NegativeSemiDefinite,
  Indefinite,
  Unclassified,  // the counts do not add up to the order
};

struct Diagnosis {
  int N = 0;
  // The coefficients above the warning threshold, in the order visited; when
  // the matrix is unreal the last of them is the one that made it so.
  std::vector<CorrelationWarning> warnings;
  // A coefficient clearly above 1: the case ends after the warnings; nothing
  // below is set.
  bool unreal = false;
  // The real and imaginary parts of the eigenvalues, in the order of the
  // eigenvalue routine (the imaginary parts are not listed).
  std::vector<double> WR, WI;
  Inertia inertia;
  Classification classification = Classification::Unclassified;
};

// COV is N x N, column by column with leading dimension N (at least N * N
// elements). It is rescaled where a coefficient is slightly above 1 and
// overwritten by the eigenvalue computation. N must be 1 to `max_order` (200
// unless the run allows more groups) and COV hold N * N elements; anything
// else stops the run.
Diagnosis analyse(int N, std::span<double> COV, int max_order = kMaxOrder);

// Every eigenvalue in percent of |TRACE|, in the order of WR, as the report
// lists them (empty for an unreal matrix).
std::vector<double> percent_of_trace(const Diagnosis& d);

// The case's report: the warning lines, then the unreal line or the
// eigenvalues in percent of the trace, the inertia, the trace line and the
// classification.
void write_report(const Diagnosis& d, TextOut& listing);

// Both steps: analyse(N, COV, max_order), then its report.
void diagnose(int N, std::span<double> COV, TextOut& listing, int max_order = kMaxOrder);

}  // namespace cov::probe
