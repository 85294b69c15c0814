#include "probe/driver.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formats/file_kind.hpp"
#include "probe/diagnostics.hpp"
#include "probe/workers.hpp"
#include "records/layout.hpp"
#include "records/messages.hpp"
#include "runtime/activity.hpp"
#include "runtime/stop.hpp"

namespace cov::probe {

namespace {

constexpr int kCovFile = 20;
constexpr int kBoxerInput = 0;
constexpr int kCoverxInput = 1;

std::string covariance_file_path(const ProbeState& s) {
  if (!s.covariance_file.empty()) return s.covariance_file;
  return s.directory.empty() || s.directory == "." ? std::string("cova.lib")
                                                   : s.directory + "/cova.lib";
}

// Step 2: the covariance file must exist before anything is read or written.
void open_covariance_file(ProbeState& s) {
  s.file = TextIn::open(covariance_file_path(s), kCovFile);
}

// The case's report, and what it concluded for --strict.
void report(ProbeState& s, int MT, const Diagnosis& d) {
  write_report(d, s.listing);
  s.verdicts.push_back({MT, d.unreal, d.classification});
}

// Steps 3 and 4: the title block and the note.
void title_block(ProbeState& s) {
  read(s.deck, "(20A4)", {In::pieces(s.title, 4)});
  write(s.listing, "('1',20A4/80('=')//)", {Out::pieces(s.title, 4)});
  write(s.listing, "(/' NOTE:  ONLY SELF-CORRELATIONS WILL BE TESTED !!!!!!'//)", {});
}

// Step 6: MATD, ZA and NCAS reaction numbers in one free-form read, of which
// at most the first 100 are kept. The rest are read, checked and dropped, so
// that a huge NCAS costs neither memory nor, with repeat counts, time.
void read_identification(ProbeState& s) {
  std::vector<In> items{In(s.MATD), In(s.ZA)};
  int kept = std::clamp(s.NCAS, 0, kMaxCases);
  if (kept > 0) items.emplace_back(std::span<int>(s.MTS.data(), kept));
  if (s.NCAS > kMaxCases) {
    items.push_back(In::dropped_ints(static_cast<std::size_t>(s.NCAS - kMaxCases)));
  }
  read_free(s.deck, std::span<const In>(items));
}

// Step 7: ZA, when given, identifies the material in place of MATD.
void material_identification(ProbeState& s) {
  if (s.ZA == 0) {
    s.MAT = s.MATD;
    return;
  }
  if (s.MATD != 0) stop("INPUT ERROR: Either MATD or ZA should be given, not both");
  // Truncation toward zero; a value outside the integer range names no material.
  if (!(std::fabs(s.ZA) < 2147483648.0f)) {
    stop("INPUT ERROR: ZA = " + std::to_string(s.ZA) + " is not a material identification");
  }
  s.MAT = static_cast<int>(s.ZA);
}

// With NCAS = 0 the reactions of the material on the COVERX file make the
// case list: as many as it holds are kept, NCAS counts them all.
void take_reactions(ProbeState& s, const std::vector<int>& reactions) {
  s.NCAS = static_cast<int>(reactions.size());
  std::copy_n(reactions.begin(), std::min(reactions.size(), s.MTS.size()), s.MTS.begin());
}

// Step 8: the group boundaries (BOXER; IGO becomes their count minus 1) or the
// check of the group count and, with NCAS = 0, the reaction list (COVERX).
void preparation_read(ProbeState& s) {
  std::span<double> scratch(s.scratch);
  switch (s.IBOX) {
    case kBoxerInput:
      s.IGO = formats::boxr_probe(s.boxer, {*s.file, s.listing},
                                  {0, s.MATD, 0, 0, 0, s.limit.boxer()}, scratch)
                  .NROW -
              1;
      break;
    case kCoverxInput: {
      const bool list = s.NCAS == 0;
      const formats::CoverxResult r = formats::rdcvx_probe(
          s.coverx, {formats::CoverxFile(*s.file), s.listing},
          {s.MAT, 0, 0, 0, s.IGO, list, s.limit.coverx()}, {scratch, scratch, scratch, scratch});
      if (list) take_reactions(s, r.reactions);
      break;
    }
    default:
      // No reader serves such a deck, and the checker only works on matrices it read.
      stop("INPUT ERROR: IBOX must be 0 (BOXER file) or 1 (COVERX file), not " +
           std::to_string(s.IBOX));
  }
}

// Step 9: at most 100 reactions, from the deck or from the COVERX file.
void check_case_count(ProbeState& s) {
  if (s.NCAS <= kMaxCases) return;
  write(s.listing, "(/' *** error message main ***')", {});
  stop(103, write_message(s.listing, "(' number of MT/MT2 exceeded.'/' maxmt=',I6,'   NCAS=',I6)",
                          {kMaxCases, s.NCAS}));
}

void case_heading(const ProbeState& s, int MT, TextOut& lines) {
  write(lines, "(/' RELATIVE COVARIANCE ( MAT-',I6,'  , MT',I4,'/MT',I4,' )'/)", {s.MAT, MT, MT});
}

// Makes COV hold the N x N values of a matrix of order N (within the run's
// order), the values it gains `fill`.
void hold_order(std::vector<double>& COV, int N, int max_order, double fill) {
  if (N < 1 || N > max_order) return;
  const std::size_t n = static_cast<std::size_t>(N) * static_cast<std::size_t>(N);
  if (COV.size() < n) COV.resize(n, fill);
}

// Step 10.2: the self-covariance matrix of reaction MT into COV, the reader's
// lines to `lines`. Returns false when the case has no matrix (COVERX only;
// BOXER stops the run itself). COV grows to hold what is stored, values that
// the reader does not store taking `fill`.
bool read_case(ProbeState& s, int MT, TextOut& lines, std::vector<double>& COV, double fill) {
  const int most = s.max_order();
  if (s.IBOX == kBoxerInput) {
    // The row count of the box is the order of the matrix.
    const std::size_t room = static_cast<std::size_t>(most) * static_cast<std::size_t>(most);
    s.IGO = formats::boxr_probe(s.boxer, {*s.file, lines},
                                {3, s.MATD, MT, s.MATD, MT, s.limit.boxer()}, {COV, room})
                .NROW;
    hold_order(COV, s.IGO, most, fill);
    return true;
  }
  // The file's group count is IGO, checked by the preparation read.
  hold_order(COV, s.IGO, most, fill);
  std::span<double> scratch(s.scratch);
  formats::CoverxRequest request{s.MAT, MT, s.MAT, MT, s.IGO};
  request.max_groups = s.limit.coverx();
  if (formats::rdcvx_probe(s.coverx, {formats::CoverxFile(*s.file), lines}, request,
                           {scratch, scratch, scratch, COV})
          .stored) {
    return true;
  }
  write(lines, "(1X,'*** NO MATRIX FOUND ON THE COVERX FILE: THIS CASE IS SKIPPED')", {});
  return false;
}

// The order handed to the diagnostics comes from the deck or the file.
void check_order(int IGO, int max_order) {
  if (IGO < 1 || IGO > max_order) {
    stop("INPUT ERROR: the order of the matrices (IGO = " + std::to_string(IGO) +
         ") must be 1 to " + std::to_string(max_order));
  }
}

// Step 10, one case after the other.
void cases_in_turn(ProbeState& s) {
  for (int k = 0; k < s.NCAS; ++k) {
    int MT = s.MTS[k];
    now_doing("checking the matrix of MT", MT);
    case_heading(s, MT, s.listing);
    if (!read_case(s, MT, s.listing, s.COV, 0.0)) continue;
    check_order(s.IGO, s.max_order());
    report(s, MT, analyse(s.IGO, std::span<double>(s.COV), s.max_order()));
  }
}

// Step 10 with matrices analysed by several threads.
//
// The cases are read in turn, each into a matrix store of its own, its
// heading and reader lines into a memory unit of its own; its analysis then
// runs on a worker, and the cases are listed in case order as their analyses
// end: heading and reader lines, then the report. So every line stands where
// a single job puts it, and a stop (a reader's, or an analysis's) comes after
// everything listed before it in a single job, and nothing after it.
//
// One job reuses one store: a reader writes only the elements it finds on the
// file, and what it does not write is what the previous case left (its matrix
// as the analysis left it), or zero where no case has written. Here a store
// holds what its case stores and looks at, and the values it gains beyond
// what the reader writes are a marker that no reader writes (a not-a-number
// whose low bits no widened 4-byte real has); a case whose matrix has every
// element written needs nothing else, and one that has some marked waits for
// the cases before it and takes those elements from `left`, which is always
// the store as the last case listed left it in a single job.
class CasesAtOnce {
 public:
  explicit CasesAtOnce(ProbeState& s)
      : s_(s), workers_(s.jobs), most_pending_(static_cast<std::size_t>(s.jobs) + 2) {}

