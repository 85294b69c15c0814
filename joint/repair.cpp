#include "joint/repair.hpp"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <vector>

#include "joint/joint_matrix.hpp"
#include "linalg/eigen.hpp"
#include "linalg/factor.hpp"

namespace cov::joint {

namespace {

using linalg::Matrix;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// V sqrt(|L|) over the eigenpairs given: a factor W with W W^T = V |L| V^T.
Matrix scaled_vectors(const linalg::SymmetricEigen& e) {
  Matrix w = e.vectors;
  for (int k = 0; k < w.cols(); ++k) {
    const double scale = std::sqrt(std::fabs(e.values[at(k)]));
    for (double& v : w.column(k)) v *= scale;
  }
  return w;
}

Matrix clip(const Matrix& c) {
  linalg::SymmetricEigen e = linalg::symmetric_eigen(c);
  // Only the positive eigenpairs: V max(L, 0) V^T.
  const auto first_positive = static_cast<std::size_t>(
      std::find_if(e.values.begin(), e.values.end(), [](double v) { return v > 0; }) -
      e.values.begin());
  linalg::SymmetricEigen positive;
  positive.values.assign(e.values.begin() + static_cast<std::ptrdiff_t>(first_positive),
                         e.values.end());
  positive.vectors = Matrix(c.rows(), static_cast<int>(positive.values.size()));
  for (int k = 0; k < positive.vectors.cols(); ++k) {
    const std::span<const double> from = e.vectors.column(static_cast<int>(first_positive) + k);
    std::copy(from.begin(), from.end(), positive.vectors.column(k).begin());
  }
  return linalg::gram(scaled_vectors(positive));
}

double jitter_shift(const Matrix& c) {
  const std::vector<double> values = linalg::symmetric_eigen(c, linalg::Vectors::No).values;
  return values.empty() ? 0.0 : std::max(0.0, -values.front());
}

// The largest row sum of magnitudes (the norm R's nearPD measures its
// convergence in) of a, or of a - b.
double max_row_sum(const Matrix& a, const Matrix* b = nullptr) {
  std::vector<double> sums(at(a.rows()), 0.0);
  for (int j = 0; j < a.cols(); ++j)
    for (int i = 0; i < a.rows(); ++i) sums[at(i)] += std::fabs(b ? a(i, j) - (*b)(i, j) : a(i, j));
  return sums.empty() ? 0.0 : *std::max_element(sums.begin(), sums.end());
}

// The state of Dykstra's iteration, (Y, dS), as one vector of both lower
// triangles, for Anderson mixing.
void pack(const Matrix& Y, const Matrix& dS, std::vector<double>& x) {
  const int n = Y.rows();
  x.clear();
  x.reserve(at(n) * at(n + 1));
  for (const Matrix* m : {&Y, &dS})
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) x.push_back((*m)(i, j));
}
void unpack(const std::vector<double>& x, Matrix& Y, Matrix& dS) {
  const int n = Y.rows();
  std::size_t k = 0;
  for (Matrix* m : {&Y, &dS})
    for (int j = 0; j < n; ++j)
      for (int i = j; i < n; ++i) (*m)(i, j) = (*m)(j, i) = x[k++];
}

// a . b in eight running sums, which the compiler keeps in vector registers
// (a single sum would wait on each addition).
double dot(const std::vector<double>& a, const std::vector<double>& b) {
  constexpr std::size_t kSums = 8;
  double sums[kSums] = {};
  const std::size_t n = a.size(), whole = n - n % kSums;
  for (std::size_t i = 0; i < whole; i += kSums)
    for (std::size_t k = 0; k < kSums; ++k) sums[k] += a[i + k] * b[i + k];
  double s = 0;
  for (double part : sums) s += part;
  for (std::size_t i = whole; i < n; ++i) s += a[i] * b[i];
  return s;
}

// One step of Dykstra's alternating projections from (Y, dS): R = Y - dS,
// X = the projection of R on the positive semi-definite matrices (only its
// negative eigenpairs are needed: X = R + W W^T), dS' = X - R, Y' = X with a
// unit diagonal.
struct Step {
  Matrix R, X, Y, dS;
};
// The step into `s`, whose matrices are kept from step to step.
void dykstra_step(const Matrix& Y, const Matrix& dS, Step& s) {
  const int n = Y.rows();
  Matrix& R = s.R;
  R = Y;
  for (std::size_t i = 0; i < R.values().size(); ++i) R.values()[i] -= dS.values()[i];
  const linalg::SymmetricEigen negative =
      linalg::symmetric_eigen_between(R, -std::numeric_limits<double>::infinity(), 0.0);
  s.dS = negative.values.empty() ? Matrix::square(n) : linalg::gram(scaled_vectors(negative));
  s.X = R;
  for (std::size_t i = 0; i < s.X.values().size(); ++i) s.X.values()[i] += s.dS.values()[i];
  s.Y = s.X;
  for (int i = 0; i < n; ++i) s.Y(i, i) = 1;
}

// Anderson mixing of the last few steps: the combination of their results
// whose residuals (result - state) cancel best, solved by least squares on
// the differences (type II, as Walker and Ni state it).
class Anderson {
 public:
  explicit Anderson(std::size_t depth) : depth_(depth) {}

