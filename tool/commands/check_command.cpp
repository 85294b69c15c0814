// covtool check: the joint relative covariance matrix of each material, its
// spectrum and the verdict on every self-covariance, as text or JSON.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "runtime/stop.hpp"
#include "tool/check_report.hpp"
#include "tool/commands/commands.hpp"
#include "tool/commands/joint_input.hpp"
#include "tool/joint_check.hpp"
#include "tool/json.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// Negative eigenvalues listed in the text; JSON lists them all.
constexpr std::size_t kListed = 10;

// Three significant digits, used here for the tolerance and the round-off bound: 1.234e-9 becomes
// 1.23E-09.
std::string e2(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2E", v);
  return buf;
}
std::string groups(int n) { return std::to_string(n) + (n == 1 ? " group" : " groups"); }

// The sign of the part is kept: -0.002 of a whole of 4 gives "-0.050 %". A zero whole, such as the
// trace of an all-zero matrix, gives 0.000 % instead of dividing by zero.
std::string percent(double part, double whole) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f %%", whole != 0 ? 100 * part / whole : 0.0);
  return buf;
}

}  // namespace

// Formats results that check_materials has already worked out; only counts, percentages and
// wording arise here. The text is returned and not printed, so output starts only when the whole
// report stands.
std::string text_report(const CovarianceFile& file, const StoredPrecision& precision,
                        const std::vector<MaterialCheck>& checks) {
  std::string out = file.path + ": " + std::string(kind_name(file.kind)) + ", values of " +
                    precision_name(precision) + "\n";
  for (const MaterialCheck& m : checks) {
    const joint::JointMatrix& jm = m.joint.matrix;
    const joint::SpectrumReport& s = m.spectrum;
    out += "\nMAT " + std::to_string(m.MAT) + ": joint relative covariance matrix of " +
           std::to_string(jm.reactions.size()) +
           (jm.reactions.size() == 1 ? " reaction x " : " reactions x ") +
           std::to_string(jm.groups) + " groups, order " + std::to_string(s.order) + "\n";
    for (const std::string& note : m.joint.notes) out += "  note: " + note + "\n";
    // Left out when there is nothing to tell; the JSON report writes the count even when it is 0.
    if (m.zero_variance_rows > 0) {
      out += "  " + groups(m.zero_variance_rows) + " with zero variance\n";
    }
    // The three counts depend on the tolerance printed with them: an eigenvalue no larger in size
    // than it counts as zero, so a tiny negative one may not appear under "negative".
    out += "  inertia: " + std::to_string(s.inertia.positive) + " positive, " +
           std::to_string(s.inertia.negative) + " negative, " + std::to_string(s.inertia.zero) +
           " zero (|eigenvalue| <= " + e2(s.tolerance) + ")\n";
    // The trace equals the sum of all eigenvalues, which makes it the yardstick for the negative
    // ones: eigenvalues 3, 2 and -0.01 have the trace 4.99, and a negative part of -0.01 is then
    // -0.200 % of it.
    out += "  eigenvalues: smallest " + scientific4(s.smallest) + ", largest " +
           scientific4(s.largest) + "; negative part " + scientific4(s.negative_sum) + ", " +
           percent(s.negative_sum, s.trace) + " of the trace " + scientific4(s.trace) + "\n";
    out += "  round-off bound: " + e2(s.rounding_bound) + " (no eigenvalue moves further when " +
           "each value changes by half a unit in its last stored digit)\n";
    // Genuine negatives are a subset of s.negatives and the rest are round-off: 5 negatives with 2
    // genuine leave 3. The size is cast to int first, so that the subtraction is done in signed
    // numbers.
    const int genuine = s.genuine_negatives();
    out += "  negative eigenvalues: " + std::to_string(genuine) + " genuine, " +
           std::to_string(static_cast<int>(s.negatives.size()) - genuine) + " within round-off\n";
    // Stops at the end of the list or at kListed, whichever comes first, and keeps the order of
    // the list. With 12 negatives, ten lines follow and then "... 2 more".
    for (std::size_t k = 0; k < s.negatives.size() && k < kListed; ++k) {
      const joint::NegativeEigenvalue& n = s.negatives[k];
      out += "    " + scientific4(n.value) + (n.rounding ? "  round-off  " : "  genuine    ") +
             carriers(m, n) + "\n";
    }
    if (s.negatives.size() > kListed) {
      out += "    ... " + std::to_string(s.negatives.size() - kListed) +
             " more (--format json lists them all)\n";
    }
    if (!m.selves.empty()) out += "  self-covariances:\n";
    for (const SelfCheck& self : m.selves) {
      // Four columns keep the verdicts aligned for MT 2 and MT 102 alike; 16 bytes hold any int
      // with its sign.
      char mt[16];
      std::snprintf(mt, sizeof mt, "%4d", self.MT);
      out += "    MT " + std::string(mt) + "  " + std::string(verdict_name(self.verdict));
      // Only the two indefinite verdicts need a number to back them. The percentage is of this
      // reaction's own trace, not of the joint matrix's.
      if (self.verdict == SelfVerdict::Indefinite ||
          self.verdict == SelfVerdict::IndefiniteByRounding) {
        out += ": smallest eigenvalue " + scientific4(self.smallest) + " (" +
               percent(self.smallest, self.trace) + " of the trace)";
      }
      if (self.zero_variance_groups > 0) {
        out += "; " + groups(self.zero_variance_groups) + " with zero variance";
      }
      out += "\n";
    }
    // The tests go from strict to lenient. No negative in the inertia gives the plain verdict;
    // failing that, negatives that are all within round-off give the middle one; a single genuine
    // negative gives the last.
    out += std::string("  verdict: ") +
           (s.inertia.negative == 0 ? "positive semi-definite"
            : genuine == 0          ? "positive semi-definite within round-off"
                                    : "not positive semi-definite") +
           "\n";
  }
  return out;
}

