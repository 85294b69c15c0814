// Free-form input (values separated by blanks, commas or record ends; r*v
// repeats; null values; a slash ending the read) and the free-form output
// lines of the programs.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "records/decimal.hpp"
#include "records/items.hpp"
#include "records/layout.hpp"
#include "records/numbers.hpp"
#include "records/text_io.hpp"

namespace cov {

namespace {

constexpr bool is_blank(char c) { return c == ' ' || c == '\t'; }
constexpr bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }

// What a character is to the end of a value token, looked up in one step.
enum class Class : unsigned char { Other, Ends, Star };
constexpr std::array<Class, 256> kClass = [] {
  std::array<Class, 256> k{};
  for (int c = 0; c < 256; ++c) {
    if (ends_token(static_cast<char>(c))) k[static_cast<std::size_t>(c)] = Class::Ends;
  }
  k['*'] = Class::Star;
  return k;
}();

// The first character from p on that ends a token or is a '*' (end when
// none is). Eight characters are looked at at once while they lie in the
// record: a token of a long list is a dozen characters.
const char* to_special(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL, kHigh = 0x8080808080808080ULL;
    auto equal_bytes = [&](std::uint64_t word, unsigned char c) {
      const std::uint64_t x = word ^ (kOnes * c);
      return (x - kOnes) & ~x & kHigh;  // exact up to the lowest byte equal to c
    };
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      const std::uint64_t found = equal_bytes(word, ' ') | equal_bytes(word, '\t') |
                                  equal_bytes(word, ',') | equal_bytes(word, '/') |
                                  equal_bytes(word, '*');
      if (found) return p + std::countr_zero(found) / 8;
      p += 8;
    }
  }
  while (p < end && kClass[static_cast<unsigned char>(*p)] == Class::Other) ++p;
  return p;
}

class TokenReader {
 public:
  explicit TokenReader(TextIn& in, std::size_t wanted) : in_(in), wanted_(wanted) {}

  void start() { next_record(); }

  // What the next value position holds.
  enum class Kind { Value, Null, Slash };
  Kind next(std::string_view& token, int& column) {
    // The scans work on local pointers: a store through a char pointer could
    // alias the reader's own members.
    const char* base = record_.data();
    const char* end = base + record_.size();
    const char* p = base + pos_;
    while (true) {
      while (p < end && is_blank(*p)) ++p;
      if (p < end && *p == ',' && comma_due_) {
        // The end of the record acts as a blank: this comma closes the value
        // that ended the last record, and is no null value.
        comma_due_ = false;
        ++p;
        continue;
      }
      if (p < end) break;
      next_record();
      base = record_.data();
      end = base + record_.size();
      p = base;
    }
    comma_due_ = false;
    column = static_cast<int>(p - base) + 1;
    if (*p == '/') {
      pos_ = static_cast<std::size_t>(p - base);
      return Kind::Slash;
    }
    if (*p == ',') {
      pos_ = static_cast<std::size_t>(p - base) + 1;
      return Kind::Null;
    }
    const char* first = p;
    const char* star = nullptr;
    while (p < end) {
      p = to_special(p, end);
      if (p == end) break;
      const Class k = kClass[static_cast<unsigned char>(*p)];
      if (k == Class::Ends) break;
      if (k == Class::Star && !star) star = p;
      ++p;
    }
    token = std::string_view(first, static_cast<std::size_t>(p - first));
    star_ = star ? static_cast<std::size_t>(star - first) : std::string_view::npos;
    // The separator after a value: blanks and at most one comma, which may
    // also open one of the next records.
    while (p < end && is_blank(*p)) ++p;
    comma_due_ = p == end;
    if (p < end && *p == ',') ++p;
    pos_ = static_cast<std::size_t>(p - base);
    return Kind::Value;
  }

