#include "formats/coverx.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "formats/coverx_checks.hpp"
#include "formats/coverx_file.hpp"
#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {

namespace {

using namespace coverx;

// What differs between the readers of the two programs.
struct Variant {
  int mxkmax;             // values of one 9D record
  bool warns_transposed;  // covregrid names a matrix stored the other way round
  bool needs_both_pairs;  // covprobe ends a request whose pair is missing, with a line
};
constexpr Variant kRegrid{kCoverxMaxBlockValues, true, false};
constexpr Variant kProbe{kCoverxMaxBlockValuesProbe, false, true};

using Request = CoverxRequest;

// An output array of either program: single precision (covregrid) or
// double precision (covprobe). The file's values are single precision, so
// both take them exactly.
class Output {
 public:
  Output(std::span<float> reals) : narrow_(reals) {}
  Output(std::span<double> reals) : wide_(reals), is_wide_(true) {}
  std::size_t size() const { return is_wide_ ? wide_.size() : narrow_.size(); }
  // Callers make sure of the room first (require_room); a slip ends the run
  // rather than writing past the array.
  void set(std::size_t i, float value) const {
    if (i >= size()) {
      throw std::out_of_range("array index " + std::to_string(i) + " outside an array of " +
                              std::to_string(size()) + " values");
    }
    if (is_wide_) {
      wide_[i] = value;
    } else {
      narrow_[i] = value;
    }
  }

