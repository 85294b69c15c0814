#include "linalg/factor.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "linalg/lapack.hpp"
#include "linalg/parts.hpp"

namespace cov::linalg {

namespace {

std::string extents(const Matrix& a) {
  return std::to_string(a.rows()) + " x " + std::to_string(a.cols());
}

// The leading dimension of a matrix with `rows` rows: at least 1, as BLAS and
// LAPACK require even of an empty matrix.
int leading(int rows) { return rows > 0 ? rows : 1; }

}  // namespace

std::optional<Matrix> cholesky(const Matrix& a) {
  if (!a.is_square() || !all_finite(a.values())) {
    throw std::invalid_argument("Cholesky factor of a " + extents(a) +
                                " matrix that is not square or holds a value that is not finite");
  }
  const int n = a.rows();
  Matrix L = a;
  int info = 0;
  if (n > 0) dpotrf_("L", &n, L.data(), &n, &info, 1);
  if (info != 0) return std::nullopt;  // the leading minor of order INFO is not positive
  for (int j = 1; j < n; ++j)
    for (int i = 0; i < j; ++i) L(i, j) = 0;
  return L;
}

Matrix lower_factor(const Matrix& f) {
  if (!all_finite(f.values())) {
    throw std::invalid_argument("triangular factor of a " + extents(f) +
                                " matrix that holds a value that is not finite");
  }
  const int n = f.rows(), k = f.cols(), r = std::min(n, k);
  Matrix L(n, r);
  if (r == 0) return L;
  // f^T, k x n, factored in place.
  Matrix a(k, n);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < k; ++i) a(i, j) = f(j, i);
  std::vector<double> tau(static_cast<std::size_t>(r));
  int info = 0, query = -1;
  double size = 0;
  dgeqrf_(&k, &n, a.data(), &k, tau.data(), &size, &query, &info);
  const int lwork = std::max(1, static_cast<int>(size));
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgeqrf_(&k, &n, a.data(), &k, tau.data(), work.data(), &lwork, &info);
  // L = R^T: row i of R is column i of L, negated where R_ii < 0 (Q's
  // column i negated with it).
  for (int i = 0; i < r; ++i) {
    const double sign = a(i, i) < 0 ? -1.0 : 1.0;
    for (int j = i; j < n; ++j) L(j, i) = sign * a(i, j);
  }
  return L;
}

Matrix product(const Matrix& a, Transpose ta, const Matrix& b, Transpose tb) {
  const bool at = ta == Transpose::Yes, bt = tb == Transpose::Yes;
  const int m = at ? a.cols() : a.rows();
  const int k = at ? a.rows() : a.cols();
  const int n = bt ? b.rows() : b.cols();
  if ((bt ? b.cols() : b.rows()) != k) {
    throw std::invalid_argument("product of a " + extents(a) + " and a " + extents(b) + " matrix");
  }
  Matrix c(m, n);
  if (m == 0 || n == 0) return c;
  const double one = 1, zero = 0;
  const int lda = leading(a.rows()), ldb = leading(b.rows()), ldc = leading(m);
  dgemm_(at ? "T" : "N", bt ? "T" : "N", &m, &n, &k, &one, a.data(), &lda, b.data(), &ldb, &zero,
         c.data(), &ldc, 1, 1);
  return c;
}

Matrix gram(const Matrix& a) {
  const int n = a.rows(), k = a.cols();
  Matrix c = Matrix::square(n);
  if (n == 0 || k == 0) return c;
  const double one = 1, zero = 0;
  // The lower triangle in parts of columns of about the same number of
  // elements, each in a thread of its own: the block on the diagonal by
  // DSYRK, the rows below it by DGEMM. Both sum each element over the
  // columns of `a` in the same order, so the parts give what one DSYRK gives.
  const int parts = detail::parts_for(static_cast<long long>(n) * n * k / 2);
  std::vector<int> first(static_cast<std::size_t>(parts) + 1, n);
  const double area = 0.5 * n * (n + 1.0);
  for (int p = 0, j = 0; p < parts; ++p) {
    // The columns before part p hold p / parts of the triangle.
    while (j < n && (j * (n + 0.5) - 0.5 * j * j) < area * p / parts) ++j;
    first[static_cast<std::size_t>(p)] = j;
  }
  detail::in_parts(parts, [&](int part) {
    const int j0 = first[static_cast<std::size_t>(part)];
    const int j1 = first[static_cast<std::size_t>(part) + 1];
    const int width = j1 - j0, below = n - j1;
    if (width == 0) return;
    const auto at = [n](int i, int j) { return static_cast<std::size_t>(i + j * n); };
    dsyrk_("L", "N", &width, &k, &one, a.data() + j0, &n, &zero, c.data() + at(j0, j0), &n, 1, 1);
    if (below > 0) {
      dgemm_("N", "T", &below, &width, &k, &one, a.data() + j1, &n, a.data() + j0, &n, &zero,
             c.data() + at(j1, j0), &n, 1, 1);
    }
  });
  for (int j = 1; j < n; ++j)
    for (int i = 0; i < j; ++i) c(i, j) = c(j, i);
  return c;
}

}  // namespace cov::linalg
