// The reduction to tridiagonal form against LAPACK's own DSYTRD, bit for bit.
#include "linalg/tridiagonal.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "linalg/eigen.hpp"
#include "linalg/lapack.hpp"
#include "linalg/threads.hpp"

namespace cov::linalg {
namespace {

// Symmetric test matrices of order n: a smooth covariance-like one with a
// wave, and a sparse one (two thirds of its elements exactly zero, some of
// them negative zeros), where the update's terms of zero rows are skipped.
Matrix smooth(int n) {
  Matrix a = Matrix::square(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j)
      a(i, j) = (0.02 + 0.1 * std::fmod(0.618034 * (i + j + 2), 1.0)) *
                std::exp(-std::abs(i - j) / 9.0) * std::cos(0.3 * (i - j));
  return a;
}

Matrix sparse(int n) {
  Matrix a = Matrix::square(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      const int k = (i * 7 + j * 3) % 3;
      a(i, j) = a(j, i) = k == 0 ? 1.0 / (1 + i + j) : k == 1 ? -0.0 : 0.0;
    }
  return a;
}

std::vector<std::uint64_t> bits(const double* v, std::size_t count) {
  std::vector<std::uint64_t> out(count);
  for (std::size_t k = 0; k < count; ++k) out[k] = std::bit_cast<std::uint64_t>(v[k]);
  return out;
}

// Orders on both sides of the change to blocks (33) and of the order from
// which the products are shared among threads (256), with DSYTRD's own
// block size, DSYEVR's share of its workspace (a smaller block), a block of
// two, and too little workspace for blocks.
TEST(TridiagonalReduction, IsDsytrdBitForBit) {
  for (int n : {1, 2, 5, 32, 33, 34, 61, 100, 200, 255, 256, 300, 613}) {
    for (int workspace_per_row : {32, 28, 2, 1}) {
      for (const bool zeros : {false, true}) {
        SCOPED_TRACE(testing::Message() << "order " << n << ", workspace " << workspace_per_row
                                        << " n" << (zeros ? ", sparse" : ""));
        const Matrix given = zeros ? sparse(n) : smooth(n);
        const int lwork = workspace_per_row * n;
        Matrix want = given, got = given;
        std::vector<double> d1(n), e1(n), tau1(n), d2(n), e2(n), tau2(n), work(lwork);
        int info = 0;
        dsytrd_("L", &n, want.data(), &n, d1.data(), e1.data(), tau1.data(), work.data(), &lwork,
                &info, 1);
        ASSERT_EQ(info, 0);
        reduce_to_tridiagonal(got, d2, e2, tau2, lwork);
        EXPECT_EQ(bits(d2.data(), n), bits(d1.data(), n));
        EXPECT_EQ(bits(e2.data(), n - 1), bits(e1.data(), n - 1));
        EXPECT_EQ(bits(tau2.data(), n - 1), bits(tau1.data(), n - 1));
        ASSERT_EQ(bits(got.data(), got.values().size()), bits(want.data(), want.values().size()));
      }
    }
  }
}

// The threads the reduction shares its products among follow the limit a
// command's --jobs sets, and the result stays DSYTRD's whatever their number.
TEST(TridiagonalReduction, TheThreadLimitChangesNoBit) {
  int n = 613;
  const int lwork = 32 * n;
  Matrix want = smooth(n);
  std::vector<double> d1(n), e1(n), tau1(n), work(lwork);
  int info = 0;
  dsytrd_("L", &n, want.data(), &n, d1.data(), e1.data(), tau1.data(), work.data(), &lwork, &info,
          1);
  ASSERT_EQ(info, 0);
  for (int limit : {1, 2, 3, 0}) {
    SCOPED_TRACE(testing::Message() << "thread limit " << limit);
    set_thread_limit(limit);
    EXPECT_GE(thread_limit(), 1);
    if (limit > 0) {
      EXPECT_EQ(thread_limit(), limit);
    }
    Matrix got = smooth(n);
    std::vector<double> d2(n), e2(n), tau2(n);
    reduce_to_tridiagonal(got, d2, e2, tau2, lwork);
    EXPECT_EQ(bits(d2.data(), n), bits(d1.data(), n));
    EXPECT_EQ(bits(tau2.data(), n - 1), bits(tau1.data(), n - 1));
    EXPECT_EQ(bits(got.data(), got.values().size()), bits(want.data(), want.values().size()));
  }
  set_thread_limit(0);
}

// The eigenvalues alone, by the reduction's steps, are DSYEVR's without
// vectors, bit for bit (scaled matrices and an order of 1 take DSYEVR).
TEST(TridiagonalReduction, ValuesAloneAreThoseOfDsyevr) {
  for (int n : {1, 2, 33, 150, 300, 613}) {
    for (const double scale : {1.0, 1e-160, 1e160}) {
      SCOPED_TRACE(testing::Message() << "order " << n << ", scale " << scale);
      Matrix a = smooth(n);
      for (double& v : a.values()) v *= scale;
      Matrix work_matrix = a;
      const double unused = 0, abstol = 0;
      const int il = 1, iu = n, one = 1, query = -1;
      int m = 0, info = 0, iwork_size = 0;
      double z = 0, work_size = 0;
      std::vector<double> w(n);
      std::vector<int> isuppz(2 * n);
      dsyevr_("N", "A", "L", &n, work_matrix.data(), &n, &unused, &unused, &il, &iu, &abstol, &m,
              w.data(), &z, &one, isuppz.data(), &work_size, &query, &iwork_size, &query, &info, 1,
              1, 1);
      const int lwork = static_cast<int>(work_size), liwork = iwork_size;
      std::vector<double> work(lwork);
      std::vector<int> iwork(liwork);
      dsyevr_("N", "A", "L", &n, work_matrix.data(), &n, &unused, &unused, &il, &iu, &abstol, &m,
              w.data(), &z, &one, isuppz.data(), work.data(), &lwork, iwork.data(), &liwork, &info,
              1, 1, 1);
      ASSERT_EQ(info, 0);
      ASSERT_EQ(m, n);
      const std::vector<double> got = symmetric_eigen(a, Vectors::No).values;
      ASSERT_EQ(got.size(), w.size());
      EXPECT_EQ(bits(got.data(), got.size()), bits(w.data(), w.size()));
    }
  }
}

TEST(TridiagonalReduction, RefusesShortSpans) {
  Matrix a = smooth(4);
  std::vector<double> d(4), e(3), tau(4);
  EXPECT_THROW(reduce_to_tridiagonal(a, d, e, tau, 128), std::invalid_argument);
  Matrix b(2, 3);
  std::vector<double> v(3);
  EXPECT_THROW(reduce_to_tridiagonal(b, v, v, v, 128), std::invalid_argument);
}

}  // namespace
}  // namespace cov::linalg