  void run() {
    for (int k = 0; k < s_.NCAS; ++k) start(s_.MTS[k]);
    while (!pending_.empty()) list_oldest();
    s_.COV = left_;
  }

 private:
  struct Case {
    Case(const TextOut& listing, int mt) : lines(listing.name(), listing.unit()), MT(mt) {}
    TextOut lines;
    int MT;
    std::vector<double> COV;
    std::future<Diagnosis> diagnosis;  // not valid: no matrix, no report
  };

  static constexpr std::uint64_t kMarker = 0x7FF4000000000001;  // a signalling NaN
  static bool marked(double v) { return std::bit_cast<std::uint64_t>(v) == kMarker; }

  void start(int MT) {
    now_doing("checking the matrix of MT", MT);
    auto c = std::make_unique<Case>(s_.listing, MT);
    case_heading(s_, MT, c->lines);
    bool found = false;
    try {
      found = read_case(s_, MT, c->lines, c->COV, std::bit_cast<double>(kMarker));
      if (found) check_order(s_.IGO, s_.max_order());
    } catch (...) {
      // What a single job lists before this stop: every case before, and
      // this one's lines so far.
      while (!pending_.empty()) list_oldest();
      s_.listing.put_all(c->lines);
      throw;
    }
    if (found) {
      const int N = s_.IGO;
      const auto used = static_cast<std::ptrdiff_t>(N) * N;
      if (std::any_of(c->COV.begin(), c->COV.begin() + used, marked)) {
        while (!pending_.empty()) list_oldest();
        hold(c->COV.size());
        for (std::size_t i = 0; i < c->COV.size(); ++i)
          if (marked(c->COV[i])) c->COV[i] = left_[i];
      }
      Case* analysed = c.get();
      const int most = s_.max_order();
      c->diagnosis =
          workers_.submit([analysed, N, most] { return analyse(N, analysed->COV, most); });
    }
    pending_.push_back(std::move(c));
    while (pending_.size() > most_pending_) list_oldest();
  }

