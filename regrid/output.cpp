#include "regrid/output.hpp"

#include "records/layout.hpp"
#include "regrid/listing.hpp"

namespace cov::regrid {

namespace {

std::span<const float> first(const std::vector<float>& v, std::size_t n) {
  return std::span(v).first(n);
}

}  // namespace

void write_header(BinaryOut& library, std::string_view TIT, const Grid& grid) {
  std::size_t boundaries = static_cast<std::size_t>(grid.IGM1);
  library.write_record({TIT});
  library.write_record({grid.IGM, first(grid.XF, boundaries), first(grid.XNL, boundaries)});
}

void list_output(const OutputCase& out, int IGM, TextOut& L) {
  write(L, "('1 INTERPOLATED CORRELATION MATRIX')", {});
  wot(out.NCOR, IGM, IGM, L);
  write(L, "('1 INTERPOLATED RELATIVE COVARIANCE MATRIX')", {});
  wot(out.NCOV, IGM, IGM, L);
}

void write_case(BinaryOut& lib, const Controls& c, int ICAS, std::string_view TIT2,
                const OutputCase& out) {
  if (c.MODE < 0 || c.MODE > 2) return;
  std::size_t n = static_cast<std::size_t>(c.IGM);
  lib.write_record({ICAS, c.MODE, c.IGM, TIT2});
  switch (c.MODE) {
    case 0:
      lib.write_record({first(out.NCOV, n * n)});
      break;
    case 1:
      lib.write_record({first(out.NST1, n), first(out.NST2, n), first(out.NCOV, n * n)});
      break;
    case 2:
      lib.write_record({first(out.NST1, n), first(out.NST2, n), first(out.NCOR, n * n)});
      break;
  }
}

}  // namespace cov::regrid
