#include "regrid/output.hpp"

#include "records/layout.hpp"
#include "regrid/listing.hpp"

namespace cov::regrid {

void write_header(RegridState& s, const Arrays& a) {
  BinaryOut& lib = *s.units.library_binary;
  std::size_t boundaries = static_cast<std::size_t>(s.var.IGM1);
  lib.write_record({s.tit.TIT});
  lib.write_record({s.var.IGM, a.XF.sub(0, boundaries), a.XNL.sub(0, boundaries)});
}

void output(RegridState& s, const Arrays& a, int ICAS) {
  const Var& v = s.var;
  std::size_t n = static_cast<std::size_t>(v.IGM);
  if (v.IPRT != 0) {
    TextOut& L = *s.units.listing;
    write(L, "('1 INTERPOLATED CORRELATION MATRIX')", {});
    wot(a.NCOR, v.IGM, v.IGM, L);
    write(L, "('1 INTERPOLATED RELATIVE COVARIANCE MATRIX')", {});
    wot(a.NCOV, v.IGM, v.IGM, L);
  }
  if (v.MODE < 0 || v.MODE > 2) return;
  BinaryOut& lib = *s.units.library_binary;
  lib.write_record({ICAS, v.MODE, v.IGM, s.tit.TIT2});
  switch (v.MODE) {
    case 0:
      lib.write_record({a.NCOV.sub(0, n * n)});
      break;
    case 1:
      lib.write_record({a.NST1.sub(0, n), a.NST2.sub(0, n), a.NCOV.sub(0, n * n)});
      break;
    case 2:
      lib.write_record({a.NST1.sub(0, n), a.NST2.sub(0, n), a.NCOR.sub(0, n * n)});
      break;
  }
}

}  // namespace cov::regrid
