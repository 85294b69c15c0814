#include "formats/boxer.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "records/column_major.hpp"
#include "records/layout.hpp"
#include "records/messages.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {

namespace {

using Request = BoxerRequest;

// Element (row, column) of the decoded matrix, both from 1 and within its
// rows and columns.
float& element(BoxerState& state, int row, int column) {
  return ColumnMajor<float>(state.decoded.elements, state.decoded.rows)(row, column);
}

// The decoded matrix made `rows` x `columns`, all zero. A box whose rows or
// columns are not positive still gets one of each, where the decoding of its
// first run would go before it stops.
void start_decoded(BoxerDecoded& d, int rows, int columns) {
  d.rows = std::max(rows, 1);
  d.columns = std::max(columns, 1);
  d.elements.assign(static_cast<std::size_t>(d.rows) * static_cast<std::size_t>(d.columns), 0.0f);
}

// The decoded matrix widened to at least `rows` x `columns`, keeping what was
// decoded.
void widen_decoded(BoxerDecoded& d, int rows, int columns) {
  if (rows <= d.rows && columns <= d.columns) return;
  BoxerDecoded wider;
  start_decoded(wider, std::max(rows, d.rows), std::max(columns, d.columns));
  for (int c = 0; c < d.columns; ++c) {
    std::copy_n(d.elements.begin() + static_cast<std::ptrdiff_t>(c) * d.rows, d.rows,
                wider.elements.begin() + static_cast<std::ptrdiff_t>(c) * wider.rows);
  }
  d = std::move(wider);
}

// Room for row `row` (from 1), of at most `most` rows: the rows grow as the
// control words reach them, twice as many at a time, so that a header
// cannot size the matrix beyond what the box's control words fill.
void reach_row(BoxerDecoded& d, int row, int most) {
  if (row > d.rows) widen_decoded(d, std::min(std::max(row, 2 * d.rows), std::max(most, row)), 0);
}

// Elements `from` to `to` of row `row` that a symmetric box set, whose
// mirror images (column, row) are still to be stored.
struct Mirrored {
  int row = 0, from = 0, to = 0;
};

// Stores the mirror images, widening the decoded matrix to hold them. A
// symmetric box sets elements on and above the diagonal only, and the boxes
// that continue it only elements of later rows, which no image falls on; so
// the images wait until the box ends or a box that is not symmetric goes on
// from it, and the rows grow with what the control words fill.
void store_mirrored(BoxerState& state, std::vector<Mirrored>& pending) {
  for (const Mirrored& m : pending) {
    widen_decoded(state.decoded, m.to, m.row);
    for (int i = m.from; i <= m.to; ++i) {
      if (i != m.row) element(state, i, m.row) = element(state, m.row, i);
    }
  }
  pending.clear();
}

// ---------------------------------------------------------------------------
// The index of the boxes met. Every header card and every box end read is
// noted; a search then passes over the boxes it has met before and cannot use
// without reading them again. Passing over such a box is what reading it would
// do: it was read in full once without a stop, and the file does not change
// during a run.

// The index describes one file; another file starts it afresh.
void bind_index(BoxerIndex& index, const TextIn& file) {
  if (index.file == &file) return;
  index = BoxerIndex{};
  index.file = &file;
}

// The entry whose header card is at `offset`, or -1.
long entry_at(const BoxerIndex& index, std::uint64_t offset) {
  auto it =
      std::lower_bound(index.boxes.begin(), index.boxes.end(), offset,
                       [](const BoxerIndexEntry& e, std::uint64_t at) { return e.offset < at; });
  if (it == index.boxes.end() || it->offset != offset) return -1;
  return static_cast<long>(it - index.boxes.begin());
}

// Whether a header card at `offset` is the box right after the indexed ones.
bool extends_index(const BoxerIndex& index, std::uint64_t offset) {
  if (index.boxes.empty()) return offset == 0;
  const BoxerIndexEntry& last = index.boxes.back();
  return last.read_in_full && last.next_offset() == offset;
}

// The keys a search of this ITYPE compares.
BoxerIndex::Keys search_keys(int ITYPE, int MAT, int MT, int MAT1, int MT1) {
  if (ITYPE == 0) return {ITYPE, MAT, 0, 0, 0};
  if (ITYPE == 1 || ITYPE == 2) return {ITYPE, MAT, MT, 0, 0};
  return {ITYPE, MAT, MT, MAT1, MT1};
}

void note_header(BoxerIndex& index, std::uint64_t offset, long record, const BoxerHeader& h) {
  long n = entry_at(index, offset);
  // ITYPE is one column (-9 to 9); any other value came from elsewhere and
  // is simply not indexed.
  if (n < 0 && extends_index(index, offset) && h.ITYPE >= -9 && h.ITYPE <= 9) {
    BoxerIndexEntry e;
    e.offset = offset;
    e.record = record;
    e.ITYPE = static_cast<std::int8_t>(h.ITYPE);
    e.MAT = h.MAT;
    e.MT = h.MT;
    e.MAT1 = h.MAT1;
    e.MT1 = h.MT1;
    index.boxes.push_back(e);
    n = static_cast<long>(index.boxes.size()) - 1;
    const auto entry = static_cast<std::uint32_t>(n);
    index.by_keys[search_keys(h.ITYPE, h.MAT, h.MT, h.MAT1, h.MT1)].push_back(entry);
    if (h.ITYPE == 9) index.end_cards.push_back(entry);
  }
  index.current = n;
}

void note_box_end(BoxerIndex& index, const TextIn& file) {
  if (index.current < 0) return;
  BoxerIndexEntry& e = index.boxes[static_cast<std::size_t>(index.current)];
  if (e.read_in_full) return;
  const std::uint64_t bytes = file.offset() - e.offset;
  const std::int64_t records = file.record_number() - e.record;
  // A box too long for the entry stays unread in full: searches read it again.
  if (bytes > UINT32_MAX || records < 0 || records > INT32_MAX) return;
  e.read_in_full = true;
  e.bytes = static_cast<std::uint32_t>(bytes);
  e.records = static_cast<std::uint32_t>(records);
}

// Moves the file past the indexed boxes, from the current position on, that
// the search would read and pass over: read in full before, not an end card,
// not matching.
void skip_known_boxes(const BoxerState& state, TextIn& file, const Request& r) {
  const BoxerIndex& index = state.index;
  const std::vector<BoxerIndexEntry>& boxes = index.boxes;
  const long first = entry_at(index, file.offset());
  if (first < 0) return;
  // The first entry from `first` on that is not read in full, an end card or
  // a match. Only the last entry can be one not read in full: the index
  // grows only past a box read in full.
  std::size_t n = boxes.back().read_in_full ? boxes.size() : boxes.size() - 1;
  auto first_from = [&](const std::vector<std::uint32_t>& entries) {
    auto it = std::lower_bound(entries.begin(), entries.end(), static_cast<std::uint32_t>(first));
    if (it != entries.end()) n = std::min<std::size_t>(n, *it);
  };
  first_from(index.end_cards);
  const auto keyed = index.by_keys.find(search_keys(r.ITYPE, r.MAT, r.MT, r.MAT1, r.MT1));
  if (keyed != index.by_keys.end()) first_from(keyed->second);
  if (n <= static_cast<std::size_t>(first)) return;
  const BoxerIndexEntry& last = boxes[n - 1];
  file.seek(last.next_offset(), static_cast<long>(last.next_record()));
}

// Reads the header card at the current position into state.header and notes
// it in the index; false at the end of the file.
bool read_header(BoxerState& state, TextIn& file) {
  const std::uint64_t offset = file.offset();
  const long record = file.record_number();
  if (!read_boxer_header(file, state.header)) {
    state.index.current = -1;
    return false;
  }
  ++state.index.cards_parsed;
  state.header_record = record + 1;
  note_header(state.index, offset, record, state.header);
  return true;
}

// A numbered stop of the reader, with where and what the number means:
// "the BOXER box ITYPE=3 MAT=1306 MT=2 MAT1=1306 MT1=2 on unit 20 (cova.lib),
// record 7: control word 2 is 0".
[[noreturn]] void stop_in_box(int code, const std::string& what, const BoxerState& state,
                              const TextIn& file) {
  const BoxerHeader& h = state.header;
  stop(code, "the BOXER box ITYPE=" + std::to_string(h.ITYPE) + " MAT=" + std::to_string(h.MAT) +
                 " MT=" + std::to_string(h.MT) + " MAT1=" + std::to_string(h.MAT1) +
                 " MT1=" + std::to_string(h.MT1) + " on " + file.describe() + ", record " +
                 std::to_string(state.header_record) + ": " + what);
}

// ---------------------------------------------------------------------------
// Reading and decoding

// The value and control lists must fit the working storage; checked before
// anything of the box is read.
void check_list_sizes(const BoxerState& state, const TextIn& file) {
  const BoxerHeader& h = state.header;
  if (h.NVAL > kBoxerMaxValues) {
    stop_in_box(3,
                "NVAL = " + std::to_string(h.NVAL) + " values, more than " +
                    std::to_string(kBoxerMaxValues),
                state, file);
  }
  if (h.NCTL > kBoxerMaxControls) {
    stop_in_box(4,
                "NCTL = " + std::to_string(h.NCTL) + " control words, more than " +
                    std::to_string(kBoxerMaxControls),
                state, file);
  }
}

// What a box's lists are read for: to decode the box (its values and control
// words kept), or only to pass over it.
enum class Lists { Kept, Passed };

// Reads the value list and the control list of the box whose header was just
// read. Every box is read in full so that the next header card is found; a
// box passed over has its fields checked as they would be read, and stops
// the run where and as that read would, but nothing is converted or kept.
void read_lists(BoxerState& state, const BoxerIo& io, Lists lists) {
  const BoxerHeader& h = state.header;
  check_list_sizes(state, io.file);
  setfor(h.NVF, h.NCF, io.listing, state.FMTV, state.FMTC);
  const bool kept = lists == Lists::Kept;
  if (h.NVAL > 0) {
    const std::size_t n = static_cast<std::size_t>(h.NVAL);
    read(io.file, layout(RuntimeLayout{state.FMTV}),
         {kept ? In(std::span<float>(state.values.data(), n)) : In::dropped_reals(n)});
  }
  if (h.NCTL > 0) {
    const std::size_t n = static_cast<std::size_t>(h.NCTL);
    read(io.file, layout(RuntimeLayout{state.FMTC}),
         {kept ? In(std::span<int>(state.controls.data(), n)) : In::dropped_ints(n)});
  }
  note_box_end(state.index, io.file);
}

// The search's comparison of a header card with a request.
bool matches(const BoxerHeader& h, const Request& r) {
  return search_keys(h.ITYPE, h.MAT, h.MT, h.MAT1, h.MT1) ==
         search_keys(r.ITYPE, r.MAT, r.MT, r.MAT1, r.MT1);
}

void check_groups(int NROW, int c, const BoxerLimit& limit, TextOut& listing) {
  const int most_rows = c == 1 ? limit.vector_rows : limit.groups;
  if (NROW <= most_rows && c <= limit.groups) return;
  stop_without_text(write_message(listing, "(/' ***ERROR IN BOXR*** NUMBER OF GROUPS EXCEEDS',I4)",
                                  {limit.groups}));
}

// Returns the message as one line (covprobe's stop shows it).
std::string write_not_found(TextOut& listing, const Request& r, bool zero_assumed) {
  if (zero_assumed) {
    return write_message(listing,
                         "(/' ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,','MT1 =',5I5/"
                         "' ****   ZERO ASSUMED   ****')",
                         {r.ITYPE, r.MAT, r.MT, r.MAT1, r.MT1});
  }
  return write_message(listing,
                       "(/' ***ERROR IN BOXR***CANNOT FIND ITYPE,MAT,MT,MAT1,','MT1 =',5I5)",
                       {r.ITYPE, r.MAT, r.MT, r.MAT1, r.MT1});
}

// A request without a material cannot name a box.
void require_material(int MAT) {
  if (MAT == 0) stop("INPUT ERROR: the BOXER reader needs a MAT number (MAT = 0 requested)");
}

// Decodes the box just read (state.header, values, controls) and the boxes that
// continue it into the decoded matrix, which has the rows and columns of
// these boxes. Returns the shape decoded.
BoxerFound decode(BoxerState& state, const BoxerIo& io, const BoxerLimit& limit) {
  int j = 1;        // current row
  int i = 0;        // current column, 0 before the first element
  long long k = 0;  // elements stored, mirrored ones included
  int a = 1;        // first row of the current box
  bool first_box = true;
  std::vector<Mirrored> mirrored;
  for (;;) {
    const BoxerHeader& h = state.header;
    const bool symmetric = h.NCOL == 0;
    const int c = symmetric ? h.NROW : h.NCOL;
    check_groups(h.NROW, c, limit, io.listing);
    // Elements that a malformed box never sets read as zero, not as what an
    // earlier request left behind. The rows come as the decoding reaches them.
    if (first_box) {
      start_decoded(state.decoded, 1, c);
    } else {
      if (!symmetric) store_mirrored(state, mirrored);
      widen_decoded(state.decoded, 0, c);
    }
    reach_row(state.decoded, j, h.NROW);
    // The elements of the current row that this box sets begin after i.
    int row_from = i + 1;
    auto note_row = [&](int to) {
      if (symmetric && row_from <= to) mirrored.push_back({j, row_from, to});
    };
    int next_value = 0;
    for (int w = 0; w < h.NCTL; ++w) {
      const int n = state.controls[static_cast<std::size_t>(w)];
      if (n == 0) stop_in_box(6, "control word " + std::to_string(w + 1) + " is 0", state, io.file);
      float value = 0.0f;
      if (n < 0) {
        if (next_value >= h.NVAL) {
          stop_in_box(7,
                      "control word " + std::to_string(w + 1) +
                          " needs more than the NVAL = " + std::to_string(h.NVAL) + " values",
                      state, io.file);
        }
        value = state.values[static_cast<std::size_t>(next_value++)];
      }
      const long long run = n < 0 ? -static_cast<long long>(n) : n;
      for (long long e = 0; e < run; ++e) {
        if (++i > c) {
          note_row(c);
          if (++j > h.NROW) {
            stop_in_box(10,
                        "control word " + std::to_string(w + 1) +
                            " runs past the last row, NROW = " + std::to_string(h.NROW),
                        state, io.file);
          }
          i = symmetric ? j : 1;
          row_from = i;
          reach_row(state.decoded, j, h.NROW);
        }
        // Indices stay within the decoded matrix: j only grows by a wrap,
        // which is checked against NROW and reached; i stays within c (or
        // is j), or is 1 when c is not positive.
        if (n > 0) value = j <= a ? 0.0f : element(state, j - 1, i);
        element(state, j, i) = value;
        ++k;
        if (symmetric && i != j) ++k;
      }
    }
    note_row(std::min(i, c));
    if (h.LCONT == 0) break;
    if (i != c) {
      stop_in_box(11, "a box continued (LCONT not 0) ends inside row " + std::to_string(j), state,
                  io.file);
    }
    if (!read_header(state, io.file)) {
      io.file.fail_end("the continuation box of a BOXER matrix");
    }
    state.continuation_label = state.header.label;
    read_lists(state, io, Lists::Kept);
    a = j + 1;
    first_box = false;
  }
  const BoxerHeader& h = state.header;
  const int c = h.NCOL == 0 ? h.NROW : h.NCOL;
  if (k != static_cast<long long>(h.NROW) * c) {
    stop_in_box(12,
                "the control words fill " + std::to_string(k) + " elements, not NROW x " +
                    "columns = " + std::to_string(static_cast<long long>(h.NROW) * c),
                state, io.file);
  }
  // The control words filled the box: its whole shape is backed by them.
  widen_decoded(state.decoded, h.NROW, c);
  store_mirrored(state, mirrored);
  return {h.NROW, c};
}

// Where element (g, s) of the result goes, and whether it all fits the room the
// caller gave. The file's group order is reversed in both indices, except for
// ITYPE 4 requests with MT1 0.
struct Placement {
  BoxerFound shape;
  long long leading;  // leading dimension of the result
  bool reversed;

