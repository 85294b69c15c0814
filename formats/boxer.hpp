// The BOXER covariance reader (the system's boxr): finds a vector or a matrix
// in a BOXER text file (header card, value list, control list per box;
// continuation boxes: formats/boxer_cards.hpp) and decodes it. Each program has its variant:
// covregrid's searches from the start of the file and says whether it found
// the box (single-precision output), covprobe's goes on from where the
// previous request left the file and stops the run when it finds nothing
// (double-precision output).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/boxer_cards.hpp"
#include "records/text_io.hpp"

namespace cov::formats {

inline constexpr int kBoxerMaxGroups = 200;

// The largest vector or matrix a request decodes: at most `groups` rows and
// columns, and at most `vector_rows` rows in a box of one column. The reader's
// own limit is 200 rows and columns for every box, so the boundaries of at
// most 199 groups; a run that allows N groups takes matrices of N rows and
// columns and vectors of N + 1 rows, the boundaries of N groups. A larger box
// stops the run with the groups message, which shows `groups`.
struct BoxerLimit {
  int groups = kBoxerMaxGroups;
  int vector_rows = kBoxerMaxGroups;

  static constexpr BoxerLimit of_groups(int N) { return {N, N + 1}; }
  // Whatever a header card can say (covtool).
  static constexpr BoxerLimit any() {
    return {std::numeric_limits<int>::max(), std::numeric_limits<int>::max()};
  }
};

// Where one box of the file was met and what a search compares of its
// header: positions and keys only, never values. A file holds tens of
// thousands of boxes (a 199-group matrix of four-digit values fills some 45),
// so an entry is kept small.
struct BoxerIndexEntry {
  std::uint64_t offset = 0;  // the header card
  std::int64_t record = 0;   // records before the header card
  // The box from its header card to the card after it, when read in full.
  std::uint32_t bytes = 0, records = 0;
  std::int32_t MAT = 0, MT = 0, MAT1 = 0, MT1 = 0;
  std::int8_t ITYPE = 0;      // an I1 field
  bool read_in_full = false;  // its value and control lists were read

  std::uint64_t next_offset() const { return offset + bytes; }
  std::int64_t next_record() const { return record + records; }
};
static_assert(sizeof(BoxerIndexEntry) <= 48);

// The boxes met so far in one file, in file order and contiguous from its first
// card, so that a later request goes past the boxes it cannot use without
// reading them again.
struct BoxerIndex {
  // What a search compares of a header card, as its ITYPE has it compared:
  // ITYPE and MAT; MT too for a vector; all five for a matrix.
  using Keys = std::array<int, 5>;

  const TextIn* file = nullptr;  // the file the entries belong to
  std::vector<BoxerIndexEntry> boxes;
  // The entries of each set of keys and those of the end cards (ITYPE 9), in
  // file order: a search finds the first box it stops at without a walk
  // over the others.
  std::map<Keys, std::vector<std::uint32_t>> by_keys;
  std::vector<std::uint32_t> end_cards;
  long current = -1;      // entry of the header card read last, -1 when not indexed
  long cards_parsed = 0;  // header cards parsed in this file, a measure of the cost
};

// The elements of the vector or matrix being decoded: rows x columns, column
// by column, sized by its boxes; an element that no control word reaches is 0.
struct BoxerDecoded {
  int rows = 0, columns = 0;
  std::vector<float> elements;
};

// Working storage of the reader, kept by the program for the whole run.
struct BoxerState {
  BoxerDecoded decoded;
  std::vector<float> values = std::vector<float>(kBoxerMaxValues);
  std::vector<int> controls = std::vector<int>(kBoxerMaxControls);
  BoxerHeader header;
  long header_record = 0;  // the record of the header card, for messages
  std::string first_label, continuation_label;
  std::string FMTV, FMTC;
  bool rewound_once = false;  // covprobe search
  BoxerIndex index;
};

// What was found: the shape of the box (rows, and columns as decoded).
struct BoxerFound {
  int NROW = 0;
  int ncol = 0;
};

struct BoxerIo {
  TextIn& file;      // unit 20
  TextOut& listing;  // unit 6
};

// The keys of a request: ITYPE 0 the group boundaries of MAT, 1 and 2 a
// vector of MAT and MT, 3 and 4 the matrix between MAT, MT and MAT1, MT1.
// MAT 0 stops the run. `limit`: the largest box the run takes.
struct BoxerRequest {
  int ITYPE = 0, MAT = 0, MT = 0, MAT1 = 0, MT1 = 0;
  BoxerLimit limit = {};
};

// Where covregrid's request stores what it finds: OUT, column by column with
// leading dimension NDIM.
struct BoxerOutput {
  std::span<float> OUT;
  int NDIM = 0;
};

// covregrid: the box found, stored in OUT, or nothing (OUT untouched, the
// not-found message written). A result that does not fit OUT stops the run
// with a message; nothing is written outside OUT.
std::optional<BoxerFound> boxr_regrid(BoxerState& state, const BoxerIo& io,
                                      const BoxerRequest& request, const BoxerOutput& out);

// Where covprobe's request stores what it finds: an array of fixed size, or
// a store that grows (never shrinks) to hold what is found, up to `most`
// values. What does not fit stops the run with a message.
class BoxerProbeStore {
 public:
  BoxerProbeStore(std::span<double> fixed) : fixed_(fixed) {}
  BoxerProbeStore(std::vector<double>& growing, std::size_t most)
      : growing_(&growing), most_(most) {}

  // How many values it can hold.
  std::size_t room() const { return growing_ ? std::max(growing_->size(), most_) : fixed_.size(); }
  // At least n values (n at most room()).
  std::span<double> values(std::size_t n) const;

 private:
  std::span<double> fixed_;
  std::vector<double>* growing_ = nullptr;
  std::size_t most_ = 0;
};

// covprobe: the box found, stored in OUT with its own row count as leading
// dimension; a request not found stops the run.
BoxerFound boxr_probe(BoxerState& state, const BoxerIo& io, const BoxerRequest& request,
                      const BoxerProbeStore& OUT);

// One vector or matrix of a file, decoded with the boxes that continue it:
// the header of its first box, the record number of that header card, and
// the elements in the order of the file, row by row: row j, column i (both
// from 1) at (j - 1) * ncol + i - 1, a symmetric box with both triangles.
struct BoxerItem {
  BoxerHeader header;
  long record = 0;
  std::uint64_t offset = 0;  // where its header card begins
  BoxerFound shape;
  std::vector<float> elements;
};

// Every vector and matrix of the file, in file order, from its start to its
// end or to a header with ITYPE 9, each read and decoded once, with the
// checks, messages and stops of boxr, of any group count.
void boxer_items(BoxerState& state, const BoxerIo& io,
                 const std::function<void(const BoxerItem&)>& each);

// The item that boxer_items() gave with this offset and record, read again:
// of a file that has not changed since, the same item.
BoxerItem boxer_item_at(BoxerState& state, const BoxerIo& io, std::uint64_t offset, long record);

// The layouts of the value lines and of the control lines of a header.
void setfor(int NVF, int NCF, TextOut& NOUT, std::string& FMTV, std::string& FMTC);

}  // namespace cov::formats
