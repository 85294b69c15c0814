// The one way a run ends early: a stop with a text, a stop with a number, a
// stop without text, or an input/output failure. Every routine that detects a
// fatal condition calls one of these; the program's main catches the Stop,
// makes sure everything already written reaches its file, shows the message
// on standard error and ends with the exit status of the stop.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace cov {

class Stop : public std::exception {
 public:
  enum class Kind { Text, Code, Silent, Io, Usage };

  Stop(Kind kind, std::string text, int code) : kind_(kind), text_(std::move(text)), code_(code) {}

  Kind kind() const { return kind_; }
  int code() const { return code_; }
  const std::string& text() const { return text_; }
  // What explains a stop without text or a numeric stop on standard error:
  // the listing's error line, or what the number means. Empty when nothing
  // does.
  const std::string& explanation() const { return explanation_; }
  Stop& explained(std::string line) {
    explanation_ = std::move(line);
    return *this;
  }
  // A further line that helps the user (what a file looks like), shown after
  // the message.
  const std::string& hint() const { return hint_; }
  void add_hint(std::string line) { hint_ = std::move(line); }

  // The lines shown on standard error: the text, the digits of the code, the
  // input/output diagnostic, or nothing for a stop without text; then the
  // explanation and the hint, each on a line of its own.
  std::string message() const;

  // 1 for a text or silent stop; the code for a numeric stop when it is 1 to
  // 255, otherwise 1; 2 for an input/output failure and a usage error.
  int exit_status() const;

  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Kind kind_;
  std::string text_;
  int code_;
  std::string explanation_;
  std::string hint_;
};

[[noreturn]] void stop(std::string_view text);
[[noreturn]] void stop(int code);
[[noreturn]] void stop();
// A numeric stop, and a stop without text, whose cause `explanation` states
// (the line that the listing shows, without its leading blank).
[[noreturn]] void stop(int code, std::string explanation);
[[noreturn]] void stop_without_text(std::string explanation);
// End of input, an invalid number, a file that cannot be opened or written, a
// record of the wrong kind. The message names the unit and file, the record
// and what was expected.
[[noreturn]] void io_failure(std::string message);
// A request the program cannot take as it was made (an option value, a pair
// of options that exclude each other): what was given and what is expected.
[[noreturn]] void usage_error(std::string message);

}  // namespace cov
