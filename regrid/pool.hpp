// The work-array pool of covregrid: one fixed array of 4-byte words whose first
// words hold a header and an index table of named arrays. Arrays are reserved
// by identifier, found again by identifier, and handed out as typed views.
// Every misuse prints its message on the listing and ends the run ("***FATAL").
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "records/text_io.hpp"
#include "records/words.hpp"

namespace cov::regrid {

// Where the pool writes: the listing unit, and the second message unit when
// it has one (the driver has none).
struct PoolIo {
  TextOut& listing;
  TextOut* second = nullptr;
};

class Pool {
 public:
  explicit Pool(std::size_t words) : words_(words, 0) {}

  std::size_t capacity() const { return words_.size(); }
  // Pool word n, counted from 1 as the pool's own bookkeeping counts them.
  Word& word(int n);
  std::int32_t int_word(int n) { return std::bit_cast<std::int32_t>(word(n)); }
  void set_int_word(int n, std::int32_t v) { word(n) = std::bit_cast<Word>(v); }
  // The `length` words from pool word `index` on; a range outside the pool is a
  // program error, never a stray access.
  std::span<Word> range(int index, int length);
  // The array of `length` words whose first word is pool word `index`.
  RealView reals(int index, int length);
  IntView ints(int index, int length);

 private:
  std::vector<Word> words_;
};

// A character identifier: four characters packed into the word, the first in
// the lowest-addressed byte, padded with blanks ("X" is X and three blanks).
Word pool_id(std::string_view name);
// A numeric identifier (magnitude below 10000).
Word pool_id(int number);

void storag(int NTOT, int NIDMX, int trace, Pool& pool, const PoolIo& io);
// A negative length asks for all remaining words and is replaced by the number
// of words reserved.
void reserv(Word id, int& length, int& index, Pool& pool, const PoolIo& io);
void findex(Word id, int& index, Pool& pool, const PoolIo& io);
void releas(Word id, int count, Pool& pool, const PoolIo& io);
void arindx(Pool& pool, const PoolIo& io);
// Copies `count` words, first word first.
void move(const Word* source, Word* destination, int count);
[[noreturn]] void errror(const PoolIo& io);

}  // namespace cov::regrid