  bool is_vector() const { return shape.ncol == 1; }
  long long needed() const {
    if (shape.NROW <= 0 || shape.ncol <= 0) return 0;
    return is_vector() ? shape.NROW : (shape.ncol - 1) * leading + shape.NROW;
  }
  bool fits(std::size_t room) const {
    if (shape.NROW <= 0 || shape.ncol <= 0) return true;
    if (!is_vector() && shape.NROW > leading) return false;
    return needed() <= static_cast<long long>(room);
  }
};

std::string box_name(const BoxerHeader& h) {
  return "the BOXER box ITYPE=" + std::to_string(h.ITYPE) + " MAT=" + std::to_string(h.MAT) +
         " MT=" + std::to_string(h.MT) + " MAT1=" + std::to_string(h.MAT1) +
         " MT1=" + std::to_string(h.MT1);
}

// A result larger than the caller's array is never stored.
void check_room(const Placement& p, std::size_t room, const BoxerHeader& found,
                const TextIn& file) {
  if (p.fits(room)) return;
  std::string text = "INPUT ERROR: " + box_name(found) + " on " + file.name();
  if (p.is_vector()) {
    text += " holds " + std::to_string(p.shape.NROW) + " values; there is room for " +
            std::to_string(room);
  } else {
    text += " is a " + std::to_string(p.shape.NROW) + " x " + std::to_string(p.shape.ncol) +
            " matrix; there is room for " + std::to_string(p.leading) + " rows and " +
            std::to_string(room) + " values";
  }
  stop(text);
}

template <class Put>
void store_result(BoxerState& state, const Placement& p, Put put) {
  const int NROW = p.shape.NROW;
  const int c = p.shape.ncol;
  if (p.reversed && p.is_vector()) {
    for (int g = 1; g <= NROW; ++g) {
      put(static_cast<std::size_t>(g - 1), element(state, NROW + 1 - g, 1));
    }
    return;
  }
  for (int s = 1; s <= c; ++s) {
    for (int g = 1; g <= NROW; ++g) {
      const float v = p.reversed ? element(state, NROW + 1 - g, c + 1 - s) : element(state, g, s);
      put(static_cast<std::size_t>((s - 1) * p.leading + (g - 1)), v);
    }
  }
}

bool returned_reversed(const Request& r) { return !(r.ITYPE == 4 && r.MT1 == 0); }

}  // namespace

