#include "probe/case_reader.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "formats/file_kind.hpp"
#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::probe {

namespace {

constexpr int kCovFile = 20;
constexpr int kBoxerInput = 0;
constexpr int kCoverxInput = 1;
constexpr int kScratchStore = 20000;  // more than the boundaries of 9999 groups

// With NCAS = 0 the reactions of the material on the COVERX file make the
// case list: as many as it holds are kept, NCAS counts them all.
void take_reactions(CaseList& cases, const std::vector<int>& reactions) {
  cases.NCAS = static_cast<int>(reactions.size());
  std::copy_n(reactions.begin(), std::min(reactions.size(), cases.MTS.size()), cases.MTS.begin());
}

// Makes COV hold the N x N values of a matrix of order N (within the run's
// order), the values it gains `fill`.
void hold_order(std::vector<double>& COV, int N, int max_order, double fill) {
  if (N < 1 || N > max_order) return;
  const std::size_t n = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  if (COV.size() < n) COV.resize(n, fill);
}

}  // namespace

CaseReader::CaseReader(const std::string& path, const formats::GroupLimit& limit)
    : path_(path),
      file_(TextIn::open(path, kCovFile)),
      limit_(limit),
      scratch_(static_cast<std::size_t>(kScratchStore)) {}

void CaseReader::prepare(const Material& material, Controls& controls, CaseList& cases,
                         TextOut& listing) {
  IBOX_ = controls.IBOX;
  material_ = material;
  try {
    preparation_read(controls, cases, listing);
  } catch (Stop& stopped) {
    // The first read of the file: say when it looks like another kind than IBOX reads.
    formats::hint_file_kind(stopped, path_, file_->name(), IBOX_, formats::Readers::Probe);
    throw;
  }
}

void CaseReader::preparation_read(Controls& controls, CaseList& cases, TextOut& listing) {
  std::span<double> scratch(scratch_);
  switch (IBOX_) {
    case kBoxerInput:
      controls.IGO = formats::boxr_probe(boxer_, {*file_, listing},
                                         {0, material_.MATD, 0, 0, 0, limit_.boxer()}, scratch)
                         .NROW -
                     1;
      break;
    case kCoverxInput: {
      const bool list = cases.NCAS == 0;
      const formats::CoverxResult r =
          formats::rdcvx_probe(coverx_, {formats::CoverxFile(*file_), listing},
                               {material_.MAT, 0, 0, 0, controls.IGO, list, limit_.coverx()},
                               {scratch, scratch, scratch, scratch});
      if (list) take_reactions(cases, r.reactions);
      break;
    }
    default:
      // No reader serves such a deck, and the checker only works on matrices it read.
      stop("INPUT ERROR: IBOX must be 0 (BOXER file) or 1 (COVERX file), not " +
           std::to_string(IBOX_));
  }
}

bool CaseReader::read(int MT, int& IGO, TextOut& lines, std::vector<double>& COV, double fill) {
  const int most = max_order();
  if (IBOX_ == kBoxerInput) {
    // The row count of the box is the order of the matrix.
    const std::size_t room = static_cast<std::size_t>(most) * static_cast<std::size_t>(most);
    const int MATD = material_.MATD;
    IGO = formats::boxr_probe(boxer_, {*file_, lines}, {3, MATD, MT, MATD, MT, limit_.boxer()},
                              {COV, room})
              .NROW;
    hold_order(COV, IGO, most, fill);
    return true;
  }
  // The file's group count is IGO, checked by the preparation read.
  hold_order(COV, IGO, most, fill);
  std::span<double> scratch(scratch_);
  formats::CoverxRequest request{material_.MAT, MT, material_.MAT, MT, IGO};
  request.max_groups = limit_.coverx();
  if (formats::rdcvx_probe(coverx_, {formats::CoverxFile(*file_), lines}, request,
                           {scratch, scratch, scratch, COV})
          .stored) {
    return true;
  }
  write(lines, "(1X,'*** NO MATRIX FOUND ON THE COVERX FILE: THIS CASE IS SKIPPED')", {});
  return false;
}

}  // namespace cov::probe
