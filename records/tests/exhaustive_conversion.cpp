// The exhaustive check of the number conversion of 4-byte reals, run on
// demand (minutes on all cores; not part of the test suite nor of the
// default build: cmake --build build --target exhaustive_conversion):
//
//   build/records/exhaustive_conversion [THREADS]
//
// For every one of the 2^32 bit patterns it writes the value under each E
// field that the programs write 4-byte reals with, through the layout
// engine's path, and compares the text with the field built from
// std::to_chars of the same precision (the exact binary value rounded to
// nearest, ties to even). It also reads back, with the fast read path and
// with std::from_chars, the shortest form of the value and the text of three
// of those fields (1PE13.5, 1PE10.3, 1PE15.7; also as a fixed-column field
// reads them, with the blanks before the value in the field, and at the
// places the E code gives the parts of a field it writes), and compares
// the results bit for bit. Prints the counts and the first differences; the
// status is 1 when there is any.
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "records/decimal.hpp"
#include "records/numbers.hpp"
#include "records/tests/expo_reference.hpp"

namespace {

struct EField {
  int w, d;
};
// 1PE13.5: the matrix listing and the vector tables; 1PE10.3 and 1PE10.2: the
// case echoes; 1PE12.5: the correlation warnings; 1PE15.7: free-form output.
constexpr EField kFields[] = {{13, 5}, {10, 3}, {10, 2}, {12, 5}, {15, 7}};

struct Counts {
  std::atomic<std::uint64_t> fields{0}, field_differences{0}, reads{0}, read_differences{0},
      fast_reads{0};
};

std::mutex report_lock;
int reported = 0;

void report(const char* what, std::uint32_t bits, const std::string& got, const std::string& want) {
  std::lock_guard<std::mutex> lock(report_lock);
  if (reported++ < 20) {
    std::printf("%s, bits %08x: got '%s', expected '%s'\n", what, bits, got.c_str(), want.c_str());
  }
}

// Reads `text` both ways; counts and reports a difference. `field`: the
// text is a field of that E code as written, also read at its places.
void check_read(std::uint32_t bits, std::string_view text, std::uint64_t& reads,
                std::uint64_t& differences, std::uint64_t& fast, const EField* field = nullptr) {
  const char* first = text.data();
  while (*first == ' ') ++first;
  const char* last = text.data() + text.size();
  float expected = 0;
  auto r = std::from_chars(first, last, expected);
  if (r.ec != std::errc() || r.ptr != last) return;  // out of range, or asterisks
  ++reads;
  auto compare = [&](float got) {
    ++fast;
    if (std::bit_cast<std::uint32_t>(got) != std::bit_cast<std::uint32_t>(expected)) {
      ++differences;
      char g[32], e[32];
      std::snprintf(g, sizeof g, "%a", static_cast<double>(got));
      std::snprintf(e, sizeof e, "%a", static_cast<double>(expected));
      report(("read '" + std::string(text) + "'").c_str(), bits, g, e);
    }
  };
  float got = 0;
  if (cov::decimal::read_real4(first, last, got)) compare(got);  // declined: from_chars reads it
  // As a fixed-column field reads it: the usual form, with the blanks before
  // it in the field that may be loaded.
  if (first > text.data() &&
      cov::decimal::scan_usual_real4(text.data(), first, last, got) == last) {
    compare(got);
  }
  if (field && cov::decimal::expo_field_fits(text.size(), field->d) &&
      cov::decimal::read_expo_field(text.data(), text.size(), field->d, got)) {
    compare(got);
  }
}

void check_range(std::uint64_t begin, std::uint64_t end, Counts& counts) {
  std::uint64_t fields = 0, field_differences = 0, reads = 0, read_differences = 0, fast = 0;
  std::string line;
  for (std::uint64_t b = begin; b < end; ++b) {
    const std::uint32_t bits = static_cast<std::uint32_t>(b);
    const float v = std::bit_cast<float>(bits);
    for (const EField& f : kFields) {
      line.clear();
      if (cov::format_expo_single_1p_run(line, &v, 1, f.w, f.d) != 1) {
        cov::format_expo(line, v, f.w, f.d, 1, true);
      }
      ++fields;
      const std::string want = cov::testing::expo_field_reference(v, f.w, f.d);
      if (line != want) {
        ++field_differences;
        report(("1PE" + std::to_string(f.w) + "." + std::to_string(f.d)).c_str(), bits, line, want);
      }
      if (f.d == 5 && f.w == 13) check_read(bits, line, reads, read_differences, fast, &f);
      if (f.d == 3 && f.w == 10) check_read(bits, line, reads, read_differences, fast, &f);
      if (f.d == 7) check_read(bits, line, reads, read_differences, fast, &f);
    }
    if (std::isfinite(v)) {
      char buf[32];
      const char* last = std::to_chars(buf, buf + sizeof buf, v).ptr;
      check_read(bits, std::string_view(buf, static_cast<std::size_t>(last - buf)), reads,
                 read_differences, fast);
    }
  }
  counts.fields += fields;
  counts.field_differences += field_differences;
  counts.reads += reads;
  counts.read_differences += read_differences;
  counts.fast_reads += fast;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned threads = argc > 1 ? static_cast<unsigned>(std::atoi(argv[1]))
                              : std::max(1u, std::thread::hardware_concurrency());
  constexpr std::uint64_t kAll = std::uint64_t{1} << 32;
  constexpr std::uint64_t kSlice = std::uint64_t{1} << 20;
  Counts counts;
  std::atomic<std::uint64_t> next{0};
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::uint64_t at; (at = next.fetch_add(kSlice)) < kAll;) {
        check_range(at, at + kSlice, counts);
        if ((at + kSlice) % (std::uint64_t{1} << 28) == 0) {
          std::lock_guard<std::mutex> lock(report_lock);
          std::printf("%3.0f %%\n", 100.0 * static_cast<double>(at + kSlice) / kAll);
          std::fflush(stdout);
        }
      }
    });
  }
  for (std::thread& t : pool) t.join();
  std::printf(
      "bit patterns: %llu; fields written: %llu, differences: %llu; texts read: %llu "
      "(fast path %llu), differences: %llu\n",
      static_cast<unsigned long long>(kAll), static_cast<unsigned long long>(counts.fields.load()),
      static_cast<unsigned long long>(counts.field_differences.load()),
      static_cast<unsigned long long>(counts.reads.load()),
      static_cast<unsigned long long>(counts.fast_reads.load()),
      static_cast<unsigned long long>(counts.read_differences.load()));
  return counts.field_differences == 0 && counts.read_differences == 0 ? 0 : 1;
}
