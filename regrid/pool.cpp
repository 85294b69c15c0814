#include "regrid/pool.hpp"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::regrid {

// ---------------------------------------------------------------------------
// Identifiers

PoolId PoolId::name(std::string_view name) {
  // Like a CHARACTER*4 assignment: longer names keep their first four characters.
  char chars[4] = {' ', ' ', ' ', ' '};
  std::memcpy(chars, name.data(), name.size() < 4 ? name.size() : 4);
  std::int32_t word = 0;
  std::memcpy(&word, chars, sizeof word);
  return PoolId(word);
}

PoolId PoolId::number(int n) { return PoolId(static_cast<std::int32_t>(n)); }

// Four printable characters always make a word of magnitude 10000 or more.
bool PoolId::is_number() const { return std::llabs(static_cast<long long>(word_)) < 10000; }

std::string PoolId::chars() const {
  std::string text(4, ' ');
  std::memcpy(text.data(), &word_, sizeof word_);
  return text;
}

// The pool's access to its own table.
struct PoolTable {
  static std::vector<PoolEntry>& entries(Pool& pool) { return pool.table_; }
};

namespace {

// The identifier as the item of an I4 or an A4 field.
Out id_item(PoolId id, std::string& chars) {
  if (id.is_number()) return Out(id.number());
  chars = id.chars();
  return Out(std::string_view(chars));
}

// A layout in its two forms: the identifier under I4, or under A4.
struct IdLayout {
  LayoutLiteral number;
  LayoutLiteral chars;
  LayoutLiteral pick(PoolId id) const { return id.is_number() ? number : chars; }
};

// A count shown in a message; values beyond the integer range fill the field
// with asterisks all the same.
int shown(long long value) {
  constexpr long long kMax = std::numeric_limits<int>::max();
  return static_cast<int>(value > kMax ? kMax : value < -kMax ? -kMax : value);
}

constexpr int kHeaderWords = 6;

// ---------------------------------------------------------------------------
// Messages

// An error message goes to the listing and to the second message unit.
void report(const PoolIo& io, LayoutLiteral text, std::initializer_list<Out> items) {
  write(io.listing, text, items);
  if (io.second != nullptr) write(*io.second, text, items);
}

[[noreturn]] void fail(const PoolIo& io, LayoutLiteral text,
                       std::initializer_list<Out> items = {}) {
  report(io, text, items);
  fatal_stop(io);
}

[[noreturn]] void fail_id(const PoolIo& io, const IdLayout& text, PoolId id) {
  std::string chars;
  const Out item = id_item(id, chars);
  fail(io, text.pick(id), {item});
}

// The "not defined" messages of findex and releas show the identifier as four
// characters whatever its kind.
[[noreturn]] void fail_not_defined(const PoolIo& io, LayoutLiteral text, PoolId id) {
  const std::string chars = id.chars();
  fail(io, text, {std::string_view(chars)});
}

[[noreturn]] void storage_exceeded(const PoolIo& io, long long NEED, PoolId id) {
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
  long long P;  // first word after the last kept array
  bool moved;   // whether any array changed place
};

// Drops the given-up entries and gives the kept arrays the words that follow
// each other without gaps, in their order of reservation. The arrays are not
// in the pool, so only their addresses change.
Compacted compact(Pool& pool) {
  std::vector<PoolEntry>& table = PoolTable::entries(pool);
  long long N = pool.first_data();
  std::size_t j = 0;
  bool moved = false;
  for (const PoolEntry& e : table) {
    if (e.id == PoolId::number(0)) continue;
    // Arrays are appended after the last one and compacted in order, so the
    // table is always in address order.
    if (N > e.index) throw std::logic_error("pool table out of address order");
    if (e.index != N) moved = true;
    table[j++] = PoolEntry{e.id, static_cast<int>(N), e.length};
    N += e.length;
  }
  table.resize(j);
  return Compacted{N, moved};
}

// The words not held by any array: what a request for all remaining words gets.
long long free_words(const Pool& pool, long long U) {
  return pool.NTOT() - U - (pool.first_data() - 1) - 1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The routines

void storag(int NTOT, int NIDMX, int trace, Pool& pool, const PoolIo& io) {
  const long long table_end = 3LL * NIDMX + kHeaderWords;
  if (NTOT < table_end) fail(io, "(/,' ***ERROR IN STORAG***STORAGE EXCEEDED.')");
  pool.NTOT_ = NTOT;
  pool.NIDMX_ = NIDMX;
  pool.trace_ = trace;
  pool.table_.clear();
  if (trace == 0) write(io.listing, "(/,61X,'STORAGE ',I3,'/',I6)", {NIDMX, NTOT});
}

PoolEntry reserv(PoolId id, int length, Pool& pool, const PoolIo& io) {
  static constexpr IdLayout kAlreadyDefined{
      "(/,' ***ERROR IN RESERV***ID ',I4,' ALREADY DEFINED.')",
      "(/,' ***ERROR IN RESERV***ID ',A4,' ALREADY DEFINED.')"};
  static constexpr IdLayout kTrace{"(61X,'ID ',I4,1X,I3,'/',I6,' NWORDS=',I6,' INDEX=',I6)",
                                   "(61X,'ID ',A4,1X,I3,'/',I6,' NWORDS=',I6,' INDEX=',I6)"};

  std::vector<PoolEntry>& table = PoolTable::entries(pool);
  long long L = length;
  if (L == 0) fail(io, "(/,' ***ERROR IN RESERV***REQUESTED RESERVE OF ZERO WORDS.')");

  // U: words held by the arrays in the table; A: entries in use.
  long long U = 0;
  int A = 0;
  for (const PoolEntry& e : table) {
    if (e.id == id) fail_id(io, kAlreadyDefined, id);
    U += e.length;
    if (!(e.id == PoolId::number(0))) ++A;
  }
  long long P = pool.first_data();
  if (!table.empty()) P = static_cast<long long>(table.back().index) + table.back().length;

  // A negative length asks for every word still free.
  const auto take_all_if_asked = [&] {
    if (L < 0) L = free_words(pool, U);
    if (L < 1) storage_exceeded(io, L < 0 ? -L : L, id);
  };

  const int NIDMX = pool.NIDMX();
  bool must_compact = static_cast<int>(table.size()) >= NIDMX;
  if (!must_compact) {
    take_all_if_asked();
    must_compact = P + L > pool.NTOT();
  }
  if (must_compact) {
    const Compacted c = compact(pool);
    P = c.P;
    take_all_if_asked();
    if (P + L > pool.NTOT()) storage_exceeded(io, P + L - pool.NTOT(), id);
    if (static_cast<int>(table.size()) >= NIDMX) {
      fail(io, "(/,' ***ERROR IN RESERV***EXCEEDED MAXIMUM NUMBER OF ','ID-S.')");
    }
    if (c.moved) write(io.listing, "(69X,'REPACKING')", {});
  }

  // Append the new array after the last one.
  const PoolEntry entry{id, static_cast<int>(P), static_cast<int>(L)};
  table.push_back(entry);
  if (pool.tracing()) {
    std::string chars;
    const Out item = id_item(id, chars);
    write(io.listing, kTrace.pick(id),
          {item, A + 1, static_cast<int>(U + L), static_cast<int>(L), static_cast<int>(P)});
  }
  return entry;
}

int findex(PoolId id, const Pool& pool, const PoolIo& io) {
  for (const PoolEntry& e : pool.entries()) {
    if (e.id == id) return e.index;
  }
  fail_not_defined(io, "(/,' ***ERROR IN FINDEX***ID ',A4,' NOT DEFINED.')", id);
}

// A count larger than the length of the array is the attempt to release more
// words than stored, as the message says; an array left with no words frees
// its entry.
void releas(PoolId id, int count, Pool& pool, const PoolIo& io) {
  static constexpr IdLayout kTrace{"(61X,'RELEASED ',I4,5X,I6)", "(61X,'RELEASED ',A4,5X,I6)"};

  std::vector<PoolEntry>& table = PoolTable::entries(pool);
  if (pool.tracing()) {
    std::string chars;
    const Out item = id_item(id, chars);
    write(io.listing, kTrace.pick(id), {item, count});
  }

  if (id == PoolId::number(0) && count == -1) {
    table.clear();
    return;
  }

  std::size_t k = 0;
  while (k < table.size() && !(table[k].id == id)) ++k;
  if (k == table.size()) {
    fail_not_defined(io, "(/,' ***ERROR IN RELEAS***ID ',A4,' NOT DEFINED.')", id);
  }

  if (count == -1) {
    table.resize(k);
    return;
  }

  // Giving back a negative number of words would grow the array over its
  // neighbours.
  if (count < 0) fail(io, "(/,' ***ERROR IN RELEAS***NEGATIVE NUMBER OF WORDS TO RELEASE.')");
  PoolEntry& e = table[k];
  if (e.length < count) {
    fail(io, "(/,' ***ERROR IN RELEAS***ATTEMPT TO RELEASE MORE WORDS ','THAN STORED.')");
  }
  e.length -= count;
  if (e.length == 0) e.id = PoolId::number(0);
  if (e.length == 0 && k + 1 == table.size()) table.pop_back();
}

void arindx(const Pool& pool, const PoolIo& io) {
  static const Layout kNumberLine("(1X,2I6,2I8)");
  static const Layout kCharsLine("(1X,I6,2X,A4,2I8)");

  write(io.listing, "(/,/,/,' INDEX OF STORED ARRAYS ',/,'     NR','    ID',' ADDRESS','   WORDS')",
        {});
  int k = 0;
  for (const PoolEntry& e : pool.entries()) {
    ++k;
    if (e.id.is_number()) {
      write(io.listing, kNumberLine, {k, e.id.number(), e.index, e.length});
    } else {
      const std::string chars = e.id.chars();
      write(io.listing, kCharsLine, {k, std::string_view(chars), e.index, e.length});
    }
  }
}

void fatal_stop(const PoolIo& io) {
  write(io.listing, "(' ***FATAL')", {});
  if (io.second != nullptr) write(*io.second, "(' ***FATAL')", {});
  stop("***FATAL");
}

}  // namespace cov::regrid
