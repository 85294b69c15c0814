// Plain text files of numbers as users write them by hand or export them
// from a spreadsheet or Python (files of group boundaries, flux spectra):
// fields separated by blanks, tabs, commas or semicolons, and a first line
// of words (a CSV header) that a reader skips.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "records/source.hpp"

namespace cov {

// The file at `path`; one that cannot be opened ends the run (status 2) with
// the system's reason.
std::unique_ptr<Source> open_text_file(const std::string& path);

// Blanks, tabs, commas, semicolons and the carriage return of a DOS line.
bool field_separator(char c);

// The fields of a line between separators.
std::vector<std::string_view> split_fields(std::string_view line);

// A line of words: its first field begins with a letter or a quote and is
// not a number word ("inf", "nan"), which is a bad value rather than a
// header.
bool words_line(std::string_view line);

}  // namespace cov