  std::vector<double> next(const std::vector<double>& x, const std::vector<double>& g) {
    std::vector<double> f(g.size());
    for (std::size_t i = 0; i < f.size(); ++i) f[i] = g[i] - x[i];
    if (!last_f_.empty()) {
      df_.push_back(difference(f, last_f_));
      dg_.push_back(difference(g, last_g_));
      // The products of the new difference with those kept (the oldest first).
      std::vector<double> products;
      for (const std::vector<double>& d : df_) products.push_back(dot(df_.back(), d));
      products_.push_back(std::move(products));
      if (df_.size() > depth_) forget_oldest();
    }
    last_f_ = f;
    last_g_ = g;
    std::optional<std::vector<double>> gamma;
    while (!df_.empty() && !(gamma = coefficients(f))) {
      forget_oldest();  // ill-conditioned
    }
    std::vector<double> mixed = g;
    if (gamma) {
      for (std::size_t k = 0; k < dg_.size(); ++k)
        for (std::size_t i = 0; i < mixed.size(); ++i) mixed[i] -= (*gamma)[k] * dg_[k][i];
    }
    return mixed;
  }

  void restart() {
    df_.clear();
    dg_.clear();
    products_.clear();
    last_f_.clear();
    last_g_.clear();
  }

 private:
  void forget_oldest() {
    df_.pop_front();
    dg_.pop_front();
    products_.pop_front();
    for (std::vector<double>& row : products_) row.erase(row.begin());
  }

  static std::vector<double> difference(const std::vector<double>& a,
                                        const std::vector<double>& b) {
    std::vector<double> d(a.size());
    for (std::size_t i = 0; i < d.size(); ++i) d[i] = a[i] - b[i];
    return d;
  }

  // The normal equations (dF^T dF) gamma = dF^T f by Cholesky; none when
  // they are not safely positive definite.
  std::optional<std::vector<double>> coefficients(const std::vector<double>& f) const {
    const int m = static_cast<int>(df_.size());
    Matrix gram = Matrix::square(m);
    std::vector<double> rhs(at(m));
    for (int a = 0; a < m; ++a) {
      rhs[at(a)] = dot(df_[at(a)], f);
      for (int b = 0; b <= a; ++b) gram(a, b) = gram(b, a) = products_[at(a)][at(b)];
    }
    double largest = 0;
    for (int a = 0; a < m; ++a) largest = std::max(largest, gram(a, a));
    if (!(largest > 0)) return std::nullopt;
    for (int a = 0; a < m; ++a) gram(a, a) += 1e-14 * largest;
    const std::optional<Matrix> L = linalg::cholesky(gram);
    if (!L) return std::nullopt;
    for (int a = 0; a < m; ++a)
      if ((*L)(a, a) * (*L)(a, a) < 1e-12 * largest) return std::nullopt;
    std::vector<double> y(at(m)), gamma(at(m));
    for (int a = 0; a < m; ++a) {
      double s = rhs[at(a)];
      for (int b = 0; b < a; ++b) s -= (*L)(a, b) * y[at(b)];
      y[at(a)] = s / (*L)(a, a);
    }
    for (int a = m - 1; a >= 0; --a) {
      double s = y[at(a)];
      for (int b = a + 1; b < m; ++b) s -= (*L)(b, a) * gamma[at(b)];
      gamma[at(a)] = s / (*L)(a, a);
    }
    return gamma;
  }

