// The covprobe driver: opens the covariance file, reads the control deck,
// reads the self-covariance matrix of every requested reaction through the
// BOXER or COVERX reader and hands it to the matrix diagnostics.
#pragma once

#include <string>
#include <vector>

#include "formats/group_limit.hpp"
#include "probe/state.hpp"
#include "records/text_io.hpp"

namespace cov::probe {

// What one run of the checker holds from the deck to its end (tests look at
// it after the run, also after a stop).
struct ProbeState {
  Controls controls;
  Material material;
  CaseList cases;
  std::vector<Verdict> verdicts;  // the cases reported on, in case order
};

// The units a run reads its deck from (unit 5) and lists on (unit 6).
struct ProbeUnits {
  TextIn& deck;
  TextOut& listing;
};

// What the command line sets: the folder of "cova.lib", or the covariance
// file itself and the name messages give it (--input); the threads that
// analyse the matrices (--jobs; 1: every case is read, analysed and listed in
// turn, in this thread); the group limit of the readers and of the order of
// the matrices (--max-groups).
struct ProbeOptions {
  std::string directory = ".";
  std::string covariance_file;
  int jobs = 1;
  formats::GroupLimit limit;
};

// One run: the title block, the note, the control records, the preparation
// read, then one heading, read and diagnosis per reaction. With several jobs
// the matrices are still read in turn here, analysed by that many threads at
// once, and each case is listed, in case order, when its analysis is done:
// the listing is byte for byte the one of a single job.
void covprobe(ProbeState& s, const ProbeUnits& units, const ProbeOptions& options = {});

}  // namespace cov::probe
