// The one way a run ends early: a stop with a text, a stop with a number, a
// silent stop, or an input/output failure. Every routine that detects a fatal
// condition calls one of these; the program's main catches the Stop, makes sure
// everything already written reaches its file, shows the message on standard
// error and ends with the exit status of the stop.
#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace cov {

class Stop : public std::exception {
 public:
  enum class Kind { Text, Code, Silent, Io };

  Stop(Kind kind, std::string text, int code) : kind_(kind), text_(std::move(text)), code_(code) {}

  Kind kind() const { return kind_; }
  int code() const { return code_; }
  const std::string& text() const { return text_; }

  // The line shown on standard error: the text, the digits of the code, the
  // input/output diagnostic, or nothing for a silent stop.
  std::string message() const;

  // 1 for a text or silent stop; the code for a numeric stop when it is 1 to
  // 255, otherwise 1; 2 for an input/output failure.
  int exit_status() const;

  const char* what() const noexcept override { return text_.c_str(); }

 private:
  Kind kind_;
  std::string text_;
  int code_;
};

[[noreturn]] void stop(std::string_view text);
[[noreturn]] void stop(int code);
[[noreturn]] void stop();
// End of input, an invalid number, a file that cannot be opened or written, a
// record of the wrong kind. The message names the unit and file, the record
// and what was expected.
[[noreturn]] void io_failure(std::string message);

}  // namespace cov
