// The checks of the COVERX reader, each with the message it writes on the
// listing and the stop that follows: record labels, the limits of the
// working storage, the group counts against the caller's, and the band and
// block structure of a matrix.
#pragma once

#include <string_view>
#include <vector>

#include "formats/coverx_records.hpp"
#include "records/text_io.hpp"

namespace cov::formats::coverx {

// Labels are accepted in the upper-case or the lower-case spelling, compared whole.
bool label_is(std::string_view label, std::string_view upper);

// `expected` is the upper-case label; the pair or matrix index i and the block
// index n are named for the records that have them. Stop 902.
void check_label(TextOut& listing, std::string_view label, std::string_view expected);
void check_label(TextOut& listing, std::string_view label, std::string_view expected, int i);
void check_label(TextOut& listing, std::string_view label, std::string_view expected, int i, int n);
void check_identification(TextOut& listing, std::string_view label, std::string_view hname,
                          std::string_view huse, int ivers);

// The counts of the 1D record against the working storage, the group counts
// against maxgrp; stop 903.
void check_limits(TextOut& listing, const CoverxSizes& s, int maxgrp, int mxkmax);
void check_group_limit(TextOut& listing, const CoverxSizes& s, int maxgrp);
// The values of one 9D record against the block storage; stop 903.
void check_block_size(TextOut& listing, long long kmax, int mxkmax);

// nngrup and ngroup against the caller's group count.
void check_boundary_groups(TextOut& listing, const CoverxSizes& s, int NG);
void check_matrix_groups(TextOut& listing, const CoverxSizes& s, int NG);

// The structure of matrix i: its block count, each band (B(g), D(g)) and
// the group counts L(n) of its blocks.
void check_block_count(TextOut& listing, int nblock, int ngroup, int i);
void check_band(TextOut& listing, int g, int b, int d, int ngroup, int i);
void check_block_groups(TextOut& listing, const std::vector<int>& L, int ngroup, int i);

}  // namespace cov::formats::coverx
