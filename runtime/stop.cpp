/*
 * Defines how a run is ended by an exception: the stop functions each throw a Stop of a certain
 * kind, and the Stop later yields its message and exit status. None of them returns to its caller.
 */
#include "runtime/stop.hpp"

namespace cov {

std::string Stop::message() const {
  std::string lines;
  switch (kind_) {
    case Kind::Text:
    case Kind::Io:
    case Kind::Usage:
      lines = text_;
      break;
    case Kind::Code:
      lines = std::to_string(code_);
      break;
    case Kind::Silent:
      break;
  }
  // The newline goes in only when something precedes it, so a silent stop with an explanation does
  // not begin with an empty line.
  for (const std::string* more : {&explanation_, &hint_}) {
    if (more->empty()) continue;
    if (!lines.empty()) lines += '\n';
    lines += *more;
  }
  return lines;
}

int Stop::exit_status() const {
  switch (kind_) {
    case Kind::Code:
      // The system keeps only the low eight bits of a status, so 256 would read as 0, success; it
      // becomes 1, as do 0 and negative codes.
      return code_ >= 1 && code_ <= 255 ? code_ : 1;
    case Kind::Io:
    case Kind::Usage:
      return 2;
    case Kind::Text:
    case Kind::Silent:
      break;
  }
  return 1;
}

void stop(std::string_view text) { throw Stop(Stop::Kind::Text, std::string(text), 0); }
void stop(int code) { throw Stop(Stop::Kind::Code, {}, code); }
void stop() { throw Stop(Stop::Kind::Silent, {}, 0); }
void stop(int code, std::string explanation) {
  throw Stop(Stop::Kind::Code, {}, code).explained(std::move(explanation));
}
void stop_without_text(std::string explanation) {
  throw Stop(Stop::Kind::Silent, {}, 0).explained(std::move(explanation));
}
void io_failure(std::string message) { throw Stop(Stop::Kind::Io, std::move(message), 0); }
void usage_error(std::string message) { throw Stop(Stop::Kind::Usage, std::move(message), 0); }

}  // namespace cov
