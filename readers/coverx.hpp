// The COVERX covariance reader: group boundaries, standard deviations of two
// material-reaction pairs and the matrix between them, from a COVERX file in
// text form (fixed-column records) or binary form (one binary record per text
// record). Both programs carry it: covregrid with text and binary input and a
// found flag, covprobe with text input only and double-precision output.
#pragma once

#include <span>
#include <vector>

#include "records/binary.hpp"
#include "records/text_io.hpp"
#include "records/words.hpp"

namespace cov::readers {

inline constexpr int kCoverxMaxGroups = 200;
inline constexpr int kCoverxMaxPairs = 900;
inline constexpr int kCoverxMaxMatrices = 710;
inline constexpr int kCoverxMaxWords = 131;
inline constexpr int kCoverxMaxBlockValues = 35000;       // covregrid
inline constexpr int kCoverxMaxBlockValuesProbe = 30000;  // covprobe

// Working storage of the reader, kept by the program for the whole run.
struct CoverxState {
  std::vector<int> pairs;     // material, reaction, third integer per pair
  std::vector<int> matrices;  // five integers per matrix
  std::vector<int> band, diagonal, block_groups;
  std::vector<int> bands_record;  // one 8D record as read
  std::vector<float> block;
  std::vector<float> deviations;
};

// The file: text for IBOX = 1, binary otherwise (covregrid).
struct CoverxIo {
  TextIn* text = nullptr;
  BinaryIn* binary = nullptr;
  TextOut& listing;
};

// The case list of the caller, which the reader fills when NCAS is 0.
struct CaseList {
  int& NCAS;
  std::span<int> MTS2;
};

// covregrid. MAT = 0 asks for the boundaries only. IFLAG = 1 when no matrix
// (MAT, MT, MAT1, MT1) is on the file.
void rdcvx(CoverxState& state, const CoverxIo& io, int IBOX, CaseList cases, int MAT, int MT,
           int MAT1, int MT1, int NG, RealView EB, RealView SD1, RealView SD2, RealView CV,
           int& IFLAG);

// covprobe: text only, no found flag; CV has the file's group count as its
// leading dimension. With NCAS = 0 it fills the checker's reaction list (at
// most its length) and sets NCAS to the number of reactions found.
void rdcvx(CoverxState& state, TextIn& file, TextOut& listing, CaseList cases, int MAT, int MT,
           int MAT1, int MT1, int NG, std::span<double> EB, std::span<double> SD1,
           std::span<double> SD2, std::span<double> CV);

}  // namespace cov::readers
