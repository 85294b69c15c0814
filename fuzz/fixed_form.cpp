// Fixed-column reads (cov::read) of fuzzed text under the layouts the two
// programs read with (and (A1), one record per item). Byte 0 chooses the
// layout, byte 1 the number of values for the layouts that take an array; the
// rest is the file, read record after record until its end or a stop.
#include <algorithm>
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

namespace {

// What a layout reads: an array of reals or integers, the card of the case
// entries, a title, or the records of the two file readers.
enum class Items { Reals, Doubles, Ints, Entries, Title, BoxerHeader, Label, Sizes, Ids, Words };

struct Case {
  cov::LayoutLiteral layout;
  Items items;
  int per_group = 0;  // entries per card
};

constexpr std::array<Case, 27> kCases{{
    {"(20A4)", Items::Title},
    {"(6F12.5)", Items::Reals},
    {"(6E13.6)", Items::Reals},
    {"(4(2I4,E10.2))", Items::Entries, 4},
    {"(6(2I3,F6.3))", Items::Entries, 6},
    {"(I1,A3,8A4,2(I5,I4),2(I4,I3),3I4)", Items::BoxerHeader},
    {"(80I1)", Items::Ints},
    {"(40I2)", Items::Ints},
    {"(26I3)", Items::Ints},
    {"(20I4)", Items::Ints},
    {"(16I5)", Items::Ints},
    {"(13I6)", Items::Ints},
    {"(11F7.4)", Items::Reals},
    {"(10F8.5)", Items::Reals},
    {"(1P8E9.2)", Items::Reals},
    {"(1P8E10.3)", Items::Reals},
    {"(1P7E11.4)", Items::Reals},
    {"(1P6E12.5)", Items::Reals},
    {"(1P6E13.6)", Items::Doubles},
    {"(1P5E14.7)", Items::Reals},
    {"(A11,A6,1X,A12,1X,I6)", Items::Label},
    {"(A4,7I6)", Items::Sizes},
    {"(A4,1X,11A6/(12A6))", Items::Words},
    {"(A4,5E12.4/(6E12.4))", Items::Reals},
    {"(A4,11I6/(12I6))", Items::Ints},
    {"(A4,5I6)", Items::Ids},
    {"(A1)", Items::Title},
}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const Case& c = kCases[data[0] % kCases.size()];
  const std::size_t n = static_cast<std::size_t>(data[1]) + 1;
  auto file =
      cov::TextIn::from_memory(std::string(cov::fuzz::as_text(data + 2, size - 2)), "cova.lib", 20);
  const cov::Layout layout(c.layout);
  const bool labelled = c.layout.text().starts_with("(A4");

  std::vector<float> reals(n);
  std::vector<double> doubles(n);
  std::vector<int> ints(n + 16);
  std::string label(labelled ? 4 : 11, ' '), name(6, ' '), use(12, ' ');
  std::string title(80, ' '), words(6 * n, ' ');
  std::vector<cov::In> items;
  if (labelled) items.emplace_back(label);
  switch (c.items) {
    case Items::Reals:
      items.emplace_back(std::span<float>(reals));
      break;
    case Items::Doubles:
      items.emplace_back(std::span<double>(doubles));
      break;
    case Items::Ints:
      items.emplace_back(std::span<int>(ints.data(), n));
      break;
    case Items::Entries:
      for (int e = 0; e < c.per_group; ++e) {
        auto u = static_cast<std::size_t>(e);
        items.emplace_back(ints[2 * u]);
        items.emplace_back(ints[2 * u + 1]);
        items.emplace_back(reals[u % n]);
      }
      break;
    case Items::Title:
      items.push_back(cov::In::pieces(title, 4));
      break;
    case Items::BoxerHeader:
      title.resize(32);
      items.emplace_back(ints[0]);
      items.emplace_back(name);
      items.push_back(cov::In::pieces(title, 4));
      for (std::size_t k = 1; k <= 11; ++k) items.emplace_back(ints[k]);
      break;
    case Items::Label:
      items.emplace_back(label);
      items.emplace_back(name);
      items.emplace_back(use);
      items.emplace_back(ints[0]);
      break;
    case Items::Sizes:
      for (std::size_t k = 0; k < 7; ++k) items.emplace_back(ints[k]);
      break;
    case Items::Ids:
      for (std::size_t k = 0; k < 5; ++k) items.emplace_back(ints[k]);
      break;
    case Items::Words:
      items.push_back(cov::In::pieces(words, 6));
      break;
  }
  // Every read takes at least one record, so the end of the file ends the loop.
  try {
    for (;;) cov::read(*file, layout, std::span<const cov::In>(items));
  } catch (const cov::Stop& s) {
    cov::fuzz::note_end("fixed_form", &s);
    // End of the input, or a field the item cannot take: an expected end.
  } catch (const std::exception& e) {
    cov::fuzz::finding(std::string("internal error: ") + e.what());
  }
  return 0;
}
