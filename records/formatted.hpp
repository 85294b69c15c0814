// A formatted write into a string, for text that is not a listing line: the
// numbers of a picture's tick labels or of a report page.
#pragma once

#include <initializer_list>
#include <string>

#include "records/layout.hpp"

namespace cov {

// The records of one formatted write of the items, joined by line ends, with
// no line end after the last.
std::string formatted(const Layout& layout, std::initializer_list<Out> items);

// The same without the blanks before and after: the bare field ("-0.5" of
// F14.1), for text where the field's width does not matter.
std::string formatted_field(const Layout& layout, std::initializer_list<Out> items);

}  // namespace cov
