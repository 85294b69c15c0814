#include "tool/reader_stop.hpp"

#include "runtime/stop.hpp"

namespace cov::tool {

std::string_view stop_code_meaning(SharedReader reader, int code) {
  if (reader == SharedReader::Boxer) {
    switch (code) {
      case 3:
        return "a box holds more than 880 values (NVAL)";
      case 4:
        return "a box holds more than 900 control words (NCTL)";
      case 6:
        return "a control word is 0";
      case 7:
        return "a negative control word finds the values of its box used up";
      case 10:
        return "the control words run past the last row (NROW)";
      case 11:
        return "a box that a continuation box follows ends inside a row";
      case 12:
        return "the control words do not cover NROW x NCOL elements";
    }
    return {};
  }
  switch (code) {
    case 902:
      return "a record does not have the label expected";
    case 903:
      return "a count exceeds the reader's limits";
  }
  return {};
}

namespace {

// The listing lines the reader wrote, without their blanks at either end,
// joined by "; ".
std::string listing_lines(const TextOut& listing) {
  std::string said;
  const std::string& text = listing.text();
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      line = line.substr(first, line.find_last_not_of(' ') - first + 1);
      if (!said.empty()) said += "; ";
      said += line;
    }
    at = end + 1;
  }
  return said;
}

}  // namespace

void through_reader(SharedReader reader, const std::string& path, const TextOut& listing,
                    const std::function<long()>& record, const std::function<void()>& body) {
  try {
    body();
  } catch (const Stop& s) {
    if (s.kind() == Stop::Kind::Io) throw;
    const char* name = reader == SharedReader::Boxer ? "BOXER" : "COVERX";
    std::string what = listing_lines(listing);
    if (s.kind() == Stop::Kind::Text) what += (what.empty() ? "" : "; ") + s.text();
    if (s.kind() == Stop::Kind::Code) {
      std::string code = "stop " + std::to_string(s.code());
      std::string_view meaning = stop_code_meaning(reader, s.code());
      if (!meaning.empty()) code += ": " + std::string(meaning);
      what += (what.empty() ? "" : "; ") + code;
    }
    if (what.empty()) what = "the reader stopped";
    io_failure(path + ", record " + std::to_string(record()) + ": not a valid " + name + " file (" +
               what + ")");
  }
}

}  // namespace cov::tool
