#include "records/layout.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "records/decimal.hpp"
#include "records/items.hpp"
#include "records/numbers.hpp"
#include "records/text_io.hpp"

namespace cov {

// ---------------------------------------------------------------------------
// Parsing

namespace layout_grammar {

void throw_bad_layout(std::string_view text, const char* what, char code, std::size_t position) {
  std::string message = "layout " + std::string(text) + ": " + what;
  if (code != 0) message += std::string(" '") + code + "'";
  throw std::invalid_argument(message + " at position " + std::to_string(position));
}

}  // namespace layout_grammar

namespace {

using layout_grammar::kMaxGroupDepth;

// The codes of a layout as the parser hands them out.
class CodeList {
 public:
  explicit CodeList(std::vector<Layout::Code>& codes) : codes_(codes) {}
  std::size_t size() const { return codes_.size(); }
  void add(Layout::Op op, int count, int w, int d) { codes_.push_back({op, count, w, d}); }
  void add_literal(std::string_view written, char quote) {
    std::string text;
    for (std::size_t k = 0; k < written.size(); ++k) {
      text.push_back(written[k]);
      if (written[k] == quote) ++k;  // a doubled quote stands for one
    }
    codes_.push_back({Layout::Op::Literal, 1, 0, 0, 0, std::move(text)});
  }
  void close_group(std::size_t open) {
    codes_[open].target = static_cast<int>(codes_.size());
    codes_.push_back({Layout::Op::Close, 1, 0, 0, static_cast<int>(open)});
  }

 private:
  std::vector<Layout::Code>& codes_;
};

}  // namespace

Layout::Layout(RuntimeLayout text) : text_(text.text) {
  CodeList codes(codes_);
  reversion_ = layout_grammar::Parser<CodeList>(text_, codes).parse();
  compile_record();
}

Layout::Layout(LayoutLiteral text) : Layout(RuntimeLayout{text.text()}) {}

void Layout::compile_record() {
  // Wider records than any line of the programs are left to the general writer.
  constexpr std::size_t kMostColumns = 4096;
  std::vector<Step> steps;
  std::size_t width = 0;
  int scale = 0;
  for (const Code& c : codes_) {
    switch (c.op) {
      case Op::Open:
      case Op::Close:
      case Op::Slash:
        return;
      case Op::Scale:
        scale = c.d;
        continue;
      case Op::Chars:
        if (c.w == 0) return;  // the item's own length
        break;
      default:
        break;
    }
    const std::size_t count = static_cast<std::size_t>(c.count);
    const std::size_t w = static_cast<std::size_t>(c.w);
    width += c.op == Op::Literal ? c.text.size() : c.op == Op::Skip ? count : count * w;
    if (width > kMostColumns) return;
    steps.push_back({c.op, c.count, c.w, c.d, scale, c.text});
  }
  single_record_ = true;
  steps_ = std::move(steps);
  record_width_ = width;
}

const Layout& layout(RuntimeLayout text) {
  static thread_local std::unordered_map<std::string, std::unique_ptr<Layout>> cache;
  auto it = cache.find(std::string(text.text));
  if (it != cache.end()) return *it->second;
  auto parsed = std::make_unique<Layout>(text);
  const Layout& ref = *parsed;
  cache.emplace(std::string(text.text), std::move(parsed));
  return ref;
}

// A literal's text never moves nor changes, so its address finds its
// layout; the first use of each address finds it by its text.
const Layout& layout(LayoutLiteral text) {
  static thread_local std::unordered_map<const char*, const Layout*> by_address;
  const std::string_view t = text.text();
  auto it = by_address.find(t.data());
  if (it != by_address.end() && it->second->text().size() == t.size()) [[likely]]
    return *it->second;
  const Layout& parsed = layout(RuntimeLayout{t});
  by_address[t.data()] = &parsed;
  return parsed;
}

// ---------------------------------------------------------------------------
// The scan shared by writing and reading: walks the codes, repeats groups,
// and tells the caller about each code to act on.

namespace {

class Scan {
 public:
  explicit Scan(const Layout& layout) : codes_(layout.codes()), reversion_(layout.reversion()) {}

