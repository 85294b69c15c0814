#include "linalg/eigen.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "linalg/lapack.hpp"
#include "linalg/parts.hpp"
#include "linalg/tridiagonal.hpp"

namespace cov::linalg {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::size_t extent(int n) { return static_cast<std::size_t>(n); }

// The workspace size that DGEEV's own query gives for order N.
int general_workspace(int N) {
  const int one = 1, query = -1;
  double a = 0, wr = 0, wi = 0, vl = 0, vr = 0, size = 0;
  int info = 0;
  dgeev_("N", "N", &N, &a, &N, &wr, &wi, &vl, &one, &vr, &one, &size, &query, &info, 1, 1);
  return info == 0 ? static_cast<int>(size) : 3 * N;  // 3N: the least it takes
}

void require_symmetric_input(const Matrix& a) {
  if (!a.is_square()) {
    throw std::invalid_argument("symmetric eigen-decomposition of a " + std::to_string(a.rows()) +
                                " x " + std::to_string(a.cols()) + " matrix");
  }
  // The routine's scaling turns a value that is not finite into garbage
  // everywhere, or into its error handler, which ends the process.
  if (!all_finite(a.values())) {
    throw std::invalid_argument(
        "symmetric eigen-decomposition of a matrix with a value "
        "that is not finite");
  }
}

// The workspace of DSYEVR for the whole spectrum of order n, as its own
// query gives it: (doubles, integers).
std::pair<int, int> whole_spectrum_workspace(int n, Vectors vectors) {
  const char jobz = vectors == Vectors::Yes ? 'V' : 'N';
  const double lower = 0, upper = 0, abstol = 0;
  const int il = 1, iu = n, ldz = vectors == Vectors::Yes ? std::max(n, 1) : 1, query = -1;
  double a = 0, w = 0, z = 0, work_size = 0;
  int isuppz = 0, m = 0, iwork_size = 0, info = 0;
  dsyevr_(&jobz, "A", "L", &n, &a, &n, &lower, &upper, &il, &iu, &abstol, &m, &w, &z, &ldz, &isuppz,
          &work_size, &query, &iwork_size, &query, &info, 1, 1, 1);
  return {std::max(static_cast<int>(work_size), 26 * n), std::max(iwork_size, 10 * n)};
}

// DSYEVR scales a matrix of very small or very large values first, and an
// order of 1 is its own answer: those take the routine as it is, the
// others may take its steps.
bool takes_other_steps(const Matrix& a) {
  const int n = a.rows();
  double largest = 0;
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) largest = std::max(largest, std::fabs(a(i, j)));
  const double safe_minimum = std::numeric_limits<double>::min();
  const double small = safe_minimum / std::numeric_limits<double>::epsilon();
  const double least = std::sqrt(small);
  const double most = std::min(std::sqrt(1 / small), 1 / std::sqrt(std::sqrt(safe_minimum)));
  return n == 1 || (largest > 0 && largest < least) || largest > most;
}

// The eigenvalues alone by DSYEVR's steps: the reduction to tridiagonal
// form with DSYEVR's share of its workspace, then the root-free QL/QR
// iteration (DSTERF) on copies of the tridiagonal matrix. Empty where the
// iteration fails (DSYEVR then turns to bisection).
std::vector<double> values_by_steps(const Matrix& a) {
  const int n = a.rows();
  const int lwork = whole_spectrum_workspace(n, Vectors::No).first;
  Matrix reduced = a;
  std::vector<double> d(extent(n)), e(extent(n)), tau(extent(n));
  reduce_to_tridiagonal(reduced, d, e, tau, lwork - 5 * n);
  int info = 0;
  dsterf_(&n, d.data(), e.data(), &info);
  if (info != 0) return {};
  return d;
}

