#include "regrid/mesa.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <type_traits>

#include "records/layout.hpp"

namespace cov::regrid {

namespace {

// Element access to the pool arrays: checked at every access, or direct once
// mesa has checked the extents of its arrays and every index it derives from
// IG, IC and IST (the regrouping visits every union pair of an output pair,
// so the checks would be most of its work).
struct Checked {
  static float get(RealView v, std::size_t i) { return v.get(i); }
  static void set(RealView v, std::size_t i, float x) { v.set(i, x); }
  static std::int32_t get(IntView v, std::size_t i) { return v.get(i); }
};
struct Direct {
  static float get(RealView v, std::size_t i) { return std::bit_cast<float>(v.words()[i]); }
  static void set(RealView v, std::size_t i, float x) { v.words()[i] = std::bit_cast<Word>(x); }
  static std::int32_t get(IntView v, std::size_t i) {
    return std::bit_cast<std::int32_t>(v.words()[i]);
  }
};

// Column-major n x n matrix over pool words, indexed from 1.
template <class A>
struct Square {
  RealView m;
  std::size_t n;
  Square(RealView view, int order) : m(view), n(static_cast<std::size_t>(order)) {}
  float get(int i, int j) const { return A::get(m, at(i, j)); }
  void set(int i, int j, float v) const { A::set(m, at(i, j), v); }
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(j - 1) * n + static_cast<std::size_t>(i - 1);
  }
};

// Element k of a vector, from 1.
template <class A>
float elem(RealView v, int k) {
  return A::get(v, static_cast<std::size_t>(k - 1));
}
template <class A>
void put(RealView v, int k, float x) {
  A::set(v, static_cast<std::size_t>(k - 1), x);
}
template <class A>
int input_group(IntView IG, int m) {
  return std::abs(A::get(IG, static_cast<std::size_t>(m - 1)));
}
template <class A>
int count(IntView IC, int K) {
  return A::get(IC, static_cast<std::size_t>(K - 1));
}
// Lethargy width of union group m.
template <class A>
double width(RealView XUNL, int m) {
  return std::fabs(static_cast<double>(elem<A>(XUNL, m + 1)) - elem<A>(XUNL, m));
}

const float kClipQuiet = 1.000001f;
const float kClipLoud = 1.001f;

// Steps 1 to 3: correlations and standard deviations copied onto the union
// grid, and correlations beyond 1 in magnitude set to +-1 as they are copied
// (the messages come in the order of the elements, column by column). A
// union group in the same input group as the one before it has the same
// column, which is copied whole when no message was written for it.
template <class A>
void transfer_and_clip(const Grid& g, const InputCase& c, const UnionCase& u, TextOut& L) {
  static const Layout kMessage("(' *** ROREDU: UCORR(',I3,',',I3,') =',1PE12.5,' ->+-1')");
  const int NU = g.NU;
  Square<A> corr(c.CORR, g.IGO), ucor(u.UCOR, NU);
  int previous_group = 0;
  bool previous_quiet = false;
  for (int j = 1; j <= NU; ++j) {
    const int gj = input_group<A>(g.IG, j);
    if (gj == previous_group && previous_quiet) {
      for (int i = 1; i <= NU; ++i) ucor.set(i, j, ucor.get(i, j - 1));
      continue;
    }
    bool quiet = true;
    for (int i = 1; i <= NU; ++i) {
      float r = corr.get(input_group<A>(g.IG, i), gj);
      if (std::fabs(r) > kClipQuiet) {
        if (std::fabs(r) > kClipLoud) {
          write(L, kMessage, {i, j, r});
          quiet = false;
        }
        r = r >= 0 ? 1.0f : -1.0f;
      }
      ucor.set(i, j, r);
    }
    previous_group = gj;
    previous_quiet = quiet;
  }
  for (int i = 1; i <= NU; ++i) {
    put<A>(u.UST1, i, elem<A>(c.STD1, input_group<A>(g.IG, i)));
    put<A>(u.UST2, i, elem<A>(c.STD2, input_group<A>(g.IG, i)));
  }
}

// Steps 4 and 6: the group just above a group with zero diagonal correlation
// (the top of a threshold) gets diagonal correlation 1.
template <class A>
void reset_threshold_diagonal(const Square<A>& m, int n) {
  for (int k = 1; k <= n - 1; ++k)
    if (m.get(k + 1, k + 1) == 0.0f && m.get(k, k) != 0.0f) m.set(k, k, 1.0f);
}

// Step 5: lethargy-weighted collapse of the union correlations. The sums of
// the row groups of one column group are kept side by side, a chunk of row
// groups at a time, and built column by column of the union grid: each sum
// still takes its terms in the order n (outer), m (inner), but the sums of
// neighbouring row groups no longer wait for one another. `width_of` gives
// the lethargy width of a union group.
template <class A, class Width>
void collapse_with(const Grid& v, const UnionCase& u, const OutputCase& out, MesaListing& trace,
                   Width width_of) {
  static const Layout kTrace("(' J=',I6,' IL=',I6,' IFL=',I6,' IK=',I6,' IFK=',I6)");
  constexpr int kChunk = 256;
  const Grid& a = v;
  Square<A> ucor(u.UCOR, v.NU), ncor(out.NCOR, v.IGM);
  double S[kChunk], W[kChunk];
  int& IFL = trace.IFL;
  int IK = v.IST;
  for (int J = 1; J <= v.IGM; ++J) {
    const int IFK = IK + count<A>(a.IC, J) - 1;
    if (trace.debug) write(trace.listing, kTrace, {J, v.IST, IFL, IK, IFK});
    int first = v.IST;  // the first union group of the chunk's first row group
    for (int K0 = 1; K0 <= v.IGM; K0 += kChunk) {
      const int K1 = std::min(v.IGM, K0 + kChunk - 1);
      std::fill(S, S + (K1 - K0 + 1), 0.0);
      std::fill(W, W + (K1 - K0 + 1), 0.0);
      for (int n = IK; n <= IFK; ++n) {
        const double wn = width_of(n);
        const bool zero_n = elem<A>(u.UST2, n) == 0.0f;
        int IL = first;
        for (int K = K0; K <= K1; ++K) {
          const int last = IL + count<A>(a.IC, K) - 1;
          double sum = S[K - K0], weight = W[K - K0];
          for (int m = IL; m <= last; ++m) {
            double w = width_of(m) * wn;
            sum += w * ucor.get(m, n);
            if (!(zero_n && elem<A>(u.UST1, m) == 0.0f)) weight += w;
          }
          S[K - K0] = sum;
          W[K - K0] = weight;
          IL = last + 1;
        }
      }
      for (int K = K0; K <= K1; ++K) {
        const double sum = S[K - K0], weight = W[K - K0];
        ncor.set(K, J, static_cast<float>(weight != 0 ? sum / weight : sum));
        first += count<A>(a.IC, K);
      }
    }
    // The last union group of output group IGM, which the trace of the next
    // column group shows.
    IFL = first - 1;
    IK = IFK + 1;
  }
}

// With direct access the widths of the union groups are worked out once
// when they fit a table on the stack (the same values: each is one
// subtraction of two lethargies); checked access keeps every access where
// it was.
template <class A>
void collapse_correlations(const Grid& g, const UnionCase& u, const OutputCase& out,
                           MesaListing& trace) {
  constexpr int kTabulated = 4096;
  const int NU = g.NU;
  if (!std::is_same_v<A, Direct> || NU > kTabulated) {
    collapse_with<A>(g, u, out, trace, [&](int m) { return width<A>(g.XUNL, m); });
    return;
  }
  double widths[kTabulated];
  for (int m = 1; m <= NU; ++m) widths[m - 1] = width<A>(g.XUNL, m);
  collapse_with<A>(g, u, out, trace, [&](int m) { return widths[m - 1]; });
}

// Step 7: lethargy-weighted standard deviations, zero ones left out of the weights.
template <class A>
void collapse_deviations(const Grid& a, const UnionCase& u, const OutputCase& out) {
  int IL = a.IST;
  for (int K = 1; K <= a.IGM; ++K) {
    int IFL = IL + count<A>(a.IC, K) - 1;
    double s1 = 0, w1 = 0, s2 = 0, w2 = 0;
    for (int m = IL; m <= IFL; ++m) {
      double w = width<A>(a.XUNL, m);
      float u1 = elem<A>(u.UST1, m), u2 = elem<A>(u.UST2, m);
      s1 += w * u1;
      s2 += w * u2;
      if (u1 != 0.0f) w1 += w;
      if (u2 != 0.0f) w2 += w;
    }
    put<A>(out.NST1, K, static_cast<float>(w1 != 0 ? s1 / w1 : s1));
    put<A>(out.NST2, K, static_cast<float>(w2 != 0 ? s2 / w2 : s2));
    IL = IFL + 1;
  }
}

// Step 8: covariance = correlation x both standard deviations.
template <class A>
void rebuild_covariances(const OutputCase& a, int IGM) {
  Square<A> ncor(a.NCOR, IGM), ncov(a.NCOV, IGM);
  for (int J = 1; J <= IGM; ++J)
    for (int K = 1; K <= IGM; ++K)
      ncov.set(K, J,
               static_cast<float>(static_cast<double>(ncor.get(K, J)) * elem<A>(a.NST1, K) *
                                  elem<A>(a.NST2, J)));
}

template <class A>
void regroup(const Grid& g, const InputCase& c, const UnionCase& u, const OutputCase& out,
             MesaListing& trace, bool reset_enabled) {
  transfer_and_clip<A>(g, c, u, trace.listing);
  if (reset_enabled && elem<A>(u.UST1, g.NU) == 0.0f)
    reset_threshold_diagonal(Square<A>(u.UCOR, g.NU), g.NU);
  collapse_correlations<A>(g, u, out, trace);
  if (reset_enabled) reset_threshold_diagonal(Square<A>(out.NCOR, g.IGM), g.IGM);
  collapse_deviations<A>(g, u, out);
  rebuild_covariances<A>(out, g.IGM);
}

// Whether every access of the regrouping lies inside its array: the extents
// of the arrays, the input groups that IG names and the union groups of the
// output groups from IST on.
bool accesses_inside(const Grid& v, const InputCase& c, const UnionCase& u,
                     const OutputCase& out) {
  const Grid& a = v;
  if (v.IGO < 0 || v.IGM < 0 || v.NU < 1) return false;
  const std::size_t igo = static_cast<std::size_t>(v.IGO), igm = static_cast<std::size_t>(v.IGM),
                    nu = static_cast<std::size_t>(v.NU);
  if (c.CORR.size() < igo * igo || c.STD1.size() < igo || c.STD2.size() < igo ||
      u.UCOR.size() < nu * nu || u.UST1.size() < nu || u.UST2.size() < nu ||
      a.XUNL.size() < nu + 1 || a.IG.size() < nu || a.IC.size() < igm ||
      out.NCOR.size() < igm * igm || out.NCOV.size() < igm * igm || out.NST1.size() < igm ||
      out.NST2.size() < igm) {
    return false;
  }
  for (std::size_t m = 0; m < nu; ++m) {
    const long long g = std::llabs(static_cast<long long>(a.IG.get(m)));
    if (g < 1 || g > v.IGO) return false;
  }
  long long IL = v.IST;
  for (std::size_t K = 0; K < igm; ++K) {
    const long long IFL = IL + a.IC.get(K) - 1;
    if (IFL >= IL && (IL < 1 || IFL > v.NU)) return false;
    IL = IFL + 1;
  }
  return true;
}

}  // namespace

void mesa(const Grid& grid, const InputCase& c, UnionCase& u, OutputCase& out,
          MesaListing& trace) {
  const bool reset_enabled = c.self_covariance() && c.ITYP != 2 && c.ITYP < 4;
  if (accesses_inside(grid, c, u, out)) {
    regroup<Direct>(grid, c, u, out, trace, reset_enabled);
  } else {
    regroup<Checked>(grid, c, u, out, trace, reset_enabled);
  }
}

}  // namespace cov::regrid
