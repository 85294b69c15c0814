// Free-form reads (cov::read_free) of fuzzed text. The first three bytes choose
// the item list of every read: byte 0 the number of single items (low four
// bits, 1 to 16) and whether an array of 300 items follows (bit 4: ints when
// bit 5 is set, reals otherwise); bytes 1 and 2 say which single items are
// integers. The rest is the deck, read until its end or a stop.
#include <array>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "fuzz/support.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const int singles = (data[0] & 0x0F) + 1;
  const bool with_array = (data[0] & 0x10) != 0;
  const bool array_of_ints = (data[0] & 0x20) != 0;
  const unsigned int_mask = data[1] | (data[2] << 8);
  auto deck = cov::TextIn::from_memory(std::string(cov::fuzz::as_text(data + 3, size - 3)),
                                       "standard input", 5);

  std::array<int, 16> ints{};
  std::array<float, 16> reals{};
  std::vector<int> int_array(300);
  std::vector<double> real_array(300);
  std::vector<cov::In> items;
  for (int k = 0; k < singles; ++k) {
    if (int_mask & (1u << k)) {
      items.emplace_back(ints[static_cast<std::size_t>(k)]);
    } else {
      items.emplace_back(reals[static_cast<std::size_t>(k)]);
    }
  }
  if (with_array) {
    if (array_of_ints) {
      items.emplace_back(std::span<int>(int_array));
    } else {
      items.emplace_back(std::span<double>(real_array));
    }
  }
  // Every read takes at least one record, so the end of the deck ends the loop.
  try {
    for (;;) cov::read_free(*deck, std::span<const cov::In>(items));
  } catch (const cov::Stop& s) {
    cov::fuzz::note_end("free_form", &s);
    // End of the input, or a field the item cannot take: an expected end.
  } catch (const std::exception& e) {
    cov::fuzz::finding(std::string("internal error: ") + e.what());
  }
  return 0;
}