// The whole spectrum by DSYEVR (MRRR after the tridiagonal reduction).
SymmetricEigen whole_spectrum(const Matrix& a, Vectors vectors) {
  require_symmetric_input(a);
  const int n = a.rows();
  SymmetricEigen result;
  if (n == 0) return result;
  if (vectors == Vectors::No && !takes_other_steps(a)) {
    result.values = values_by_steps(a);
    if (!result.values.empty()) return result;
  }
  const char jobz = vectors == Vectors::Yes ? 'V' : 'N', range = 'A';
  const double lower = 0, upper = 0;  // not read
  Matrix work_matrix = a;             // the routine destroys its input
  std::vector<double> w(extent(n));
  Matrix z = vectors == Vectors::Yes ? Matrix::square(n) : Matrix(1, 1);
  const int ldz = vectors == Vectors::Yes ? n : 1;
  std::vector<int> isuppz(2 * extent(n));
  const int il = 1, iu = n;
  // Zero: the routine's own default accuracy (what MRRR reaches anyway).
  const double abstol = 0;
  int m = 0, info = 0;

  const auto [lwork, liwork] = whole_spectrum_workspace(n, vectors);
  std::vector<double> work(extent(lwork));
  std::vector<int> iwork(extent(liwork));
  dsyevr_(&jobz, &range, "L", &n, work_matrix.data(), &n, &lower, &upper, &il, &iu, &abstol, &m,
          w.data(), z.data(), &ldz, isuppz.data(), work.data(), &lwork, iwork.data(), &liwork,
          &info, 1, 1, 1);
  if (info != 0) {
    throw std::runtime_error("symmetric eigen-decomposition of order " + std::to_string(n) +
                             " failed (LAPACK DSYEVR, INFO = " + std::to_string(info) + ")");
  }
  w.resize(extent(m));
  result.values = std::move(w);
  if (vectors == Vectors::Yes) {
    result.vectors = Matrix(n, m);
    std::copy_n(z.data(), extent(n) * extent(m), result.vectors.data());
  }
  return result;
}

// The eigenpairs with values in (lower, upper]: the tridiagonal reduction,
// MRRR on the tridiagonal matrix for those values alone, and the product of
// their vectors with Q. (DSYEVR itself turns to bisection and inverse
// iteration for part of the spectrum, which costs more than the reduction
// when the values are clustered, as the negative ones of a nearly
// semi-definite matrix are.)
SymmetricEigen tridiagonal_between(const Matrix& a, double lower, double upper, Vectors vectors) {
  require_symmetric_input(a);
  const int n = a.rows();
  SymmetricEigen result;
  if (n == 0) return result;
  Matrix reduced = a;
  std::vector<double> d(extent(n)), e(extent(n)), tau(extent(n));
  int info = 0, lwork = -1;
  double size = 0;
  // The reduction a column at a time (DSYTD2, what DSYTRD does for its last
  // columns): on the reference BLAS its matrix-vector products take less
  // than DSYTRD's blocks of matrix products (some 14 against 18 ms at order
  // 460). The same reflections and tridiagonal matrix, in the same form.
  dsytd2_("L", &n, reduced.data(), &n, d.data(), e.data(), tau.data(), &info, 1);
  std::vector<double> work;

  // The eigenpairs of the tridiagonal matrix in the interval, its lower end
  // no lower than the Gershgorin bound of the spectrum.
  double bound = d[0] - std::fabs(e[0]);
  for (int i = 1; i < n; ++i) {
    const double off = std::fabs(e[extent(i - 1)]) + (i + 1 < n ? std::fabs(e[extent(i)]) : 0.0);
    bound = std::min(bound, d[extent(i)] - off);
  }
  if (n == 1) bound = d[0];
  lower = std::max(lower, bound - (std::fabs(bound) + 1) * 1e-3);
  if (!(lower < upper)) return result;
  const char jobz = vectors == Vectors::Yes ? 'V' : 'N';
  const int il = 1, iu = n, ldz = vectors == Vectors::Yes ? n : 1;
  std::vector<double> w(extent(n));
  std::vector<int> isuppz(2 * extent(n));
  int tryrac = 1, m = 0, liwork = -1, iwork_size = 0, nzc = -1;
  lwork = -1;
  // The workspace, and the number of eigenvalues in the interval (in Z(1,1)):
  // Z holds as many vectors.
  Matrix z(1, 1);
  dstemr_(&jobz, "V", &n, d.data(), e.data(), &lower, &upper, &il, &iu, &m, w.data(), z.data(),
          &ldz, &nzc, isuppz.data(), &tryrac, &size, &lwork, &iwork_size, &liwork, &info, 1, 1);
  nzc = std::max(static_cast<int>(z(0, 0)), 1);
  if (vectors == Vectors::Yes) z = Matrix(n, nzc);
  lwork = std::max(static_cast<int>(size), 18 * n);
  liwork = std::max(iwork_size, 10 * n);
  work.assign(extent(lwork), 0.0);
  std::vector<int> iwork(extent(liwork));
  dstemr_(&jobz, "V", &n, d.data(), e.data(), &lower, &upper, &il, &iu, &m, w.data(), z.data(),
          &ldz, &nzc, isuppz.data(), &tryrac, work.data(), &lwork, iwork.data(), &liwork, &info, 1,
          1);
  if (info != 0) {
    throw std::runtime_error("symmetric eigenvalues of order " + std::to_string(n) +
                             " failed (LAPACK DSTEMR, INFO = " + std::to_string(info) + ")");
  }
  std::vector<int> kept;
  for (int k = 0; k < m; ++k)
    if (lower < w[extent(k)] && w[extent(k)] <= upper) kept.push_back(k);
  m = static_cast<int>(kept.size());
  for (int k : kept) result.values.push_back(w[extent(k)]);
  if (vectors == Vectors::No) return result;
  result.vectors = Matrix(n, m);
  for (int k = 0; k < m; ++k) {
    const std::span<const double> from = z.column(kept[extent(k)]);
    std::copy(from.begin(), from.end(), result.vectors.column(k).begin());
  }
  if (m == 0 || n == 1) return result;
  // Q times the vectors, DORMTR's product after DSYTRD with the lower
  // triangle: the n - 1 reflections below the diagonal applied to rows 2 to n
  // one at a time, as DORMTR applies them to fewer than some 140 vectors
  // (DORM2R). Each column is transformed by itself, so the columns are
  // shared among threads; the routine writes into the reflections while it
  // runs, so each thread has its own copy of them.
  const int rows = n - 1;
  const int parts = detail::parts_for(2LL * n * n * m);
  std::vector<Matrix> copies(extent(parts - 1), reduced);
  detail::in_parts(parts, [&](int part) {
    const int first = m * part / parts, columns = m * (part + 1) / parts - first;
    if (columns == 0) return;
    Matrix& reflections = part == 0 ? reduced : copies[extent(part - 1)];
    std::vector<double> scratch(extent(columns));
    int status = 0;
    dorm2r_("L", "N", &rows, &columns, &rows, reflections.data() + 1, &n, tau.data(),
            result.vectors.data() + 1 + extent(first) * extent(n), &n, scratch.data(), &status, 1,
            1);
  });
  return result;
}

}  // namespace

