/*
 * Writes the result of a sandwich calculation as text, CSV or JSON. write_sandwich builds a Writer
 * on the report and calls one of its three public methods, each of which walks the same terms and
 * takes the block names from the plan through the indices in a term. Nothing of the physics is
 * worked out again here: a variance only becomes a signed deviation, in percent and, for a k-eff
 * response, in pcm. The three forms differ in what they leave out, so a new quantity has to be
 * considered in each of them.
 */
#include "tool/sandwich_report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "records/formatted.hpp"
#include "records/layout.hpp"
#include "tool/json.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// Factors on a relative deviation: 0.005 is 0.5 % and 500 pcm.
constexpr double kPercent = 100, kPcm = 1e5;

// The shortest decimal that reads back as the value (the variances are
// never 4-byte reals, so not csv_number's); empty for one that is not finite.
std::string number(double v) {
  // An empty string leaves an empty CSV cell, where the column count stays right. The error code
  // of to_chars is not looked at below, as the shortest form of a double fits easily into 32
  // characters.
  if (!std::isfinite(v)) return "";
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The number under the layout, without the blanks of its field.
std::string field(LayoutLiteral code, double v) { return formatted_field(layout(code), {v}); }

// "252 groups from 1.000E-05 to 2.000E+07 eV"
std::string groups(int n, double low, double high) {
  return std::to_string(n) + " groups from " + field("(1PE10.3)", low) + " to " +
         field("(1PE10.3)", high) + " eV";
}

// Holds references only, so the report and what it points to must outlive it. The constructor
// dereferences sdf, plan and result at once, which must therefore be set; options is read later,
// by json() and outside().
class Writer {
 public:
  Writer(TextOut& out, const SandwichReport& r)
      : out_(out), r_(r), sdf_(*r.sdf), plan_(*r.plan), result_(*r.result) {
    // Decides on pcm in all three forms: a column in the text, a filled cell in the CSV, a key in
    // the JSON.
    keff_ = sdf_.response.is_keff();
  }

  void text() {
    // The plan's boundaries increase, so front() is the lowest energy; there must be at least one.
    out_.put(r_.sdf_path + ": \"" + sdf_.title + "\", " + sdf_.response.label + " " +
             field("(F12.6)", sdf_.response.value) + " +/- " +
             field("(F12.6)", sdf_.response.deviation) + ", " +
             groups(sdf_.NG, plan_.boundaries.front(), plan_.boundaries.back()));
    for (const SandwichSource& f : r_.files) {
      // The test of used comes first, because an unused file also has regridded false and would
      // otherwise be reported as being on these groups.
      const std::string how = !f.used       ? "not used: none of its reactions enters"
                              : f.regridded ? "regridded onto these groups (" + f.weights + ")"
                                            : "on these groups";
      out_.put(" covariances: " + f.path + " (" + f.kind + ", " + groups(f.groups, f.low, f.high) +
               "), " + how);
    }
    out_.put("");
    table();
    out_.put("");
    summary();
    outside();
    listed("left out:", left_out_lines());
    listed("notes:", result_.notes);
  }

  void csv() {
    out_.put(
        "nuclide,reaction,ZA,MT,MAT,with_nuclide,with_reaction,with_ZA,with_MT,with_MAT,variance,"
        "deviation_percent,deviation_pcm");
    // Null pairs get a row here too, unlike in the text table, which only counts them.
    for (const SandwichTerm& t : result_.terms) {
      const SandwichBlock& a = plan_.blocks[t.a];
      const SandwichBlock& b = plan_.blocks[t.b];
      out_.put(csv_block(a) + "," + csv_block(b) + "," + deviations_csv(t.variance));
    }
    // The empty fields pass over the columns of the two blocks, so that the total's numbers stand
    // under the same headings as those of the terms.
    out_.put("total,,,,,,,,,," + deviations_csv(result_.variance));
  }

  void json() {
    JsonWriter j;
    j.begin_object();
    const formats::SdfResponse& resp = sdf_.response;
    j.key("sdf").begin_object();
    j.key("path").value(r_.sdf_path).key("title").value(sdf_.title).key("groups").value(sdf_.NG);
    j.key("response").begin_object();
    j.key("label").value(resp.label).key("value").value(resp.value);
    j.key("deviation").value(resp.deviation).key("keff").value(keff_);
    j.end_object().end_object();
    j.key("covariances").begin_array();
    for (const SandwichSource& f : r_.files) {
      j.begin_object();
      j.key("path").value(f.path).key("kind").value(f.kind).key("groups").value(f.groups);
      j.key("low_eV").value(f.low).key("high_eV").value(f.high);
      j.key("used").value(f.used).key("regridded").value(f.regridded);
      if (f.regridded) j.key("weights").value(f.weights);
      j.end_object();
    }
    j.end_array();
    j.key("pairs").value(r_.options->self_only ? "self" : "all");
    j.key("outside").value(r_.options->outside_zero ? "zero" : "nearest");
    j.key("terms").begin_array();
    for (const SandwichTerm& t : result_.terms) {
      j.begin_object();
      // The key is written first and json_block then supplies the object that is its value.
      json_block(j.key("a"), plan_.blocks[t.a]);
      json_block(j.key("b"), plan_.blocks[t.b]);
      json_deviations(j, t.variance);
      j.key("null").value(t.null);
      j.end_object();
    }
    j.end_array();
    j.key("total").begin_object();
    json_deviations(j, result_.variance);
    // The key is absent, not zero, when the deviation was not asked for.
    if (result_.variance_deviation) j.key("variance_deviation").value(*result_.variance_deviation);
    j.end_object();
    j.key("outside_share").begin_array();
    for (const SandwichBlock& b : plan_.blocks) {
      if (b.outside_share <= 0) continue;
      j.begin_object();
      json_block(j.key("block"), b);
      j.key("share").value(b.outside_share);
      j.end_object();
    }
    j.end_array();
    j.key("left_out").begin_array();
    for (const LeftOut& l : plan_.left_out) {
      j.begin_object().key("what").value(l.what).key("reason").value(l.reason).end_object();
    }
    j.end_array();
    j.key("notes").begin_array();
    for (const std::string& n : result_.notes) j.value(n);
    j.end_array();
    j.end_object();
    const std::string text = j.text();
    // put ends the line itself, so the last character of the JSON text is left off.
    out_.put(std::string_view(text).substr(0, text.size() - 1));
  }

 private:
  void table() {
    // The least widths are the lengths of the headings "nuclide" and "reaction"; a longer name in
    // any block widens its column on both sides of the table.
    std::size_t nuclide = 7, reaction = 8;
    for (const SandwichBlock& b : plan_.blocks) {
      nuclide = std::max(nuclide, b.profile->nuclide.size());
      reaction = std::max(reaction, b.profile->reaction.size());
    }
    auto block = [&](const SandwichBlock& b) {
      return padded(b.profile->nuclide, nuclide) + " " + padded(b.profile->reaction, reaction) +
             formatted(layout("(I5)"), {b.profile->MT});
    };
    const std::string side =
        padded("nuclide", nuclide) + " " + padded("reaction", reaction) + "   MT";
    write(out_,
          "(' contributions to the relative variance, largest first; a cross term counts ',A)",
          {"both of its orders"});
    // The headings are spaced by hand to the fields of the rows below: 14 columns for the
    // variance, 13 for the percentage, 10 for pcm. A change to one of those layouts needs the same
    // change here.
    out_.put("  " + side + "  " + side + "      variance  deviation %" +
             (keff_ ? "       pcm" : ""));
    int null = 0;
    for (const SandwichTerm& t : result_.terms) {
      if (t.null) {
        ++null;
        continue;
      }
      // The sign of the contribution survives the root: a variance of -2.5E-05 gives d = -0.005,
      // printed as -0.5000 % and -500.0 pcm. In the layout below, 0P ends the scale factor of 1P,
      // which would otherwise stay in force and multiply the F field by ten.
      const double d = signed_root(t.variance);
      std::string line = "  " + block(plan_.blocks[t.a]) + "  " + block(plan_.blocks[t.b]) +
                         formatted(layout("(1PE14.4,0PF13.4)"), {t.variance, d * kPercent});
      if (keff_) line += formatted(layout("(F10.1)"), {d * kPcm});
      out_.put(line);
    }
    if (null > 0) {
      out_.put("  (and " + std::to_string(null) + (null == 1 ? " pair" : " pairs") +
               " whose covariances in the file are all zero)");
    }
  }

  void summary() {
    const double d = signed_root(result_.variance);
    std::string line =
        formatted(layout("(' total: relative variance',1PE12.4,', deviation',0PF9.4,' %')"),
                  {result_.variance, d * kPercent});
    if (keff_) line += " (" + field("(F12.1)", d * kPcm) + " pcm of k-eff)";
    out_.put(line);
    if (result_.variance_deviation) {
      // With a variance of 1E-4 and sv = 2E-6, sd is 2E-6 / (2 * 0.01) = 1E-4, shown as 0.0100 %.
      // For a total of zero or below the formula has no value, and 0 is printed.
      const double sv = *result_.variance_deviation;
      // The deviation of sqrt(V) to first order: dV / (2 sqrt V).
      const double sd = result_.variance > 0 ? sv / (2 * std::sqrt(result_.variance)) : 0;
      out_.put(
          formatted(layout("(' from the statistical deviations of the sensitivities: variance +/-',"
                           "1PE11.4,', deviation +/-',0PF9.4,' %')"),
                    {sv, sd * kPercent}));
    }
  }

  // Names each block whose profile reaches beyond its covariance file. The block's file index is
  // used on the report's files, so these must be in the order of the list the plan was made from.
  void outside() {
    std::vector<std::string> lines;
    for (const SandwichBlock& b : plan_.blocks) {
      if (b.outside_share <= 0) continue;
      const SandwichSource& f = r_.files[b.file];
      lines.push_back(formatted(layout("(2X,A,':',F9.4,' % of the summed |sensitivity| outside ',"
                                       "1PE10.3,' to ',1PE10.3,' eV')"),
                                {block_name(b), b.outside_share * kPercent, f.low, f.high}));
    }
    if (lines.empty()) return;
    // No indent is asked for, as the 2X of the layout has already put the two blanks there.
    listed(r_.options->outside_zero
               ? "outside the range of the covariances (zero covariance there, --outside zero):"
               : "outside the range of the covariances (the nearest group's values there):",
           lines, false);
  }

  std::vector<std::string> left_out_lines() const {
    std::vector<std::string> lines;
    for (const LeftOut& l : plan_.left_out) lines.push_back(l.what + ": " + l.reason);
    return lines;
  }

  // Prints nothing at all for an empty list, neither title nor blank line, so callers need not
  // check first.
  void listed(std::string_view title, const std::vector<std::string>& lines, bool indent = true) {
    if (lines.empty()) return;
    out_.put("");
    out_.put(" " + std::string(title));
    for (const std::string& l : lines) out_.put(indent ? "  " + l : l);
  }

  // The names go through csv_field because a reaction such as n,gamma holds a comma. ZA and MT are
  // the profile's, MAT that of the matched covariances.
  std::string csv_block(const SandwichBlock& b) const {
    return csv_field(b.profile->nuclide) + "," + csv_field(b.profile->reaction) + "," +
           std::to_string(b.profile->ZA) + "," + std::to_string(b.profile->MT) + "," +
           std::to_string(b.reaction.MAT);
  }
  // Without k-eff the last cell is empty but its comma stays, so every row has the same number of
  // columns.
  std::string deviations_csv(double variance) const {
    const double d = signed_root(variance);
    return number(variance) + "," + number(d * kPercent) + "," + (keff_ ? number(d * kPcm) : "");
  }

  static void json_block(JsonWriter& j, const SandwichBlock& b) {
    j.begin_object();
    j.key("nuclide").value(b.profile->nuclide).key("reaction").value(b.profile->reaction);
    j.key("ZA").value(b.profile->ZA).key("MT").value(b.profile->MT);
    j.key("MAT").value(b.reaction.MAT);
    j.end_object();
  }
  // Adds its keys to the object the caller has open, and so neither begins nor ends one.
  void json_deviations(JsonWriter& j, double variance) const {
    const double d = signed_root(variance);
    j.key("variance").value(variance).key("deviation_percent").value(d * kPercent);
    if (keff_) j.key("deviation_pcm").value(d * kPcm);
  }

  TextOut& out_;
  const SandwichReport& r_;
  const formats::SdfFile& sdf_;
  const SandwichPlan& plan_;
  const SandwichResult& result_;
  bool keff_ = false;
};

}  // namespace

// A format added to the enumeration writes nothing until it has a case here.
void write_sandwich(TextOut& out, const SandwichReport& report, SandwichFormat format) {
  Writer w(out, report);
  switch (format) {
    case SandwichFormat::Text:
      w.text();
      break;
    case SandwichFormat::Csv:
      w.csv();
      break;
    case SandwichFormat::Json:
      w.json();
      break;
  }
}

}  // namespace cov::tool
