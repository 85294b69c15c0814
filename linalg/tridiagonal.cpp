#include "linalg/tridiagonal.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "linalg/lapack.hpp"
#include "linalg/threads.hpp"

namespace cov::linalg {

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A few threads kept for one reduction, which hands them some two thousand
// short products (a thread started for each would cost more than many of
// them). Fewer threads when no more can be started; none for a small one.
class Team {
 public:
  explicit Team(int size) {
    threads_.reserve(at(std::max(size - 1, 0)));
    for (int k = 1; k < size; ++k) {
      try {
        threads_.emplace_back([this, k] { serve(k); });
      } catch (...) {
        break;
      }
    }
  }
  Team(const Team&) = delete;
  Team& operator=(const Team&) = delete;
  ~Team() {
    stop_ = true;
    generation_.fetch_add(1);
    generation_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  int size() const { return static_cast<int>(threads_.size()) + 1; }

  // work(k) for k from 0 to size() - 1 at once, part 0 in this thread;
  // returns when every part has ended. `work` does not throw.
  void run(const std::function<void(int)>& work) {
    if (threads_.empty()) {
      work(0);
      return;
    }
    work_ = &work;
    pending_.store(static_cast<int>(threads_.size()));
    generation_.fetch_add(1);
    generation_.notify_all();
    work(0);
    for (int left; (left = pending_.load()) != 0;) pending_.wait(left);
  }

 private:
  void serve(int k) {
    for (unsigned seen = 0;;) {
      generation_.wait(seen);
      seen = generation_.load();
      if (stop_) return;
      (*work_)(k);
      if (pending_.fetch_sub(1) == 1) pending_.notify_one();
    }
  }

  std::vector<std::thread> threads_;
  const std::function<void(int)>* work_ = nullptr;
  std::atomic<unsigned> generation_{0};
  std::atomic<int> pending_{0};
  std::atomic<bool> stop_{false};
};

// Threads of a reduction of order n: below some hundreds of rows its
// products are too short to share.
constexpr int kOrderWorthATeam = 256;
constexpr int kTeamSize = 4;
// Products of fewer rows are done in the calling thread.
constexpr int kRowsWorthSharing = 160;

int team_size(int n) {
  if (n < kOrderWorthATeam) return 1;
  return std::min(kTeamSize, thread_limit());
}

// Rows r0 to r1 - 1 of y = A x, for A symmetric of order m given by its
// lower triangle, summed as the reference DSYMV (alpha 1, beta 0, unit
// steps) sums them: y(i) starts at 0 and takes x(j) A(i,j) for j < i in
// the order of j, then x(i) A(i,i), then the sum of A(j,i) x(j) over j > i,
// added up by itself in the order of j. The same terms in the same order
// whichever rows a call is given; columns are taken four at a time, each
// element's sum still in that order.
void symv_rows(int m, const double* a, int lda, const double* x, double* y, int r0, int r1) {
  auto column = [a, lda](int j) { return a + at(j) * at(lda); };
  for (int i = r0; i < r1; ++i) y[i] = 0;
  int j = 0;
  for (; j + 4 <= r0; j += 4) {
    const double *c0 = column(j), *c1 = column(j + 1), *c2 = column(j + 2), *c3 = column(j + 3);
    const double t0 = x[j], t1 = x[j + 1], t2 = x[j + 2], t3 = x[j + 3];
    for (int i = r0; i < r1; ++i) y[i] = y[i] + t0 * c0[i] + t1 * c1[i] + t2 * c2[i] + t3 * c3[i];
  }
  for (; j < r0; ++j) {
    const double* c = column(j);
    const double t = x[j];
    for (int i = r0; i < r1; ++i) y[i] = y[i] + t * c[i];
  }
  for (; j < r1; ++j) {
    const double* c = column(j);
    const double t = x[j];
    for (int i = j; i < r1; ++i) y[i] = y[i] + t * c[i];
  }
  // The sums below the diagonal, eight columns at once (eight chains of
  // additions, each in its own order).
  constexpr int kChains = 8;
  j = r0;
  for (; j + kChains <= r1; j += kChains) {
    const double* c[kChains];
    double s[kChains];
    for (int k = 0; k < kChains; ++k) {
      c[k] = column(j + k);
      s[k] = 0;
    }
    // Column j + k's sum starts in row j + k + 1.
    for (int i = j + 1; i < j + kChains; ++i)
      for (int k = 0; k < i - j; ++k) s[k] = s[k] + c[k][i] * x[i];
    for (int i = j + kChains; i < m; ++i) {
      const double xi = x[i];
      for (int k = 0; k < kChains; ++k) s[k] = s[k] + c[k][i] * xi;
    }
    for (int k = 0; k < kChains; ++k) y[j + k] = y[j + k] + s[k];
  }
  for (; j < r1; ++j) {
    const double* c = column(j);
    double s = 0;
    for (int i = j + 1; i < m; ++i) s = s + c[i] * x[i];
    y[j] = y[j] + s;
  }
}

// Columns c0 to c1 - 1 of the lower triangle of C = C - A B^T - B A^T (C of
// order m, A and B m x k), as the reference DSYR2K (lower, no transpose,
// alpha -1, beta 1) computes each column: for each l in turn whose A(j,l)
// or B(j,l) is not zero, C(i,j) + A(i,l) (-B(j,l)) + B(i,l) (-A(j,l)) for
// i >= j. Two such l at a time, each element's sum in that order. The
// caller gives room for k terms in `terms` and 2 k factors in `factors`
// (nothing is allocated here: a worker of the team must not throw).
void syr2k_columns(int m, int k, const double* A, int lda, const double* B, int ldb, double* C,
                   int ldc, int c0, int c1, int* terms, double* factors) {
  const double alpha = -1;
  double* t1 = factors;
  double* t2 = factors + k;
  for (int j = c0; j < c1; ++j) {
    std::size_t count = 0;
    for (int l = 0; l < k; ++l) {
      const double aj = A[at(j) + at(l) * at(lda)], bj = B[at(j) + at(l) * at(ldb)];
      if (aj != 0 || bj != 0) {
        t1[count] = alpha * bj;
        t2[count] = alpha * aj;
        terms[count++] = l;
      }
    }
    double* c = C + at(j) * at(ldc);
    std::size_t t = 0;
    auto column = [](const double* M, int ld, int l) { return M + at(l) * at(ld); };
    for (; t + 2 <= count; t += 2) {
      const double *a0 = column(A, lda, terms[t]), *b0 = column(B, ldb, terms[t]);
      const double *a1 = column(A, lda, terms[t + 1]), *b1 = column(B, ldb, terms[t + 1]);
      const double p0 = t1[t], q0 = t2[t], p1 = t1[t + 1], q1 = t2[t + 1];
      for (int i = j; i < m; ++i) c[i] = c[i] + a0[i] * p0 + b0[i] * q0 + a1[i] * p1 + b1[i] * q1;
    }
    for (; t < count; ++t) {
      const double *a0 = column(A, lda, terms[t]), *b0 = column(B, ldb, terms[t]);
      const double p0 = t1[t], q0 = t2[t];
      for (int i = j; i < m; ++i) c[i] = c[i] + a0[i] * p0 + b0[i] * q0;
    }
  }
}

// DSYMV of order m into y, a band of rows per thread of the team (equal
// bands: a band's rows and columns below the diagonal make m elements a row).
void shared_symv(Team& team, int m, const double* a, int lda, const double* x, double* y) {
  if (m < kRowsWorthSharing || team.size() == 1) {
    symv_rows(m, a, lda, x, y, 0, m);
    return;
  }
  const int parts = team.size();
  team.run([&](int p) { symv_rows(m, a, lda, x, y, m * p / parts, m * (p + 1) / parts); });
}

// DSYR2K of order m and rank k, a band of columns per thread, of equal
// numbers of elements of the lower triangle.
void shared_syr2k(Team& team, int m, int k, const double* A, int lda, const double* B, int ldb,
                  double* C, int ldc) {
  if (m <= 0 || k <= 0) return;
  const int parts = m < kRowsWorthSharing ? 1 : team.size();
  std::vector<int> terms(at(k) * at(parts));
  std::vector<double> factors(2 * at(k) * at(parts));
  if (parts == 1) {
    syr2k_columns(m, k, A, lda, B, ldb, C, ldc, 0, m, terms.data(), factors.data());
    return;
  }
  auto boundary = [m, parts](int p) {
    if (p >= parts) return m;
    const double left = std::sqrt(1 - static_cast<double>(p) / parts);
    return std::clamp(m - static_cast<int>(std::lround(m * left)), 0, m);
  };
  team.run([&](int p) {
    syr2k_columns(m, k, A, lda, B, ldb, C, ldc, boundary(p), boundary(p + 1),
                  terms.data() + at(k) * at(p), factors.data() + 2 * at(k) * at(p));
  });
}

// DLATRD("L"): the first nb columns of the order-n matrix a reduced, the
// matrix W (n x nb, leading dimension ldw) that updates the rest, with the
// reference routine's calls in its order, its products with the whole
// trailing matrix shared among the team.
void reduce_panel(Team& team, int n, int nb, double* a, int lda, double* e, double* tau, double* w,
                  int ldw) {
  auto A = [a, lda](int i, int j) { return a + at(i) + at(j) * at(lda); };
  auto W = [w, ldw](int i, int j) { return w + at(i) + at(j) * at(ldw); };
  const int one = 1;
  const double plus = 1, minus = -1, zero = 0;
  for (int i = 0; i < nb; ++i) {
    const int rows = n - i, done = i, below = n - i - 1;
    dgemv_("N", &rows, &done, &minus, A(i, 0), &lda, W(i, 0), &ldw, &plus, A(i, i), &one, 1);
    dgemv_("N", &rows, &done, &minus, W(i, 0), &ldw, A(i, 0), &lda, &plus, A(i, i), &one, 1);
    if (below <= 0) continue;
    dlarfg_(&below, A(i + 1, i), A(std::min(i + 2, n - 1), i), &one, &tau[i]);
    e[i] = *A(i + 1, i);
    *A(i + 1, i) = 1;
    shared_symv(team, below, A(i + 1, i + 1), lda, A(i + 1, i), W(i + 1, i));
    dgemv_("T", &below, &done, &plus, W(i + 1, 0), &ldw, A(i + 1, i), &one, &zero, W(0, i), &one,
           1);
    dgemv_("N", &below, &done, &minus, A(i + 1, 0), &lda, W(0, i), &one, &plus, W(i + 1, i), &one,
           1);
    dgemv_("T", &below, &done, &plus, A(i + 1, 0), &lda, A(i + 1, i), &one, &zero, W(0, i), &one,
           1);
    dgemv_("N", &below, &done, &minus, W(i + 1, 0), &ldw, W(0, i), &one, &plus, W(i + 1, i), &one,
           1);
    dscal_(&below, &tau[i], W(i + 1, i), &one);
    const double alpha = -0.5 * tau[i] * ddot_(&below, W(i + 1, i), &one, A(i + 1, i), &one);
    daxpy_(&below, &alpha, A(i + 1, i), &one, W(i + 1, i), &one);
  }
}

}  // namespace

void reduce_to_tridiagonal(Matrix& a, std::span<double> d, std::span<double> e,
                           std::span<double> tau, int workspace) {
  const int n = a.rows();
  if (!a.is_square() || d.size() < at(n) || e.size() < at(n) || tau.size() < at(n)) {
    throw std::invalid_argument("tridiagonal reduction of a " + std::to_string(a.rows()) + " x " +
                                std::to_string(a.cols()) + " matrix into " +
                                std::to_string(d.size()) + " values");
  }
  if (n == 0) return;
  // DSYTRD's block size and the order below which it reduces a column at a
  // time, for this order and workspace.
  auto environment = [n](int query) {
    const int unused = -1;
    return ilaenv_(&query, "DSYTRD", "L", &n, &unused, &unused, &unused, 6, 1);
  };
  int nb = environment(1), nx = n;
  if (nb > 1 && nb < n) {
    nx = std::max(nb, environment(3));
    if (nx < n) {
      if (workspace < n * nb) {
        nb = std::max(workspace / n, 1);
        if (nb < environment(2)) nx = n;
      }
    } else {
      nx = n;
    }
  } else {
    nb = 1;
  }

  double* A = a.data();
  const int lda = n;
  auto element = [A, lda](int i, int j) { return A + at(i) + at(j) * at(lda); };
  int i = 0;  // the first column not yet reduced
  if (n - nx > 0) {
    Team team(team_size(n));
    std::vector<double> w(at(n) * at(nb));
    for (; i < n - nx; i += nb) {
      reduce_panel(team, n - i, nb, element(i, i), lda, &e[at(i)], &tau[at(i)], w.data(), n);
      shared_syr2k(team, n - i - nb, nb, element(i + nb, i), lda, w.data() + nb, n,
                   element(i + nb, i + nb), lda);
      for (int j = i; j < i + nb; ++j) {
        *element(j + 1, j) = e[at(j)];
        d[at(j)] = *element(j, j);
      }
    }
  }
  const int rest = n - i;
  int info = 0;
  dsytd2_("L", &rest, element(i, i), &lda, &d[at(i)], &e[at(i)], &tau[at(i)], &info, 1);
}

}  // namespace cov::linalg
