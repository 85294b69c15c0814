/*
 * Runs a reader and turns the stop it throws into one input failure that names the file, the
 * record reached and the reader's own words. The catch in through_reader leads to reader_said,
 * which prefers the stop's explanation and otherwise joins the listing lines with the stop's text
 * or code.
 */
#include "tool/reader_stop.hpp"

#include "runtime/stop.hpp"

namespace cov::tool {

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
      // Both ends count: for "  bad  " first is 2 and the last non-blank is at 4, so 4 - 2 + 1 = 3
      // characters stay.
      line = line.substr(first, line.find_last_not_of(' ') - first + 1);
      if (!said.empty()) said += "; ";
      said += line;
    }
    at = end + 1;
  }
  return said;
}

// What the reader said of its stop.
std::string reader_said(const Stop& s, const TextOut& listing) {
  if (!s.explanation().empty()) return s.explanation();
  std::string said = listing_lines(listing);
  std::string own;
  if (s.kind() == Stop::Kind::Text) own = s.text();
  if (s.kind() == Stop::Kind::Code) own = "stop " + std::to_string(s.code());
  if (!own.empty()) said += (said.empty() ? "" : "; ") + own;
  return said.empty() ? "the reader stopped" : said;
}

}  // namespace

void through_reader(SharedReader reader, const std::string& path, const TextOut& listing,
                    const std::function<long()>& record, const std::function<void()>& body) {
  try {
    body();
  } catch (const Stop& s) {
    // Rethrown before any message is built, so these two kinds keep their own wording and record()
    // is not called.
    if (s.kind() == Stop::Kind::Io || s.kind() == Stop::Kind::Usage) throw;
    const char* name = reader == SharedReader::Boxer ? "BOXER" : "COVERX";
    io_failure(path + ", record " + std::to_string(record()) + ": not a valid " + name + " file (" +
               reader_said(s, listing) + ")");
  }
}

}  // namespace cov::tool