void setfor(int NVF, int NCF, TextOut& NOUT, std::string& FMTV, std::string& FMTC) {
  if (boxer_value_code(NVF) && boxer_control_code(NCF)) {
    FMTV = boxer_layout_text(NVF);
    FMTC = boxer_layout_text(NCF);
    return;
  }
  stop_without_text(write_message(
      NOUT, "(/' ***ERROR IN SETFOR***NVF (=',I3,') OR NCF (=',I3,') IS ILLEGAL.')", {NVF, NCF}));
}

std::optional<BoxerFound> boxr_regrid(BoxerState& state, const BoxerIo& io,
                                      const BoxerRequest& request, const BoxerOutput& out) {
  require_material(request.MAT);
  bind_index(state.index, io.file);
  io.file.rewind();
  for (;;) {
    skip_known_boxes(state, io.file, request);
    if (!read_header(state, io.file) || state.header.ITYPE == 9) {
      write_not_found(io.listing, request, true);
      return std::nullopt;
    }
    const bool found = matches(state.header, request);
    read_lists(state, io, found ? Lists::Kept : Lists::Passed);
    if (found) break;
  }
  const BoxerHeader found = state.header;
  state.first_label = found.label;
  const BoxerFound shape = decode(state, io, request.limit);
  const Placement placement{shape, out.NDIM, returned_reversed(request)};
  check_room(placement, out.OUT.size(), found, io.file);
  store_result(state, placement, [&](std::size_t at, float v) { out.OUT[at] = v; });
  return shape;
}

