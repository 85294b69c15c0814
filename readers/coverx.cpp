#include "readers/coverx.hpp"

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

#include "readers/coverx_file.hpp"
#include "records/layout.hpp"
#include "records/stop.hpp"

namespace cov::readers {

namespace {

// What differs between the readers of the two programs.
struct Variant {
  int mxkmax;             // values of one 9D record
  bool warns_transposed;  // covregrid names a matrix stored the other way round
  bool needs_both_pairs;  // covprobe ends a request whose pair is missing, with a line
};
constexpr Variant kRegrid{kCoverxMaxBlockValues, true, false};
constexpr Variant kProbe{kCoverxMaxBlockValuesProbe, false, true};

struct Request {
  int MAT, MT, MAT1, MT1, NG;
};

// An output array of either program: pool words (covregrid) or
// double-precision storage (covprobe). The file's values are single precision,
// so both take them exactly.
class Output {
 public:
  Output(RealView words) : words_(words), size_(words.size()) {}
  Output(std::span<double> reals) : reals_(reals.data()), size_(reals.size()) {}
  std::size_t size() const { return size_; }
  void set(std::size_t i, float value) const {
    if (reals_) {
      reals_[i] = value;
    } else {
      words_.set(i, value);
    }
  }

 private:
  RealView words_;
  double* reals_ = nullptr;
  std::size_t size_;
};

struct Outputs {
  Output EB, SD1, SD2, CV;
};

// The counts of the 1D record.
struct Sizes {
  int ngroup = 0, nngrup = 0, n4d = 0, unused = 0, nmmp = 0, nmtrix = 0, nholl = 0;
};

// The identification of a matrix (its 7D record) and the request's.
struct MatrixId {
  int MAT, MT, MAT1, MT1, nblock;
};

std::size_t count(int n) {
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

// ---------------------------------------------------------------------------
// Messages and checks

void open_message(TextOut& listing) {
  write(listing, "(/' *** error message from rdcvx ***')", {});
}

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
  write(listing,
        "(' record identification label was different.'/' label=',A,'   reading label=',A)",
        {expected, label});
  stop(902);
}

// Records that come once per pair or per matrix name it (i).
void check_label(TextOut& listing, std::string_view label, std::string_view expected, int i) {
  if (label_is(label, expected)) return;
  open_message(listing);
  write(listing,
        "(' record identification label was different.'/' label=',A,'   reading label=',A,"
        "'  i=',I4)",
        {expected, label, i});
  stop(902);
}

// A 9D record names its matrix (i) and its block (n).
void check_label(TextOut& listing, std::string_view label, std::string_view expected, int i,
                 int n) {
  if (label_is(label, expected)) return;
  open_message(listing);
  write(listing,
        "(' record identification label was different.'/' label=',A,'   reading label=',A,"
        "'  i=',I4,'  n=',I4)",
        {expected, label, i, n});
  stop(902);
}

[[noreturn]] void exceeded(TextOut& listing, std::string_view layout,
                           std::initializer_list<Out> items) {
  open_message(listing);
  write(listing, layout, items);
  stop(903);
}

// The working storage bounds every count of the 1D record that sizes a table
// or a record; nothing is read before these pass.
void check_limits(TextOut& listing, const Sizes& s, const Variant& variant) {
  if (s.ngroup > kCoverxMaxGroups || s.nngrup > kCoverxMaxGroups) {
    exceeded(listing,
             "(' number of energy group was exceeded.'/' maxgrp=',I6,'   ngroup=',I6,"
             "'   nngrup=',I6)",
             {kCoverxMaxGroups, s.ngroup, s.nngrup});
  }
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
  if (s.n4d >= variant.mxkmax) {
    exceeded(listing,
             "(' number of values in the 4D record was exceeded.'/' mxkmax=',I7,'   n4d=',I7)",
             {variant.mxkmax, s.n4d});
  }
}

// The file's group counts must be the caller's: nngrup for the boundaries,
// ngroup for the deviations and matrices, which are stored with NG rows.
[[noreturn]] void inconsistent_groups(TextOut& listing, std::string_view name, int count, int NG) {
  write_free(listing, {name, count, "ng=", NG});
  stop("inconsistent en. group number in COVERX");
}

void require_room(const Output& out, std::string_view name, std::size_t needed) {
  if (out.size() >= needed) return;
  stop("rdcvx: the output " + std::string(name) + " holds " + std::to_string(out.size()) +
       " values, the file needs " + std::to_string(needed));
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

// ---------------------------------------------------------------------------
// The records

void pass_identification(CoverxFile& file, TextOut& listing) {
  static const Layout kLayout("(A11,A6,1X,A12,1X,I6)");
  std::string label(11, ' '), hname(6, ' '), huse(12, ' ');
  int ivers = 0;
  file.read(kLayout, {label, hname, huse, ivers}, "the COVERX 0V record");
  if (label_is(label, " 0V COVERX ")) return;
  open_message(listing);
  write(listing,
        "(' first identification label was not \" 0V COVERS \".'/' label=',A,'   hname=',A,"
        "'   huse=',A,'   ivers=',I6)",
        {label, hname, huse, ivers});
  stop(902);
}

Sizes read_sizes(CoverxFile& file, TextOut& listing, const Variant& variant, int NG) {
  static const Layout kLayout("(A4,7I6)");
  std::string label(4, ' ');
  Sizes s;
  file.read(kLayout, {label, s.ngroup, s.nngrup, s.n4d, s.unused, s.nmmp, s.nmtrix, s.nholl},
            "the COVERX 1D record");
  if (s.nngrup != NG) inconsistent_groups(listing, " nngrup=", s.nngrup, NG);
  check_label(listing, label, " 1D ");
  check_limits(listing, s, variant);
  if (s.ngroup != NG || s.ngroup < 0) inconsistent_groups(listing, " ngroup=", s.ngroup, NG);
  return s;
}

void pass_words(CoverxFile& file, TextOut& listing, int nholl) {
  static const Layout kLayout("(A4,1X,11A6/(12A6))");
  std::string label(4, ' ');
  std::string words(6 * count(nholl), ' ');
  file.read(kLayout, {label, In::pieces(words, 6)}, "the COVERX 2D record");
  check_label(listing, label, " 2D ");
}

const Layout& reals_layout() {
  static const Layout kLayout("(A4,5E12.4/(6E12.4))");
  return kLayout;
}

const Layout& ints_layout() {
  static const Layout kLayout("(A4,11I6/(12I6))");
  return kLayout;
}

// 3D, 4D, 6D and 9D: a label and reals.
std::string read_reals(CoverxFile& file, std::span<float> values, std::string_view what) {
  std::string label(4, ' ');
  file.read(reals_layout(), {label, values}, what);
  return label;
}

void pass_boundaries(CoverxFile& file, TextOut& listing, int nngrup, std::span<float> into) {
  std::string label = read_reals(file, into.first(count(nngrup) + 1), "the COVERX 3D record");
  check_label(listing, label, " 3D ");
}

void pass_extra_values(CoverxFile& file, TextOut& listing, int n4d, std::span<float> scratch) {
  std::string label = read_reals(file, scratch.first(count(n4d) + 1), "the COVERX 4D record");
  check_label(listing, label, " 4D ");
}

void pass_pairs(CoverxFile& file, TextOut& listing, int nmmp, std::vector<int>& pairs) {
  pairs.assign(3 * count(nmmp), 0);
  std::string label(4, ' ');
  file.read(ints_layout(), {label, std::span<int>(pairs)}, "the COVERX 5D record");
  check_label(listing, label, " 5D ");
}

// ---------------------------------------------------------------------------
// Steps of a request

// NCAS = 0: the reactions of every pair of the material, in pair order. Only
// as many as the caller's list holds are stored; NCAS counts them all, so that
// the caller's limit check sees a list that is too long.
void list_reactions(const std::vector<int>& pairs, int MAT, CaseList cases) {
  int found = 0;
  for (std::size_t p = 0; p + 2 < pairs.size(); p += 3) {
    if (pairs[p] != MAT) continue;
    if (static_cast<std::size_t>(found) < cases.MTS2.size()) cases.MTS2[found] = pairs[p + 1];
    ++found;
  }
  cases.NCAS = found;
}

// The last pair (from 1) with this material and reaction; 0 when there is none.
int find_pair(const std::vector<int>& pairs, int MAT, int MT) {
  int found = 0;
  for (std::size_t p = 0; p + 2 < pairs.size(); p += 3) {
    if (pairs[p] == MAT && pairs[p + 1] == MT) found = static_cast<int>(p / 3) + 1;
  }
  return found;
}

void store_deviations(std::span<const float> values, const Output& out, std::string_view name) {
  require_room(out, name, values.size());
  for (std::size_t g = 0; g < values.size(); ++g) out.set(g, values[g]);
}

// A pair that is not in the pair table has no standard deviations: zero.
void zero_deviations(const Output& out, std::string_view name, int ngroup) {
  require_room(out, name, count(ngroup));
  for (std::size_t g = 0; g < count(ngroup); ++g) out.set(g, 0.0f);
}

// Every 6D record is read and checked; those of the two pairs are kept.
void pass_deviations(CoverxFile& file, TextOut& listing, CoverxState& state, const Sizes& s, int p1,
                     int p2, const Outputs& out) {
  std::span<float> record(state.deviations.data(), 2 * count(s.ngroup));
  std::span<const float> deviations = record.subspan(count(s.ngroup));
  for (int p = 1; p <= s.nmmp; ++p) {
    std::string label = read_reals(file, record, "a COVERX 6D record");
    check_label(listing, label, " 6D ", p);
    if (p == p1) store_deviations(deviations, out.SD1, "SD1");
    if (p == p2) store_deviations(deviations, out.SD2, "SD2");
  }
}

MatrixId read_matrix_id(CoverxFile& file, TextOut& listing, int i) {
  static const Layout kLayout("(A4,5I6)");
  std::string label(4, ' ');
  MatrixId id{};
  file.read(kLayout, {label, id.MAT, id.MT, id.MAT1, id.MT1, id.nblock}, "a COVERX 7D record");
  check_label(listing, label, " 7D ", i);
  return id;
}

// A band that does not lie within the groups is refused: B(g) = 1 and
// B(g) = ngroup are placed whatever D(g) says, any other band from row
// g - D(g) + 1 on.
void check_band(TextOut& listing, int g, int b, int d, int ngroup, int i) {
  bool inside = b == 0 || b == 1 || b == ngroup ||
                (b > 1 && b < ngroup && g - d + 1 >= 1 && g - d + b <= ngroup);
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
        {static_cast<int>(covered), ngroup, i});
  stop("inconsistent matrix blocks in COVERX");
}

// 8D: B(g) and D(g) interleaved, then one group count per block.
void read_bands(CoverxFile& file, TextOut& listing, CoverxState& state, int ngroup, int nblock,
                int i) {
  std::vector<int>& record = state.bands_record;
  record.assign(2 * count(ngroup) + count(nblock), 0);
  std::string label(4, ' ');
  file.read(ints_layout(), {label, std::span<int>(record)}, "a COVERX 8D record");
  check_label(listing, label, " 8D ", i);
  state.band.assign(count(ngroup), 0);
  state.diagonal.assign(count(ngroup), 0);
  for (std::size_t g = 0; g < count(ngroup); ++g) {
    state.band[g] = record[2 * g];
    state.diagonal[g] = record[2 * g + 1];
    check_band(listing, static_cast<int>(g) + 1, state.band[g], state.diagonal[g], ngroup, i);
  }
  state.block_groups.assign(record.begin() + 2 * count(ngroup), record.end());
  check_block_groups(listing, state.block_groups, ngroup, i);
}

bool is_requested(const MatrixId& id, const Request& rq) {
  return id.MAT == rq.MAT && id.MT == rq.MT && id.MAT1 == rq.MAT1 && id.MT1 == rq.MT1;
}

// The matrix of the request stored the other way round is not transposed;
// covregrid says that it is there, naming its first reaction.
void warn_if_transposed(TextOut& listing, const MatrixId& id, const Request& rq,
                        const Variant& variant) {
  if (!variant.warns_transposed) return;
  if (id.MAT == rq.MAT && id.MT == rq.MT1 && id.MAT1 == rq.MAT1 && id.MT1 == rq.MT &&
      rq.MT != rq.MT1) {
    write_free(listing, {"WARNING: Covariance MT", id.MT, "available but not considered !"});
  }
}

// Columns first ... first + groups - 1 (from 1) of CV from the bands of one block.
void unpack_block(const CoverxState& state, std::span<const float> values, int first, int groups,
                  int ngroup, const Output& CV) {
  std::size_t k = 0;
  std::size_t n = count(ngroup);
  for (int g = first; g < first + groups; ++g) {
    int b = state.band[g - 1];
    int d = state.diagonal[g - 1];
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
void pass_blocks(CoverxFile& file, TextOut& listing, CoverxState& state, const Variant& variant,
                 const MatrixId& id, int i, int ngroup, const Request& rq, const Output* CV) {
  int first = 1;
  for (int n = 1; n <= id.nblock; ++n) {
    int groups = state.block_groups[static_cast<std::size_t>(n - 1)];
    int kmax = 0;
    for (int g = first; g < first + groups; ++g) kmax += state.band[g - 1];
    if (kmax > variant.mxkmax) {
      exceeded(listing,
               "(' number of covariance data in a block was exceeded.'/' mxkmax=',I7,"
               "'   kmax=',I7)",
               {variant.mxkmax, kmax});
    }
    std::span<float> values(state.block.data(), count(kmax));
    std::string label = read_reals(file, values, "a COVERX 9D record");
    check_label(listing, label, " 9D ", i, n);
    if (n == 1) warn_if_transposed(listing, id, rq, variant);
    if (CV) unpack_block(state, values, first, groups, ngroup, *CV);
    first += groups;
  }
}

// Reads the matrices up to the requested one and unpacks it; false when the
// file does not hold it.
bool find_matrix(CoverxFile& file, TextOut& listing, CoverxState& state, const Variant& variant,
                 const Sizes& s, const Request& rq, int p1, int p2, const Outputs& out) {
  for (int i = 1; i <= s.nmtrix; ++i) {
    MatrixId id = read_matrix_id(file, listing, i);
    check_block_count(listing, id.nblock, s.ngroup, i);
    read_bands(file, listing, state, s.ngroup, id.nblock, i);
    bool requested = is_requested(id, rq);
    if (requested) {
      require_room(out.CV, "CV", count(s.ngroup) * count(s.ngroup));
      if (p1 == 0) zero_deviations(out.SD1, "SD1", s.ngroup);
      if (p2 == 0) zero_deviations(out.SD2, "SD2", s.ngroup);
    }
    pass_blocks(file, listing, state, variant, id, i, s.ngroup, rq, requested ? &out.CV : nullptr);
    if (requested) return true;
  }
  return false;
}

// One request of either program; returns IFLAG.
int read_request(CoverxState& state, CoverxFile& file, TextOut& listing, const Variant& variant,
                 CaseList cases, const Request& rq, const Outputs& out) {
  state.block.resize(count(variant.mxkmax));
  state.deviations.resize(2 * kCoverxMaxGroups);

  file.seek({});
  pass_identification(file, listing);
  Sizes s = read_sizes(file, listing, variant, rq.NG);
  if (s.nholl > 0) pass_words(file, listing, s.nholl);
  if (s.nngrup > 0) {
    std::span<float> boundaries(state.block.data(), count(s.nngrup) + 1);
    pass_boundaries(file, listing, s.nngrup, boundaries);
    store_deviations(boundaries, out.EB, "EB");
  }
  if (rq.MAT == 0) return 0;
  if (s.n4d > 0) pass_extra_values(file, listing, s.n4d, state.block);
  pass_pairs(file, listing, s.nmmp, state.pairs);

  if (cases.NCAS == 0) {
    list_reactions(state.pairs, rq.MAT, cases);
    return 0;
  }

  int p1 = find_pair(state.pairs, rq.MAT, rq.MT);
  int p2 = find_pair(state.pairs, rq.MAT1, rq.MT1);
  if (variant.needs_both_pairs && (p1 == 0 || p2 == 0)) {
    write_free(listing, {"MAT/MT on the COVERX file:", rq.MAT, rq.MT, rq.MAT1, rq.MT1});
    return 0;
  }
  pass_deviations(file, listing, state, s, p1, p2, out);
  return find_matrix(file, listing, state, variant, s, rq, p1, p2, out) ? 0 : 1;
}

}  // namespace

void rdcvx(CoverxState& state, const CoverxIo& io, int IBOX, CaseList cases, int MAT, int MT,
           int MAT1, int MT1, int NG, RealView EB, RealView SD1, RealView SD2, RealView CV,
           int& IFLAG) {
  IFLAG = 0;
  TextIn* text = IBOX == 1 ? io.text : nullptr;
  BinaryIn* binary = IBOX == 1 ? nullptr : io.binary;
  if (!text && !binary) stop("rdcvx: the COVERX file is not open in the form IBOX asks for");
  CoverxFile file = text ? CoverxFile(*text) : CoverxFile(*binary);
  IFLAG = read_request(state, file, io.listing, kRegrid, cases, {MAT, MT, MAT1, MT1, NG},
                       {EB, SD1, SD2, CV});
}

void rdcvx(CoverxState& state, TextIn& file, TextOut& listing, CaseList cases, int MAT, int MT,
           int MAT1, int MT1, int NG, std::span<double> EB, std::span<double> SD1,
           std::span<double> SD2, std::span<double> CV) {
  CoverxFile coverx(file);
  read_request(state, coverx, listing, kProbe, cases, {MAT, MT, MAT1, MT1, NG}, {EB, SD1, SD2, CV});
}

}  // namespace cov::readers
