/*
 * Collects a layout's records in a TextOut and returns them as a string, trimmed at the ends.
 */
#include "records/formatted.hpp"

#include <string_view>

#include "records/text_io.hpp"

namespace cov {

std::string formatted(const Layout& layout, std::initializer_list<Out> items) {
  TextOut out;
  write(out, layout, items);
  std::string text = out.text();
  // Drops one line end only: "a\n\n" becomes "a\n".
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

std::string formatted_field(const Layout& layout, std::initializer_list<Out> items) {
  std::string text = formatted(layout, items);
  std::string_view field = text;
  while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  // Copied because the view points into the local text; all blanks give "".
  return std::string(field);
}

}  // namespace cov