std::span<double> BoxerProbeStore::values(std::size_t n) const {
  if (!growing_) return fixed_;
  if (growing_->size() < n) growing_->resize(n);
  return *growing_;
}

BoxerFound boxr_probe(BoxerState& state, const BoxerIo& io, const BoxerRequest& request,
                      const BoxerProbeStore& OUT) {
  require_material(request.MAT);
  // The search goes on from where the previous request left the file and
  // rewinds once at its end.
  state.rewound_once = false;
  bind_index(state.index, io.file);
  for (;;) {
    skip_known_boxes(state, io.file, request);
    if (!read_header(state, io.file)) {
      if (state.rewound_once) break;
      io.file.rewind();
      state.rewound_once = true;
      continue;
    }
    if (state.header.ITYPE == 9) break;
    const bool found = matches(state.header, request);
    read_lists(state, io, found ? Lists::Kept : Lists::Passed);
    if (found) {
      const BoxerHeader header = state.header;
      state.first_label = header.label;
      const BoxerFound shape = decode(state, io, request.limit);
      // Stored with its own row count as leading dimension, the order that the
      // checker then works with.
      const Placement placement{shape, shape.NROW, returned_reversed(request)};
      check_room(placement, OUT.room(), header, io.file);
      const std::span<double> stored = OUT.values(static_cast<std::size_t>(placement.needed()));
      store_result(state, placement, [&](std::size_t at, float v) { stored[at] = v; });
      return shape;
    }
  }
  stop_without_text(write_not_found(io.listing, request, false));
}

