#include "probe/diagnostics.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "linalg/eigen.hpp"
#include "records/column_major.hpp"
#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::probe {

namespace {

// Thresholds of the correlation test and the relative zero tolerance, all
// single precision.
constexpr float kWarnAbove = 1.0001f;
constexpr float kUnrealAbove = 1.005f;
constexpr float kZeroTolerance = 0.0001f;

// Element (i, j), counted from 1, of the N x N matrix with leading dimension N.
double& element(std::span<double> COV, int N, int i, int j) {
  return ColumnMajor<double>(COV, N)(i, j);
}

// The correlation test over the pairs below the diagonal, row by row. A
// coefficient slightly above 1 in magnitude is noted and its element rescaled
// to make it +-1; one clearly above 1 makes the matrix unreal and ends the
// test there.
void correlation_test(int N, std::span<double> COV, Diagnosis& d) {
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J < I; ++J) {
      double CII = element(COV, N, I, I);
      double CJJ = element(COV, N, J, J);
      if (CII == 0 || CJJ == 0) continue;
      double& CIJ = element(COV, N, I, J);
      float UCORR = static_cast<float>(CIJ / std::sqrt(CII * CJJ));
      // Written so that a coefficient that is not a number goes on to the warning.
      if (std::fabs(UCORR) <= kWarnAbove) continue;
      d.warnings.push_back({I, J, UCORR});
      if (std::fabs(UCORR) > kUnrealAbove) {
        d.unreal = true;
        return;
      }
      CIJ = CIJ / std::fabs(UCORR);
    }
  }
}

Inertia count_inertia(std::span<const double> WR) {
  Inertia in;
  for (double real_part : WR) {
    float EV = static_cast<float>(real_part);
    in.TRACE = in.TRACE + EV;
    if (EV > 0) in.positive_sum = in.positive_sum + EV;
    if (EV < 0) in.negative_sum = in.negative_sum + EV;
  }
  in.tolerance = std::fabs(in.TRACE) * kZeroTolerance;
  for (double real_part : WR) {
    float EV = static_cast<float>(real_part);
    // Strict comparisons: an EV equal to +-tolerance is counted nowhere.
    if (EV > in.tolerance) ++in.positive;
    if (EV < -in.tolerance) ++in.negative;
    if (-in.tolerance < EV && EV < in.tolerance) ++in.zero;
  }
  return in;
}

// The first rule that holds decides; counts that do not add up to N (an EV
// equal to +-tolerance, a zero trace, eigenvalues that are not numbers) leave
// the matrix unclassified.
Classification classify(const Inertia& in, int N) {
  if (in.positive == N) return Classification::PositiveDefinite;
  if (in.negative == N) return Classification::NegativeDefinite;
  if (in.positive + in.zero == N) return Classification::PositiveSemiDefinite;
  if (in.negative + in.zero == N) return Classification::NegativeSemiDefinite;
  if (in.positive + in.negative + in.zero == N) return Classification::Indefinite;
  return Classification::Unclassified;
}

// Every eigenvalue in percent of |TRACE|, five to a line, in the order of the
// eigenvalue routine. A trace of exactly 0 gives infinite or undefined values,
// which the layout engine writes in its own way.
void list_percentages(const Diagnosis& d, TextOut& listing) {
  static const Layout kPercent("(5(1X,'K(',I3,')=',F8.3))");
  write_free(listing, {"  EIGENVALUES [%]:"});
  std::vector<double> percent = percent_of_trace(d);
  std::vector<Out> items;
  items.reserve(2 * percent.size());
  for (std::size_t k = 0; k < percent.size(); ++k) {
    items.emplace_back(static_cast<int>(k + 1));
    items.emplace_back(percent[k]);
  }
  write(listing, kPercent, std::span<const Out>(items));
}

void list_inertia(const Inertia& in, TextOut& listing) {
  write(listing, "(1X,'xxxxx INERTIA=Number of Eigenvalues xxxxx ')", {});
  write(listing, "(1X,'Positive=',I3,'   Negative=',I3,'   Zero=',I3)",
        {in.positive, in.negative, in.zero});
  write(listing, "(/1X,'TRACE =',F8.3,4X,'Posit.EV:',F8.3,4X,'Negative EV:',F8.3)",
        {in.TRACE, in.positive_sum, in.negative_sum});
}

LayoutLiteral classification_line(Classification c) {
  switch (c) {
    case Classification::PositiveDefinite:
      return "(1X,'This matrix is Positive Definite')";
    case Classification::NegativeDefinite:
      return "(1X,'This matrix is Negative Definite')";
    case Classification::PositiveSemiDefinite:
      return "(1X,'This matrix is Positive ')";
    case Classification::NegativeSemiDefinite:
      return "(1X,'This matrix is Negative ')";
    case Classification::Indefinite:
      return "(1X,'This matrix is Indefinite ')";
    case Classification::Unclassified:
      break;
  }
  return "(1X,'This matrix could not be classified')";
}

// The N * N elements of a matrix of order N (N at least 1).
std::size_t elements_of(int N) {
  const auto n = static_cast<std::size_t>(N);
  return n * n;
}

void check_order(int N, std::size_t stored, int max_order) {
  if (N < 1 || N > max_order) {
    stop("MATRIX DIAGNOSTICS: the order of a matrix must be 1 to " + std::to_string(max_order) +
         ", not " + std::to_string(N));
  }
  if (stored < elements_of(N)) {
    stop("MATRIX DIAGNOSTICS: a matrix of order " + std::to_string(N) + " needs " +
         std::to_string(N * N) + " elements, only " + std::to_string(stored) + " are stored");
  }
}

}  // namespace

Diagnosis analyse(int N, std::span<double> COV, int max_order) {
  check_order(N, COV.size(), max_order);
  std::span<double> matrix = COV.first(elements_of(N));
  Diagnosis d;
  d.N = N;
  correlation_test(N, matrix, d);
  if (d.unreal) return d;
  d.WR.resize(static_cast<std::size_t>(N));
  d.WI.resize(static_cast<std::size_t>(N));
  linalg::general_eigenvalues(N, matrix, d.WR, d.WI);
  d.inertia = count_inertia(d.WR);
  d.classification = classify(d.inertia, N);
  return d;
}

std::vector<double> percent_of_trace(const Diagnosis& d) {
  double magnitude = std::fabs(static_cast<double>(d.inertia.TRACE));
  std::vector<double> percent;
  percent.reserve(d.WR.size());
  for (double real_part : d.WR) percent.push_back(100.0 * real_part / magnitude);
  return percent;
}

void write_report(const Diagnosis& d, TextOut& listing) {
  static const Layout kWarning("(' *** WARNING: UCORR(',I3,',',I3,') =',1PE12.5,' ->+-1')");
  static const Layout kUnreal(
      "(1X,'This matrix is unreal because the correlation coefficients above are higher than "
      "1')");
  for (const CorrelationWarning& w : d.warnings) write(listing, kWarning, {w.I, w.J, w.UCORR});
  if (d.unreal) {
    write(listing, kUnreal, {});
    return;
  }
  list_percentages(d, listing);
  list_inertia(d.inertia, listing);
  write(listing, classification_line(d.classification), {});
}

void diagnose(int N, std::span<double> COV, TextOut& listing, int max_order) {
  write_report(analyse(N, COV, max_order), listing);
}

}  // namespace cov::probe