  // The next code to act on, with value codes handed out once per repetition.
  // Null when the final parenthesis is reached.
  const Layout::Code* next() {
    while (true) {
      if (repeat_left_ > 0) {
        --repeat_left_;
        return current_;
      }
      if (pc_ >= codes_.size()) return nullptr;
      const Layout::Code& c = codes_[pc_];
      switch (c.op) {
        case Layout::Op::Open:
          stack_[depth_++] = {pc_, c.count};
          ++pc_;
          continue;
        case Layout::Op::Close: {
          Frame& f = stack_[depth_ - 1];
          if (--f.left > 0) {
            pc_ = f.open + 1;
          } else {
            --depth_;
            ++pc_;
          }
          continue;
        }
        case Layout::Op::Int:
        case Layout::Op::Fixed:
        case Layout::Op::Expo:
        case Layout::Op::Chars:
          ++pc_;
          current_ = &c;
          repeat_left_ = c.count - 1;
          return &c;
        default:
          ++pc_;
          return &c;
      }
    }
  }

  // Resume after the final parenthesis: at the last top-level group, or at the start.
  void revert() {
    pc_ = static_cast<std::size_t>(reversion_);
    depth_ = 0;
    repeat_left_ = 0;
  }

  // Repetitions of the value code handed out last that are still to come,
  // and a way to take n of them at once.
  int repeats_left() const { return repeat_left_; }
  void take_repeats(int n) { repeat_left_ -= n; }

  // Puts back the value code just handed out (the items ran out before it).
  static bool is_value(const Layout::Code& c) {
    return c.op == Layout::Op::Int || c.op == Layout::Op::Fixed || c.op == Layout::Op::Expo ||
           c.op == Layout::Op::Chars;
  }

