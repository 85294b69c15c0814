/*
 * Formats a message in a buffer of its own, so that the same text can go record by record to the
 * listing and come back as one line.
 */
#include "records/messages.hpp"

#include "records/layout.hpp"

namespace cov {

std::string write_message(TextOut& listing, LayoutLiteral layout_text,
                          std::initializer_list<Out> items) {
  TextOut message;
  write(message, layout(layout_text), items);
  std::string_view text = message.text();
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    listing.put(text.substr(start, end - start));
    start = end + 1;
  }
  return one_line(text);
}

std::string one_line(std::string_view records) {
  std::string line;
  for (std::size_t start = 0; start < records.size();) {
    std::size_t end = records.find('\n', start);
    // A last record without a newline runs to the end; npos + 1 would wrap to 0 and restart the
    // scan.
    if (end == std::string_view::npos) end = records.size();
    std::string_view record = records.substr(start, end - start);
    std::size_t first = record.find_first_not_of(' ');
    if (first != std::string_view::npos) {
      std::size_t last = record.find_last_not_of(' ');
      // Blank records add nothing, not even a separator: "  A", "" and " B " give "A B".
      if (!line.empty()) line += ' ';
      line += record.substr(first, last - first + 1);
    }
    start = end + 1;
  }
  return line;
}

}  // namespace cov
