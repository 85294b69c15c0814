#include "regrid/mesa.hpp"

#include <cmath>
#include <cstdlib>

#include "records/layout.hpp"

namespace cov::regrid {

namespace {

// Column-major n x n matrix over pool words, indexed from 1.
struct Square {
  RealView m;
  std::size_t n;
  Square(RealView view, int order) : m(view), n(static_cast<std::size_t>(order)) {}
  float get(int i, int j) const { return m.get(at(i, j)); }
  void set(int i, int j, float v) const { m.set(at(i, j), v); }
  std::size_t at(int i, int j) const {
    return static_cast<std::size_t>(j - 1) * n + static_cast<std::size_t>(i - 1);
  }
};

float elem(RealView v, int k) { return v.get(static_cast<std::size_t>(k - 1)); }
void put(RealView v, int k, float x) { v.set(static_cast<std::size_t>(k - 1), x); }
int input_group(IntView IG, int m) { return std::abs(IG.get(static_cast<std::size_t>(m - 1))); }
int count(IntView IC, int K) { return IC.get(static_cast<std::size_t>(K - 1)); }

const float kClipQuiet = 1.000001f;
const float kClipLoud = 1.001f;

// Steps 1 and 2: correlations and standard deviations copied onto the union grid.
void transfer(const Arrays& a, int NU, int IGO) {
  Square corr(a.CORR, IGO), ucor(a.UCOR, NU);
  for (int j = 1; j <= NU; ++j) {
    int gj = input_group(a.IG, j);
    for (int i = 1; i <= NU; ++i) ucor.set(i, j, corr.get(input_group(a.IG, i), gj));
  }
  for (int i = 1; i <= NU; ++i) {
    put(a.UST1, i, elem(a.STD1, input_group(a.IG, i)));
    put(a.UST2, i, elem(a.STD2, input_group(a.IG, i)));
  }
}

// Step 3: correlations beyond 1 in magnitude are set to +-1.
void clip(const Arrays& a, int NU, TextOut& L) {
  static const Layout kMessage("(' *** ROREDU: UCORR(',I3,',',I3,') =',1PE12.5,' ->+-1')");
  Square ucor(a.UCOR, NU);
  for (int j = 1; j <= NU; ++j) {
    for (int i = 1; i <= NU; ++i) {
      float c = ucor.get(i, j);
      if (std::fabs(c) > kClipQuiet) {
        if (std::fabs(c) > kClipLoud) write(L, kMessage, {i, j, c});
        ucor.set(i, j, c >= 0 ? 1.0f : -1.0f);
      }
    }
  }
}

// Steps 4 and 6: the group just above a group with zero diagonal correlation
// (the top of a threshold) gets diagonal correlation 1.
void reset_threshold_diagonal(const Square& m, int n) {
  for (int k = 1; k <= n - 1; ++k)
    if (m.get(k + 1, k + 1) == 0.0f && m.get(k, k) != 0.0f) m.set(k, k, 1.0f);
}

// Step 5: lethargy-weighted collapse of the union correlations.
void collapse_correlations(RegridState& s, const Arrays& a) {
  static const Layout kTrace("(' J=',I6,' IL=',I6,' IFL=',I6,' IK=',I6,' IFK=',I6)");
  const Var& v = s.var;
  TextOut& L = *s.units.listing;
  Square ucor(a.UCOR, v.NU), ncor(a.NCOR, v.IGM);
  auto width = [&](int m) {
    return std::fabs(static_cast<double>(elem(a.XUNL, m + 1)) - elem(a.XUNL, m));
  };
  int& IFL = s.mesa_IFL;
  int IK = v.IST;
  for (int J = 1; J <= v.IGM; ++J) {
    int IFK = IK + count(a.IC, J) - 1;
    int IL = v.IST;
    if (s.debug.IDEBUG != 0) write(L, kTrace, {J, IL, IFL, IK, IFK});
    for (int K = 1; K <= v.IGM; ++K) {
      IFL = IL + count(a.IC, K) - 1;
      double S = 0, W = 0;
      for (int n = IK; n <= IFK; ++n) {
        double wn = width(n);
        bool zero_n = elem(a.UST2, n) == 0.0f;
        for (int m = IL; m <= IFL; ++m) {
          double w = width(m) * wn;
          S += w * ucor.get(m, n);
          if (!(zero_n && elem(a.UST1, m) == 0.0f)) W += w;
        }
      }
      ncor.set(K, J, static_cast<float>(W != 0 ? S / W : S));
      IL = IFL + 1;
    }
    IK = IFK + 1;
  }
}

// Step 7: lethargy-weighted standard deviations, zero ones left out of the weights.
void collapse_deviations(const Arrays& a, int IST, int IGM) {
  auto width = [&](int m) {
    return std::fabs(static_cast<double>(elem(a.XUNL, m + 1)) - elem(a.XUNL, m));
  };
  int IL = IST;
  for (int K = 1; K <= IGM; ++K) {
    int IFL = IL + count(a.IC, K) - 1;
    double s1 = 0, w1 = 0, s2 = 0, w2 = 0;
    for (int m = IL; m <= IFL; ++m) {
      double w = width(m);
      float u1 = elem(a.UST1, m), u2 = elem(a.UST2, m);
      s1 += w * u1;
      s2 += w * u2;
      if (u1 != 0.0f) w1 += w;
      if (u2 != 0.0f) w2 += w;
    }
    put(a.NST1, K, static_cast<float>(w1 != 0 ? s1 / w1 : s1));
    put(a.NST2, K, static_cast<float>(w2 != 0 ? s2 / w2 : s2));
    IL = IFL + 1;
  }
}

// Step 8: covariance = correlation x both standard deviations.
void rebuild_covariances(const Arrays& a, int IGM) {
  Square ncor(a.NCOR, IGM), ncov(a.NCOV, IGM);
  for (int J = 1; J <= IGM; ++J)
    for (int K = 1; K <= IGM; ++K)
      ncov.set(K, J, static_cast<float>(static_cast<double>(ncor.get(K, J)) * elem(a.NST1, K) *
                                        elem(a.NST2, J)));
}

}  // namespace

void mesa(RegridState& s, const Arrays& a, int ICAS) {
  const Var& v = s.var;
  std::size_t k = static_cast<std::size_t>(ICAS - 1);
  bool reset_enabled = s.err.MTS[k] == s.err.MTS2[k] && v.ITYP != 2 && v.ITYP < 4;

  transfer(a, v.NU, v.IGO);
  clip(a, v.NU, *s.units.listing);
  if (reset_enabled && elem(a.UST1, v.NU) == 0.0f) reset_threshold_diagonal(Square(a.UCOR, v.NU), v.NU);
  collapse_correlations(s, a);
  if (reset_enabled) reset_threshold_diagonal(Square(a.NCOR, v.IGM), v.IGM);
  collapse_deviations(a, v.IST, v.IGM);
  rebuild_covariances(a, v.IGM);
}

}  // namespace cov::regrid