  // The next values, up to n of them, while they are plain reals (numbers
  // that decimal::scan_real4 takes, ended by a blank, a comma or the end of
  // the record), over as many records as they take: the end of
  // a record and a comma that opens the next one are passed over as next()
  // passes them. Returns how many were read; the value after them is left
  // for next().
  std::size_t plain_reals(float* into, std::size_t n) {
    const char* base = record_.data();
    const char* end = base + record_.size();
    const char* p = base + pos_;
    std::size_t k = 0;
    while (k < n) {
      if (p == base) {
        if (const std::size_t m = written_fields(p, end, into + k, n - k)) {
          k += m;
          after_value(p, end);
          continue;
        }
      }
      while (p < end && is_blank(*p)) ++p;
      if (p == end) {
        next_record();
        base = record_.data();
        end = base + record_.size();
        p = base;
        continue;
      }
      if (*p == ',' && comma_due_) {
        comma_due_ = false;
        ++p;
        continue;
      }
      if (*p == ',' || *p == '/') break;
      float v;  // stored only when the value ends here (a null value "3*" keeps the old one)
      const char* after = decimal::scan_usual_real4(base, p, end, v);
      if (!after) {
        decimal::Form form;
        after = decimal::scan_real4(p, end, v, form);
      }
      if (!after || (after < end && !is_blank(*after) && *after != ',')) break;
      into[k++] = v;
      p = after;
      after_value(p, end);
    }
    pos_ = static_cast<std::size_t>(p - base);
    return k;
  }

  TextIn& in() { return in_; }
  // Where the first '*' of the last value token is, npos when it has none.
  std::size_t star() const { return star_; }

 private:
  // The separator after a value: blanks and at most one comma, which may
  // also open one of the next records.
  void after_value(const char*& p, const char* end) {
    while (p < end && is_blank(*p)) ++p;
    comma_due_ = p == end;
    if (p < end && *p == ',') ++p;
  }

  // At the start of a record, up to n values written in fields of one width
  // as a layout such as (1P6E13.5) writes a matrix: each field a blank or
  // more and a number as an E code puts it at the field's end
  // (decimal::expo_field; the width and the digits those of the first).
  // Those are the tokens the loop of plain_reals reads, each ended by the
  // blank that starts the next field or by the record's end, and they are
  // read at their places. Returns how many; p is left after the last.
  static std::size_t written_fields(const char*& p, const char* end, float* into, std::size_t n) {
    const char* first = p;
    while (first < end && *first == ' ') ++first;
    decimal::UsualToken t;
    if (first == p || !decimal::usual_token(p, first, end, t)) return 0;
    const auto w = static_cast<std::size_t>(t.end - p);
    if (!decimal::expo_field_fits(w, t.n)) return 0;
    std::size_t k = 0;
    for (; k < n && static_cast<std::size_t>(end - p) >= w; ++k, p += w) {
      if (*p != ' ' || !decimal::read_expo_field(p, w, t.n, into[k])) break;
    }
    return k;
  }

  void next_record() {
    if (!in_.next(record_)) {
      in_.fail_end(std::to_string(wanted_) + (wanted_ == 1 ? " value" : " values") +
                   " in free form");
    }
    pos_ = 0;
  }

  TextIn& in_;
  std::size_t wanted_;
  std::string_view record_;
  std::size_t pos_ = 0;
  std::size_t star_ = std::string_view::npos;
  // The last value ended its record without a comma after it.
  bool comma_due_ = false;
};

void assign_real(TokenReader& r, std::string_view value, int column, const InCursor::Target& t) {
  switch (parse_real(value, 0, 0, t)) {
    case RealParse::Ok:
      return;
    case RealParse::Invalid:
      r.in().fail_field(value, "real number", column);
    case RealParse::OutOfRange:
      r.in().fail_field(value, "real number (out of range)", column);
  }
}

void assign(TokenReader& r, std::string_view value, int column, const InCursor::Target& t) {
  if (is_int_target(t)) {
    auto v = parse_int(value);
    if (!v || value.find(' ') != std::string_view::npos)
      r.in().fail_field(value, "integer", column);
    store_int(t, *v);
    return;
  }
  if (!is_real_target(t)) throw std::logic_error("free-form read of a character item");
  assign_real(r, value, column, t);
}

