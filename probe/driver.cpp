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

#include "probe/case_reader.hpp"
#include "probe/diagnostics.hpp"
#include "probe/workers.hpp"
#include "records/layout.hpp"
#include "records/messages.hpp"
#include "runtime/activity.hpp"
#include "runtime/stop.hpp"

namespace cov::probe {

namespace {

std::string covariance_file_path(const ProbeOptions& options) {
  if (!options.covariance_file.empty()) return options.covariance_file;
  const std::string& folder = options.directory;
  return folder.empty() || folder == "." ? std::string("cova.lib") : folder + "/cova.lib";
}

// Steps 3 and 4: the title block and the note.
void title_block(const ProbeUnits& units) {
  std::string title(80, ' ');
  read(units.deck, "(20A4)", {In::pieces(title, 4)});
  write(units.listing, "('1',20A4/80('=')//)", {Out::pieces(title, 4)});
  write(units.listing, "(/' NOTE:  ONLY SELF-CORRELATIONS WILL BE TESTED !!!!!!'//)", {});
}

// Step 6: MATD, ZA and NCAS reaction numbers in one free-form read, of which
// at most the first 100 are kept. The rest are read, checked and dropped, so
// that a huge NCAS costs neither memory nor, with repeat counts, time.
void read_identification(TextIn& deck, Material& material, CaseList& cases) {
  std::vector<In> items{In(material.MATD), In(material.ZA)};
  const int kept = std::clamp(cases.NCAS, 0, kMaxCases);
  if (kept > 0)
    items.emplace_back(std::span<int>(cases.MTS.data(), static_cast<std::size_t>(kept)));
  if (cases.NCAS > kMaxCases) {
    items.push_back(In::dropped_ints(static_cast<std::size_t>(cases.NCAS - kMaxCases)));
  }
  read_free(deck, std::span<const In>(items));
}

// Step 7: ZA, when given, identifies the material in place of MATD.
void material_identification(Material& m) {
  if (m.ZA == 0) {
    m.MAT = m.MATD;
    return;
  }
  if (m.MATD != 0) stop("INPUT ERROR: Either MATD or ZA should be given, not both");
  // Truncation toward zero; a value outside the integer range names no material.
  if (!(std::fabs(m.ZA) < 2147483648.0f)) {
    stop("INPUT ERROR: ZA = " + std::to_string(m.ZA) + " is not a material identification");
  }
  m.MAT = static_cast<int>(m.ZA);
}

// Step 9: at most 100 reactions, from the deck or from the COVERX file.
void check_case_count(int NCAS, TextOut& listing) {
  if (NCAS <= kMaxCases) return;
  write(listing, "(/' *** error message main ***')", {});
  stop(103, write_message(listing, "(' number of MT/MT2 exceeded.'/' maxmt=',I6,'   NCAS=',I6)",
                          {kMaxCases, NCAS}));
}

void case_heading(int MAT, int MT, TextOut& lines) {
  write(lines, "(/' RELATIVE COVARIANCE ( MAT-',I6,'  , MT',I4,'/MT',I4,' )'/)", {MAT, MT, MT});
}

// The order handed to the diagnostics comes from the deck or the file.
void check_order(int IGO, int max_order) {
  if (IGO < 1 || IGO > max_order) {
    stop("INPUT ERROR: the order of the matrices (IGO = " + std::to_string(IGO) +
         ") must be 1 to " + std::to_string(max_order));
  }
}

// The case's report, and what it concluded for --strict.
void report(int MT, const Diagnosis& d, TextOut& listing, std::vector<Verdict>& verdicts) {
  write_report(d, listing);
  verdicts.push_back({MT, d.unreal, d.classification});
}

// The matrices of the cases and where their reports go: what step 10 reads
// and changes besides the reader.
struct CaseLoop {
  CaseReader& reader;
  int MAT;
  int& IGO;
  TextOut& listing;
  std::vector<Verdict>& verdicts;
};

// Step 10, one case after the other. The matrix store is the run's: a reader
// writes only the elements it finds on the file, the others stay as the last
// case left them.
void cases_in_turn(const CaseLoop& run, std::span<const int> MTS) {
  std::vector<double> COV;
  for (int MT : MTS) {
    now_doing("checking the matrix of MT", MT);
    case_heading(run.MAT, MT, run.listing);
    if (!run.reader.read(MT, run.IGO, run.listing, COV, 0.0)) continue;
    check_order(run.IGO, run.reader.max_order());
    report(MT, analyse(run.IGO, std::span<double>(COV), run.reader.max_order()), run.listing,
           run.verdicts);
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
  CasesAtOnce(const CaseLoop& run, int jobs)
      : run_(run), workers_(jobs), most_pending_(static_cast<std::size_t>(jobs) + 2) {}

  void run(std::span<const int> MTS) {
    for (int MT : MTS) start(MT);
    while (!pending_.empty()) list_oldest();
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
    auto c = std::make_unique<Case>(run_.listing, MT);
    case_heading(run_.MAT, MT, c->lines);
    const int most = run_.reader.max_order();
    bool found = false;
    try {
      found = run_.reader.read(MT, run_.IGO, c->lines, c->COV, std::bit_cast<double>(kMarker));
      if (found) check_order(run_.IGO, most);
    } catch (...) {
      // What a single job lists before this stop: every case before, and
      // this one's lines so far.
      while (!pending_.empty()) list_oldest();
      run_.listing.put_all(c->lines);
      throw;
    }
    if (found) {
      const int N = run_.IGO;
      const auto used = static_cast<std::ptrdiff_t>(N) * N;
      if (std::any_of(c->COV.begin(), c->COV.begin() + used, marked)) {
        while (!pending_.empty()) list_oldest();
        hold(c->COV.size());
        for (std::size_t i = 0; i < c->COV.size(); ++i)
          if (marked(c->COV[i])) c->COV[i] = left_[i];
      }
      Case* analysed = c.get();
      c->diagnosis =
          workers_.submit([analysed, N, most] { return analyse(N, analysed->COV, most); });
    }
    pending_.push_back(std::move(c));
    while (pending_.size() > most_pending_) list_oldest();
  }

  void list_oldest() {
    std::unique_ptr<Case> c = std::move(pending_.front());
    pending_.pop_front();
    run_.listing.put_all(c->lines);
    if (!c->diagnosis.valid()) return;
    report(c->MT, c->diagnosis.get(), run_.listing, run_.verdicts);
    hold(c->COV.size());
    for (std::size_t i = 0; i < c->COV.size(); ++i)
      if (!marked(c->COV[i])) left_[i] = c->COV[i];
  }

  // `left` as long as n values; where no case has written, a single job's
  // store holds zero.
  void hold(std::size_t n) {
    if (left_.size() < n) left_.resize(n, 0.0);
  }

  const CaseLoop& run_;
  std::vector<double> left_;
  std::deque<std::unique_ptr<Case>> pending_;  // read, in case order, not yet listed
  // Last, so that it ends (its queue run out) before the cases go.
  Workers workers_;
  std::size_t most_pending_;
};

}  // namespace

void covprobe(ProbeState& s, const ProbeUnits& units, const ProbeOptions& options) {
  now_doing("reading the deck and the group structure");
  // Step 2: the covariance file must exist before anything is read or written.
  CaseReader reader(covariance_file_path(options), options.limit);
  title_block(units);
  read_free(units.deck, {s.controls.IGO, s.controls.IGM, s.cases.NCAS, s.controls.IBOX});
  read_identification(units.deck, s.material, s.cases);
  material_identification(s.material);
  reader.prepare(s.material, s.controls, s.cases, units.listing);
  check_case_count(s.cases.NCAS, units.listing);

  const CaseLoop run{reader, s.material.MAT, s.controls.IGO, units.listing, s.verdicts};
  const std::span<const int> MTS(s.cases.MTS.data(),
                                 static_cast<std::size_t>(std::max(s.cases.NCAS, 0)));
  if (options.jobs <= 1 || s.cases.NCAS <= 1) {
    cases_in_turn(run, MTS);
  } else {
    CasesAtOnce(run, options.jobs).run(MTS);
  }
}

}  // namespace cov::probe
