#include "tool/sandwich_report.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "records/formatted.hpp"
#include "records/layout.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

constexpr double kPercent = 100, kPcm = 1e5;

std::string padded(std::string s, std::size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// The shortest decimal that reads back as the value; "null" for a value
// that is not finite, which JSON cannot hold.
std::string number(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[32];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

std::string quoted(std::string_view s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      q += '\\';
      q += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      static const char kHex[] = "0123456789abcdef";
      q += "\\u00";
      q += kHex[(c >> 4) & 0xF];
      q += kHex[c & 0xF];
    } else {
      q += c;
    }
  }
  return q + "\"";
}

// The number under the layout, without the blanks of its field.
std::string field(LayoutLiteral code, double v) { return formatted_field(layout(code), {v}); }

// "252 groups from 1.000E-05 to 2.000E+07 eV"
std::string groups(int n, double low, double high) {
  return std::to_string(n) + " groups from " + field("(1PE10.3)", low) + " to " +
         field("(1PE10.3)", high) + " eV";
}

class Writer {
 public:
  Writer(TextOut& out, const SandwichReport& r)
      : out_(out), r_(r), sdf_(*r.sdf), plan_(*r.plan), result_(*r.result) {
    keff_ = sdf_.response.is_keff();
  }

  void text() {
    out_.put(r_.sdf_path + ": \"" + sdf_.title + "\", " + sdf_.response.label + " " +
             field("(F12.6)", sdf_.response.value) + " +/- " +
             field("(F12.6)", sdf_.response.deviation) + ", " +
             groups(sdf_.NG, plan_.boundaries.front(), plan_.boundaries.back()));
    for (const SandwichSource& f : r_.files) {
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
    for (const SandwichTerm& t : result_.terms) {
      const SandwichBlock& a = plan_.blocks[t.a];
      const SandwichBlock& b = plan_.blocks[t.b];
      out_.put(csv_block(a) + "," + csv_block(b) + "," + deviations_csv(t.variance));
    }
    out_.put("total,,,,,,,,,," + deviations_csv(result_.variance));
  }

  void json() {
    out_.put("{");
    const formats::SdfResponse& resp = sdf_.response;
    out_.put("  \"sdf\": {\"path\": " + quoted(r_.sdf_path) + ", \"title\": " + quoted(sdf_.title) +
             ", \"groups\": " + std::to_string(sdf_.NG) +
             ", \"response\": {\"label\": " + quoted(resp.label) +
             ", \"value\": " + number(resp.value) + ", \"deviation\": " + number(resp.deviation) +
             ", \"keff\": " + (keff_ ? "true" : "false") + "}},");
    out_.put("  \"covariances\": [");
    for (std::size_t k = 0; k < r_.files.size(); ++k) {
      const SandwichSource& f = r_.files[k];
      out_.put("    {\"path\": " + quoted(f.path) + ", \"kind\": " + quoted(f.kind) +
               ", \"groups\": " + std::to_string(f.groups) + ", \"low_eV\": " + number(f.low) +
               ", \"high_eV\": " + number(f.high) + ", \"regridded\": " +
               (f.regridded ? "true, \"weights\": " + quoted(f.weights) : std::string("false")) +
               "}" + (k + 1 < r_.files.size() ? "," : ""));
    }
    out_.put("  ],");
    out_.put(std::string("  \"pairs\": ") + (r_.options->self_only ? "\"self\"" : "\"all\"") +
             ", \"outside\": " + (r_.options->outside_zero ? "\"zero\"" : "\"nearest\"") + ",");
    out_.put("  \"terms\": [");
    for (std::size_t k = 0; k < result_.terms.size(); ++k) {
      const SandwichTerm& t = result_.terms[k];
      out_.put("    {\"a\": " + json_block(plan_.blocks[t.a]) +
               ", \"b\": " + json_block(plan_.blocks[t.b]) + ", " + deviations_json(t.variance) +
               "}" + (k + 1 < result_.terms.size() ? "," : ""));
    }
    out_.put("  ],");
    std::string total = "  \"total\": {" + deviations_json(result_.variance);
    if (result_.variance_deviation) {
      total += ", \"variance_deviation\": " + number(*result_.variance_deviation);
    }
    out_.put(total + "},");
    out_.put("  \"outside_share\": [");
    std::vector<std::string> shares;
    for (const SandwichBlock& b : plan_.blocks) {
      if (b.outside_share > 0) {
        shares.push_back("    {\"block\": " + json_block(b) +
                         ", \"share\": " + number(b.outside_share) + "}");
      }
    }
    put_joined(shares);
    out_.put("  ],");
    out_.put("  \"left_out\": [");
    std::vector<std::string> left;
    for (const LeftOut& l : plan_.left_out) {
      left.push_back("    {\"what\": " + quoted(l.what) + ", \"reason\": " + quoted(l.reason) +
                     "}");
    }
    put_joined(left);
    out_.put("  ],");
    out_.put("  \"notes\": [");
    std::vector<std::string> notes;
    for (const std::string& n : result_.notes) notes.push_back("    " + quoted(n));
    put_joined(notes);
    out_.put("  ]");
    out_.put("}");
  }

 private:
  void table() {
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
    out_.put("  " + side + "  " + side + "      variance  deviation %" +
             (keff_ ? "       pcm" : ""));
    int null = 0;
    for (const SandwichTerm& t : result_.terms) {
      if (t.null) {
        ++null;
        continue;
      }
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
      const double sv = *result_.variance_deviation;
      // The deviation of sqrt(V) to first order: dV / (2 sqrt V).
      const double sd = result_.variance > 0 ? sv / (2 * std::sqrt(result_.variance)) : 0;
      out_.put(
          formatted(layout("(' from the statistical deviations of the sensitivities: variance +/-',"
                           "1PE11.4,', deviation +/-',0PF9.4,' %')"),
                    {sv, sd * kPercent}));
    }
  }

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

  void listed(std::string_view title, const std::vector<std::string>& lines, bool indent = true) {
    if (lines.empty()) return;
    out_.put("");
    out_.put(" " + std::string(title));
    for (const std::string& l : lines) out_.put(indent ? "  " + l : l);
  }

  void put_joined(const std::vector<std::string>& items) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      out_.put(items[k] + (k + 1 < items.size() ? "," : ""));
    }
  }

  std::string csv_block(const SandwichBlock& b) const {
    return csv_field(b.profile->nuclide) + "," + csv_field(b.profile->reaction) + "," +
           std::to_string(b.profile->ZA) + "," + std::to_string(b.profile->MT) + "," +
           std::to_string(b.reaction.MAT);
  }
  std::string deviations_csv(double variance) const {
    const double d = signed_root(variance);
    return number(variance) + "," + number(d * kPercent) + "," + (keff_ ? number(d * kPcm) : "");
  }

  std::string json_block(const SandwichBlock& b) const {
    return "{\"nuclide\": " + quoted(b.profile->nuclide) +
           ", \"reaction\": " + quoted(b.profile->reaction) +
           ", \"ZA\": " + std::to_string(b.profile->ZA) +
           ", \"MT\": " + std::to_string(b.profile->MT) +
           ", \"MAT\": " + std::to_string(b.reaction.MAT) + "}";
  }
  std::string deviations_json(double variance) const {
    const double d = signed_root(variance);
    std::string s =
        "\"variance\": " + number(variance) + ", \"deviation_percent\": " + number(d * kPercent);
    if (keff_) s += ", \"deviation_pcm\": " + number(d * kPcm);
    return s;
  }

  TextOut& out_;
  const SandwichReport& r_;
  const formats::SdfFile& sdf_;
  const SandwichPlan& plan_;
  const SandwichResult& result_;
  bool keff_ = false;
};

}  // namespace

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