 private:
  struct Frame {
    std::size_t open;
    int left;
  };
  const std::vector<Layout::Code>& codes_;
  int reversion_;
  std::size_t pc_ = 0;
  // The open groups; the parser bounds their nesting.
  std::array<Frame, kMaxGroupDepth + 1> stack_;  // entries below depth_ only are set
  std::size_t depth_ = 0;
  const Layout::Code* current_ = nullptr;
  int repeat_left_ = 0;
};

[[noreturn]] void item_mismatch(const Layout& layout, const char* what) {
  throw std::logic_error("layout " + layout.text() + ": " + what);
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing

void write(TextOut& out, const Layout& layout, std::initializer_list<Out> items) {
  write(out, layout, std::span<const Out>(items.begin(), items.size()));
}

namespace {

// Fields of a run of the same 1PEw.d code over an array of 4-byte reals, as
// many as take the common path; returns how many were written (0 when the
// items or the code do not suit).
std::size_t write_expo_run(std::string& line, const Layout::Code& c, int scale,
                           const OutCursor& cursor, std::size_t most) {
  if (c.op != Layout::Op::Expo || scale != 1) return 0;
  std::size_t left = 0;
  if (const float* reals = cursor.reals4(left)) {
    return format_expo_single_1p_run(line, reals, std::min(left, most), c.w, c.d);
  }
  return 0;
}

// The fields of a value step that writes a real, at `field` (blank): a run
// of 4-byte reals under 1P E codes in one go, any other real one at a time
// through the general field routines. Returns how many items were taken
// (at most `most`), 0 when the next item is no real.
std::size_t put_reals(char* field, const Layout::Step& s, OutCursor& cursor, std::size_t most,
                      std::string& scratch) {
  std::size_t left = 0;
  if (s.op == Layout::Op::Expo && s.scale == 1) {
    if (const float* reals = cursor.reals4(left)) {
      const std::size_t n = put_expo_single_1p_run(field, reals, std::min(left, most), s.w, s.d);
      if (n > 0) {
        cursor.skip(n);
        return n;
      }
    }
  }
  OutCursor peek = cursor;
  const OutCursor::Item it = peek.next();
  if (it.type != OutCursor::Item::Type::Real) return 0;
  cursor = peek;
  scratch.clear();
  if (s.op == Layout::Op::Fixed) {
    format_fixed(scratch, it.r, s.w, s.d, s.scale);
  } else {
    format_expo(scratch, it.r, s.w, s.d, s.scale, !it.real8);
  }
  std::memcpy(field, scratch.data(), static_cast<std::size_t>(s.w));
  return 1;
}

// A layout of one record written in one pass over its steps into the
// record's room, blank and reserved at once: the fields, skips and texts of
// the general writer below. False, with nothing written, when the items do
// not end within the record (the layout is then used again from its
// reversion point) or an item is not of the kind its code takes: the
// general writer then writes or reports it.
bool write_single_record(TextOut& out, const Layout& layout, std::span<const Out> items) {
  std::string& line = out.record();
  const std::size_t at = line.size();
  line.resize(at + layout.record_width(), ' ');
  char* const start = line.data() + at;  // held apart: a char store may alias the string
  char* p = start;
  std::size_t pending_skip = 0;  // a skip lengthens the record only if something follows
  OutCursor cursor(items);
  auto give_up = [&] {
    line.resize(at);
    return false;
  };
  bool items_ended = false;  // at a value code: the record ends there
  for (const Layout::Step& s : layout.record_steps()) {
    if (items_ended) break;
    if (s.op == Layout::Op::Skip) {
      pending_skip += static_cast<std::size_t>(s.count);
      continue;
    }
    if (s.op == Layout::Op::Literal) {
      p += pending_skip;
      pending_skip = 0;
      std::memcpy(p, s.text.data(), s.text.size());
      p += s.text.size();
      continue;
    }
    const std::size_t w = static_cast<std::size_t>(s.w);
    for (std::size_t left = static_cast<std::size_t>(s.count); left > 0;) {
      if (cursor.done()) {
        items_ended = true;
        break;
      }
      p += pending_skip;
      pending_skip = 0;
      switch (s.op) {
        case Layout::Op::Int: {
          long long v;
          if (!cursor.next_int(v)) return give_up();
          put_int(p, v, s.w);
          p += w;
          --left;
          break;
        }
        case Layout::Op::Fixed:
        case Layout::Op::Expo: {
          const std::size_t n = put_reals(p, s, cursor, left, out.scratch());
          if (n == 0) return give_up();
          p += n * w;
          left -= n;
          break;
        }
        default: {  // Chars
          OutCursor::Item it;
          if (OutCursor peek = cursor; (it = peek.next()).type == OutCursor::Item::Type::Text) {
            cursor = peek;
          } else {
            return give_up();
          }
          if (it.s.size() >= w) {
            std::memcpy(p, it.s.data(), w);
          } else {
            std::memcpy(p + (w - it.s.size()), it.s.data(), it.s.size());
          }
          p += w;
          --left;
          break;
        }
      }
    }
  }
  if (!cursor.done()) return give_up();
  line.resize(at + static_cast<std::size_t>(p - start));
  out.end_record();
  return true;
}

}  // namespace

// The records are built in place at the end of the unit's buffer.
void write(TextOut& out, const Layout& layout, std::span<const Out> items) {
  if (layout.is_single_record() && write_single_record(out, layout, items)) return;
  OutCursor cursor(items);
  Scan scan(layout);
  std::string& line = out.record();
  std::size_t pending_skip = 0;  // a skip lengthens the record only if something follows
  int scale = 0;
  bool consumed_in_pass = false;
  auto place = [&] {
    if (pending_skip) line.append(pending_skip, ' ');
    pending_skip = 0;
  };
  while (true) {
    const Layout::Code* c = scan.next();
    if (!c) {
      if (cursor.done()) break;
      if (!consumed_in_pass) item_mismatch(layout, "items left but no value code to take them");
      out.end_record();
      pending_skip = 0;
      consumed_in_pass = false;
      scan.revert();
      continue;
    }
    if (Scan::is_value(*c) && cursor.done()) break;
    switch (c->op) {
      case Layout::Op::Literal:
        place();
        line.append(c->text);
        break;
      case Layout::Op::Skip:
        pending_skip += static_cast<std::size_t>(c->count);
        break;
      case Layout::Op::Slash:
        out.end_record();
        pending_skip = 0;
        break;
      case Layout::Op::Scale:
        scale = c->d;
        break;
      case Layout::Op::Int: {
        OutCursor::Item it = cursor.next();
        if (it.type != OutCursor::Item::Type::Int)
          item_mismatch(layout, "I code for a non-integer");
        place();
        format_int(line, it.i, c->w);
        consumed_in_pass = true;
        break;
      }
      case Layout::Op::Fixed:
      case Layout::Op::Expo: {
        place();
        const std::size_t most = static_cast<std::size_t>(scan.repeats_left()) + 1;
        if (std::size_t n = write_expo_run(line, *c, scale, cursor, most)) {
          cursor.skip(n);
          scan.take_repeats(static_cast<int>(n) - 1);
          consumed_in_pass = true;
          break;
        }
        OutCursor::Item it = cursor.next();
        if (it.type != OutCursor::Item::Type::Real)
          item_mismatch(layout, "F or E code for a non-real");
        if (c->op == Layout::Op::Fixed) {
          format_fixed(line, it.r, c->w, c->d, scale);
        } else {
          format_expo(line, it.r, c->w, c->d, scale, !it.real8);
        }
        consumed_in_pass = true;
        break;
      }
      case Layout::Op::Chars: {
        OutCursor::Item it = cursor.next();
        if (it.type != OutCursor::Item::Type::Text) item_mismatch(layout, "A code for a non-text");
        place();
        std::size_t w = c->w == 0 ? it.s.size() : static_cast<std::size_t>(c->w);
        if (it.s.size() >= w) {
          line.append(it.s.substr(0, w));
        } else {
          line.append(w - it.s.size(), ' ');
          line.append(it.s);
        }
        consumed_in_pass = true;
        break;
      }
      default:
        break;
    }
  }
  out.end_record();
}

// ---------------------------------------------------------------------------
// Reading

namespace {

class FieldReader {
 public:
  FieldReader(TextIn& in, const Layout& layout) : in_(in), layout_(layout) {}

  void next_record() {
    if (!in_.next(record_)) {
      const std::string& t = layout_.text();
      in_.fail_end("a record for the layout " + t.substr(0, t.find_last_not_of(' ') + 1));
    }
    pos_ = 0;
  }
  void skip(std::size_t n) { pos_ += n; }
  // w columns from the current position; columns past the end read as blanks.
  std::string_view field(std::size_t w, std::string& padded) {
    const std::size_t start = pos_;
    pos_ += w;
    if (start + w <= record_.size()) [[likely]]
      return {record_.data() + start, w};
    return padded_field(start, w, padded);
  }
  // Moves back over the field just cut.
  void back(std::size_t w) { pos_ -= w; }
  // The columns of the record from the current position on, and that
  // position (a column less one) and a way to it.
  std::string_view rest() const {
    return pos_ < record_.size() ? record_.substr(pos_) : std::string_view();
  }
  std::size_t position() const { return pos_; }
  void move_to(std::size_t position) { pos_ = position; }
  int column() const { return static_cast<int>(pos_) + 1; }
  TextIn& in() { return in_; }

 private:
  // A field that reaches past the record's end, blank-filled there.
  [[gnu::noinline]] std::string_view padded_field(std::size_t start, std::size_t w,
                                                  std::string& padded) const {
    if (start >= record_.size()) return {};
    padded.assign(record_.substr(start));
    padded.append(start + w - record_.size(), ' ');
    return padded;
  }

  TextIn& in_;
  const Layout& layout_;
  std::string_view record_;
  std::size_t pos_ = 0;
};

void read_value(FieldReader& r, const Layout& layout, const Layout::Code& c, int scale,
                const InCursor::Target& t) {
  std::string padded;
  int column = r.column();
  if (c.op == Layout::Op::Chars) {
    if (t.type != InCursor::Target::Type::Text) item_mismatch(layout, "A code for a non-text");
    std::size_t w = c.w == 0 ? t.len : static_cast<std::size_t>(c.w);
    std::string_view f = r.field(w, padded);
    char* dst = static_cast<char*>(t.p);
    // A short item takes the rightmost characters; a long one is blank-filled.
    std::string full(f);
    full.resize(w, ' ');
    if (t.len <= w) {
      full.copy(dst, t.len, w - t.len);
    } else {
      full.copy(dst, w, 0);
      std::fill(dst + w, dst + t.len, ' ');
    }
    return;
  }
  std::string_view f = r.field(static_cast<std::size_t>(c.w), padded);
  if (c.op == Layout::Op::Int) {
    if (!is_int_target(t)) item_mismatch(layout, "I code for a non-integer");
    auto v = parse_int(f);
    if (!v) r.in().fail_field(f, "integer", column);
    store_int(t, *v);
    return;
  }
  if (!is_real_target(t)) item_mismatch(layout, "F or E code for a non-real");
  switch (parse_real(f, c.d, scale, t)) {
    case RealParse::Ok:
      return;
    case RealParse::Invalid:
      r.in().fail_field(f, "real number", column);
    case RealParse::OutOfRange:
      r.in().fail_field(f, "real number (out of range)", column);
  }
}

// The field without blanks at either end.
std::string_view without_blanks(std::string_view f) {
  std::size_t first = 0, last = f.size();
  while (first < last && f[first] == ' ') ++first;
  while (last > first && f[last - 1] == ' ') --last;
  return f.substr(first, last - first);
}

// A real field of the common form that means what it says as it stands: a
// point unless no fraction is implied, an exponent unless a scale factor
// applies (decimal::read_real4_form). False for anything else, which
// parse_real then decides.
[[gnu::noinline]] bool quick_real4(std::string_view f, int implied, int scale, float& into) {
  std::string_view t = without_blanks(f);
  if (t.empty()) {
    into = 0.0f;
    return true;
  }
  // The usual form of a written matrix, whose point and exponent leave no
  // implied fraction or scale factor to apply; the whole field can be loaded.
  const char* const end = t.data() + t.size();
  float usual;
  if (decimal::scan_usual_real4(f.data(), t.data(), end, usual) == end) {
    into = usual;
    return true;
  }
  decimal::Form form;
  float v;
  if (!decimal::read_real4_form(t.data(), t.data() + t.size(), v, form)) return false;
  if ((!form.point && implied != 0) || (!form.exponent && scale != 0)) return false;
  into = v;
  return true;
}

// Up to n fields of w columns while `take` accepts them; returns how many.
// The field that it does not is left for read_value, which reads it or
// reports it.
template <class Take>
std::size_t take_fields(FieldReader& r, std::size_t w, std::size_t n, Take take) {
  std::string padded;
  for (std::size_t k = 0; k < n; ++k) {
    if (!take(r.field(w, padded), k)) {
      r.back(w);
      return k;
    }
  }
  return n;
}

// Fields of a run of the same value code over an array of integers or 4-byte
// reals, or over dropped items, as many as take the common form; returns how
// many were read (0 when the items or the code do not suit).
std::size_t read_run(FieldReader& r, const Layout::Code& c, int scale, const InCursor& cursor,
                     std::size_t most) {
  const std::size_t w = static_cast<std::size_t>(c.w);
  std::size_t left = 0;
  if (c.op == Layout::Op::Int) {
    if (const std::size_t dropped = cursor.dropped(In::Kind::DroppedInts)) {
      return take_fields(r, w, std::min(dropped, most), [](std::string_view f, std::size_t) {
        int unused;
        return read_usual_int(f, unused);
      });
    }
    int* into = cursor.ints(left);
    if (!into) return 0;
    return take_fields(r, w, std::min(left, most), [&](std::string_view f, std::size_t k) {
      return read_usual_int(f, into[k]);
    });
  }
  if (c.op != Layout::Op::Fixed && c.op != Layout::Op::Expo) return 0;
  if (const std::size_t dropped = cursor.dropped(In::Kind::DroppedReals4)) {
    return take_fields(r, w, std::min(dropped, most),
                       [](std::string_view f, std::size_t) { return real4_field_reads(f); });
  }
  float* into = cursor.reals4(left);
  if (!into) return 0;
  return take_fields(r, w, std::min(left, most), [&](std::string_view f, std::size_t k) {
    return quick_real4(f, c.d, scale, into[k]);
  });
}

// The value code of a layout that holds nothing else but a scale factor
// before it, e.g. (1P8E10.3), and that scale factor; null for any other.
const Layout::Code* only_value_code(const Layout& layout, int& scale) {
  const std::vector<Layout::Code>& codes = layout.codes();
  std::size_t k = 0;
  scale = 0;
  if (codes.size() == 2 && codes[0].op == Layout::Op::Scale) scale = codes[k++].d;
  if (k + 1 != codes.size() || layout.reversion() != 0) return nullptr;
  const Layout::Code& c = codes[k];
  const bool value =
      c.op == Layout::Op::Int || c.op == Layout::Op::Fixed || c.op == Layout::Op::Expo;
  return value && c.w > 0 ? &c : nullptr;
}

// n fields of the common form from the record, into the items from the
// cursor on; any other field as read_value reads it (or reports it).
template <class Quick>
void read_fields(FieldReader& r, const Layout& layout, const Layout::Code& c, int scale,
                 InCursor& cursor, std::size_t n, Quick quick) {
  const std::size_t w = static_cast<std::size_t>(c.w);
  std::size_t taken = 0;  // items the cursor has passed
  // (Passing none is not asked of the cursor: it may be at its end.)
  auto pass_to = [&](std::size_t k) {
    if (k > taken) cursor.skip(k - taken);
    taken = k;
  };
  auto read_alone = [&](std::size_t k) {
    pass_to(k);
    read_value(r, layout, c, scale, cursor.next());
    taken = k + 1;
  };
  // The fields that the record holds whole, where they lie; the reader is
  // moved only to a field read alone.
  const std::size_t start = r.position();
  const std::string_view rest = r.rest();
  const std::size_t whole = std::min(n, rest.size() / w);
  std::size_t k = 0;
  for (const char* f = rest.data(); k < whole; ++k, f += w) {
    if (quick(std::string_view(f, w), k)) continue;
    r.move_to(start + k * w);
    read_alone(k);
  }
  r.move_to(start + whole * w);
  // Those that reach past its end, blank-filled there.
  std::string padded;
  for (; k < n; ++k) {
    if (quick(r.field(w, padded), k)) continue;
    r.back(w);
    read_alone(k);
  }
  pass_to(n);
}

// A read of one array of integers or 4-byte reals (or of dropped ones) under
// a layout of one value code (only_value_code): the records in turn, as many
// fields of each as the code repeats, until the array is full; each record's
// fields in one loop. The same fields as the scan of read() reads, the same
// way. False, and nothing read, for other items.
bool read_one_code(TextIn& in, const Layout& layout, std::span<const In> items) {
  int scale = 0;
  const Layout::Code* c = only_value_code(layout, scale);
  if (!c || items.size() != 1) return false;
  const bool integer = c->op == Layout::Op::Int;
  const In::Kind kind = items[0].kind();
  const bool suits = integer ? kind == In::Kind::Ints || kind == In::Kind::DroppedInts
                             : kind == In::Kind::Reals4 || kind == In::Kind::DroppedReals4;
  const std::size_t n = items[0].count();
  if (!suits || n == 0) return false;
  InCursor cursor(items);
  FieldReader r(in, layout);
  const std::size_t per_record = static_cast<std::size_t>(c->count);
  // Fields of an E code, as a layout of that code writes them, are taken at
  // their places (decimal::expo_field) before anything else is tried.
  const std::size_t w = static_cast<std::size_t>(c->w);
  const bool written = c->op == Layout::Op::Expo && decimal::expo_field_fits(w, c->d);
  std::size_t left = 0;
  for (std::size_t done = 0; done < n;) {
    r.next_record();
    const std::size_t here = std::min(per_record, n - done);
    // Each field's test is inlined into the loop over the record (a lambda
    // is not always, and a call per field costs as much as the test).
    if (int* into = cursor.ints(left)) {
      auto one = [into](std::string_view f, std::size_t k) __attribute__((always_inline)) {
        return read_usual_int(f, into[k]);
      };
      read_fields(r, layout, *c, scale, cursor, here, one);
    } else if (float* reals = cursor.reals4(left)) {
      auto one = [&](std::string_view f, std::size_t k) __attribute__((always_inline)) {
        return (written && f.size() == w &&
                decimal::read_expo_field(f.data(), w, c->d, reals[k])) ||
               quick_real4(f, c->d, scale, reals[k]);
      };
      read_fields(r, layout, *c, scale, cursor, here, one);
    } else if (integer) {
      auto one = [](std::string_view f, std::size_t) __attribute__((always_inline)) {
        int unused;
        return read_usual_int(f, unused);
      };
      read_fields(r, layout, *c, scale, cursor, here, one);
    } else {
      auto one = [&](std::string_view f, std::size_t) __attribute__((always_inline)) {
        decimal::ExpoField t;
        return (written && f.size() == w && decimal::expo_field(f.data(), w, c->d, t) &&
                t.exponent <= 37) ||
               real4_field_reads(f);
      };
      read_fields(r, layout, *c, scale, cursor, here, one);
    }
    done += here;
  }
  return true;
}

}  // namespace

void read(TextIn& in, const Layout& layout, std::initializer_list<In> items) {
  read(in, layout, std::span<const In>(items.begin(), items.size()));
}

void read(TextIn& in, const Layout& layout, std::span<const In> items) {
  if (read_one_code(in, layout, items)) return;
  InCursor cursor(items);
  Scan scan(layout);
  FieldReader r(in, layout);
  r.next_record();
  int scale = 0;
  bool consumed_in_pass = false;
  while (true) {
    const Layout::Code* c = scan.next();
    if (!c) {
      if (cursor.done()) return;
      if (!consumed_in_pass) item_mismatch(layout, "items left but no value code to take them");
      r.next_record();
      consumed_in_pass = false;
      scan.revert();
      continue;
    }
    if (Scan::is_value(*c) && cursor.done()) return;
    switch (c->op) {
      case Layout::Op::Skip:
        r.skip(static_cast<std::size_t>(c->count));
        break;
      case Layout::Op::Slash:
        r.next_record();
        break;
      case Layout::Op::Scale:
        scale = c->d;
        break;
      case Layout::Op::Literal:
        item_mismatch(layout, "literal in a layout used for reading");
      default: {
        const std::size_t most = static_cast<std::size_t>(scan.repeats_left()) + 1;
        if (std::size_t n = read_run(r, *c, scale, cursor, most)) {
          cursor.skip(n);
          scan.take_repeats(static_cast<int>(n) - 1);
          consumed_in_pass = true;
          break;
        }
        read_value(r, layout, *c, scale, cursor.next());
        consumed_in_pass = true;
        break;
      }
    }
  }
}

}  // namespace cov
