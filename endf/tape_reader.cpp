#include "endf/tape_reader.hpp"

#include <algorithm>
#include <array>
#include <span>

#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {

namespace {

constexpr int kValuesPerLine = 6;

// A data line of n values (1 to 6) and the section of columns 67-75.
const Layout& data_line(int n) {
  static const std::array<Layout, kValuesPerLine> kLines = {
      Layout("(1E11.0,55X,I4,I2,I3)"), Layout("(2E11.0,44X,I4,I2,I3)"),
      Layout("(3E11.0,33X,I4,I2,I3)"), Layout("(4E11.0,22X,I4,I2,I3)"),
      Layout("(5E11.0,11X,I4,I2,I3)"), Layout("(6E11.0,I4,I2,I3)")};
  return kLines[static_cast<std::size_t>(n - 1)];
}

std::string describe(const Section& s) {
  return "MAT " + std::to_string(s.MAT) + ", MF " + std::to_string(s.MF) + ", MT " +
         std::to_string(s.MT);
}

}  // namespace

void TapeReader::fail(const std::string& what) const {
  io_failure(in_.name() + ", line " + std::to_string(in_.record_number()) + ": " + what);
}

Text TapeReader::text(Section& section) {
  static const Layout kText("(A66,I4,I2,I3)");
  Text t{std::string(66, ' ')};
  if (in_.at_end()) in_.fail_end("a TEXT line of an ENDF-6 tape");
  read(in_, kText, {t.text, section.MAT, section.MF, section.MT});
  return t;
}

WideCont TapeReader::cont(Section& section) {
  static const Layout kCont("(2E11.0,4I11,I4,I2,I3)");
  WideCont c;
  if (in_.at_end()) in_.fail_end("a CONT line of an ENDF-6 tape");
  read(in_, kCont, {c.C1, c.C2, c.L1, c.L2, c.N1, c.N2, section.MAT, section.MF, section.MT});
  return c;
}

WideList TapeReader::list(Section& section, int most) {
  WideCont head = cont(section);
  if (head.N1 < 0 || head.N1 > most) {
    fail("a LIST of at most " + std::to_string(most) + " values expected (" + describe(section) +
         "), not NPL = " + std::to_string(head.N1));
  }
  return {head.C1, head.C2, head.L1, head.L2, head.N2, values(section, head.N1)};
}

std::vector<double> TapeReader::values(const Section& section, int NPL) {
  std::vector<double> B;
  append_values(section, NPL, B);
  return B;
}

void TapeReader::append_values(const Section& section, int NPL, std::vector<double>& to) {
  const std::size_t before = to.size();
  to.resize(before + static_cast<std::size_t>(std::max(NPL, 0)));
  std::span<double> all = std::span<double>(to).subspan(before);
  for (std::size_t first = 0; first < all.size(); first += kValuesPerLine) {
    const int n = static_cast<int>(std::min<std::size_t>(kValuesPerLine, all.size() - first));
    if (in_.at_end()) in_.fail_end("the data lines of a LIST (" + describe(section) + ")");
    Section of;
    read(in_, data_line(n),
         {all.subspan(first, static_cast<std::size_t>(n)), of.MAT, of.MF, of.MT});
    if (!(of == section)) {
      fail("a data line of " + describe(section) + " expected, not of " + describe(of));
    }
  }
}

Section TapeReader::peek() {
  static const Layout kTail("(66X,I4,I2,I3)");
  const std::uint64_t offset = in_.offset();
  const long record = in_.record_number();
  Section next;
  read(in_, kTail, {next.MAT, next.MF, next.MT});
  in_.seek(offset, record);
  return next;
}

void TapeReader::skip_section(const Section& section) {
  static const Layout kTail("(66X,I4,I2,I3)");
  for (;;) {
    if (in_.at_end()) in_.fail_end("the SEND line of " + describe(section));
    Section of;
    read(in_, kTail, {of.MAT, of.MF, of.MT});
    if (of.MT == 0 && of.MAT == section.MAT && of.MF == section.MF) return;
    if (!(of == section)) {
      fail("a line of " + describe(section) + " or its SEND line expected, not of " + describe(of));
    }
  }
}

}  // namespace cov::endf
