// Covariance case input: the case list of a file-input run, and each case's
// input covariances, standard deviations and correlations (readit), from the
// covariance file or from the cards of the deck.
#pragma once

#include "regrid/arrays.hpp"
#include "regrid/state.hpp"

namespace cov::regrid {

// The case-list limit: the message and stop 103.
[[noreturn]] void too_many_cases(TextOut& listing, int NCAS);

// Every pair (i, j), i <= j, of the NCAS reactions in MTS2; more than maxmt
// pairs stop the run with code 103.
void expand_case_list(RegridState& s);

// Case ICAS into COV, STD1, STD2 and CORR. IFLAG = 1 when the file holds no
// matrix for the case.
void readit(RegridState& s, const Arrays& a, int ICAS, int& IFLAG);

// The elapsed-time clock: always 0.
void tajm(float& T);

}  // namespace cov::regrid
