/*
 * Pairs each array's name and length with a pointer to the caller's own vector, so the counts must
 * be set before a table is built and the vectors must outlive it.
 */
#include "regrid/arrays.hpp"

#include <algorithm>

namespace cov::regrid {

int pool_count(long long n) { return static_cast<int>(std::min<long long>(n, 2000000000LL)); }

// Const covers the pointers alone; the vectors they point to are still overwritten.
void RunArray::assign(std::size_t n) const {
  if (reals) reals->assign(n, 0.0f);
  if (ints) ints->assign(n, 0);
}

std::array<RunArray, 16> group_arrays(Grid& g, InputCase& c, OutputCase& o) {
  // Widened before multiplying: IGO = 50000 gives COV 2500000000 words, too many for a 32-bit int.
  const long long igo = g.IGO, igm = g.IGM;
  return {{{"X", igo + 1, &g.X},
           {"XF", igm + 1, &g.XF},
           {"XU", igo + igm + 2, &g.XU},
           {"XOL", igo + 1, &g.XOL},
           {"XNL", igm + 1, &g.XNL},
           {"XUNL", igo + igm + 2, &g.XUNL},
           {"COV", igo * igo, &c.COV},
           {"CORR", igo * igo, &c.CORR},
           {"STD1", igo, &c.STD1},
           {"STD2", igo, &c.STD2},
           {"NCOV", igm * igm, &o.NCOV},
           {"NCOR", igm * igm, &o.NCOR},
           {"NST1", igm, &o.NST1},
           {"NST2", igm, &o.NST2},
           {"IG", igo + igm + 2, nullptr, &g.IG},
           {"IC", igm, nullptr, &g.IC}}};
}

std::array<RunArray, 3> union_arrays(const Grid& g, UnionCase& u) {
  const long long nu = g.NU;
  return {{{"UCOR", nu * nu, &u.UCOR}, {"UST1", nu, &u.UST1}, {"UST2", nu, &u.UST2}}};
}

void set_group_counts(Grid& g, int IGO, int IGM) {
  g.IGO = IGO;
  g.IGM = IGM;
  // 1LL keeps the sum from overflowing: 2147483647 gives 2147483648, then cut to 2000000000.
  g.IGO1 = pool_count(IGO + 1LL);
  g.IGM1 = pool_count(IGM + 1LL);
}

}  // namespace cov::regrid
