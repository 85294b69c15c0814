#include "regrid/mesa.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "records/column_major.hpp"
#include "records/layout.hpp"

namespace cov::regrid {

namespace {

using Square = ColumnMajor<float>;
using ConstSquare = ColumnMajor<const float>;

int input_group(const std::vector<int>& IG, int m) {
  return std::abs(at(IG, m));
}

// Lethargy width of union group m.
double width(const std::vector<float>& XUNL, int m) {
  return std::fabs(static_cast<double>(at(XUNL, m + 1)) - at(XUNL, m));
}

const float kClipQuiet = 1.000001f;
const float kClipLoud = 1.001f;

// Steps 1 to 3: correlations and standard deviations copied onto the union
// grid, and correlations beyond 1 in magnitude set to +-1 as they are copied
// (the messages come in the order of the elements, column by column). A
// union group in the same input group as the one before it has the same
// column, which is copied whole when no message was written for it.
void transfer_and_clip(const Grid& g, const InputCase& c, UnionCase& u, TextOut& L) {
  static const Layout kMessage("(' *** ROREDU: UCORR(',I3,',',I3,') =',1PE12.5,' ->+-1')");
  const int NU = g.NU;
  const ConstSquare corr(c.CORR, g.IGO);
  const Square ucor(u.UCOR, NU);
  int previous_group = 0;
  bool previous_quiet = false;
  for (int j = 1; j <= NU; ++j) {
    const int gj = input_group(g.IG, j);
    if (gj == previous_group && previous_quiet) {
      for (int i = 1; i <= NU; ++i) ucor(i, j) = ucor(i, j - 1);
      continue;
    }
    bool quiet = true;
    for (int i = 1; i <= NU; ++i) {
      float r = corr(input_group(g.IG, i), gj);
      if (std::fabs(r) > kClipQuiet) {
        if (std::fabs(r) > kClipLoud) {
          write(L, kMessage, {i, j, r});
          quiet = false;
        }
        r = r >= 0 ? 1.0f : -1.0f;
      }
      ucor(i, j) = r;
    }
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

// Step 5: lethargy-weighted collapse of the union correlations. The sums of
// the row groups of one column group are kept side by side, a chunk of row
// groups at a time, and built column by column of the union grid: each sum
// still takes its terms in the order n (outer), m (inner), but the sums of
// neighbouring row groups no longer wait for one another. `width_of` gives
// the lethargy width of a union group.
template <class Width>
void collapse_with(const Grid& v, const UnionCase& u, OutputCase& out, MesaListing& trace,
                   Width width_of) {
  static const Layout kTrace("(' J=',I6,' IL=',I6,' IFL=',I6,' IK=',I6,' IFK=',I6)");
  constexpr int kChunk = 256;
  const ConstSquare ucor(u.UCOR, v.NU);
  const Square ncor(out.NCOR, v.IGM);
  double S[kChunk], W[kChunk];
  int& IFL = trace.IFL;
  int IK = v.IST;
  for (int J = 1; J <= v.IGM; ++J) {
    const int IFK = IK + at(v.IC, J) - 1;
    if (trace.debug) write(trace.listing, kTrace, {J, v.IST, IFL, IK, IFK});
    int first = v.IST;  // the first union group of the chunk's first row group
    for (int K0 = 1; K0 <= v.IGM; K0 += kChunk) {
      const int K1 = std::min(v.IGM, K0 + kChunk - 1);
      std::fill(S, S + (K1 - K0 + 1), 0.0);
      std::fill(W, W + (K1 - K0 + 1), 0.0);
      for (int n = IK; n <= IFK; ++n) {
        const double wn = width_of(n);
        const bool zero_n = at(u.UST2, n) == 0.0f;
        int IL = first;
        for (int K = K0; K <= K1; ++K) {
          const int last = IL + at(v.IC, K) - 1;
          double sum = S[K - K0], weight = W[K - K0];
          for (int m = IL; m <= last; ++m) {
            double w = width_of(m) * wn;
            sum += w * ucor(m, n);
            if (!(zero_n && at(u.UST1, m) == 0.0f)) weight += w;
          }
          S[K - K0] = sum;
          W[K - K0] = weight;
          IL = last + 1;
        }
      }
      for (int K = K0; K <= K1; ++K) {
        const double sum = S[K - K0], weight = W[K - K0];
        ncor(K, J) = static_cast<float>(weight != 0 ? sum / weight : sum);
        first += at(v.IC, K);
      }
    }
    // The last union group of output group IGM, which the trace of the next
    // column group shows.
    IFL = first - 1;
    IK = IFK + 1;
  }
}

// The widths of the union groups are worked out once when they fit a table
// on the stack (the same values: each is one subtraction of two lethargies).
void collapse_correlations(const Grid& g, const UnionCase& u, OutputCase& out, MesaListing& trace) {
  constexpr int kTabulated = 4096;
  const int NU = g.NU;
  if (NU > kTabulated) {
    collapse_with(g, u, out, trace, [&](int m) { return width(g.XUNL, m); });
    return;
  }
  double widths[kTabulated];
  for (int m = 1; m <= NU; ++m) widths[m - 1] = width(g.XUNL, m);
  collapse_with(g, u, out, trace, [&](int m) { return widths[m - 1]; });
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
  const ConstSquare ncor(a.NCOR, IGM);
  const Square ncov(a.NCOV, IGM);
  for (int J = 1; J <= IGM; ++J)
    for (int K = 1; K <= IGM; ++K)
      ncov(K, J) =
          static_cast<float>(static_cast<double>(ncor(K, J)) * at(a.NST1, K) * at(a.NST2, J));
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
