// The shared file readers end a run with a stop, after writing what went
// wrong on the listing. covtool runs them with a listing of its own and turns
// such a stop into its one-line error: the file, the record the reader had
// reached, and what the reader said, as it said it: the explanation of a
// numbered stop or of a stop without text (which box, which record, which
// control word), or else the listing lines it wrote and the text of its stop.
// Input/output failures already name the file and the record, and go on as
// they are.
#pragma once

#include <functional>
#include <string>

#include "records/text_io.hpp"

namespace cov::tool {

enum class SharedReader { Boxer, Coverx };

// Runs `body`; a stop of the reader ends the command with status 2. `record`
// gives the number of the record the reader read last.
void through_reader(SharedReader reader, const std::string& path, const TextOut& listing,
                    const std::function<long()>& record, const std::function<void()>& body);

}  // namespace cov::tool
