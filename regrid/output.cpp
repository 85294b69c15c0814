/*
 * Hands the results of a regrouped case to the listing, the binary library or the tape. MODE
 * decides which arrays a record carries, and the group count decides how much of them the library
 * gets. The library's header and case records are passed as views into the grid and case vectors,
 * so nothing is copied here.
 */
#include "regrid/output.hpp"

#include <algorithm>

#include "formats/library.hpp"
#include "records/layout.hpp"
#include "regrid/listing.hpp"

namespace cov::regrid {

namespace {

// The vector must hold at least n values and outlive the view.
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

void clear_output(OutputCase& out) {
  // Filling keeps the sizes, so write_case can still take its n * n values from a cleared case.
  for (std::vector<float>* values : {&out.NCOV, &out.NCOR, &out.NST1, &out.NST2})
    std::ranges::fill(*values, 0.0f);
}

void write_case(BinaryOut& lib, int MODE, int IGM, int ICAS, std::string_view TIT2,
                const OutputCase& out) {
  if (!formats::library_mode(MODE)) return;
  const std::size_t n = static_cast<std::size_t>(IGM);
  // MODE 0 records go out with empty deviations. With 30 groups, MODE 1 passes 30 and 30
  // deviations and 900 covariances, MODE 2 the same deviations and 900 correlations.
  const std::size_t deviations = MODE == 0 ? 0 : n;
  formats::write_library_case(
      lib, {ICAS, MODE, IGM, TIT2, first(out.NST1, deviations), first(out.NST2, deviations),
            first(MODE == 2 ? out.NCOR : out.NCOV, n * n)});
}

endf::TapeReactions write_tape_case(endf::CovarianceTape& tape, int MODE, int ICAS,
                                    const endf::Material& material, std::span<const int> MTS,
                                    std::span<const int> MTS2, const Grid& grid,
                                    const OutputCase& out) {
  const std::vector<float>& matrix = MODE == 3 ? out.NCOV : out.NCOR;
  return tape.write({ICAS, material, MTS, MTS2, grid.IGM, matrix, grid.XF});
}

}  // namespace cov::regrid
