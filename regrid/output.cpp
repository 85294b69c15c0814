#include "regrid/output.hpp"

#include "formats/library.hpp"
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
  formats::write_library_header(
      library, {TIT, grid.IGM, first(grid.XF, boundaries), first(grid.XNL, boundaries)});
}

void list_output(const OutputCase& out, int IGM, TextOut& L) {
  write(L, "('1 INTERPOLATED CORRELATION MATRIX')", {});
  wot(out.NCOR, IGM, IGM, L);
  write(L, "('1 INTERPOLATED RELATIVE COVARIANCE MATRIX')", {});
  wot(out.NCOV, IGM, IGM, L);
}

void write_case(BinaryOut& lib, const Controls& c, int ICAS, std::string_view TIT2,
                const OutputCase& out) {
  if (!formats::library_mode(c.MODE)) return;
  const std::size_t n = static_cast<std::size_t>(c.IGM);
  const std::size_t deviations = c.MODE == 0 ? 0 : n;
  formats::write_library_case(
      lib, {ICAS, c.MODE, c.IGM, TIT2, first(out.NST1, deviations), first(out.NST2, deviations),
            first(c.MODE == 2 ? out.NCOR : out.NCOV, n * n)});
}

}  // namespace cov::regrid
