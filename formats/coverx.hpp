// The COVERX covariance reader: group boundaries, standard deviations of two
// material-reaction pairs and the matrix between them, from a COVERX file in
// text form (fixed-column records) or binary form (one binary record per text
// record; the records: formats/coverx_records.hpp). Both programs carry it: covregrid with text and
// binary input and a found flag, covprobe with text input only and double-precision output.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "formats/coverx_file.hpp"
#include "formats/coverx_records.hpp"
#include "records/binary.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

// What earlier requests found on the file: the records before the first 6D
// as far as they were read and checked (their contents are small tables),
// where each 6D record starts, and for each matrix read so far where its 8D
// starts (its 7D is in the matrix table). A request takes from here what it
// would otherwise read again from the start of the file, so that every
// record is parsed once per run and only the records a request returns are
// read again. It holds positions, never matrix values.
struct CoverxIndex {
  const void* unit = nullptr;  // the file this index describes
  int header_records = 0;      // 0V, 1D, 2D, 3D, 4D, 5D passed, in that order
  CoverxPos after_header;      // the record after the last one passed
  CoverxSizes sizes;
  std::vector<float> boundaries;      // the 3D values
  bool deviations_passed = false;     // every 6D record read and checked
  std::vector<CoverxPos> deviations;  // the 6D record of each pair
  std::vector<CoverxPos> bands;       // the 8D record of each matrix passed
  CoverxPos after_matrices;           // the 7D of the first matrix not passed yet
};

// Working storage of the reader, kept by the program for the whole run.
struct CoverxState {
  std::vector<int> pairs;     // material, reaction, third integer per pair
  std::vector<int> matrices;  // five integers per matrix passed
  std::vector<int> band, diagonal, block_groups;
  std::vector<int> bands_record;  // one 8D record as read
  std::vector<float> block;
  std::vector<float> deviations;  // one 6D record
  CoverxIndex index;
};

// The file of a request (covregrid's in either form, covprobe's in the text
// form) and the listing.
struct CoverxIo {
  CoverxFile file;
  TextOut& listing;
};

// A request: the standard deviations of the pairs (MAT, MT) and (MAT1, MT1)
// and the matrix between them, on NG groups (the caller's count, which the
// file must have). MAT 0 asks for the group boundaries only. With
// `list_reactions` (a caller without a case list, NCAS = 0) the reactions of
// MAT come back in place of a matrix. `max_groups`: the most groups the run
// takes (maxgrp); a file with more stops it.
struct CoverxRequest {
  int MAT = 0, MT = 0, MAT1 = 0, MT1 = 0;
  int NG = 0;
  bool list_reactions = false;
  int max_groups = kCoverxMaxGroups;
};

// Where a request stores what it reads: the group boundaries EB, the
// standard deviations SD1 and SD2 and the matrix CV (column by column, the
// file's group count as its leading dimension).
template <class Real>
struct CoverxStore {
  std::span<Real> EB, SD1, SD2, CV;
};

// What a request did: whether it stored what it asked for (false when the
// file holds no matrix for the request), and the reactions listed, in pair
// order, every one of them.
struct CoverxResult {
  bool stored = false;
  std::vector<int> reactions;
};

// covregrid's variant (the system's rdcvx): the text or the binary form. A
// matrix stored the other way round is named on the listing.
CoverxResult rdcvx_regrid(CoverxState& state, const CoverxIo& io, const CoverxRequest& request,
                          const CoverxStore<float>& out);

// covprobe's variant: the text form, at most 30000 values a block; a request
// whose pair is not on the file says so on the listing and stores nothing.
CoverxResult rdcvx_probe(CoverxState& state, const CoverxIo& io, const CoverxRequest& request,
                         const CoverxStore<double>& out);

// What a whole COVERX file holds, read once from its start (covregrid's
// variant of the reader, text or binary form): the counts, the boundaries
// (3D, in file order), and every pair with the two halves of its 6D record.
struct CoverxPair {
  int MAT = 0, MT = 0, third = 0;
  std::vector<float> first;       // the ngroup values before the deviations
  std::vector<float> deviations;  // the ngroup standard deviations
};
struct CoverxContents {
  CoverxSizes sizes;
  std::string words;  // the 2D description words, 6 characters each
  std::vector<float> boundaries;
  std::vector<CoverxPair> pairs;
};
// One matrix as rdcvx returns it: ngroup x ngroup, column by column, and the
// record number of its 7D record.
struct CoverxMatrix {
  int MAT = 0, MT = 0, MAT1 = 0, MT1 = 0;
  int ngroup = 0;
  long record = 0;
  std::uint64_t offset = 0;  // where its 7D record begins
  int number = 0;            // from 1, in file order
  std::vector<double> values;
};

// Reads the file and calls `each` for every matrix in file order; the file's
// matrices must have as many groups as its boundaries. The checks, messages
// and stops are those of rdcvx.
CoverxContents coverx_contents(CoverxState& state, CoverxFile file, TextOut& listing,
                               const std::function<void(const CoverxMatrix&)>& each);

// The matrix that coverx_contents() gave as `at` (its offset, record and
// number; `sizes` those of the file), read again with the same checks: of a
// file that has not changed since, the same matrix.
CoverxMatrix coverx_matrix_at(CoverxState& state, CoverxFile file, TextOut& listing,
                              const CoverxSizes& sizes, const CoverxMatrix& at);

}  // namespace cov::formats
