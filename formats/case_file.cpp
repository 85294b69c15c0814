#include "formats/case_file.hpp"

#include <array>

#include "records/layout.hpp"
#include "runtime/printable.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {

namespace {

constexpr std::string_view kHeader =
    "  CASE   MAT         ZA    MT   MT1  MODE   IGM  INPUT          TITLE";

// The input kinds, each as written: 13 columns, blanks to the right.
// The last two are covtool regrid's, which reads ENDF-6 tapes and libraries too.
constexpr std::array<std::string_view, 6> kInputs = {"BOXER        ", "COVERX       ",
                                                     "COVERX binary", "cards        ",
                                                     "ENDF-6 tape  ", "library      "};

const Layout& line_layout() {
  static const Layout kLine("(I6,I6,F11.1,4I6,2X,A13,2X,A)");
  return kLine;
}

std::string trimmed(std::string_view s) {
  const std::size_t end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string() : std::string(s.substr(0, end + 1));
}

}  // namespace

std::string_view case_input_kind(int IBOX) {
  switch (IBOX) {
    case 0:
      return "BOXER";
    case 1:
      return "COVERX";
    case -1:
      return "COVERX binary";
  }
  return "cards";
}

void write_case_header(TextOut& out) { out.put(kHeader); }

void write_case_line(TextOut& out, const CaseLine& line) {
  std::string_view input = kInputs[3];  // cards
  for (std::string_view k : kInputs) {
    if (trimmed(k) == line.input) input = k;
  }
  write(out, line_layout(),
        {line.CASE, line.MAT, line.ZA, line.MT, line.MT1, line.MODE, line.IGM, input,
         trimmed(line.title)});
}

std::vector<CaseLine> read_case_file(TextIn& in) {
  std::string_view record;
  if (!in.next(record)) in.fail_end("the header line of a case file");
  if (trimmed(record) != trimmed(kHeader)) {
    io_failure(in.name() + ", line 1: the header line of a case file expected (\"" +
               trimmed(kHeader) + "\")");
  }
  static const Layout kRead("(I6,I6,F11.1,4I6,2X,A13,2X,A80)");
  std::vector<CaseLine> lines;
  while (!in.at_end()) {
    CaseLine c;
    std::string input(13, ' '), title(80, ' ');
    read(in, kRead, {c.CASE, c.MAT, c.ZA, c.MT, c.MT1, c.MODE, c.IGM, input, title});
    c.input = trimmed(input);
    c.title = trimmed(title);
    bool known = false;
    for (std::string_view k : kInputs) known = known || trimmed(k) == c.input;
    if (!known) {
      io_failure(in.name() + ", line " + std::to_string(in.record_number()) +
                 ": an input kind (BOXER, COVERX, COVERX binary or cards) expected in columns "
                 "50-62, not \"" +
                 printable(c.input) + "\"");
    }
    lines.push_back(std::move(c));
  }
  return lines;
}

}  // namespace cov::formats