 private:
  std::span<float> narrow_;
  std::span<double> wide_;
  bool is_wide_ = false;
};

struct Outputs {
  Output EB, SD1, SD2, CV;
};

using Sizes = CoverxSizes;

// The identification of a matrix (its 7D record) and the request's.
struct MatrixId {
  int MAT, MT, MAT1, MT1, nblock;
};

std::size_t count(int n) { return n > 0 ? static_cast<std::size_t>(n) : 0; }

void require_room(const Output& out, std::string_view name, std::size_t needed) {
  if (out.size() >= needed) return;
  stop("rdcvx: the output " + std::string(name) + " holds " + std::to_string(out.size()) +
       " values, the file needs " + std::to_string(needed));
}

// ---------------------------------------------------------------------------
// The records

void pass_identification(CoverxFile& file, TextOut& listing) {
  std::string label(11, ' '), hname(6, ' '), huse(12, ' ');
  int ivers = 0;
  file.read(identification_layout(), {label, hname, huse, ivers}, "the COVERX 0V record");
  check_identification(listing, label, hname, huse, ivers);
}

// The group count of the boundaries is checked against the caller's before
// anything else of the 1D record; without a caller's count, against itself.
Sizes read_sizes(CoverxFile& file, TextOut& listing, const Variant& variant, std::optional<int> NG,
                 int maxgrp) {
  std::string label(4, ' ');
  Sizes s;
  file.read(sizes_layout(), {label, s.ngroup, s.nngrup, s.n4d, s.unused, s.nmmp, s.nmtrix, s.nholl},
            "the COVERX 1D record");
  check_boundary_groups(listing, s, NG.value_or(s.nngrup));
  check_label(listing, label, " 1D ");
  check_limits(listing, s, maxgrp, variant.mxkmax);
  return s;
}

std::string pass_words(CoverxFile& file, TextOut& listing, int nholl) {
  std::string label(4, ' ');
  std::string words(6 * count(nholl), ' ');
  file.read(words_layout(), {label, In::pieces(words, 6)}, "the COVERX 2D record");
  check_label(listing, label, " 2D ");
  return words;
}

// 3D, 4D, 6D and 9D: a label and reals.
std::string read_reals(CoverxFile& file, std::span<float> values, std::string_view what) {
  std::string label(4, ' ');
  file.read(reals_layout(), {label, values}, what);
  return label;
}

// A record of n reals passed over: read and checked as read_reals reads it
// (it stops the run where and as that would), nothing converted or kept.
std::string pass_reals(CoverxFile& file, std::size_t n, std::string_view what) {
  std::string label(4, ' ');
  file.read(reals_layout(), {label, In::dropped_reals(n)}, what);
  return label;
}

void pass_boundaries(CoverxFile& file, TextOut& listing, int nngrup, std::vector<float>& into) {
  into.assign(count(nngrup) + 1, 0.0f);
  std::string label = read_reals(file, into, "the COVERX 3D record");
  check_label(listing, label, " 3D ");
}

void pass_extra_values(CoverxFile& file, TextOut& listing, int n4d, std::span<float> scratch) {
  std::string label = read_reals(file, scratch.first(count(n4d) + 1), "the COVERX 4D record");
  check_label(listing, label, " 4D ");
}

void pass_pairs(CoverxFile& file, TextOut& listing, int nmmp, std::vector<int>& pairs) {
  pairs.assign(3 * count(nmmp), 0);
  std::string label(4, ' ');
  file.read(integers_layout(), {label, std::span<int>(pairs)}, "the COVERX 5D record");
  check_label(listing, label, " 5D ");
}

// ---------------------------------------------------------------------------
// Steps of a request

// NCAS = 0: the reactions of every pair of the material, in pair order, all
// of them, so that the caller's limit check sees a list that is too long.
std::vector<int> list_reactions(const std::vector<int>& pairs, int MAT) {
  std::vector<int> reactions;
  for (std::size_t p = 0; p + 2 < pairs.size(); p += 3) {
    if (pairs[p] == MAT) reactions.push_back(pairs[p + 1]);
  }
  return reactions;
}

// The last pair (from 1) with this material and reaction; 0 when there is none.
int find_pair(const std::vector<int>& pairs, int MAT, int MT) {
  int found = 0;
  for (std::size_t p = 0; p + 2 < pairs.size(); p += 3) {
    if (pairs[p] == MAT && pairs[p + 1] == MT) found = static_cast<int>(p / 3) + 1;
  }
  return found;
}

void store_values(std::span<const float> values, const Output& out, std::string_view name) {
  require_room(out, name, values.size());
  for (std::size_t g = 0; g < values.size(); ++g) out.set(g, values[g]);
}

// A pair that is not in the pair table has no standard deviations: zero.
void zero_deviations(const Output& out, std::string_view name, int ngroup) {
  require_room(out, name, count(ngroup));
  for (std::size_t g = 0; g < count(ngroup); ++g) out.set(g, 0.0f);
}

// One request under way: the file it reads, the listing, the reader's
// storage, the program's variant, the request and where its values go (none
// when a whole file is read), the group count of the file's matrices, and
// the request's two pairs in the pair table (0 when not there).
struct Pass {
  CoverxFile& file;
  TextOut& listing;
  CoverxState& state;
  const Variant& variant;
  const Request& rq;
  const Outputs* out = nullptr;
  int ngroup = 0;
  int p1 = 0, p2 = 0;
};

// The 6D record of pair p, whose standard deviations go to SD1 when it is
// pair p1 and to SD2 when it is pair p2.
void read_deviations(const Pass& r, int p) {
  if (r.state.deviations.size() < 2 * count(r.ngroup))
    r.state.deviations.resize(2 * count(r.ngroup));
  std::span<float> record(r.state.deviations.data(), 2 * count(r.ngroup));
  // Only the records of the request's pairs are converted.
  std::string label = p == r.p1 || p == r.p2
                          ? read_reals(r.file, record, "a COVERX 6D record")
                          : pass_reals(r.file, record.size(), "a COVERX 6D record");
  check_label(r.listing, label, " 6D ", p);
  std::span<const float> deviations = record.subspan(count(r.ngroup));
  if (p == r.p1) store_values(deviations, r.out->SD1, "SD1");
  if (p == r.p2) store_values(deviations, r.out->SD2, "SD2");
}

// Every 6D record is read and checked once, and where each starts is noted;
// after that only the records of the two pairs are read, in file order as before.
void pass_deviations(const Pass& r) {
  CoverxIndex& index = r.state.index;
  if (index.deviations_passed) {
    auto read_again = [&](int p) {
      r.file.seek(index.deviations[static_cast<std::size_t>(p - 1)]);
      read_deviations(r, p);
    };
    int first = std::min(r.p1, r.p2), last = std::max(r.p1, r.p2);
    if (first > 0) read_again(first);
    if (last > 0 && last != first) read_again(last);
    return;
  }
  index.deviations.clear();
  for (int p = 1; p <= index.sizes.nmmp; ++p) {
    index.deviations.push_back(r.file.position());
    read_deviations(r, p);
  }
  index.deviations_passed = true;
  index.after_matrices = r.file.position();
}

MatrixId read_matrix_id(CoverxFile& file, TextOut& listing, int i) {
  std::string label(4, ' ');
  MatrixId id{};
  file.read(matrix_id_layout(), {label, id.MAT, id.MT, id.MAT1, id.MT1, id.nblock},
            "a COVERX 7D record");
  check_label(listing, label, " 7D ", i);
  return id;
}

// 8D of matrix i: B(g) and D(g) interleaved, then one group count per block.
void read_bands(const Pass& r, int nblock, int i) {
  CoverxState& state = r.state;
  TextOut& listing = r.listing;
  const int ngroup = r.ngroup;
  std::vector<int>& record = state.bands_record;
  record.assign(2 * count(ngroup) + count(nblock), 0);
  std::string label(4, ' ');
  r.file.read(integers_layout(), {label, std::span<int>(record)}, "a COVERX 8D record");
  check_label(listing, label, " 8D ", i);
  state.band.assign(count(ngroup), 0);
  state.diagonal.assign(count(ngroup), 0);
  for (std::size_t g = 0; g < count(ngroup); ++g) {
    state.band[g] = record[2 * g];
    state.diagonal[g] = record[2 * g + 1];
    check_band(listing, static_cast<int>(g) + 1, state.band[g], state.diagonal[g], ngroup, i);
  }
  state.block_groups.assign(record.begin() + static_cast<std::ptrdiff_t>(2 * count(ngroup)),
                            record.end());
  check_block_groups(listing, state.block_groups, ngroup, i);
}

bool is_requested(const MatrixId& id, const Request& rq) {
  return id.MAT == rq.MAT && id.MT == rq.MT && id.MAT1 == rq.MAT1 && id.MT1 == rq.MT1;
}

// The matrix of the request stored the other way round is not transposed;
// covregrid says that it is there, naming its first reaction.
void warn_if_transposed(const Pass& r, const MatrixId& id) {
  const Request& rq = r.rq;
  if (!r.variant.warns_transposed) return;
  if (id.MAT == rq.MAT && id.MT == rq.MT1 && id.MAT1 == rq.MAT1 && id.MT1 == rq.MT &&
      rq.MT != rq.MT1) {
    write_free(r.listing, {"WARNING: Covariance MT", id.MT, "available but not considered !"});
  }
}

// Columns first ... first + groups - 1 (from 1) of CV from the bands of one block.
void unpack_block(const CoverxState& state, std::span<const float> values, int first, int groups,
                  int ngroup, const Output& CV) {
  std::size_t k = 0;
  std::size_t n = count(ngroup);
  for (int g = first; g < first + groups; ++g) {
    int b = state.band[static_cast<std::size_t>(g - 1)];
    int d = state.diagonal[static_cast<std::size_t>(g - 1)];
    std::size_t column = static_cast<std::size_t>(g - 1) * n;
    if (b == ngroup) {
      for (std::size_t r = 0; r < n; ++r) CV.set(column + r, values[k + r]);
    } else {
      for (std::size_t r = 0; r < n; ++r) CV.set(column + r, 0.0f);
      if (b == 1) {
        CV.set(column + static_cast<std::size_t>(g - 1), values[k]);
      } else if (b > 1) {
        std::size_t top = static_cast<std::size_t>(g - d);
        for (std::size_t j = 0; j < count(b); ++j) CV.set(column + top + j, values[k + j]);
      }
    }
    k += count(b);
  }
}

// The 9D records of a matrix, one per block; block n covers the L(n) groups
// after those of the blocks before it. The requested matrix is unpacked
// block by block.
void pass_blocks(const Pass& r, const MatrixId& id, int i, const Output* CV) {
  CoverxState& state = r.state;
  int first = 1;
  for (int n = 1; n <= id.nblock; ++n) {
    int groups = state.block_groups[static_cast<std::size_t>(n - 1)];
    // In a wider type: a file of any group count can sum to more than an int.
    long long kmax = 0;
    for (int g = first; g < first + groups; ++g)
      kmax += state.band[static_cast<std::size_t>(g - 1)];
    check_block_size(r.listing, kmax, r.variant.mxkmax);
    // Only the matrix of the request is converted.
    std::span<float> values(state.block.data(), static_cast<std::size_t>(kmax));
    std::string label = CV ? read_reals(r.file, values, "a COVERX 9D record")
                           : pass_reals(r.file, values.size(), "a COVERX 9D record");
    check_label(r.listing, label, " 9D ", i, n);
    if (n == 1) warn_if_transposed(r, id);
    if (CV) unpack_block(state, values, first, groups, r.ngroup, *CV);
    first += groups;
  }
}

// Matrix i after its 7D record: the 8D and the 9D records. The requested
// matrix is stored, with zero standard deviations for a pair that the pair
// table does not hold.
void pass_matrix(const Pass& r, const MatrixId& id, int i) {
  read_bands(r, id.nblock, i);
  bool requested = is_requested(id, r.rq);
  if (requested) {
    const Outputs& out = *r.out;
    require_room(out.CV, "CV", count(r.ngroup) * count(r.ngroup));
    if (r.p1 == 0) zero_deviations(out.SD1, "SD1", r.ngroup);
    if (r.p2 == 0) zero_deviations(out.SD2, "SD2", r.ngroup);
  }
  pass_blocks(r, id, i, requested ? &r.out->CV : nullptr);
}

MatrixId matrix_in_table(const CoverxState& state, std::size_t i) {
  const int* m = &state.matrices[5 * i];
  return {m[0], m[1], m[2], m[3], m[4]};
}

// Goes through the matrices in file order up to the requested one and
// stores it; false when the file does not hold it. The matrices that earlier
// requests passed are taken from the matrix table (the transposed-matrix
// warning is written for them as it would be on reading them), the
// requested one is read again from its 8D record, and the file is read on
// only past the last matrix passed.
bool find_matrix(const Pass& r) {
  CoverxState& state = r.state;
  CoverxIndex& index = state.index;
  for (std::size_t k = 0; k < index.bands.size(); ++k) {
    MatrixId id = matrix_in_table(state, k);
    if (is_requested(id, r.rq)) {
      r.file.seek(index.bands[k]);
      pass_matrix(r, id, static_cast<int>(k) + 1);
      return true;
    }
    warn_if_transposed(r, id);
  }
  r.file.seek(index.after_matrices);
  for (int i = static_cast<int>(index.bands.size()) + 1; i <= index.sizes.nmtrix; ++i) {
    MatrixId id = read_matrix_id(r.file, r.listing, i);
    check_block_count(r.listing, id.nblock, index.sizes.ngroup, i);
    CoverxPos bands_at = r.file.position();
    pass_matrix(r, id, i);
    state.matrices.insert(state.matrices.end(), {id.MAT, id.MT, id.MAT1, id.MT1, id.nblock});
    index.bands.push_back(bands_at);
    index.after_matrices = r.file.position();
    if (is_requested(id, r.rq)) return true;
  }
  return false;
}

// The records before the first 6D, in file order.
enum HeaderRecord { k0V = 1, k1D, k2D, k3D, k4D, k5D };

// Record `passed` has been read and checked; the next one starts here.
void note_header(CoverxIndex& index, HeaderRecord passed, const CoverxFile& file) {
  index.header_records = passed;
  index.after_header = file.position();
}

// An index describes one file; another file starts an empty one.
void index_file(CoverxState& state, const void* unit) {
  if (state.index.unit == unit) return;
  state.index = CoverxIndex{};
  state.index.unit = unit;
  state.pairs.clear();
  state.matrices.clear();
}

// One request of either program. It goes through the steps as if reading the
// file from its start; records that an earlier request read and checked are
// taken from the index, in the same order and with the same checks against
// the request.
CoverxResult read_request(CoverxState& state, CoverxFile file, TextOut& listing,
                          const Variant& variant, const Request& rq, const Outputs& out) {
  state.block.resize(count(variant.mxkmax));
  index_file(state, file.unit());
  CoverxIndex& index = state.index;
  const Sizes& s = index.sizes;

  file.seek(index.after_header);
  if (index.header_records < k0V) {
    pass_identification(file, listing);
    note_header(index, k0V, file);
  }
  if (index.header_records < k1D) {
    index.sizes = read_sizes(file, listing, variant, rq.NG, rq.max_groups);
    note_header(index, k1D, file);
  } else {
    check_boundary_groups(listing, s, rq.NG);
    check_group_limit(listing, s, rq.max_groups);
  }
  check_matrix_groups(listing, s, rq.NG);
  if (index.header_records < k2D) {
    if (s.nholl > 0) pass_words(file, listing, s.nholl);
    note_header(index, k2D, file);
  }
  if (index.header_records < k3D) {
    if (s.nngrup > 0) pass_boundaries(file, listing, s.nngrup, index.boundaries);
    note_header(index, k3D, file);
  }
  if (s.nngrup > 0) store_values(index.boundaries, out.EB, "EB");
  if (rq.MAT == 0) return {true, {}};
  if (index.header_records < k4D) {
    if (s.n4d > 0) pass_extra_values(file, listing, s.n4d, state.block);
    note_header(index, k4D, file);
  }
  if (index.header_records < k5D) {
    pass_pairs(file, listing, s.nmmp, state.pairs);
    note_header(index, k5D, file);
  }

  if (rq.list_reactions) return {true, list_reactions(state.pairs, rq.MAT)};

  int p1 = find_pair(state.pairs, rq.MAT, rq.MT);
  int p2 = find_pair(state.pairs, rq.MAT1, rq.MT1);
  if (variant.needs_both_pairs && (p1 == 0 || p2 == 0)) {
    write_free(listing, {"MAT/MT on the COVERX file:", rq.MAT, rq.MT, rq.MAT1, rq.MT1});
    return {};  // no matrix stored
  }
  const Pass pass{file, listing, state, variant, rq, &out, s.ngroup, p1, p2};
  pass_deviations(pass);
  return {find_matrix(pass), {}};
}

}  // namespace

