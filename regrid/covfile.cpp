#include "regrid/covfile.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

#include "formats/file_kind.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

namespace {

// A vector or matrix of the case must have the groups of the run.
// What a message calls the box of a request: "the matrix of MAT 9228, MT
// 1/102 on cova.lib".
std::string box_named(const char* what, const formats::BoxerRequest& r, const TextIn& file) {
  std::string keys = "MAT " + std::to_string(r.MAT) + ", MT " + std::to_string(r.MT);
  if (r.MT1 != 0) keys += "/" + std::to_string(r.MT1);
  return "the " + std::string(what) + " of " + keys + " on " + file.name();
}

// A vector (cols 1) or a matrix of the case must have the IGO groups of the run.
void check_shape(const formats::BoxerFound& f, int cols, int IGO, const std::string& box) {
  if (f.NROW == IGO && f.ncol == cols) return;
  stop("INPUT ERROR: " + box + " is " + std::to_string(f.NROW) + " x " + std::to_string(f.ncol) +
       "; IGO = " + std::to_string(IGO) + " needs " + std::to_string(IGO) + " x " +
       std::to_string(cols));
}

}  // namespace

CovarianceFile::CovarianceFile(const std::string& path, const std::string& name, int IBOX, int unit,
                               formats::GroupLimit limit)
    : path_(path), name_(name), IBOX_(IBOX), limit_(limit) {
  if (IBOX == -1) {
    binary_ = BinaryIn::open(path, unit, name);
  } else {
    text_ = TextIn::open(path, unit, name);
  }
}

formats::CoverxIo CovarianceFile::coverx_io(TextOut& listing) {
  return {IBOX_ == -1 ? formats::CoverxFile(*binary_) : formats::CoverxFile(*text_), listing};
}

void CovarianceFile::read_boundaries(const Material& material, CaseList& cases, int IGO,
                                     std::span<float> X, TextOut& listing) {
  try {
    read_file_boundaries(material, cases, IGO, X, listing);
  } catch (Stop& s) {
    formats::hint_file_kind(s, path_, name_, IBOX_, formats::Readers::Regrid);
    throw;
  }
}

void CovarianceFile::read_file_boundaries(const Material& material, CaseList& cases, int IGO,
                                          std::span<float> X, TextOut& listing) {
  if (IBOX_ == 0) {
    const std::optional<formats::BoxerFound> found = formats::boxr_regrid(
        boxer_, {*text_, listing}, {0, material.MATD, 0, 0, 0, limit_.boxer()}, {X, IGO + 1});
    if (!found) {
      stop("INPUT ERROR: no group boundaries of MAT " + std::to_string(material.MATD) + " on " +
           text_->name());
    }
    if (found->NROW * found->ncol != IGO + 1) {
      stop("INPUT ERROR: the group boundaries of MAT " + std::to_string(material.MATD) + " on " +
           text_->name() + " are " + std::to_string(found->NROW * found->ncol) +
           " values; IGO = " + std::to_string(IGO) + " needs " + std::to_string(IGO + 1));
    }
    return;
  }
  // A request of reaction 0: the boundaries and, without a case list, the
  // material's reactions. What a matrix of reaction 0 would store goes to
  // scratch arrays of the case's sizes, given back when the request is done.
  const std::size_t igo = static_cast<std::size_t>(IGO);
  std::vector<float> held(2 * igo + igo * igo);
  std::span<float> scratch(held);
  const formats::CoverxResult r = formats::rdcvx_regrid(
      coverx_, coverx_io(listing), {material.MATZA, 0, 0, 0, IGO, cases.NCAS == 0, limit_.coverx()},
      {X, scratch.subspan(0, igo), scratch.subspan(igo, igo), scratch.subspan(2 * igo, igo * igo)});
  if (cases.NCAS != 0) return;
  // Only as many as the list holds are kept; NCAS counts them all, so that
  // the limit check sees a list that is too long.
  cases.NCAS = static_cast<int>(r.reactions.size());
  std::copy_n(r.reactions.begin(), std::min(r.reactions.size(), cases.MTS2.size()),
              cases.MTS2.begin());
}

bool CovarianceFile::read_boxer_case(const Material& material, int IGO, InputCase& c,
                                     TextOut& listing) {
  const formats::BoxerIo io{*text_, listing};
  const int MATD = material.MATD;
  auto deviations = [&](int MT, std::vector<float>& into) {
    const formats::BoxerRequest request{2, MATD, MT, 0, 0, limit_.boxer()};
    const std::optional<formats::BoxerFound> f =
        formats::boxr_regrid(boxer_, io, request, {into, IGO});
    if (!f) {
      std::ranges::fill(into, 0.0f);  // as the reader's message says: zero assumed
    } else {
      check_shape(*f, 1, IGO, box_named("standard deviations", request, *text_));
      found(MT);
    }
  };
  deviations(c.MT, c.STD1);
  if (c.MT1 != c.MT) {
    deviations(c.MT1, c.STD2);
  } else {
    std::copy_n(c.STD1.begin(), IGO, c.STD2.begin());
  }
  const formats::BoxerRequest request{3, MATD, c.MT, MATD, c.MT1, limit_.boxer()};
  const std::optional<formats::BoxerFound> f =
      formats::boxr_regrid(boxer_, io, request, {c.COV, IGO});
  if (!f) return false;
  check_shape(*f, IGO, IGO, box_named("matrix", request, *text_));
  found(c.MT);
  found(c.MT1);
  return true;
}

bool CovarianceFile::read_case(const Material& material, int IGO, InputCase& c, TextOut& listing) {
  if (IBOX_ == 0) return read_boxer_case(material, IGO, c, listing);
  // The request returns the boundaries again; X keeps those read first.
  scratch_.assign(static_cast<std::size_t>(IGO) + 1, 0);
  formats::CoverxRequest request{material.MATZA, c.MT, material.MATZA, c.MT1, IGO};
  request.max_groups = limit_.coverx();
  const bool stored =
      formats::rdcvx_regrid(coverx_, coverx_io(listing), request, {scratch_, c.STD1, c.STD2, c.COV})
          .stored;
  // The deviations of a reaction are there when the pair table names it.
  const std::vector<int>& pairs = coverx_.pairs;
  for (std::size_t p = 0; p + 1 < pairs.size(); p += 3) {
    if (pairs[p] != material.MATZA) continue;
    if (pairs[p + 1] == c.MT || pairs[p + 1] == c.MT1) found(pairs[p + 1]);
  }
  if (stored) {
    found(c.MT);
    found(c.MT1);
  }
  return stored;
}

bool CovarianceFile::found_any_of(int MT) const {
  return std::ranges::find(found_, MT) != found_.end();
}

void CovarianceFile::found(int MT) {
  if (!found_any_of(MT)) found_.push_back(MT);
}

}  // namespace cov::regrid