// Carries the same results as text_report, but with values not rounded here and with the full list
// of negatives. Keys are written even for empty lists and zero counts, so every material has the
// same shape. Each key must be followed by one value, object or array, and each begin closed by
// its end in reverse order.
std::string json_report(const CovarianceFile& file, const StoredPrecision& precision,
                        const std::vector<MaterialCheck>& checks) {
  JsonWriter j;
  j.begin_object();
  j.key("file").value(file.path);
  j.key("kind").value(kind_name(file.kind));
  // A binary file has no count of decimal digits, so 0 stands in its place, and single_precision
  // is then true whatever precision.single holds.
  j.key("stored_digits").value(precision.binary ? 0 : precision.digits);
  j.key("single_precision").value(precision.binary || precision.single);
  j.key("materials").begin_array();
  for (const MaterialCheck& m : checks) {
    const joint::JointMatrix& jm = m.joint.matrix;
    const joint::SpectrumReport& s = m.spectrum;
    j.begin_object();
    j.key("MAT").value(m.MAT);
    std::vector<int> mts;
    for (const joint::Reaction& r : jm.reactions) mts.push_back(r.MT);
    j.key("reactions").numbers(mts);
    j.key("groups").value(jm.groups);
    j.key("order").value(s.order);
    j.key("notes").begin_array();
    for (const std::string& note : m.joint.notes) j.value(note);
    j.end_array();
    j.key("zero_variance_rows").value(m.zero_variance_rows);
    j.key("inertia").begin_object();
    j.key("positive").value(s.inertia.positive);
    j.key("negative").value(s.inertia.negative);
    j.key("zero").value(s.inertia.zero);
    j.key("tolerance").value(s.tolerance);
    j.end_object();
    j.key("smallest").value(s.smallest);
    j.key("largest").value(s.largest);
    j.key("trace").value(s.trace);
    j.key("negative_sum").value(s.negative_sum);
    // A fraction, where the text shows a percentage: -0.0005 here is -0.050 % there. A zero trace
    // gives 0, since JSON has no way to write a NaN or an infinity.
    j.key("negative_fraction_of_trace").value(s.trace != 0 ? s.negative_sum / s.trace : 0.0);
    j.key("rounding_bound").value(s.rounding_bound);
    j.key("negative_eigenvalues").begin_array();
    for (const joint::NegativeEigenvalue& n : s.negatives) {
      j.begin_object();
      j.key("value").value(n.value);
      j.key("kind").value(n.rounding ? "round-off" : "genuine");
      j.key("reactions").begin_array();
      // The first of each pair is a position in jm.reactions, not an MT number: with reactions 2
      // and 102, block 1 is MT 102.
      for (const auto& [block, share] : n.shares) {
        j.begin_object();
        j.key("MT").value(jm.reactions[static_cast<std::size_t>(block)].MT);
        j.key("share").value(share);
        j.end_object();
      }
      j.end_array();
      j.end_object();
    }
    j.end_array();
    j.key("self_covariances").begin_array();
    for (const SelfCheck& self : m.selves) {
      j.begin_object();
      j.key("MT").value(self.MT);
      j.key("verdict").value(verdict_name(self.verdict));
      j.key("smallest").value(self.smallest);
      j.key("trace").value(self.trace);
      j.key("zero_variance_groups").value(self.zero_variance_groups);
      j.end_object();
    }
    j.end_array();
    j.key("semi_definite_within_rounding").value(s.semi_definite_within_rounding());
    j.end_object();
  }
  j.end_array();
  j.end_object();
  return j.text();
}

