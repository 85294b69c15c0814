// Error messages that go to the listing and, as one line, to standard error:
// the stops that have no text of their own show there the line that explains
// them.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "records/layout.hpp"
#include "records/text_io.hpp"

namespace cov {

// Writes the message to `listing` as write() would, and returns it as one
// line: its non-empty records without their leading blanks, joined by one
// blank.
std::string write_message(TextOut& listing, LayoutLiteral layout, std::initializer_list<Out> items);

// The same for records already made (a message that is written in parts).
std::string one_line(std::string_view records);

}  // namespace cov