void general_eigenvalues(int N, std::span<double> A, std::span<double> WR, std::span<double> WI) {
  const std::size_t n = N < 1 ? 0 : extent(N);
  if (N < 1 || A.size() < n * n || WR.size() < n || WI.size() < n) {
    throw std::invalid_argument("eigenvalues of a matrix of order " + std::to_string(N) + " from " +
                                std::to_string(A.size()) + " elements");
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

  const int LWORK = general_workspace(N);
  thread_local std::vector<double> work;  // one workspace per thread
  if (work.size() < extent(LWORK)) work.resize(extent(LWORK));
  const int one = 1;
  double VL = 0, VR = 0;
  int INFO = 0;
  dgeev_("N", "N", &N, A.data(), &N, WR.data(), WI.data(), &VL, &one, &VR, &one, work.data(),
         &LWORK, &INFO, 1, 1);
  // INFO > 0: the QR iteration failed for the first INFO eigenvalues, which stay
  // not-a-number. INFO < 0 cannot happen with the arguments checked above.
}

SymmetricEigen symmetric_eigen(const Matrix& a, Vectors vectors) {
  return whole_spectrum(a, vectors);
}

SymmetricEigen symmetric_eigen_between(const Matrix& a, double lower, double upper,
                                       Vectors vectors) {
  if (!(lower < upper)) {
    throw std::invalid_argument("eigenvalues between " + std::to_string(lower) + " and " +
                                std::to_string(upper));
  }
  return tridiagonal_between(a, lower, upper, vectors);
}

// DSYEVR's steps for the whole spectrum with vectors. Its workspace of
// `lwork` doubles is shared out as DSYEVR shares it: five vectors of the
// order, the rest the reduction's (so its block size is DSYEVR's); the
// product with Q gets all but the first two vectors.
SymmetricSpectrum::SymmetricSpectrum(const Matrix& a) {
  require_symmetric_input(a);
  order_ = a.rows();
  const int n = order_;
  if (n == 0) return;
  if (takes_other_steps(a)) {
    take_whole(a);
    return;
  }

  const auto [lwork, liwork] = whole_spectrum_workspace(n, Vectors::Yes);
  reduced_ = a;
  tau_.assign(extent(n), 0.0);
  std::vector<double> d(extent(n)), e(extent(n));
  int reduction_work = lwork - 5 * n, info = 0;
  std::vector<double> work(extent(reduction_work));
  reduce_to_tridiagonal(reduced_, d, e, tau_, reduction_work);

  const double lower = 0, upper = 0;  // not read
  const int il = 1, iu = n;
  int tryrac = 1, m = 0;
  values_.assign(extent(n), 0.0);
  tridiagonal_ = Matrix::square(n);
  std::vector<int> isuppz(2 * extent(n)), iwork(extent(liwork));
  dstemr_("V", "A", &n, d.data(), e.data(), &lower, &upper, &il, &iu, &m, values_.data(),
          tridiagonal_.data(), &n, &n, isuppz.data(), &tryrac, work.data(), &reduction_work,
          iwork.data(), &liwork, &info, 1, 1);
  if (info != 0) {
    // DSYEVR then turns to bisection and inverse iteration: so does this.
    take_whole(a);
    return;
  }
  values_.resize(extent(m));
  workspace_ = lwork - 2 * n;
}

void SymmetricSpectrum::take_whole(const Matrix& a) {
  SymmetricEigen whole = whole_spectrum(a, Vectors::Yes);
  values_ = std::move(whole.values);
  done_ = std::move(whole.vectors);
  reduced_ = tridiagonal_ = Matrix();
  tau_.clear();
}

namespace {

// The doubles of workspace that make DORMTR apply Q to `columns` vectors in
// the blocks of reflections in which it applies Q to `all` vectors with
// `workspace` doubles: its block size is what the workspace holds for so
// many vectors beside its block of reflection factors, up to the size its
// query asks for.
int product_workspace(int n, int all, int workspace, int columns) {
  auto query = [n](int c) {
    const int rows = n - 1;
    double a = 0, tau = 0, v = 0, size = 0;
    int info = 0;
    const int minus = -1;
    dormqr_("L", "N", &rows, &c, &rows, &a, &n, &tau, &v, &n, &size, &minus, &info, 1, 1);
    return static_cast<int>(size);
  };
  const int block = query(2) - query(1), factors = query(1) - block;
  if (workspace >= query(all)) return query(columns);
  const int fits = (workspace - factors) / all;
  // Fewer than two reflections at a time: one at a time (DORM2R).
  return fits >= 2 ? fits * columns + factors : columns;
}

}  // namespace

Matrix SymmetricSpectrum::vectors(int first, int count) const {
  const int n = order_, m = static_cast<int>(values_.size());
  if (first < 0 || count < 0 || first > m - count) {
    throw std::invalid_argument("eigenvectors " + std::to_string(first) + " to " +
                                std::to_string(first + count - 1) + " of " + std::to_string(m));
  }
  Matrix out(n, count);
  const Matrix& from = done_.empty() ? tridiagonal_ : done_;
  if (count > 0) {
    std::copy_n(from.data() + extent(first) * extent(n), extent(count) * extent(n), out.data());
  }
  if (!done_.empty() || count == 0) return out;
  // The product with Q, each column by itself, so the columns are shared
  // among threads; each has its own copy of the reflections, which the
  // routine may change while it runs.
  const int parts = detail::parts_for(2LL * n * n * count);
  detail::in_parts(parts, [&](int part) {
    const int begin = count * part / parts, columns = count * (part + 1) / parts - begin;
    if (columns == 0) return;
    Matrix reflections = reduced_;
    int lwork = product_workspace(n, m, workspace_, columns), info = 0;
    std::vector<double> work(extent(lwork));
    dormtr_("L", "L", "N", &n, &columns, reflections.data(), &n, tau_.data(),
            out.data() + extent(begin) * extent(n), &n, work.data(), &lwork, &info, 1, 1, 1);
  });
  return out;
}

}  // namespace cov::linalg
