// The work-array pool of covregrid, kept as bookkeeping: a pool of NTOT
// words whose first 3 * NIDMX + 6 words would hold its header and its table
// of NIDMX entries, and whose arrays follow them. The pool keeps that table
// (identifier, first word and length of every array reserved) and works out
// from it everything the listing shows: the trace lines at column 62,
// REPACKING, the messages of a misuse and the addresses that arindx lists.
// The arrays themselves are the caller's typed storage; a reservation never
// moves them. Every misuse prints its message on the listing and ends the
// run ("***FATAL").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/text_io.hpp"

namespace cov::regrid {

// Where the pool writes: the listing unit, and the second message unit when
// it has one (the driver has none).
struct PoolIo {
  TextOut& listing;
  TextOut* second = nullptr;
};

// An identifier of an array: four characters, or a number of magnitude below
// 10000. The listing shows it under I4 or A4 accordingly.
class PoolId {
 public:
  // "X" is X and three blanks; longer names keep their first four characters.
  static PoolId name(std::string_view chars);
  static PoolId number(int n);

  bool is_number() const;
  int number() const { return word_; }
  // The four characters, the first in the lowest-addressed byte of the
  // identifier's word, whatever its kind.
  std::string chars() const;

  bool operator==(const PoolId&) const = default;

 private:
  explicit PoolId(std::int32_t word) : word_(word) {}
  std::int32_t word_ = 0;  // the identifier as a pool word holds it
};

inline PoolId pool_id(std::string_view name) { return PoolId::name(name); }
inline PoolId pool_id(int number) { return PoolId::number(number); }

// One entry of the table: where an array starts (a word of the pool, counted
// from 1) and how many words it holds. An entry given up has identifier 0.
struct PoolEntry {
  PoolId id = PoolId::number(0);
  int index = 0;
  int length = 0;
};

class Pool {
 public:
  // The header that storag sets.
  int NTOT() const { return NTOT_; }
  int NIDMX() const { return NIDMX_; }
  bool tracing() const { return trace_ == 0; }
  // The NID entries of the table, entry 1 first (given-up ones included).
  std::span<const PoolEntry> entries() const { return table_; }
  // The first word of the data area, right after the table.
  long long first_data() const { return 3LL * NIDMX_ + 7; }

 private:
  friend void storag(int NTOT, int NIDMX, int trace, Pool& pool, const PoolIo& io);
  friend struct PoolTable;

  int NTOT_ = 0;
  int NIDMX_ = 0;
  int trace_ = 0;
  std::vector<PoolEntry> table_;
};

// A pool of NTOT words with room for NIDMX arrays; trace 0 lists every
// reservation and release.
void storag(int NTOT, int NIDMX, int trace, Pool& pool, const PoolIo& io);

// Reserves `length` words for `id` after the last array (the table and the
// words compacted first when either is full) and returns its entry. A
// negative length asks for every word still free.
PoolEntry reserv(PoolId id, int length, Pool& pool, const PoolIo& io);

// The first word of the array `id`.
int findex(PoolId id, const Pool& pool, const PoolIo& io);

// A count of -1 releases the array and every array reserved after it (with
// identifier 0: every array); any other count is the number of words given
// back from the end of the array.
void releas(PoolId id, int count, Pool& pool, const PoolIo& io);

// The table as the listing shows it: number, identifier, address and length.
void arindx(const Pool& pool, const PoolIo& io);

// Writes " ***FATAL" on the message units and ends the run (the system's
// errror).
[[noreturn]] void fatal_stop(const PoolIo& io);

}  // namespace cov::regrid