CoverxResult rdcvx_regrid(CoverxState& state, const CoverxIo& io, const CoverxRequest& request,
                          const CoverxStore<float>& out) {
  return read_request(state, io.file, io.listing, kRegrid, request,
                      {out.EB, out.SD1, out.SD2, out.CV});
}

CoverxResult rdcvx_probe(CoverxState& state, const CoverxIo& io, const CoverxRequest& request,
                         const CoverxStore<double>& out) {
  return read_request(state, io.file, io.listing, kProbe, request,
                      {out.EB, out.SD1, out.SD2, out.CV});
}

namespace {

// covregrid's limits, without the warning that names a request.
constexpr Variant kWhole{kCoverxMaxBlockValues, false, false};

// Matrix i, from its 7D record on, into `matrix` (its values, of the file's
// ngroup x ngroup, in `values`).
void read_whole_matrix(CoverxState& state, CoverxFile& file, TextOut& listing, const Sizes& s,
                       int i, std::vector<double>& values, CoverxMatrix& matrix) {
  const CoverxPos at = file.position();
  matrix.offset = at.offset;
  matrix.record = at.record + 1;
  MatrixId id = read_matrix_id(file, listing, i);
  check_block_count(listing, id.nblock, s.ngroup, i);
  const Request none{0, 0, 0, 0, s.ngroup};
  const Pass whole{file, listing, state, kWhole, none, nullptr, s.ngroup};
  read_bands(whole, id.nblock, i);
  const Output CV{std::span<double>(values)};
  pass_blocks(whole, id, i, &CV);
  matrix.MAT = id.MAT;
  matrix.MT = id.MT;
  matrix.MAT1 = id.MAT1;
  matrix.MT1 = id.MT1;
  matrix.ngroup = s.ngroup;
  matrix.number = i;
  matrix.values = values;
}

}  // namespace

