/*
 * Opens text files of numbers, cuts lines into fields and tells a line of words from a line of
 * values. The fields are views into the caller's line and last only as long as its characters. A
 * run of separators counts as one, so "1,,2" gives two fields.
 */
#include "records/plain_text.hpp"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "runtime/stop.hpp"

namespace cov {

std::unique_ptr<Source> open_text_file(const std::string& path) {
  // Cleared so that zero afterwards means there is no system error to report.
  errno = 0;
  std::unique_ptr<Source> source = Source::open_file(path);
  if (!source) {
    io_failure("cannot open " + path + ": " +
               (errno ? std::strerror(errno) : "not a readable file"));
  }
  return source;
}

bool field_separator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && field_separator(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !field_separator(line[end])) ++end;
    if (end > at) out.push_back(line.substr(at, end - at));
    at = end;
  }
  return out;
}

bool words_line(std::string_view line) {
  const std::size_t first = line.find_first_not_of(", ;\t");
  if (first == std::string_view::npos) return false;
  const char c = line[first];
  if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '"' || c == '\'')) return false;
  std::string word;
  // Three letters decide, so "Infinity" is cut to "inf" and counts as a number word.
  for (char k : line.substr(first, 3))
    word += static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
  return word != "inf" && word != "nan";
}

}  // namespace cov