// The parser fills the options after this function has returned, through references into them.
// Only the closures of the returned Command still own them by then, so the Command has to be kept
// until parsing and running are over.
Command add_check_command(CLI::App& app) {
  enum class Format { Text, Json };
  struct Options : FileOptions {
    bool strict = false;
    Format format = Format::Text;
  };
  auto options = std::make_shared<Options>();
  // Carries the result from run to status. It is shared because each closure would otherwise hold
  // a bool of its own, and status would not see what run found.
  auto not_semi_definite = std::make_shared<bool>(false);
  CLI::App* command = app.add_subcommand(
      "check",
      "the joint relative covariance matrix of each material: inertia, extreme eigenvalues, "
      "round-off or genuine negative eigenvalues, and every self-covariance's verdict");
  add_file_options(*command, *options);
  command->add_flag("--strict", options->strict,
                    "status 3 when a joint matrix is not positive semi-definite beyond round-off");
  add_choice(*command, "--format", options->format,
             {{"text", Format::Text}, {"json", Format::Json}}, "text (default) or json");
  return {command,
          [options, not_semi_definite] {
            // The precision comes before the checks because they take it as input, and the report
            // is complete before it is printed.
            const CovarianceFile file = load_for_joint(*options);
            const StoredPrecision precision = stored_precision(file);
            const std::vector<MaterialCheck> checks = check_materials(file, precision);
            const std::string out = options->format == Format::Json
                                        ? json_report(file, precision, checks)
                                        : text_report(file, precision, checks);
            print_report(out);
            // One failing material is enough, and a later good one does not clear the flag. The
            // report is already out by now, whatever the verdict.
            for (const MaterialCheck& m : checks)
              if (!m.spectrum.semi_definite_within_rounding()) *not_semi_definite = true;
          },
          [options, not_semi_definite] {
            // Meaningful only after run, which sets the flag. Without --strict the finding stays
            // in the report and the status is 0; 3 keeps it apart from the 1 and 2 of a Stop.
            if (!options->strict || !*not_semi_definite) return 0;
            std::fprintf(stderr,
                         "covtool check --strict: a joint matrix is not positive semi-definite "
                         "beyond round-off\n");
            return 3;
          }};
}

}  // namespace cov::tool
