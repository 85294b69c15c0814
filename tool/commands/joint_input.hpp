// What check, fix and sample read: the file with the selected cases, refused
// with one line when no joint matrix can be made of it; and how they print
// their reports.
#pragma once

#include <string_view>

#include "tool/commands/commands.hpp"
#include "tool/model.hpp"

namespace cov::tool {

// load(), then: a value that is not a finite number (status 2), no case of
// known reactions with a covariance (status 1), covariances that are zero
// throughout (status 2) end the command.
CovarianceFile load_for_joint(const FileOptions& options);
// The same refusals of a file already read.
void check_joint_input(const CovarianceFile& file);

// `text` on standard output, flushed; a write that fails ends the command
// (status 2), however much of the text stdio had taken.
void print_report(std::string_view text);

}  // namespace cov::tool
