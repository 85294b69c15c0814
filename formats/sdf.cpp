/*
 * Reads and writes a text file of sensitivity profiles: a header, the energy boundaries, the
 * counted profiles and an optional trailer. Reader goes through the file once from top to bottom.
 * For nearly every line look() shows the text without taking it, the raw columns are checked, and
 * then read() or skip() takes the line, so that a bad field is reported by line and column before
 * it is converted. Counts from the header steer the later steps. write_sdf() puts out the same
 * lines in the same order, with the same texts and mostly the same layouts.
 */
#include "formats/sdf.hpp"

#include <algorithm>
#include <span>
#include <string_view>

#include "records/layout.hpp"
#include "runtime/stop.hpp"

namespace cov::formats {

namespace {

// The texts of the header lines, each as written.
constexpr std::string_view kGroupsText = " number of neutron groups";
// The leading blanks are part of the text: the reader compares whole fixed-width fields, not
// trimmed words.
constexpr std::string_view kProfilesText = "   number of sensitivity profiles";
constexpr std::string_view kRegionText = " are region integrated";
constexpr std::string_view kPlusMinus = " +/-";
constexpr std::string_view kBoundariesText = "energy boundaries:";
constexpr std::size_t kTitleWidth = 80;
constexpr std::size_t kNuclideWidth = 13, kReactionWidth = 17;
constexpr std::size_t kSecondLinePad = 50;  // blanks after unit and region
constexpr std::size_t kLabelWidth = 80;     // the most of a label that is kept

// Five fields of 14 columns make a full line of 70 columns.
constexpr int kPerLine = 5;
constexpr std::size_t kValueWidth = 14;

// Built at the first call and kept, as are the layouts below, so a format text is not parsed again
// for each line.
const Layout& groups_line() {
  static const Layout k("(I10,A)");
  return k;
}
// The count takes columns 1-10 and the 33 characters of kProfilesText 11-43, so the second count
// stands in 44-55 and kRegionText starts at 56. The columns named in header()'s messages follow
// from this.
const Layout& profiles_line() {
  static const Layout k("(I10,A,I12,A)");
  return k;
}
// Response in columns 1-10, " +/-" in 11-14, deviation in 15-25, two columns skipped, label from
// 28.
const Layout& response_line() {
  static const Layout k("(F10.6,A,F11.6,2X,A)");
  return k;
}
const Layout& first_profile_line() {
  static const Layout k("(A13,A17,I10,I12)");
  return k;
}
const Layout& second_profile_line() {
  static const Layout k("(2I7,A)");
  return k;
}
// Values are written with a scale factor (2.000000E+07) and read without
// one, so that a field without an exponent is not divided by ten.
const Layout& third_line_out() {
  static const Layout k("(1P2E14.6,2I7)");
  return k;
}
const Layout& third_line_in() {
  static const Layout k("(2E14.0,2I7)");
  return k;
}
// A longer list starts the format again on a new line, as in Fortran: 253 boundaries fill 51
// lines, the last with 3 values.
const Layout& values_out() {
  static const Layout k("(1P5E14.6)");
  return k;
}
// A line of n values (1 to 5).
const Layout& values_in(int n) {
  // Indexed by n - 1, so n must stay within 1 to 5; values() and profile() keep to that.
  static const std::array<Layout, kPerLine> k = {Layout("(1E14.0)"), Layout("(2E14.0)"),
                                                 Layout("(3E14.0)"), Layout("(4E14.0)"),
                                                 Layout("(5E14.0)")};
  return k[static_cast<std::size_t>(n - 1)];
}

// Strips blanks only, not tabs. The result is a view into s, and is empty when s is empty or all
// blanks.
std::string_view trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string padded(std::string_view s, std::size_t width) {
  std::string p(s);
  if (p.size() < width) p.resize(width, ' ');
  return p;
}

// The characters of a number in a field; a field with others (a name, a
// word such as NaN or Infinity) holds no number of the file.
bool number_characters(std::string_view field) {
  // Looks at the characters, not at their order: "1-+E" passes here and is left to read().
  return std::all_of(field.begin(), field.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e' ||
           c == 'D' || c == 'd' || c == ' ';
  });
}

bool names_non_finite(std::string_view field) {
  std::string lower;
  for (char c : trimmed(field)) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  if (lower.empty()) return false;
  // The comparison yields 0 or 1, which drops one leading sign: "-Infinity" is tested as
  // "infinity".
  const std::string_view w = std::string_view(lower).substr(lower[0] == '-' || lower[0] == '+');
  return w.starts_with("nan") || w.starts_with("inf");
}

std::string quoted(std::string_view field) { return "'" + std::string(trimmed(field)) + "'"; }

// Holds the position of the last look and of the last block of values, which the failure messages
// need. An object serves for one file, as whole() runs through the stream once.
class Reader {
 public:
  explicit Reader(TextIn& in) : in_(in) {}

