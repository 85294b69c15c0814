#include "probe/diagnostics.hpp"

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "probe/eigenvalues.hpp"
#include "records/layout.hpp"
#include "records/stop.hpp"

namespace cov::probe {

namespace {

// Thresholds of the correlation test and the relative zero tolerance, all
// single precision.
constexpr float kWarnAbove = 1.0001f;
constexpr float kUnrealAbove = 1.005f;
constexpr float kZeroTolerance = 0.0001f;

// Element (i, j), counted from 1, of the N x N matrix with leading dimension N.
double& element(std::span<double> COV, int N, int i, int j) {
  return COV[static_cast<std::size_t>(j - 1) * N + (i - 1)];
}

// The correlation test over the pairs below the diagonal, row by row. A
// coefficient slightly above 1 in magnitude is reported and its element
// rescaled to make it +-1; one clearly above 1 makes the matrix unreal.
// Returns false when the matrix is unreal (the case ends there).
bool correlation_test(int N, std::span<double> COV, TextOut& listing) {
  static const Layout kWarning("(' *** WARNING: UCORR(',I3,',',I3,') =',1PE12.5,' ->+-1')");
  static const Layout kUnreal(
      "(1X,'This matrix is unreal because the correlation coefficients above are higher than "
      "1')");
  for (int I = 1; I <= N; ++I) {
    for (int J = 1; J < I; ++J) {
      double CII = element(COV, N, I, I);
      double CJJ = element(COV, N, J, J);
      if (CII == 0 || CJJ == 0) continue;
      double& CIJ = element(COV, N, I, J);
      float UCORR = static_cast<float>(CIJ / std::sqrt(CII * CJJ));
      // Written so that a coefficient that is not a number goes on to the warning.
      if (std::fabs(UCORR) <= kWarnAbove) continue;
      write(listing, kWarning, {I, J, UCORR});
      if (std::fabs(UCORR) > kUnrealAbove) {
        write(listing, kUnreal, {});
        return false;
      }
      CIJ = CIJ / std::fabs(UCORR);
    }
  }
  return true;
}

// The inertia of the matrix: eigenvalues above, below and within the zero
// tolerance, which is relative to the trace. Everything in single precision.
struct Inertia {
  float TRACE = 0, positive_sum = 0, negative_sum = 0, tolerance = 0;
  int positive = 0, negative = 0, zero = 0;
};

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

// Every eigenvalue in percent of |TRACE|, five to a line, in the order of the
// eigenvalue routine. A trace of exactly 0 gives infinite or undefined values,
// which the layout engine writes in its own way.
void list_percentages(std::span<const double> WR, float TRACE, TextOut& listing) {
  static const Layout kPercent("(5(1X,'K(',I3,')=',F8.3))");
  write_free(listing, {"  EIGENVALUES [%]:"});
  double magnitude = std::fabs(static_cast<double>(TRACE));
  std::vector<Out> items;
  items.reserve(2 * WR.size());
  for (std::size_t k = 0; k < WR.size(); ++k) {
    items.emplace_back(static_cast<int>(k + 1));
    items.emplace_back(100.0 * WR[k] / magnitude);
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

// The first rule that holds decides the line; counts that do not add up to N
// (an EV equal to +-tolerance, a zero trace, eigenvalues that are not numbers)
// leave the matrix unclassified.
void classify(const Inertia& in, int N, TextOut& listing) {
  const char* line = "(1X,'This matrix could not be classified')";
  if (in.positive == N) {
    line = "(1X,'This matrix is Positive Definite')";
  } else if (in.negative == N) {
    line = "(1X,'This matrix is Negative Definite')";
  } else if (in.positive + in.zero == N) {
    line = "(1X,'This matrix is Positive ')";
  } else if (in.negative + in.zero == N) {
    line = "(1X,'This matrix is Negative ')";
  } else if (in.positive + in.negative + in.zero == N) {
    line = "(1X,'This matrix is Indefinite ')";
  }
  write(listing, line, {});
}

void check_order(int N, std::size_t stored) {
  if (N < 1 || N > kMaxOrder) {
    stop("MATRIX DIAGNOSTICS: the order of a matrix must be 1 to " + std::to_string(kMaxOrder) +
         ", not " + std::to_string(N));
  }
  if (stored < static_cast<std::size_t>(N) * N) {
    stop("MATRIX DIAGNOSTICS: a matrix of order " + std::to_string(N) + " needs " +
         std::to_string(N * N) + " elements, only " + std::to_string(stored) + " are stored");
  }
}

}  // namespace

void diagnose(int N, std::span<double> COV, TextOut& listing) {
  check_order(N, COV.size());
  std::span<double> matrix = COV.first(static_cast<std::size_t>(N) * N);
  if (!correlation_test(N, matrix, listing)) return;

  std::vector<double> WR(N), WI(N);
  eigenvalues(N, matrix, WR, WI);  // the imaginary parts are not used

  Inertia in = count_inertia(WR);
  list_percentages(WR, in.TRACE, listing);
  list_inertia(in, listing);
  classify(in, N, listing);
}

}  // namespace cov::probe