  void list_oldest() {
    std::unique_ptr<Case> c = std::move(pending_.front());
    pending_.pop_front();
    s_.listing.put_all(c->lines);
    if (!c->diagnosis.valid()) return;
    report(s_, c->MT, c->diagnosis.get());
    hold(c->COV.size());
    for (std::size_t i = 0; i < c->COV.size(); ++i)
      if (!marked(c->COV[i])) left_[i] = c->COV[i];
  }

  // `left` as long as n values; where no case has written, a single job's
  // store holds zero.
  void hold(std::size_t n) {
    if (left_.size() < n) left_.resize(n, 0.0);
  }

  ProbeState& s_;
  std::vector<double> left_ = s_.COV;
  std::deque<std::unique_ptr<Case>> pending_;  // read, in case order, not yet listed
  // Last, so that it ends (its queue run out) before the cases go.
  Workers workers_;
  std::size_t most_pending_;
};

}  // namespace

void covprobe(ProbeState& s) {
  now_doing("reading the deck and the group structure");
  open_covariance_file(s);
  title_block(s);
  read_free(s.deck, {s.IGO, s.IGM, s.NCAS, s.IBOX});
  read_identification(s);
  material_identification(s);
  try {
    preparation_read(s);
  } catch (Stop& stopped) {
    // The first read of the file: say when it looks like another kind than IBOX reads.
    formats::hint_file_kind(stopped, covariance_file_path(s), s.file->name(), s.IBOX,
                            formats::Readers::Probe);
    throw;
  }
  check_case_count(s);
  if (s.jobs <= 1 || s.NCAS <= 1) {
    cases_in_turn(s);
  } else {
    CasesAtOnce(s).run();
  }
}

std::string inadmissible_cases(const ProbeState& s) {
  std::string cases;
  for (const ProbeState::Verdict& v : s.verdicts) {
    if (v.admissible()) continue;
    const char* what = "not classified";
    if (v.unreal) {
      what = "unreal";
    } else if (v.classification == Classification::NegativeDefinite) {
      what = "negative definite";
    } else if (v.classification == Classification::NegativeSemiDefinite) {
      what = "negative semi-definite";
    } else if (v.classification == Classification::Indefinite) {
      what = "indefinite";
    }
    if (!cases.empty()) cases += ", ";
    cases += "MT " + std::to_string(v.MT) + " (" + what + ")";
  }
  return cases;
}

}  // namespace cov::probe
