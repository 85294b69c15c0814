#include "formats/coverx_checks.hpp"

#include <algorithm>
#include <cctype>
#include <climits>
#include <initializer_list>
#include <string>

#include "records/layout.hpp"
#include "records/messages.hpp"
#include "runtime/stop.hpp"

namespace cov::formats::coverx {

namespace {

void open_message(TextOut& listing) {
  write(listing, "(/' *** error message from rdcvx ***')", {});
}

[[noreturn]] void exceeded(TextOut& listing, LayoutLiteral layout,
                           std::initializer_list<Out> items) {
  open_message(listing);
  stop(903, write_message(listing, layout, items));
}

// The file's group counts must be the caller's: nngrup for the boundaries,
// ngroup for the deviations and matrices, which are stored with NG rows.
[[noreturn]] void inconsistent_groups(TextOut& listing, std::string_view name, int count, int NG) {
  write_free(listing, {name, count, "ng=", NG});
  stop("inconsistent en. group number in COVERX");
}

}  // namespace

// Labels are accepted in the upper-case or the lower-case spelling, compared whole.
bool label_is(std::string_view label, std::string_view upper) {
  if (label == upper) return true;
  std::string lower(upper);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return label == lower;
}

void check_label(TextOut& listing, std::string_view label, std::string_view expected) {
  if (label_is(label, expected)) return;
  open_message(listing);
  stop(902, write_message(
                listing,
                "(' record identification label was different.'/' label=',A,'   reading label=',A)",
                {expected, label}));
}

// Records that come once per pair or per matrix name it (i).
void check_label(TextOut& listing, std::string_view label, std::string_view expected, int i) {
  if (label_is(label, expected)) return;
  open_message(listing);
  stop(902, write_message(
                listing,
                "(' record identification label was different.'/' label=',A,'   reading label=',A,"
                "'  i=',I4)",
                {expected, label, i}));
}

// A 9D record names its matrix (i) and its block (n).
void check_label(TextOut& listing, std::string_view label, std::string_view expected, int i,
                 int n) {
  if (label_is(label, expected)) return;
  open_message(listing);
  stop(902, write_message(
                listing,
                "(' record identification label was different.'/' label=',A,'   reading label=',A,"
                "'  i=',I4,'  n=',I4)",
                {expected, label, i, n}));
}

// The working storage bounds every count of the 1D record that sizes a table
// or a record; nothing is read before these pass.
void check_group_limit(TextOut& listing, const CoverxSizes& s, int maxgrp) {
  if (s.ngroup > maxgrp || s.nngrup > maxgrp) {
    exceeded(listing,
             "(' number of energy group was exceeded.'/' maxgrp=',I6,'   ngroup=',I6,"
             "'   nngrup=',I6)",
             {maxgrp, s.ngroup, s.nngrup});
  }
}

void check_limits(TextOut& listing, const CoverxSizes& s, int maxgrp, int mxkmax) {
  check_group_limit(listing, s, maxgrp);
  if (s.nmmp > kCoverxMaxPairs) {
    exceeded(listing, "(' number of MAT-MT pair was exceeded.'/' mxpair=',I6,'   nmmp=',I6)",
             {kCoverxMaxPairs, s.nmmp});
  }
  if (s.nmtrix > kCoverxMaxMatrices) {
    exceeded(listing, "(' number of matrixes was exceeded.'/' maxmrx=',I6,'   nmtrix=',I6)",
             {kCoverxMaxMatrices, s.nmtrix});
  }
  if (s.nholl > kCoverxMaxWords) {
    exceeded(listing, "(' number of description words was exceeded.'/' maxhol=',I6,'   nholl=',I6)",
             {kCoverxMaxWords, s.nholl});
  }
  // The 4D values are read into the block storage and dropped.
  if (s.n4d >= mxkmax) {
    exceeded(listing,
             "(' number of values in the 4D record was exceeded.'/' mxkmax=',I7,'   n4d=',I7)",
             {mxkmax, s.n4d});
  }
}

void check_boundary_groups(TextOut& listing, const CoverxSizes& s, int NG) {
  if (s.nngrup != NG) inconsistent_groups(listing, " nngrup=", s.nngrup, NG);
}

void check_matrix_groups(TextOut& listing, const CoverxSizes& s, int NG) {
  if (s.ngroup != NG || s.ngroup < 0) inconsistent_groups(listing, " ngroup=", s.ngroup, NG);
}

// A matrix has at least one block and at most one per group.
void check_block_count(TextOut& listing, int nblock, int ngroup, int i) {
  if (nblock >= 1 && nblock <= ngroup) return;
  open_message(listing);
  write(listing,
        "(' number of blocks of a matrix is not valid.'/' nblock=',I6,'   ngroup=',I6,"
        "'  i=',I4)",
        {nblock, ngroup, i});
  stop("inconsistent matrix blocks in COVERX");
}

void check_identification(TextOut& listing, std::string_view label, std::string_view hname,
                          std::string_view huse, int ivers) {
  if (label_is(label, kIdentificationLabel)) return;
  open_message(listing);
  stop(902, write_message(listing,
                          "(' first identification label was not \" 0V COVERS \".'/' label=',A,"
                          "'   hname=',A,'   huse=',A,'   ivers=',I6)",
                          {label, hname, huse, ivers}));
}

void check_block_size(TextOut& listing, long long kmax, int mxkmax) {
  if (kmax <= mxkmax) return;
  // Any count above an int prints as the asterisks of a count above I7.
  exceeded(listing,
           "(' number of covariance data in a block was exceeded.'/' mxkmax=',I7,'   kmax=',I7)",
           {mxkmax, static_cast<int>(std::min<long long>(kmax, INT_MAX))});
}

// A band that does not lie within the groups is refused: B(g) = 1 and
// B(g) = ngroup are placed whatever D(g) says, any other band from row
// g - D(g) + 1 on.
void check_band(TextOut& listing, int g, int b, int d, int ngroup, int i) {
  // In a wider type: a binary file can hold any D(g).
  const long long top = static_cast<long long>(g) - d + 1;  // first row of the band
  bool inside =
      b == 0 || b == 1 || b == ngroup || (b > 1 && b < ngroup && top >= 1 && top - 1 + b <= ngroup);
  if (inside) return;
  open_message(listing);
  write(listing,
        "(' band of a matrix reaches outside its groups.'/' g=',I4,'   band=',I6,"
        "'   diagonal=',I6,'   ngroup=',I6,'  i=',I4)",
        {g, b, d, ngroup, i});
  stop("band outside the matrix in COVERX");
}

// The blocks follow one another over the groups and cover each group once.
void check_block_groups(TextOut& listing, const std::vector<int>& L, int ngroup, int i) {
  long long covered = 0;
  bool valid = true;
  for (int groups : L) {
    if (groups < 0) valid = false;
    covered += groups;
  }
  if (valid && covered == ngroup) return;
  open_message(listing);
  write(listing,
        "(' blocks of a matrix do not cover its groups.'/' groups=',I6,'   ngroup=',I6,"
        "'  i=',I4)",
        {static_cast<int>(std::min<long long>(covered, 999999)), ngroup, i});
  stop("inconsistent matrix blocks in COVERX");
}

}  // namespace cov::formats::coverx
