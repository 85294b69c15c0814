// Covariance case input: the case list of a file-input run, and each case's
// input covariances, standard deviations and correlations (readit), from the
// covariance file or from the cards of the deck.
#pragma once

#include "records/text_io.hpp"
#include "regrid/covfile.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// The case-list limit: the message and stop 103.
[[noreturn]] void too_many_cases(TextOut& listing, int NCAS);

// Every pair (i, j), i <= j, of the NCAS reactions in MTS2; more than maxmt
// pairs stop the run with code 103.
void expand_case_list(CaseList& cases, TextOut& listing);

// Where the cases come from: the deck and, for file input, the covariance file.
struct CaseSources {
  const Controls& controls;
  TextIn& deck;
  TextOut& listing;
  CovarianceFile* file = nullptr;  // null for card input
};

// Case ICAS into `c`: its reactions, COV, STD1, STD2 and CORR. A card case
// also reads the material's MATD and AWR and its reactions into the case
// list. False when the covariance file holds no matrix for the case.
bool readit(const CaseSources& in, int ICAS, Material& material, CaseList& cases, InputCase& c);

// readit in its two steps: the case read, and then its correlations derived
// and, with IPRT, the case listed (what may be done elsewhere than the
// reading).
bool read_input_case(const CaseSources& in, int ICAS, Material& material, CaseList& cases,
                     InputCase& c);
void finish_input_case(const Controls& controls, InputCase& c, TextOut& listing);

// CORR of the case from COV, STD1 and STD2 on IGO groups: each element
// divided by both standard deviations, 0 where either is 0 (the last step of
// readit, for covtool as for a covregrid run).
void derive_correlations(InputCase& c, int IGO);

// The elapsed-time clock: always 0.
void tajm(float& T);

}  // namespace cov::regrid
