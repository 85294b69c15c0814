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
void transfer_and_clip(const Arrays& a, int NU, int IGO, TextOut& L) {
  static const Layout kMessage("(' *** ROREDU: UCORR(',I3,',',I3,') =',1PE12.5,' ->+-1')");
  Square<A> corr(a.CORR, IGO), ucor(a.UCOR, NU);
  int previous_group = 0;
  bool previous_quiet = false;
  for (int j = 1; j <= NU; ++j) {
    const int gj = input_group<A>(a.IG, j);
    if (gj == previous_group && previous_quiet) {
      for (int i = 1; i <= NU; ++i) ucor.set(i, j, ucor.get(i, j - 1));
      continue;
    }
    bool quiet = true;
    for (int i = 1; i <= NU; ++i) {
      float c = corr.get(input_group<A>(a.IG, i), gj);
      if (std::fabs(c) > kClipQuiet) {
        if (std::fabs(c) > kClipLoud) {
          write(L, kMessage, {i, j, c});
          quiet = false;
        }
        c = c >= 0 ? 1.0f : -1.0f;
      }
      ucor.set(i, j, c);
    }
    previous_group = gj;
    previous_quiet = quiet;
  }
  for (int i = 1; i <= NU; ++i) {
    put<A>(a.UST1, i, elem<A>(a.STD1, input_group<A>(a.IG, i)));
    put<A>(a.UST2, i, elem<A>(a.STD2, input_group<A>(a.IG, i)));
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
void collapse_with(RegridState& s, const Arrays& a, Width width_of) {
  static const Layout kTrace("(' J=',I6,' IL=',I6,' IFL=',I6,' IK=',I6,' IFK=',I6)");
  constexpr int kChunk = 256;
  const Var& v = s.var;
  TextOut& L = *s.units.listing;
  Square<A> ucor(a.UCOR, v.NU), ncor(a.NCOR, v.IGM);
  double S[kChunk], W[kChunk];
  int& IFL = s.mesa_IFL;
  int IK = v.IST;
  for (int J = 1; J <= v.IGM; ++J) {
    const int IFK = IK + count<A>(a.IC, J) - 1;
    if (s.debug.IDEBUG != 0) write(L, kTrace, {J, v.IST, IFL, IK, IFK});
    int first = v.IST;  // the first union group of the chunk's first row group
    for (int K0 = 1; K0 <= v.IGM; K0 += kChunk) {
      const int K1 = std::min(v.IGM, K0 + kChunk - 1);
      std::fill(S, S + (K1 - K0 + 1), 0.0);
      std::fill(W, W + (K1 - K0 + 1), 0.0);
      for (int n = IK; n <= IFK; ++n) {
        const double wn = width_of(n);
        const bool zero_n = elem<A>(a.UST2, n) == 0.0f;
        int IL = first;
        for (int K = K0; K <= K1; ++K) {
          const int last = IL + count<A>(a.IC, K) - 1;
          double sum = S[K - K0], weight = W[K - K0];
          for (int m = IL; m <= last; ++m) {
            double w = width_of(m) * wn;
            sum += w * ucor.get(m, n);
            if (!(zero_n && elem<A>(a.UST1, m) == 0.0f)) weight += w;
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
void collapse_correlations(RegridState& s, const Arrays& a) {
  constexpr int kTabulated = 4096;
  const int NU = s.var.NU;
  if (!std::is_same_v<A, Direct> || NU > kTabulated) {
    collapse_with<A>(s, a, [&](int m) { return width<A>(a.XUNL, m); });
    return;
  }
  double widths[kTabulated];
  for (int m = 1; m <= NU; ++m) widths[m - 1] = width<A>(a.XUNL, m);
  collapse_with<A>(s, a, [&](int m) { return widths[m - 1]; });
}

// Step 7: lethargy-weighted standard deviations, zero ones left out of the weights.
template <class A>
void collapse_deviations(const Arrays& a, int IST, int IGM) {
  int IL = IST;
  for (int K = 1; K <= IGM; ++K) {
    int IFL = IL + count<A>(a.IC, K) - 1;
    double s1 = 0, w1 = 0, s2 = 0, w2 = 0;
    for (int m = IL; m <= IFL; ++m) {
      double w = width<A>(a.XUNL, m);
      float u1 = elem<A>(a.UST1, m), u2 = elem<A>(a.UST2, m);
      s1 += w * u1;
      s2 += w * u2;
      if (u1 != 0.0f) w1 += w;
      if (u2 != 0.0f) w2 += w;
    }
    put<A>(a.NST1, K, static_cast<float>(w1 != 0 ? s1 / w1 : s1));
    put<A>(a.NST2, K, static_cast<float>(w2 != 0 ? s2 / w2 : s2));
    IL = IFL + 1;
  }
}

// Step 8: covariance = correlation x both standard deviations.
template <class A>
void rebuild_covariances(const Arrays& a, int IGM) {
  Square<A> ncor(a.NCOR, IGM), ncov(a.NCOV, IGM);
  for (int J = 1; J <= IGM; ++J)
    for (int K = 1; K <= IGM; ++K)
      ncov.set(K, J,
               static_cast<float>(static_cast<double>(ncor.get(K, J)) * elem<A>(a.NST1, K) *
                                  elem<A>(a.NST2, J)));
}

template <class A>
void regroup(RegridState& s, const Arrays& a, bool reset_enabled) {
  const Var& v = s.var;
  transfer_and_clip<A>(a, v.NU, v.IGO, *s.units.listing);
  if (reset_enabled && elem<A>(a.UST1, v.NU) == 0.0f)
    reset_threshold_diagonal(Square<A>(a.UCOR, v.NU), v.NU);
  collapse_correlations<A>(s, a);
  if (reset_enabled) reset_threshold_diagonal(Square<A>(a.NCOR, v.IGM), v.IGM);
  collapse_deviations<A>(a, v.IST, v.IGM);
  rebuild_covariances<A>(a, v.IGM);
}

// Whether every access of the regrouping lies inside its array: the extents
// of the arrays, the input groups that IG names and the union groups of the
// output groups from IST on.
bool accesses_inside(const Var& v, const Arrays& a) {
  if (v.IGO < 0 || v.IGM < 0 || v.NU < 1) return false;
  const std::size_t igo = static_cast<std::size_t>(v.IGO), igm = static_cast<std::size_t>(v.IGM),
                    nu = static_cast<std::size_t>(v.NU);
  if (a.CORR.size() < igo * igo || a.STD1.size() < igo || a.STD2.size() < igo ||
      a.UCOR.size() < nu * nu || a.UST1.size() < nu || a.UST2.size() < nu ||
      a.XUNL.size() < nu + 1 || a.IG.size() < nu || a.IC.size() < igm ||
      a.NCOR.size() < igm * igm || a.NCOV.size() < igm * igm || a.NST1.size() < igm ||
      a.NST2.size() < igm) {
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

void mesa(RegridState& s, const Arrays& a, int ICAS) {
  const Var& v = s.var;
  std::size_t k = static_cast<std::size_t>(ICAS - 1);
  bool reset_enabled = s.err.MTS[k] == s.err.MTS2[k] && v.ITYP != 2 && v.ITYP < 4;
  if (accesses_inside(v, a)) {
    regroup<Direct>(s, a, reset_enabled);
  } else {
    regroup<Checked>(s, a, reset_enabled);
  }
}

}  // namespace cov::regrid
