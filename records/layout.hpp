// The layout notation of every printed line and fixed-column record: a layout
// such as (1X,1P10E10.3) is parsed once into a Layout and then drives formatted
// writes and reads of item lists. This is the only code that turns numbers into
// text and text into numbers. A layout written in the source is checked while
// the program is compiled (LayoutLiteral): one that does not parse does not
// build.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/item_list.hpp"
#include "records/layout_grammar.hpp"

namespace cov {

class TextOut;
class TextIn;

// A layout written in the source, as a string literal or a constant made of
// one: checked by the compiler, so write(out, "(I6,1P8E13.5)", ...) does not
// build with a typo in its layout. It only keeps the text, which lives as
// long as the program.
class LayoutLiteral {
 public:
  template <class Text>
  requires std::convertible_to<const Text&, std::string_view>
  consteval LayoutLiteral(const Text& text) : text_(text) { layout_grammar::check(text_); }

  constexpr std::string_view text() const { return text_; }

 private:
  std::string_view text_;
};

// A layout known only at run time (put together from pieces, or chosen by
// a file): checked when it is parsed, which throws std::invalid_argument
// for one that does not parse.
struct RuntimeLayout {
  std::string_view text;
};

// A parsed layout. Build it once (a static object or the cache of layout())
// and use it for every record it describes.
class Layout {
 public:
  using Op = layout_grammar::Op;
  struct Code {
    Code(Op op_, int count_ = 1, int w_ = 0, int d_ = 0, int target_ = 0, std::string text_ = {})
        : op(op_), count(count_), w(w_), d(d_), target(target_), text(std::move(text_)) {}
    Op op;
    int count = 1;  // repeat count of a value code or a group, or n of nX
    int w = 0;
    int d = 0;       // digits after the point; the scale factor k for kP
    int target = 0;  // Close: index of its Open; Open: index of its Close
    std::string text;
  };

  // One code of a layout compiled as a single record: a value code, a skip
  // or a text, with the scale factor in force where it stands.
  struct Step {
    Op op;
    int count = 1, w = 0, d = 0, scale = 0;
    std::string text;  // Literal
  };

  explicit Layout(LayoutLiteral text);
  explicit Layout(RuntimeLayout text);

  const std::vector<Code>& codes() const { return codes_; }
  // Where the scan resumes when the final parenthesis is reached with items left.
  int reversion() const { return reversion_; }
  const std::string& text() const { return text_; }

  // A layout without groups and slashes whose fields have widths (most
  // printed lines) also has the form of one record: its codes in order, the
  // scale factors resolved, and the most columns the record can take.
  bool is_single_record() const { return single_record_; }
  const std::vector<Step>& record_steps() const { return steps_; }
  std::size_t record_width() const { return record_width_; }

 private:
  void compile_record();

  std::string text_;
  std::vector<Code> codes_;
  int reversion_ = 0;
  bool single_record_ = false;
  std::vector<Step> steps_;
  std::size_t record_width_ = 0;
};

// The layout for this text, parsed at its first use and kept for the run:
// each text is parsed once in each thread that uses it (a thread keeps its
// own), and a literal is found again by its address.
const Layout& layout(LayoutLiteral text);
const Layout& layout(RuntimeLayout text);

// Formatted write of one operation: a new record, then as many records as the
// layout and the items make.
void write(TextOut& out, const Layout& layout, std::initializer_list<Out> items);
inline void write(TextOut& out, LayoutLiteral text, std::initializer_list<Out> items) {
  write(out, layout(text), items);
}
void write(TextOut& out, const Layout& layout, std::span<const Out> items);

// Formatted read of one operation, starting at the next record.
void read(TextIn& in, const Layout& layout, std::initializer_list<In> items);
inline void read(TextIn& in, LayoutLiteral text, std::initializer_list<In> items) {
  read(in, layout(text), items);
}
void read(TextIn& in, const Layout& layout, std::span<const In> items);

// Free-form read: starts at the next record, continues over records until every
// item has a value; a slash ends it early; null values keep the old value.
void read_free(TextIn& in, std::initializer_list<In> items);
void read_free(TextIn& in, std::span<const In> items);

// Free-form write of one record: a leading blank, texts as they stand, a blank
// before a number that follows a text, integers right-justified in 11 columns.
void write_free(TextOut& out, std::initializer_list<Out> items);

}  // namespace cov