  // The order is that of the file. header() must come first because it sets NG and profile_count_,
  // and the region count can be checked only when all profiles are held.
  SdfFile whole() {
    SdfFile file;
    header(file);
    file.boundaries = boundary_block(file.NG);
    for (long k = 1; k <= profile_count_; ++k) file.profiles.push_back(profile(file.NG, k));
    trailer(file);
    check_region_count(file);
    return file;
  }

 private:
  // Lines 1 to 5.
  void header(SdfFile& file) {
    file.title = std::string(trimmed(look("the title line")));
    skip();

    look("the line of the group count");
    // An A without a width takes as many characters as its variable is long, so the string gets
    // its full length before the read.
    std::string text(kGroupsText.size(), ' ');
    read(in_, groups_line(), {file.NG, text});
    if (text != kGroupsText) {
      fail(11, "\"" + std::string(trimmed(kGroupsText)) + "\" expected after the group count");
    }
    if (file.NG < 1)
      fail(1, "a group count of at least 1 expected, not " + std::to_string(file.NG));

    look("the line of the profile counts");
    std::string profiles_text(kProfilesText.size(), ' '), region_text(kRegionText.size(), ' ');
    int profiles = 0;
    read(in_, profiles_line(), {profiles, profiles_text, file.region_integrated, region_text});
    if (profiles_text != kProfilesText) {
      fail(11, "\"" + std::string(trimmed(kProfilesText)) + "\" expected after the profile count");
    }
    if (region_text != kRegionText) {
      fail(56, "\"" + std::string(trimmed(kRegionText)) +
                   "\" expected after the count of region-integrated profiles");
    }
    if (profiles < 0) fail(1, "a profile count of 0 or more expected");
    if (file.region_integrated < 0 || file.region_integrated > profiles) {
      fail(44, "a count of region-integrated profiles from 0 to " + std::to_string(profiles) +
                   " expected, not " + std::to_string(file.region_integrated));
    }
    // Kept together with the number of its line, which is still ahead at this point: later
    // messages point back to the count when the profiles do not match it.
    profile_count_ = profiles;
    count_line_ = in_.record_number();

    const std::string_view response = look("the response line");
    // Offsets 0 and 14 are the fields of the response (10 columns) and its deviation (11). The min
    // keeps substr() from throwing on a line that ends before the second field.
    for (std::size_t at : {std::size_t{0}, std::size_t{14}}) {
      const std::string_view field = response.substr(std::min(at, response.size()), at ? 11 : 10);
      if (names_non_finite(field)) {
        fail(static_cast<int>(at) + 1, quoted(field) + " is not a finite number");
      }
    }
    std::string plus_minus(kPlusMinus.size(), ' '), label(kLabelWidth, ' ');
    read(in_, response_line(), {file.response.value, plus_minus, file.response.deviation, label});
    if (plus_minus != kPlusMinus)
      fail(11, "\"+/-\" expected between the response and its deviation");
    if (file.response.deviation < 0) fail(15, "a deviation of 0 or more expected");
    file.response.label = std::string(trimmed(label));

    if (trimmed(look("the line \"energy boundaries:\"")) != kBoundariesText) {
      fail(1, "the line \"" + std::string(kBoundariesText) + "\" expected");
    }
    // look() left the line in place; without this step the first boundary would be looked for in
    // it.
    skip();
  }

  // NG + 1 boundaries, strictly decreasing, the last one 0 or more.
  std::vector<double> boundary_block(int NG) {
    const long count = static_cast<long>(NG) + 1;
    const std::string what = "boundary";
    const std::string of =
        "of " + std::to_string(count) + " (NG + 1 for " + std::to_string(NG) + " groups)";
    std::vector<double> E = values(count, what, of);
    for (std::size_t k = 1; k < E.size(); ++k) {
      // Written as a negation so that equal neighbours fail too, and a NaN would as well.
      if (!(E[k] < E[k - 1])) {
        fail_at_value(static_cast<long>(k), "boundaries decreasing in energy expected: boundary " +
                                                std::to_string(k + 1) +
                                                " is not below the one before");
      }
    }
    // The order is already proved, so the last boundary is the lowest and this one test covers
    // them all. The block is never empty, as NG is at least 1.
    if (E.back() < 0) fail_at_value(count - 1, "a lowest boundary of 0 eV or more expected");
    return E;
  }

