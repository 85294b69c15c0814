// The grammar of layouts, in one parser with two uses: while the program is
// compiled it checks every layout written in the source (LayoutLiteral in
// records/layout.hpp), and while it runs it builds the codes of a Layout. So
// a layout that would stop a run on its first use does not build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cov::layout_grammar {

enum class Op : std::uint8_t {
  Int,      // Iw
  Fixed,    // Fw.d
  Expo,     // Ew.d
  Chars,    // Aw, or A (width 0: the item's own length)
  Skip,     // nX
  Literal,  // 'text'
  Slash,    // /
  Scale,    // kP
  Open,     // start of a group, repeated `count` times
  Close,    // end of the group opened at `target`
};

// Groups inside groups, at most; the layouts of the programs use two.
inline constexpr int kMaxGroupDepth = 8;

// The error of a layout that does not parse: std::invalid_argument naming
// the layout, what is wrong (with the code, when `code` is not 0) and the
// position. It is not constexpr, so a layout checked while the program is
// compiled that reaches it is a build error, which shows the layout and the
// parser's call that names what is wrong.
[[noreturn]] void throw_bad_layout(std::string_view text, const char* what, char code,
                                   std::size_t position);

// Parses `text` and hands each code to `codes`, which has
//   std::size_t size() const;                        codes so far
//   void add(Op, int count, int w, int d);           a code
//   void add_literal(std::string_view written, char quote);
//                                                    a literal as written between
//                                                    its quotes (quotes doubled)
//   void close_group(std::size_t open);              the Close of the group at `open`
// and returns the reversion point: the index of the last top-level group, 0
// without one.
template <class Codes>
class Parser {
 public:
  constexpr Parser(std::string_view text, Codes& codes) : t_(text), codes_(codes) {}

  constexpr int parse() {
    skip_blanks();
    expect('(');
    int reversion = 0;
    parse_list(/*depth=*/0, reversion);
    skip_blanks();
    if (i_ != t_.size()) fail("text after the closing parenthesis");
    return reversion;
  }

 private:
  [[noreturn]] constexpr void fail(const char* what, char code = 0) const {
    throw_bad_layout(t_, what, code, i_ + 1);
  }
  constexpr void skip_blanks() {
    while (i_ < t_.size() && t_[i_] == ' ') ++i_;
  }
  constexpr char peek() {
    skip_blanks();
    return i_ < t_.size() ? t_[i_] : '\0';
  }
  constexpr void expect(char c) {
    if (peek() != c) fail(c == '(' ? "expected '('" : "expected '.'");
    ++i_;
  }
  static constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static constexpr char upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
  constexpr bool digit_next() { return is_digit(peek()); }
  constexpr int number() {
    if (!digit_next()) fail("expected a number");
    long long v = 0;
    while (digit_next()) {
      v = v * 10 + (t_[i_++] - '0');
      if (v > 1000000) fail("number too large");
    }
    return static_cast<int>(v);
  }
  constexpr int width() {
    int w = number();
    if (w == 0) fail("field width 0");
    return w;
  }

  // Items up to and including the closing parenthesis of the current level.
  constexpr void parse_list(int depth, int& reversion) {
    bool need_separator = false;
    while (true) {
      char c = peek();
      if (c == '\0') fail("missing ')'");
      if (c == ')') {
        ++i_;
        return;
      }
      if (c == ',') {
        ++i_;
        need_separator = false;
        continue;
      }
      if (c == '/') {
        ++i_;
        codes_.add(Op::Slash, 1, 0, 0);
        need_separator = false;
        continue;
      }
      if (need_separator) fail("expected ',' between items");
      // A scale factor may run straight into the code it applies to (1PE10.3).
      need_separator = parse_item(depth, reversion) != Op::Scale;
    }
  }

  // One item; returns its code (Open for a group).
  constexpr Op parse_item(int depth, int& reversion) {
    bool negative = false;
    if (peek() == '-' || peek() == '+') {
      negative = t_[i_] == '-';
      ++i_;
    }
    int count = 1;
    bool counted = false;
    if (digit_next()) {
      count = number();
      counted = true;
    }
    const char c = upper(peek());
    if (negative && c != 'P') fail("sign outside a scale factor");
    if (c == '\'' || c == '"') {
      if (counted) fail("repeat count before a literal");
      literal(t_[i_]);
      return Op::Literal;
    }
    if (c == '(') {
      ++i_;
      if (depth + 1 > kMaxGroupDepth) fail("groups nested too deep");
      const std::size_t open = codes_.size();
      if (depth == 0) reversion = static_cast<int>(open);
      codes_.add(Op::Open, count, 0, 0);
      int unused = 0;
      parse_list(depth + 1, unused);
      codes_.close_group(open);
      return Op::Open;
    }
    ++i_;
    switch (c) {
      case 'P':
        if (!counted) fail("scale factor without a number");
        codes_.add(Op::Scale, 1, 0, negative ? -count : count);
        return Op::Scale;
      case 'X':
        codes_.add(Op::Skip, count, 0, 0);
        return Op::Skip;
      case 'I':
        codes_.add(Op::Int, count, width(), 0);
        return Op::Int;
      case 'F':
      case 'E': {
        const int w = width();
        expect('.');
        const int d = number();
        const Op op = c == 'F' ? Op::Fixed : Op::Expo;
        codes_.add(op, count, w, d);
        return op;
      }
      case 'A':
        codes_.add(Op::Chars, count, digit_next() ? width() : 0, 0);
        return Op::Chars;
      default:
        fail("unknown edit code", c);
    }
  }

  constexpr void literal(char quote) {
    const std::size_t start = ++i_;
    while (true) {
      if (i_ >= t_.size()) fail("unterminated literal");
      if (t_[i_++] == quote) {
        if (i_ < t_.size() && t_[i_] == quote) {
          ++i_;
          continue;
        }
        codes_.add_literal(t_.substr(start, i_ - 1 - start), quote);
        return;
      }
    }
  }

  std::string_view t_;
  Codes& codes_;
  std::size_t i_ = 0;
};

// The codes of a layout checked at compile time: only counted.
struct CountedCodes {
  std::size_t n = 0;
  constexpr std::size_t size() const { return n; }
  constexpr void add(Op, int, int, int) { ++n; }
  constexpr void add_literal(std::string_view, char) { ++n; }
  constexpr void close_group(std::size_t) { ++n; }
};

// Parses `text` at compile time; a layout that does not parse is a build error.
consteval void check(std::string_view text) {
  CountedCodes codes;
  Parser<CountedCodes>(text, codes).parse();
}

}  // namespace cov::layout_grammar
