#include "probe/eigenvalues.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "runtime/stop.hpp"

// LAPACK, Fortran calling convention: every argument by reference, and the
// lengths of the two character arguments passed by value at the end.
extern "C" void dgeev_(const char* JOBVL, const char* JOBVR, const int* N, double* A,
                       const int* LDA, double* WR, double* WI, double* VL, const int* LDVL,
                       double* VR, const int* LDVR, double* WORK, const int* LWORK, int* INFO,
                       std::size_t JOBVL_len, std::size_t JOBVR_len);

// covprobe calls DGEEV from several threads at once, one matrix each. The
// reference LAPACK and BLAS routines it runs (DGEBAL, DGEHRD, DHSEQR and the
// DLAQR and DLAHQR family, DLAMCH, ILAENV, the level 1 to 3 BLAS) keep
// nothing between calls: no SAVE variables and no COMMON blocks (their
// objects in the static archives hold no writable data, only constants;
// "nm" shows no B or D symbol), so every working value lives on the caller's
// stack or in the arrays passed in, and the workspace is the thread's own
// (below). DLAMCH answers from Fortran intrinsics; XERBLA only runs for
// arguments checked away before the call.
namespace cov::probe {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The routine's own error handler ends the process for arguments it refuses,
// and its balancing step refuses a matrix holding a not-a-number; neither
// must ever reach it.
bool all_finite(std::span<const double> A) {
  return std::all_of(A.begin(), A.end(), [](double v) { return std::isfinite(v); });
}

// The workspace size that the routine's own query gives for order N. Its
// shifted QR iteration chooses its strategy by the workspace it is given, and
// from order 130 or so on that changes the order of the eigenvalues it
// returns; the conventional call, with the size it asks for, fixes the order.
int workspace_size(int N) {
  const int one = 1, query = -1;
  double a = 0, wr = 0, wi = 0, vl = 0, vr = 0, size = 0;
  int info = 0;
  dgeev_("N", "N", &N, &a, &N, &wr, &wi, &vl, &one, &vr, &one, &size, &query, &info, 1, 1);
  return info == 0 ? static_cast<int>(size) : 3 * N;  // 3N: the least it takes
}

}  // namespace

void eigenvalues(int N, std::span<double> A, std::span<double> WR, std::span<double> WI) {
  const std::size_t n = static_cast<std::size_t>(N);
  if (N < 1 || A.size() < n * n || WR.size() < n || WI.size() < n) {
    stop("MATRIX DIAGNOSTICS: no eigenvalues for a matrix of order " + std::to_string(N) +
         " from " + std::to_string(A.size()) + " elements");
  }
  if (N == 1) {
    WR[0] = A[0];
    WI[0] = 0;
    return;
  }
  // An eigenvalue the iteration did not reach is left as it is by the
  // routine; starting from not-a-number keeps such a value from looking real.
  std::fill_n(WR.begin(), n, kNaN);
  std::fill_n(WI.begin(), n, kNaN);
  if (!all_finite(A.first(n * n))) return;

  const int LWORK = workspace_size(N);
  thread_local std::vector<double> work;  // one workspace per thread
  if (work.size() < static_cast<std::size_t>(LWORK)) work.resize(static_cast<std::size_t>(LWORK));
  const int one = 1;
  double VL = 0, VR = 0;
  int INFO = 0;
  dgeev_("N", "N", &N, A.data(), &N, WR.data(), WI.data(), &VL, &one, &VR, &one, work.data(),
         &LWORK, &INFO, 1, 1);
  // INFO > 0: the QR iteration failed for the first INFO eigenvalues, which stay
  // not-a-number. INFO < 0 cannot happen with the arguments checked above.
}

}  // namespace cov::probe
