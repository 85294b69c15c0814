// The covprobe driver: opens the covariance file, reads the control deck,
// reads the self-covariance matrix of every requested reaction through the
// BOXER or COVERX reader and hands it to the matrix diagnostics.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "formats/boxer.hpp"
#include "formats/coverx.hpp"
#include "formats/group_limit.hpp"
#include "probe/diagnostics.hpp"
#include "records/text_io.hpp"

namespace cov::probe {

inline constexpr int kMaxCases = 100;        // maxmt
inline constexpr int kScratchStore = 20000;  // more than the boundaries of 9999 groups

// Everything one run of the checker holds, from the start to the end.
struct ProbeState {
  ProbeState(TextIn& deck, TextOut& listing, std::string directory = ".")
      : deck(deck), listing(listing), directory(std::move(directory)) {}

  // Units: 5 the control deck, 6 the listing, 20 "cova.lib" (opened by the run
  // in `directory`).
  TextIn& deck;
  TextOut& listing;
  std::string directory;
  std::unique_ptr<TextIn> file;

  // The control deck.
  std::string title = std::string(80, ' ');
  int IGO = 0, IGM = 0, NCAS = 0, IBOX = 0;
  int MATD = 0;
  float ZA = 0;
  int MAT = 0;
  std::array<int, kMaxCases> MTS{};

  // The group limit of the run (--max-groups): of the readers, and of the
  // order of the matrices.
  formats::GroupLimit limit;
  int max_order() const { return limit.max_groups.value_or(kMaxOrder); }

  // The matrix of the current case, column by column with leading dimension
  // IGO. It holds max_order() squared values (40000, 200 x 200, by default),
  // every one zero until a case stores it; only as many as the cases have
  // stored or looked at are kept, which is the same. And what the readers
  // return besides it, which is never looked at.
  std::vector<double> COV;
  std::vector<double> scratch = std::vector<double>(kScratchStore);

  formats::BoxerState boxer;
  formats::CoverxState coverx;

  // Threads that analyse the matrices (--jobs); 1: every case is read,
  // analysed and listed in turn, in this thread.
  int jobs = 1;

  // The covariance file and the name that messages give it (--input); empty:
  // "cova.lib" in `directory`.
  std::string covariance_file;

  // The cases reported on, in case order, with what their report concluded.
  struct Verdict {
    int MT = 0;
    bool unreal = false;
    Classification classification = Classification::Unclassified;
    // Positive definite or semi-definite: an admissible covariance matrix.
    bool admissible() const {
      return !unreal && (classification == Classification::PositiveDefinite ||
                         classification == Classification::PositiveSemiDefinite);
    }
  };
  std::vector<Verdict> verdicts;
};

// "MT 18 (indefinite), MT 102 (unreal)": the cases whose matrix is not
// positive definite or semi-definite, empty when there is none.
std::string inadmissible_cases(const ProbeState& state);

// One run: the title block, the note, the control records, the preparation
// read, then one heading, read and diagnosis per reaction. With several jobs
// the matrices are still read in turn here, analysed by that many threads at
// once, and each case is listed, in case order, when its analysis is done:
// the listing is byte for byte the one of a single job.
void covprobe(ProbeState& state);

}  // namespace cov::probe
