#include "regrid/mesa.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "records/column_major.hpp"
#include "records/layout.hpp"

namespace cov::regrid {

namespace {

using Square = ColumnMajor<float>;
using ConstSquare = ColumnMajor<const float>;

int input_group(const std::vector<int>& IG, int m) { return std::abs(at(IG, m)); }

// Lethargy width of union group m.
double width(const std::vector<float>& XUNL, int m) {
  return std::fabs(static_cast<double>(at(XUNL, m + 1)) - at(XUNL, m));
}

const float kClipQuiet = 1.000001f;
const float kClipLoud = 1.001f;

// Whether a value of x[0, n) is beyond 1 in magnitude by more than
// clipping passes over.
bool any_to_clip(const float* __restrict x, std::size_t n) {
  int hits = 0;
  for (std::size_t k = 0; k < n; ++k) hits |= std::fabs(x[k]) > kClipQuiet ? 1 : 0;
  return hits != 0;
}

// Union column j clipped to +-1 where a value is beyond it, eight values
// looked at at once; whether no message was written for it.
bool clip_column(float* column, std::size_t nu, int j, TextOut& L) {
  static const Layout kMessage("(' *** ROREDU: UCORR(',I3,',',I3,') =',1PE12.5,' ->+-1')");
  constexpr std::size_t kBlock = 8;
  bool quiet = true;
  for (std::size_t i0 = 0; i0 < nu; i0 += kBlock) {
    const std::size_t n = std::min(kBlock, nu - i0);
    if (n == kBlock ? !any_to_clip(column + i0, kBlock) : !any_to_clip(column + i0, n)) continue;
    for (std::size_t i = i0; i < i0 + n; ++i) {
      const float r = column[i];
      if (std::fabs(r) > kClipQuiet) {
        if (std::fabs(r) > kClipLoud) {
          write(L, kMessage, {static_cast<int>(i) + 1, j, r});
          quiet = false;
        }
        column[i] = r >= 0 ? 1.0f : -1.0f;
      }
    }
  }
  return quiet;
}

// Steps 1 to 3: correlations and standard deviations copied onto the union
// grid, and correlations beyond 1 in magnitude set to +-1 as they are copied
// (the messages come in the order of the elements, column by column). A
// union group in the same input group as the one before it has the same
// column, which is copied whole when no message was written for it. A
// column is copied first and clipped after, when it has values to clip.
void transfer_and_clip(const Grid& g, const InputCase& c, UnionCase& u, TextOut& L) {
  const int NU = g.NU;
  const std::size_t nu = static_cast<std::size_t>(NU), igo = static_cast<std::size_t>(g.IGO);
  std::vector<std::size_t> rows(nu);  // the input group of each union group, from 0
  for (std::size_t i = 0; i < nu; ++i) rows[i] = static_cast<std::size_t>(std::abs(g.IG[i])) - 1;
  int previous_group = 0;
  bool previous_quiet = false;
  for (int j = 1; j <= NU; ++j) {
    const int gj = input_group(g.IG, j);
    float* to = u.UCOR.data() + (static_cast<std::size_t>(j) - 1) * nu;
    if (gj == previous_group && previous_quiet) {
      std::copy(to - nu, to, to);
      continue;
    }
    const float* from = c.CORR.data() + (static_cast<std::size_t>(gj) - 1) * igo;
    for (std::size_t i = 0; i < nu; ++i) to[i] = from[rows[i]];
    const bool quiet = clip_column(to, nu, j, L);
    previous_group = gj;
    previous_quiet = quiet;
  }
  for (int i = 1; i <= NU; ++i) {
    at(u.UST1, i) = at(c.STD1, input_group(g.IG, i));
    at(u.UST2, i) = at(c.STD2, input_group(g.IG, i));
  }
}

// Steps 4 and 6: the group just above a group with zero diagonal correlation
// (the top of a threshold) gets diagonal correlation 1.
void reset_threshold_diagonal(const Square& m, int n) {
  for (int k = 1; k <= n - 1; ++k)
    if (m(k + 1, k + 1) == 0.0f && m(k, k) != 0.0f) m(k, k) = 1.0f;
}

// Step 5: lethargy-weighted collapse of the union correlations. Each sum
// takes its terms in the order n (outer), m (inner). For one union group n
// of the column group, the terms of every row m (width(m) x width(n) x
// UCOR(m, n)) and their weights are worked out first in one straight loop
// down the column; then each output group K adds its run of them to the
// sums it carries over from the n before. The sums of neighbouring output
// groups do not wait for one another, as one long sum of a block would.

// The terms and weights of union group n for every m (all from 0); the
// weight of an m that `zero_m` marks is +0 where UST2(n) is zero. Adding +0
// changes no weight: each is a sum of products of two widths (absolute
// values) from +0 on, so never -0.
void column_terms(const double* __restrict widths, const float* __restrict column, double wn,
                  const char* __restrict zero_m, bool zero_n, double* __restrict terms,
                  double* __restrict weights, std::size_t nu) {
  constexpr std::size_t kBlock = 4;  // a fixed inner count, which the compiler vectorises
  std::size_t m = 0;
  for (; m + kBlock <= nu; m += kBlock) {
    for (std::size_t k = m; k < m + kBlock; ++k) {
      const double w = widths[k] * wn;
      terms[k] = w * column[k];
      weights[k] = w;
    }
  }
  for (; m < nu; ++m) {
    const double w = widths[m] * wn;
    terms[m] = w * column[m];
    weights[m] = w;
  }
  if (zero_n) {
    for (m = 0; m < nu; ++m)
      if (zero_m[m]) weights[m] = 0.0;
  }
}

// mean(K) = sum(K) / weight(K), or sum(K) where the weight is zero: the sum
// divided by 1 then, which leaves it as it is (a sum is never a signalling
// NaN), so that the loop has no branch.
void weighted_means(const double* __restrict sum, const double* __restrict weight,
                    float* __restrict mean, std::size_t n) {
  constexpr std::size_t kBlock = 4;  // a fixed inner count, which the compiler vectorises
  auto one = [&](std::size_t k) {
    const double divisor = weight[k] != 0 ? weight[k] : 1.0;
    mean[k] = static_cast<float>(sum[k] / divisor);
  };
  std::size_t k = 0;
  for (; k + kBlock <= n; k += kBlock)
    for (std::size_t b = k; b < k + kBlock; ++b) one(b);
  for (; k < n; ++k) one(k);
}

void collapse_correlations(const Grid& v, const UnionCase& u, OutputCase& out, MesaListing& trace) {
  static const Layout kTrace("(' J=',I6,' IL=',I6,' IFL=',I6,' IK=',I6,' IFK=',I6)");
  const std::size_t nu = static_cast<std::size_t>(v.NU);
  const std::size_t igm = static_cast<std::size_t>(v.IGM);
  std::vector<double> widths(nu), terms(nu), weights(nu), S(igm), W(igm);
  std::vector<char> zero_ust1(nu);
  for (std::size_t m = 0; m < nu; ++m) {
    widths[m] = width(v.XUNL, static_cast<int>(m) + 1);
    zero_ust1[m] = u.UST1[m] == 0.0f;
  }
  // The run of union groups of output group K, [IL - 1, IFL) from 0 (empty
  // where IC(K) < 1), and the last union group of output group IGM, which
  // the trace of the next column group shows.
  std::vector<int> run_begin(igm), run_end(igm);
  int IL = v.IST;
  for (std::size_t K = 0; K < igm; ++K) {
    const int IFL = IL + v.IC[K] - 1;
    run_begin[K] = IL - 1;
    run_end[K] = IFL;
    IL = IFL + 1;
  }
  const int last_union_group = IL - 1;
  int IK = v.IST;
  for (int J = 1; J <= v.IGM; ++J) {
    const int IFK = IK + at(v.IC, J) - 1;
    if (trace.debug) write(trace.listing, kTrace, {J, v.IST, trace.IFL, IK, IFK});
    std::fill(S.begin(), S.end(), 0.0);
    std::fill(W.begin(), W.end(), 0.0);
    for (int n = IK; n <= IFK; ++n) {
      const std::size_t column = static_cast<std::size_t>(n) - 1;
      column_terms(widths.data(), u.UCOR.data() + column * nu, widths[column], zero_ust1.data(),
                   u.UST2[column] == 0.0f, terms.data(), weights.data(), nu);
      for (std::size_t K = 0; K < igm; ++K) {
        double sum = S[K], weight = W[K];
        for (int m = run_begin[K]; m < run_end[K]; ++m) {
          sum += terms[static_cast<std::size_t>(m)];
          weight += weights[static_cast<std::size_t>(m)];
        }
        S[K] = sum;
        W[K] = weight;
      }
    }
    weighted_means(S.data(), W.data(), out.NCOR.data() + (static_cast<std::size_t>(J) - 1) * igm,
                   igm);
    trace.IFL = last_union_group;
    IK = IFK + 1;
  }
}

// Step 7: lethargy-weighted standard deviations, zero ones left out of the weights.
void collapse_deviations(const Grid& a, const UnionCase& u, OutputCase& out) {
  int IL = a.IST;
  for (int K = 1; K <= a.IGM; ++K) {
    int IFL = IL + at(a.IC, K) - 1;
    double s1 = 0, w1 = 0, s2 = 0, w2 = 0;
    for (int m = IL; m <= IFL; ++m) {
      double w = width(a.XUNL, m);
      float u1 = at(u.UST1, m), u2 = at(u.UST2, m);
      s1 += w * u1;
      s2 += w * u2;
      if (u1 != 0.0f) w1 += w;
      if (u2 != 0.0f) w2 += w;
    }
    at(out.NST1, K) = static_cast<float>(w1 != 0 ? s1 / w1 : s1);
    at(out.NST2, K) = static_cast<float>(w2 != 0 ? s2 / w2 : s2);
    IL = IFL + 1;
  }
}

// Step 8: covariance = correlation x both standard deviations.
void rebuild_covariances(OutputCase& a, int IGM) {
  const std::size_t igm = static_cast<std::size_t>(IGM);
  const float* __restrict nst1 = a.NST1.data();
  for (std::size_t J = 0; J < igm; ++J) {
    const float* __restrict ncor = a.NCOR.data() + J * igm;
    float* __restrict ncov = a.NCOV.data() + J * igm;
    const float s2 = a.NST2[J];
    for (std::size_t K = 0; K < igm; ++K)
      ncov[K] = static_cast<float>(static_cast<double>(ncor[K]) * nst1[K] * s2);
  }
}

// Whether every access of the regrouping lies inside its array: the extents
// of the arrays, the input groups that IG names and the union groups of the
// output groups from IST on. readin builds IG, IC and IST so that they do.
bool accesses_inside(const Grid& a, const InputCase& c, const UnionCase& u, const OutputCase& out) {
  if (a.IGO < 0 || a.IGM < 0 || a.NU < 1) return false;
  const std::size_t igo = static_cast<std::size_t>(a.IGO), igm = static_cast<std::size_t>(a.IGM),
                    nu = static_cast<std::size_t>(a.NU);
  if (c.CORR.size() < igo * igo || c.STD1.size() < igo || c.STD2.size() < igo ||
      u.UCOR.size() < nu * nu || u.UST1.size() < nu || u.UST2.size() < nu ||
      a.XUNL.size() < nu + 1 || a.IG.size() < nu || a.IC.size() < igm ||
      out.NCOR.size() < igm * igm || out.NCOV.size() < igm * igm || out.NST1.size() < igm ||
      out.NST2.size() < igm) {
    return false;
  }
  for (std::size_t m = 0; m < nu; ++m) {
    const long long g = std::llabs(static_cast<long long>(a.IG[m]));
    if (g < 1 || g > a.IGO) return false;
  }
  long long IL = a.IST;
  for (std::size_t K = 0; K < igm; ++K) {
    const long long IFL = IL + a.IC[K] - 1;
    if (IFL >= IL && (IL < 1 || IFL > a.NU)) return false;
    IL = IFL + 1;
  }
  return true;
}

}  // namespace

void mesa(const Grid& grid, const InputCase& c, UnionCase& u, OutputCase& out, MesaListing& trace) {
  if (!accesses_inside(grid, c, u, out)) {
    throw std::logic_error("mesa: the union grid maps reach outside the arrays of the case");
  }
  const bool reset_enabled = c.self_covariance() && c.ITYP != 2 && c.ITYP < 4;
  transfer_and_clip(grid, c, u, trace.listing);
  if (reset_enabled && at(u.UST1, grid.NU) == 0.0f)
    reset_threshold_diagonal(Square(u.UCOR, grid.NU), grid.NU);
  collapse_correlations(grid, u, out, trace);
  if (reset_enabled) reset_threshold_diagonal(Square(out.NCOR, grid.IGM), grid.IGM);
  collapse_deviations(grid, u, out);
  rebuild_covariances(out, grid.IGM);
}

}  // namespace cov::regrid