namespace {

// The item whose header card is next in the file; false at the end of the
// file or at a header with ITYPE 9.
bool read_item(BoxerState& state, const BoxerIo& io, BoxerItem& item) {
  item.offset = io.file.offset();
  item.record = io.file.record_number() + 1;
  if (!read_header(state, io.file) || state.header.ITYPE == 9) return false;
  read_lists(state, io, Lists::Kept);
  item.header = state.header;
  state.first_label = item.header.label;
  item.shape = decode(state, io, BoxerLimit::any());
  const int NROW = item.shape.NROW, c = item.shape.ncol;
  item.elements.resize(static_cast<std::size_t>(std::max(NROW, 0)) *
                       static_cast<std::size_t>(std::max(c, 0)));
  for (int j = 1; j <= NROW; ++j) {
    for (int i = 1; i <= c; ++i) {
      item.elements[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(c) +
                    static_cast<std::size_t>(i - 1)] = element(state, j, i);
    }
  }
  return true;
}

}  // namespace

void boxer_items(BoxerState& state, const BoxerIo& io,
                 const std::function<void(const BoxerItem&)>& each) {
  bind_index(state.index, io.file);
  io.file.rewind();
  BoxerItem item;
  while (read_item(state, io, item)) each(item);
}

BoxerItem boxer_item_at(BoxerState& state, const BoxerIo& io, std::uint64_t offset, long record) {
  bind_index(state.index, io.file);
  io.file.seek(offset, record - 1);
  BoxerItem item;
  if (!read_item(state, io, item)) {
    io.file.fail_end("the BOXER box of record " + std::to_string(record));
  }
  return item;
}

}  // namespace cov::formats