  // Takes four lines, then the sensitivities and the deviations, each block starting on a new
  // line. With 252 groups that is 4 + 51 + 51 = 106 lines.
  SdfProfile profile(int NG, long k) {
    const std::string which =
        "profile " + std::to_string(k) + " of " + std::to_string(profile_count_);
    SdfProfile p;
    std::string_view first =
        look("the first line of " + which + " (line " + std::to_string(count_line_) + " counts " +
             std::to_string(profile_count_) + ")");
    // A blank line here is where a trailer would start, so the file holds fewer profiles than it
    // counts. The k - 1 profiles before this one were complete.
    if (blank(first)) {
      fail(1, "the first line of " + which + " expected, not a blank line: line " +
                  std::to_string(count_line_) + " counts " + std::to_string(profile_count_) +
                  " profiles, the file holds " + std::to_string(k - 1));
    }
    // The line needs 13 + 17 + 22 = 52 columns, 22 being the widths of ZA and MT. first[0] exists
    // because an empty line has failed above as blank.
    if (first[0] == ' ' || first.size() < kNuclideWidth + kReactionWidth + 22 ||
        blank(first.substr(kNuclideWidth, kReactionWidth))) {
      fail(1, "the first line of " + which +
                  " expected: nuclide (columns 1-13), reaction (14-30), ZA (31-40), MT (41-52)");
    }
    // Taken before the read, while the count of lines still stands at the one before, so + 1 gives
    // the profile's first line.
    p.line = in_.record_number() + 1;
    std::string nuclide(kNuclideWidth, ' '), reaction(kReactionWidth, ' ');
    read(in_, first_profile_line(), {nuclide, reaction, p.ZA, p.MT});
    p.nuclide = std::string(trimmed(nuclide));
    p.reaction = std::string(trimmed(reaction));
    if (p.ZA <= 0) fail(31, "a ZA above 0 expected (columns 31-40), not " + std::to_string(p.ZA));
    if (p.MT <= 0) fail(41, "an MT above 0 expected (columns 41-52), not " + std::to_string(p.MT));

    const std::string of_profile = " of " + which + " (" + p.nuclide + " " + p.reaction + ")";
    std::string_view second = look("the second line" + of_profile);
    // By Fortran's rules a blank integer field reads as 0, and 0 is a value with a meaning here:
    // unit and region both 0 mark a region-integrated profile. Blanks are therefore refused before
    // the read.
    if (second.size() < 14 || blank(second.substr(0, 7)) || blank(second.substr(7, 7))) {
      fail(1, "the unit and the region (columns 1-7 and 8-14) expected on the second line" +
                  of_profile);
    }
    read(in_, second_profile_line(), {p.unit, p.region});

    std::string_view third = look("the third line" + of_profile);
    // Checks the two reals in columns 1-28 only; `false` allows the integers that follow them,
    // which the next test covers.
    fields(third, 2, "value", "of 2 on the third line" + of_profile, 0, false);
    if (third.size() < 42 || blank(third.substr(28, 7)) || blank(third.substr(35, 7))) {
      fail(29, "two integers (columns 29-35 and 36-42) expected on the third line" + of_profile);
    }
    read(in_, third_line_in(),
         {std::span<double>(p.third_reals), std::span<int>(p.third_integers)});

    std::array<double, 5> integrated{};
    fields(look("the integrated values" + of_profile), 5, "integrated value", "of 5" + of_profile,
           0);
    read(in_, values_in(5), {std::span<double>(integrated)});
    p.integrated = {integrated[0], integrated[1], integrated[2], integrated[3], integrated[4]};
    // Values 2 and 5 are the deviations; with 14 columns a value they start at 1 * 14 + 1 = 15 and
    // 4 * 14 + 1 = 57. The other three may be negative.
    if (integrated[1] < 0 || integrated[4] < 0) {
      fail(integrated[1] < 0 ? 15 : 57, "a deviation of 0 or more expected" + of_profile);
    }

    p.sensitivities = values(NG, "sensitivity", "of " + std::to_string(NG) + of_profile);
    p.deviations = values(NG, "standard deviation", "of " + std::to_string(NG) + of_profile);
    // Must follow the read of the deviations directly: fail_at_value() counts its lines from the
    // block read last.
    for (std::size_t g = 0; g < p.deviations.size(); ++g) {
      if (p.deviations[g] < 0) {
        fail_at_value(static_cast<long>(g), "a standard deviation of 0 or more expected (group " +
                                                std::to_string(g + 1) + of_profile + ")");
      }
    }
    return p;
  }