  std::size_t depth_;
  std::deque<std::vector<double>> df_, dg_;
  // products_[a][b], b <= a: df_[a] . df_[b], each worked out once.
  std::deque<std::vector<double>> products_;
  std::vector<double> last_f_, last_g_;
};

constexpr std::size_t kAndersonDepth = 8;

// The nearest correlation matrix to the correlation matrix A.
Matrix nearest_correlation(const Matrix& A, const RepairOptions& options, Repaired& out) {
  const int n = A.rows();
  Matrix Y = A, dS = Matrix::square(n);
  Anderson mixing(kAndersonDepth);
  std::vector<double> x, packed;
  pack(Y, dS, x);
  Step step;
  double best_change = std::numeric_limits<double>::infinity();
  out.converged = false;
  for (out.iterations = 1; out.iterations <= options.max_iterations; ++out.iterations) {
    unpack(x, Y, dS);
    dykstra_step(Y, dS, step);
    const double norm = max_row_sum(Y);
    const double relative = norm > 0 ? max_row_sum(step.Y, &Y) / norm : 0.0;
    if (relative <= options.tolerance) {
      out.converged = true;
      break;
    }
    // A mixed step that made things much worse starts the mixing afresh.
    if (relative > 1e2 * best_change) mixing.restart();
    best_change = std::min(best_change, relative);
    pack(step.Y, step.dS, packed);
    x = mixing.next(x, packed);
  }
  out.iterations = std::min(out.iterations, options.max_iterations);
  // The last projection is positive semi-definite; scaled to a unit diagonal
  // it stays so and is a correlation matrix.
  Matrix R = step.X;
  std::vector<double> scale(at(n));
  for (int i = 0; i < n; ++i) scale[at(i)] = R(i, i) > 0 ? 1 / std::sqrt(R(i, i)) : 0.0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) R(i, j) *= scale[at(i)] * scale[at(j)];
  for (int i = 0; i < n; ++i) R(i, i) = 1;
  return R;
}

Matrix higham(const Matrix& c, const RepairOptions& options, Repaired& out) {
  const int n = c.rows();
  std::vector<int> rows;  // of positive variance
  for (int i = 0; i < n; ++i)
    if (c(i, i) > 0) rows.push_back(i);
  const int m = static_cast<int>(rows.size());
  Matrix A = principal(c, rows);
  std::vector<double> deviation(at(m));
  for (int i = 0; i < m; ++i) deviation[at(i)] = std::sqrt(A(i, i));
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) A(i, j) /= deviation[at(i)] * deviation[at(j)];
  Matrix R = nearest_correlation(A, options, out);
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) R(i, j) *= deviation[at(i)] * deviation[at(j)];
  for (int i = 0; i < m; ++i) R(i, i) = c(rows[at(i)], rows[at(i)]);
  Matrix result = Matrix::square(n);
  put_principal(R, rows, result);
  return result;
}

}  // namespace

Repaired repair(const Matrix& c, const RepairOptions& options) {
  Repaired out;
  out.iterations = 1;
  if (options.method == RepairMethod::Higham) {
    out.covariance = higham(c, options, out);
    return out;
  }
  const std::vector<int> rows = nonzero_rows(c);
  Matrix sub = principal(c, rows);
  if (options.method == RepairMethod::Clip) {
    sub = clip(sub);
  } else {
    out.shift = jitter_shift(sub);
    for (int i = 0; i < sub.rows(); ++i) sub(i, i) += out.shift;
  }
  out.covariance = Matrix::square(c.rows());
  put_principal(sub, rows, out.covariance);
  return out;
}

}  // namespace cov::joint