// The largest repeat count: far more copies than any item list of the
// programs takes, so that a count is never cut short silently.
constexpr std::size_t kMaxRepeat = 100000000;

enum class Repeat { Ok, Invalid, TooLarge };

// Splits "r*v" into its count and value; a token without '*' (star is npos)
// is one value. The count must be a positive whole number of at most kMaxRepeat.
Repeat split_repeat(std::string_view token, std::size_t star, std::size_t& count,
                    std::string_view& value) {
  if (star == std::string_view::npos) {
    count = 1;
    value = token;
    return Repeat::Ok;
  }
  std::string_view r = token.substr(0, star);
  if (r.empty()) return Repeat::Invalid;
  std::size_t n = 0;
  for (char c : r) {
    if (c < '0' || c > '9') return Repeat::Invalid;
    // Past the limit the digits only tell that it is passed; never overflow.
    n = std::min(n * 10 + static_cast<std::size_t>(c - '0'), kMaxRepeat + 1);
  }
  if (n == 0) return Repeat::Invalid;
  if (n > kMaxRepeat) return Repeat::TooLarge;
  count = n;
  value = token.substr(star + 1);
  return Repeat::Ok;
}

}  // namespace

void read_free(TextIn& in, std::initializer_list<In> items) {
  read_free(in, std::span<const In>(items.begin(), items.size()));
}

void read_free(TextIn& in, std::span<const In> items) {
  InCursor cursor(items);
  TokenReader r(in, cursor.remaining());
  r.start();
  while (!cursor.done()) {
    // The common item of a long list: the next element of an array of reals,
    // a plain number on the current record.
    std::size_t left = 0;
    if (float* elements = cursor.reals4(left)) {
      if (const std::size_t n = r.plain_reals(elements, left)) {
        cursor.skip(n);
        continue;
      }
    }
    std::string_view token;
    int column = 0;
    switch (r.next(token, column)) {
      case TokenReader::Kind::Slash:
        return;
      case TokenReader::Kind::Null:
        cursor.next();
        break;
      case TokenReader::Kind::Value: {
        std::size_t count = 0;
        std::string_view value;
        switch (split_repeat(token, r.star(), count, value)) {
          case Repeat::Ok:
            break;
          case Repeat::Invalid:
            r.in().fail_field(token, "repeat count", column);
          case Repeat::TooLarge:
            r.in().fail_field(token, "repeat count (at most " + std::to_string(kMaxRepeat) + ")",
                              column);
        }
        if (count == 1 && !value.empty()) {
          // The common item of a long list: the next element of an array of reals.
          if (float* element = cursor.next_real4()) {
            if (!parse_plain_real4(value, *element))
              assign_real(r, value, column, {InCursor::Target::Type::Real4, element, 1});
            break;
          }
        }
        for (std::size_t k = 0; k < count && !cursor.done();) {
          InCursor::Target t = cursor.next();
          if (!value.empty()) assign(r, value, column, t);
          ++k;
          // Dropped items take the same checked value: the rest of the run at once.
          if (t.type == InCursor::Target::Type::DroppedInt ||
              t.type == InCursor::Target::Type::DroppedReal4) {
            k += cursor.pass_dropped(count - k);
          }
        }
        break;
      }
    }
  }
}

void write_free(TextOut& out, std::initializer_list<Out> items) {
  std::string& line = out.scratch();
  line.assign(1, ' ');
  OutCursor cursor(std::span<const Out>(items.begin(), items.size()));
  bool after_text = false;
  while (!cursor.done()) {
    OutCursor::Item it = cursor.next();
    switch (it.type) {
      case OutCursor::Item::Type::Text:
        line.append(it.s);
        after_text = true;
        break;
      case OutCursor::Item::Type::Int:
        if (after_text) line.push_back(' ');
        format_int(line, it.i, 11);
        after_text = false;
        break;
      case OutCursor::Item::Type::Real:
        if (after_text) line.push_back(' ');
        format_expo(line, it.r, 15, 7, 1);
        after_text = false;
        break;
    }
  }
  out.put(line);
}

}  // namespace cov