  // After the counted profiles: the end of the file, or a blank line and the
  // trailer.
  void trailer(SdfFile& file) {
    std::string_view line;
    // Set by hand because peek() does not do it; look() is no use here, since it would end the run
    // at the end of the file, which is allowed.
    here_ = in_.record_number() + 1;
    if (!peek(line)) return;
    if (!blank(line)) {
      fail(1, "a blank line or the end of the file expected after the last profile that line " +
                  std::to_string(count_line_) + " counts (" + std::to_string(profile_count_) +
                  "), not " + quoted(line.substr(0, 30)) +
                  ": the file holds more profiles than it counts");
    }
    // The separating blank line is not stored; write_sdf() puts it back when there is a trailer.
    // Later lines are kept as they stand, blank ones included.
    skip();
    while (in_.next(line)) file.trailer.emplace_back(line);
  }

  void check_region_count(const SdfFile& file) {
    const long held = std::count_if(file.profiles.begin(), file.profiles.end(),
                                    [](const SdfProfile& p) { return p.region_integrated(); });
    if (held != file.region_integrated) {
      // Does not go through fail(), whose line would be the one looked at last; the count at fault
      // stands far above, in column 44 of its own line.
      io_failure(in_.name() + ", line " + std::to_string(count_line_) +
                 ", column 44: " + std::to_string(file.region_integrated) +
                 " region-integrated profiles counted, the file holds " + std::to_string(held) +
                 " (profiles whose unit and region are both 0)");
    }
  }

  // `count` values, five to a line, each line checked before it is read:
  // `what` is the name of one value and `of` says of what ("of 253 (NG + 1
  // for 252 groups)").
  std::vector<double> values(long count, const std::string& what, const std::string& of) {
    std::vector<double> v;
    // The block starts at the line after the last one taken; fail_at_value() works from here once
    // the whole block is in.
    block_start_ = in_.record_number() + 1;
    std::array<double, kPerLine> line{};
    for (long first = 0; first < count; first += kPerLine) {
      // The last line may be short: of 253 values it starts at first = 250 and holds 3. Its layout
      // and the check of its end both follow n.
      const int n = static_cast<int>(std::min<long>(kPerLine, count - first));
      fields(look(what + " " + std::to_string(first + 1) + " " + of), n, what, of, first);
      std::span<double> part(line.data(), static_cast<std::size_t>(n));
      read(in_, values_in(n), {part});
      v.insert(v.end(), part.begin(), part.end());
    }
    return v;
  }

  // The line holds n fields of numbers from column 1 (E14.6), and only
  // blanks after them unless `more` says that other fields follow. Value
  // `first` + 1 is the first of the line.
  void fields(std::string_view line, int n, const std::string& what, const std::string& of,
              long first, bool only_these = true) {
    for (int i = 0; i < n; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) * kValueWidth;
      // A line that ends early gives an empty field, which the test for blanks reports as a
      // missing value at its column.
      const std::string_view field = at < line.size() ? line.substr(at, kValueWidth) : "";
      const int column = static_cast<int>(at) + 1;
      const std::string name = what + " " + std::to_string(first + i + 1) + " " + of;
      if (blank(field)) fail(column, name + " expected, not blanks");
      // Comes before the test of the characters, which would refuse NaN as well but with a less
      // exact message.
      if (names_non_finite(field)) {
        fail(column, name + ": " + quoted(field) + " is not a finite number");
      }
      if (!number_characters(field)) fail(column, name + " expected, not " + quoted(field));
    }
    const std::size_t end = static_cast<std::size_t>(n) * kValueWidth;
    // Extra values on a line mean that the count and the file disagree; trailing blanks are
    // accepted.
    if (only_these && line.size() > end && !blank(line.substr(end))) {
      fail(static_cast<int>(end) + 1, std::to_string(n) + " values expected on this line (" + what +
                                          " " + std::to_string(first + n) + " " + of +
                                          " is its last), but it goes on");
    }
  }