CoverxContents coverx_contents(CoverxState& state, CoverxFile file, TextOut& listing,
                               const std::function<void(const CoverxMatrix&)>& each) {
  state.block.resize(count(kWhole.mxkmax));
  state.index = CoverxIndex{};
  state.pairs.clear();
  state.matrices.clear();
  file.seek({});

  CoverxContents contents;
  pass_identification(file, listing);
  // The file's own group count is the one asked for.
  Sizes& s = contents.sizes;
  s = read_sizes(file, listing, kWhole, std::nullopt, kCoverxAnyGroups);
  check_matrix_groups(listing, s, s.nngrup);
  if (s.nholl > 0) contents.words = pass_words(file, listing, s.nholl);
  if (s.nngrup > 0) pass_boundaries(file, listing, s.nngrup, contents.boundaries);
  if (s.n4d > 0) pass_extra_values(file, listing, s.n4d, state.block);
  pass_pairs(file, listing, s.nmmp, state.pairs);

  const std::size_t n = count(s.ngroup);
  state.deviations.resize(2 * n);
  for (int p = 1; p <= s.nmmp; ++p) {
    std::span<float> record(state.deviations.data(), 2 * n);
    const auto half = static_cast<std::ptrdiff_t>(n);
    std::string label = read_reals(file, record, "a COVERX 6D record");
    check_label(listing, label, " 6D ", p);
    const int* triple = &state.pairs[3 * static_cast<std::size_t>(p - 1)];
    contents.pairs.push_back({triple[0], triple[1], triple[2],
                              std::vector<float>(record.begin(), record.begin() + half),
                              std::vector<float>(record.begin() + half, record.end())});
  }

  CoverxMatrix matrix;
  std::vector<double> values(n * n);
  for (int i = 1; i <= s.nmtrix; ++i) {
    read_whole_matrix(state, file, listing, s, i, values, matrix);
    each(matrix);
  }
  return contents;
}

CoverxMatrix coverx_matrix_at(CoverxState& state, CoverxFile file, TextOut& listing,
                              const CoverxSizes& sizes, const CoverxMatrix& at) {
  state.block.resize(count(kWhole.mxkmax));
  file.seek({at.offset, at.record - 1});
  std::vector<double> values(count(sizes.ngroup) * count(sizes.ngroup));
  CoverxMatrix matrix;
  read_whole_matrix(state, file, listing, sizes, at.number, values, matrix);
  return matrix;
}

}  // namespace cov::formats
