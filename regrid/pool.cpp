#include "regrid/pool.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "records/layout.hpp"
#include "records/stop.hpp"

namespace cov::regrid {

// ---------------------------------------------------------------------------
// Pool words

Word& Pool::word(int n) {
  if (n < 1 || static_cast<std::size_t>(n) > words_.size()) {
    throw std::out_of_range("pool word " + std::to_string(n) + " outside a pool of " +
                            std::to_string(words_.size()) + " words");
  }
  return words_[static_cast<std::size_t>(n) - 1];
}

std::span<Word> Pool::range(int index, int length) {
  const bool inside =
      index >= 1 && length >= 0 &&
      static_cast<std::size_t>(index) - 1 + static_cast<std::size_t>(length) <= words_.size();
  if (!inside) {
    throw std::out_of_range("pool words " + std::to_string(index) + " to " +
                            std::to_string(static_cast<long long>(index) + length - 1) +
                            " outside a pool of " + std::to_string(words_.size()) + " words");
  }
  return std::span<Word>(words_).subspan(static_cast<std::size_t>(index) - 1,
                                         static_cast<std::size_t>(length));
}

RealView Pool::reals(int index, int length) {
  const std::span<Word> words = range(index, length);
  return RealView(words.data(), words.size());
}

IntView Pool::ints(int index, int length) {
  const std::span<Word> words = range(index, length);
  return IntView(words.data(), words.size());
}

// ---------------------------------------------------------------------------
// Identifiers

Word pool_id(std::string_view name) {
  // Like a CHARACTER*4 assignment: longer names keep their first four characters.
  char chars[4] = {' ', ' ', ' ', ' '};
  std::memcpy(chars, name.data(), name.size() < 4 ? name.size() : 4);
  Word id = 0;
  std::memcpy(&id, chars, sizeof id);
  return id;
}

Word pool_id(int number) {
  return std::bit_cast<Word>(static_cast<std::int32_t>(number));
}

namespace {

// A word is a numeric identifier when its magnitude is below 10000; four
// printable characters always give a larger one.
bool is_number(Word id) {
  const long long value = std::bit_cast<std::int32_t>(id);
  return std::llabs(value) < 10000;
}

int as_number(Word id) {
  return std::bit_cast<std::int32_t>(id);
}

// The identifier's four bytes as characters, lowest-addressed byte first.
std::string as_chars(Word id) {
  std::string text(4, ' ');
  std::memcpy(text.data(), &id, sizeof id);
  return text;
}

// The identifier as the item of an I4 or an A4 field.
Out id_item(Word id, std::string& chars) {
  if (is_number(id)) return Out(as_number(id));
  chars = as_chars(id);
  return Out(std::string_view(chars));
}

// A layout in its two forms: the identifier under I4, or under A4.
struct IdLayout {
  std::string_view number;
  std::string_view chars;
  std::string_view pick(Word id) const { return is_number(id) ? number : chars; }
};

// A count shown in a message; values beyond the integer range fill the field
// with asterisks all the same.
int shown(long long value) {
  constexpr long long kMax = std::numeric_limits<int>::max();
  return static_cast<int>(value > kMax ? kMax : value < -kMax ? -kMax : value);
}

// ---------------------------------------------------------------------------
// Header and index table

constexpr int kWordNTOT = 1;
constexpr int kWordNIDMX = 2;
constexpr int kWordNID = 3;
constexpr int kWordTrace = 4;
constexpr int kHeaderWords = 6;

struct Header {
  int NTOT;
  int NIDMX;
  int NID;
  int trace;
  bool tracing() const { return trace == 0; }
  // First word of the data area, right after the index table.
  long long first_data() const { return 3LL * NIDMX + kHeaderWords + 1; }
};

Header header(Pool& pool) {
  return Header{pool.int_word(kWordNTOT), pool.int_word(kWordNIDMX), pool.int_word(kWordNID),
                pool.int_word(kWordTrace)};
}

struct Entry {
  Word id;
  int index;
  int length;
};

int entry_word(int k) {
  return 3 * k + 4;
}

Entry entry(Pool& pool, int k) {
  const int w = entry_word(k);
  return Entry{pool.word(w), pool.int_word(w + 1), pool.int_word(w + 2)};
}

void set_entry(Pool& pool, int k, const Entry& e) {
  const int w = entry_word(k);
  pool.word(w) = e.id;
  pool.set_int_word(w + 1, e.index);
  pool.set_int_word(w + 2, e.length);
}

void clear_entries(Pool& pool, int first, int last) {
  for (int k = first; k <= last; ++k) set_entry(pool, k, Entry{0, 0, 0});
}

void set_NID(Pool& pool, int NID) {
  pool.set_int_word(kWordNID, NID);
}

// ---------------------------------------------------------------------------
// Messages

// An error message goes to the listing and to the second message unit.
void report(const PoolIo& io, std::string_view text, std::initializer_list<Out> items) {
  write(io.listing, text, items);
  if (io.second != nullptr) write(*io.second, text, items);
}

[[noreturn]] void fail(const PoolIo& io, std::string_view text,
                       std::initializer_list<Out> items = {}) {
  report(io, text, items);
  errror(io);
}

[[noreturn]] void fail_id(const PoolIo& io, const IdLayout& text, Word id) {
  std::string chars;
  const Out item = id_item(id, chars);
  fail(io, text.pick(id), {item});
}

// The "not defined" messages of findex and releas show the identifier as four
// characters whatever its kind.
[[noreturn]] void fail_not_defined(const PoolIo& io, std::string_view text, Word id) {
  const std::string chars = as_chars(id);
  fail(io, text, {std::string_view(chars)});
}

[[noreturn]] void storage_exceeded(const PoolIo& io, long long NEED, Word id) {
  static constexpr IdLayout kStorage{
      "(/,' ***ERROR IN RESERV***STORAGE EXCEEDED.',/,4X,'NEED ',I6,' MORE WORDS FOR ID ',I4,"
      "'.')",
      "(/,' ***ERROR IN RESERV***STORAGE EXCEEDED.',/,4X,'NEED ',I6,' MORE WORDS FOR ID ',A4,"
      "'.')"};
  std::string chars;
  const Out item = id_item(id, chars);
  fail(io, kStorage.pick(id), {shown(NEED), item});
}

// ---------------------------------------------------------------------------
// Compaction

struct Compacted {
  int NID;      // entries kept
  long long P;  // first word after the last kept array
  bool moved;   // whether any array changed place
};

// Drops the free entries and moves the kept arrays down so that they follow
// each other without gaps, in their order of reservation.
Compacted compact(Pool& pool, const Header& h, const PoolIo& io) {
  long long N = h.first_data();
  int j = 0;
  bool moved = false;
  for (int k = 1; k <= h.NID; ++k) {
    const Entry e = entry(pool, k);
    if (e.id == 0) continue;
    ++j;
    if (e.index != N) {
      if (N > e.index) fail(io, "(/,' ***ERROR IN RESERV***POINTER SEQUENCE ERROR.')");
      const std::span<Word> from = pool.range(e.index, e.length);
      const std::span<Word> to = pool.range(static_cast<int>(N), e.length);
      move(from.data(), to.data(), e.length);
      moved = true;
    }
    set_entry(pool, j, Entry{e.id, static_cast<int>(N), e.length});
    N += e.length;
  }
  // The entries given up by the compaction are left clear.
  clear_entries(pool, j + 1, h.NID);
  set_NID(pool, j);
  return Compacted{j, N, moved};
}

// The words not held by any array: what a request for all remaining words gets.
long long free_words(const Header& h, long long U) {
  return h.NTOT - U - (h.first_data() - 1) - 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The routines

void storag(int NTOT, int NIDMX, int trace, Pool& pool, const PoolIo& io) {
  const long long table_end = 3LL * NIDMX + kHeaderWords;
  if (NTOT < table_end) fail(io, "(/,' ***ERROR IN STORAG***STORAGE EXCEEDED.')");
  if (NTOT > 0 && static_cast<std::size_t>(NTOT) > pool.capacity()) {
    throw std::length_error("pool of " + std::to_string(NTOT) + " words set up in an array of " +
                            std::to_string(pool.capacity()) + " words");
  }

  pool.set_int_word(kWordNTOT, NTOT);
  pool.set_int_word(kWordNIDMX, NIDMX);
  pool.set_int_word(kWordNID, 0);
  pool.set_int_word(kWordTrace, trace);
  pool.set_int_word(5, 0);
  pool.set_int_word(6, 0);
  for (long long w = kHeaderWords + 1; w <= table_end; ++w) pool.word(static_cast<int>(w)) = 0;

  if (trace == 0) write(io.listing, "(/,61X,'STORAGE ',I3,'/',I6)", {NIDMX, NTOT});
}

void reserv(Word id, int& length, int& index, Pool& pool, const PoolIo& io) {
  static constexpr IdLayout kAlreadyDefined{
      "(/,' ***ERROR IN RESERV***ID ',I4,' ALREADY DEFINED.')",
      "(/,' ***ERROR IN RESERV***ID ',A4,' ALREADY DEFINED.')"};
  static constexpr IdLayout kTrace{"(61X,'ID ',I4,1X,I3,'/',I6,' NWORDS=',I6,' INDEX=',I6)",
                                   "(61X,'ID ',A4,1X,I3,'/',I6,' NWORDS=',I6,' INDEX=',I6)"};

  Header h = header(pool);
  long long L = length;
  if (L == 0) fail(io, "(/,' ***ERROR IN RESERV***REQUESTED RESERVE OF ZERO WORDS.')");

  // U: words held by the arrays in the table; A: entries in use.
  long long U = 0;
  int A = 0;
  for (int k = 1; k <= h.NID; ++k) {
    const Entry e = entry(pool, k);
    if (e.id == id) fail_id(io, kAlreadyDefined, id);
    U += e.length;
    if (e.id != 0) ++A;
  }
  long long P = h.first_data();
  if (h.NID > 0) {
    const Entry last = entry(pool, h.NID);
    P = static_cast<long long>(last.index) + last.length;
  }

  // A negative length asks for every word still free.
  const auto take_all_if_asked = [&] {
    if (L < 0) {
      L = free_words(h, U);
      length = static_cast<int>(L);
    }
    if (L < 1) storage_exceeded(io, L < 0 ? -L : L, id);
  };

  bool must_compact = h.NID >= h.NIDMX;
  if (!must_compact) {
    take_all_if_asked();
    must_compact = P + L > h.NTOT;
  }
  if (must_compact) {
    const Compacted c = compact(pool, h, io);
    h.NID = c.NID;
    P = c.P;
    take_all_if_asked();
    if (P + L > h.NTOT) storage_exceeded(io, P + L - h.NTOT, id);
    if (h.NID >= h.NIDMX) {
      fail(io, "(/,' ***ERROR IN RESERV***EXCEEDED MAXIMUM NUMBER OF ','ID-S.')");
    }
    if (c.moved) write(io.listing, "(69X,'REPACKING')", {});
  }

  // Append the new array after the last one.
  const int NID = h.NID + 1;
  set_entry(pool, NID, Entry{id, static_cast<int>(P), static_cast<int>(L)});
  set_NID(pool, NID);
  index = static_cast<int>(P);
  if (h.tracing()) {
    std::string chars;
    const Out item = id_item(id, chars);
    write(io.listing, kTrace.pick(id),
          {item, A + 1, static_cast<int>(U + L), static_cast<int>(L), static_cast<int>(P)});
  }
}

void findex(Word id, int& index, Pool& pool, const PoolIo& io) {
  const Header h = header(pool);
  for (int k = 1; k <= h.NID; ++k) {
    const Entry e = entry(pool, k);
    if (e.id == id) {
      index = e.index;
      return;
    }
  }
  fail_not_defined(io, "(/,' ***ERROR IN FINDEX***ID ',A4,' NOT DEFINED.')", id);
}

// A count of -1 releases the array and every array reserved after it (with
// identifier 0: every array). Any other count is the number of words given
// back from the end of the array: its length drops by the count, and an array
// left with no words frees its entry. So a count larger than the length is
// the attempt to release more words than stored, as the message says.
void releas(Word id, int count, Pool& pool, const PoolIo& io) {
  static constexpr IdLayout kTrace{"(61X,'RELEASED ',I4,5X,I6)", "(61X,'RELEASED ',A4,5X,I6)"};

  const Header h = header(pool);
  if (h.tracing()) {
    std::string chars;
    const Out item = id_item(id, chars);
    write(io.listing, kTrace.pick(id), {item, count});
  }

  if (id == 0 && count == -1) {
    clear_entries(pool, 1, h.NID);
    set_NID(pool, 0);
    return;
  }

  int k = 1;
  while (k <= h.NID && entry(pool, k).id != id) ++k;
  if (k > h.NID) fail_not_defined(io, "(/,' ***ERROR IN RELEAS***ID ',A4,' NOT DEFINED.')", id);

  if (count == -1) {
    clear_entries(pool, k, h.NID);
    set_NID(pool, k - 1);
    return;
  }

  // Giving back a negative number of words would grow the array over its
  // neighbours.
  if (count < 0) fail(io, "(/,' ***ERROR IN RELEAS***NEGATIVE NUMBER OF WORDS TO RELEASE.')");
  Entry e = entry(pool, k);
  if (e.length < count) {
    fail(io, "(/,' ***ERROR IN RELEAS***ATTEMPT TO RELEASE MORE WORDS ','THAN STORED.')");
  }
  e.length -= count;
  if (e.length == 0) e.id = 0;
  set_entry(pool, k, e);
  if (e.length == 0 && k == h.NID) {
    clear_entries(pool, k, k);
    set_NID(pool, h.NID - 1);
  }
}

void arindx(Pool& pool, const PoolIo& io) {
  static const Layout kNumberLine("(1X,2I6,2I8)");
  static const Layout kCharsLine("(1X,I6,2X,A4,2I8)");

  write(io.listing, "(/,/,/,' INDEX OF STORED ARRAYS ',/,'     NR','    ID',' ADDRESS','   WORDS')",
        {});
  const Header h = header(pool);
  for (int k = 1; k <= h.NID; ++k) {
    const Entry e = entry(pool, k);
    if (is_number(e.id)) {
      write(io.listing, kNumberLine, {k, as_number(e.id), e.index, e.length});
    } else {
      const std::string chars = as_chars(e.id);
      write(io.listing, kCharsLine, {k, std::string_view(chars), e.index, e.length});
    }
  }
}

void move(const Word* source, Word* destination, int count) {
  for (int i = 0; i < count; ++i) destination[i] = source[i];
}

void errror(const PoolIo& io) {
  write(io.listing, "(' ***FATAL')", {});
  if (io.second != nullptr) write(*io.second, "(' ***FATAL')", {});
  stop("***FATAL");
}

}  // namespace cov::regrid