  // The next line without taking it; at the end of the file the run ends
  // with what was expected there.
  std::string_view look(const std::string& expected) {
    std::string_view line;
    // Set before the peek, so the message for an early end of the file names the line that should
    // have been there.
    here_ = in_.record_number() + 1;
    if (!peek(line)) {
      io_failure(in_.name() + ", line " + std::to_string(here_) + ": the file ends where " +
                 expected + " is expected");
    }
    return line;
  }
  bool peek(std::string_view& line) {
    // Both are saved, as seek() needs them to deliver the line again under the same number. At the
    // end of the file nothing is put back.
    const std::uint64_t offset = in_.offset();
    const long record = in_.record_number();
    if (!in_.next(line)) return false;
    in_.seek(offset, record);
    return true;
  }
  void skip() {
    std::string_view line;
    in_.next(line);
  }

  // Ends the run at the line looked at last.
  [[noreturn]] void fail(int column, const std::string& what) const {
    // Uses here_ and not the stream's own count, so the line is right both before read() takes it
    // and after.
    io_failure(in_.name() + ", line " + std::to_string(here_) + ", column " +
               std::to_string(column) + ": " + what);
  }
  // Value `index` (from 0) of the block read last.
  [[noreturn]] void fail_at_value(long index, const std::string& what) const {
    // Index 7 is the third value of the second line: line block_start_ + 1, column 2 * 14 + 1 =
    // 29.
    io_failure(
        in_.name() + ", line " + std::to_string(block_start_ + index / kPerLine) + ", column " +
        std::to_string((index % kPerLine) * static_cast<long>(kValueWidth) + 1) + ": " + what);
  }
  TextIn& in_;
  long profile_count_ = 0;
  long count_line_ = 0;
  long block_start_ = 0;
  long here_ = 0;  // the line looked at last
};

}  // namespace

// Tells from one line whether it has the form of the group count line, without ending the run when
// it has not.
bool sdf_groups_line(std::string_view line) {
  constexpr std::size_t kCount = 10;
  if (line.size() < kCount + kGroupsText.size() ||
      line.substr(kCount, kGroupsText.size()) != kGroupsText) {
    return false;
  }
  const std::string_view count = trimmed(line.substr(0, kCount));
  // The count must be digits without a sign and end in column 10: "       252" passes, while "252
  // " fails because its first 10 - 3 = 7 characters are not all blank.
  return !count.empty() && count.find_first_not_of("0123456789") == std::string_view::npos &&
         line.substr(0, kCount - count.size()).find_first_not_of(' ') == std::string_view::npos;
}

// Finds the text anywhere in the label, in this lower-case spelling.
bool SdfResponse::is_keff() const { return label.find("k-eff") != std::string::npos; }

SdfFile read_sdf(TextIn& in) { return Reader(in).whole(); }

// Checks nothing: the caller must supply NG + 1 boundaries and NG sensitivities and deviations per
// profile, or read_sdf() will not take the result back.
void write_sdf(TextOut& out, const SdfFile& file) {
  out.put(padded(file.title, kTitleWidth));
  write(out, groups_line(), {file.NG, kGroupsText});
  // The profile count comes from the list itself, but region_integrated is written as given and
  // must match the profiles, as check_region_count() demands on reading.
  write(
      out, profiles_line(),
      {static_cast<int>(file.profiles.size()), kProfilesText, file.region_integrated, kRegionText});
  write(out, response_line(),
        {file.response.value, kPlusMinus, file.response.deviation, file.response.label});
  out.put(kBoundariesText);
  write(out, values_out(), {std::span<const double>(file.boundaries)});
  for (const SdfProfile& p : file.profiles) {
    // Padded on the right because an A13 would set a shorter name to the right, by Fortran's
    // rules, and profile() refuses a blank in column 1.
    write(out, first_profile_line(),
          {padded(p.nuclide, kNuclideWidth), padded(p.reaction, kReactionWidth), p.ZA, p.MT});
    write(out, second_profile_line(), {p.unit, p.region, std::string(kSecondLinePad, ' ')});
    write(out, third_line_out(),
          {std::span<const double>(p.third_reals), std::span<const int>(p.third_integers)});
    const SdfIntegrated& i = p.integrated;
    write(out, values_out(),
          {i.sensitivity, i.deviation, i.absolute_sum, i.opposite_sum, i.opposite_deviation});
    write(out, values_out(), {std::span<const double>(p.sensitivities)});
    write(out, values_out(), {std::span<const double>(p.deviations)});
  }
  // Without a trailer the file ends at the last deviations, with no blank line after them.
  if (file.trailer.empty()) return;
  out.put("");
  for (const std::string& line : file.trailer) out.put(line);
}

}  // namespace cov::formats
