/*
 * Builds a self-contained HTML page about a covariance file, with the pictures as inline SVG.
 * report_html() starts the joint check, then for each case a diagnosis and, unless the case is
 * null, its pictures, all on worker threads. It collects the diagnoses into one CaseFacts per
 * case, from which the verdict counts, the case table and the sections are written, so these agree
 * with each other. The write functions append to a string and run on the calling thread alone.
 * Text from the file goes through escaped() before it enters the markup.
 */
#include "tool/pictures/report.hpp"

#include <algorithm>
#include <cmath>
#include <future>
#include <iterator>
#include <string_view>

#include "probe/diagnostics.hpp"
#include "probe/workers.hpp"
#include "records/formatted.hpp"
#include "runtime/program.hpp"
#include "structures/recognition.hpp"
#include "tool/draw/inline_svg.hpp"
#include "tool/draw/picture.hpp"
#include "tool/pictures/pictures.hpp"
#include "tool/pictures/report_joint.hpp"

namespace cov::tool {

namespace {

// Pictures of the page: a correlation map and the deviation curves side by
// side on a wide screen, 600 pixels wide each, with text of about 12 pixels.
const draw::Page kMapPage{draw::Format::Svg, 600, 525, 1.35};
const draw::Page kCurvePage{draw::Format::Svg, 600, 450, 1.35};

// The 600 pixels of an SVG here match the width of kMapPage and kCurvePage, so the text keeps its
// size. Two pictures and the 1em gap, 16 pixels at the usual font size, take 1216 of the body's
// 1260 pixels and stand side by side; change these widths together.
const char* const kStyle = R"(
body { font-family: "DejaVu Sans", Verdana, sans-serif; margin: 1.5em auto; max-width: 1260px;
       padding: 0 1em; color: #111; }
h1 { font-size: 1.5em; } h2 { font-size: 1.25em; }
table { border-collapse: collapse; margin: 0.6em 0; }
th, td { border: 1px solid #bbb; padding: 0.15em 0.5em; text-align: right; }
th { background: #eee; }
.text { text-align: left; }
.pictures { display: flex; flex-wrap: wrap; gap: 1em; align-items: flex-start; }
.pictures svg { width: 600px; max-width: 100%; height: auto; }
.name { white-space: nowrap; }
section.case { border-top: 2px solid #888; margin-top: 2em; }
.note { color: #444; }
)";

// Goes character by character, so the ampersands it writes are not escaped again: a<b & c becomes
// a&lt;b &amp; c. The single quote passes unchanged, so attribute values must stand in double
// quotes.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One digit before the point and three after: 20000000 eV reads 2.000E+07.
std::string energy(double eV) {
  static const Layout kEnergy("(1PE10.3)");
  return formatted_field(kEnergy, {eV});
}

std::string percent(double p) {
  static const Layout kPercent("(F8.3)");  // as covprobe lists them
  return formatted_field(kPercent, {p});
}

// Seven characters are just enough for -1.0000, the lowest value a correlation should have.
std::string correlation_text(double c) {
  static const Layout kCorrelation("(F7.4)");
  return formatted_field(kCorrelation, {c});
}

// Puts the text in as it is: callers escape what comes from the file, and may pass markup on
// purpose.
std::string cell(std::string_view text, bool left = false) {
  return std::string(left ? "<td class=\"text\">" : "<td>") + std::string(text) + "</td>";
}

std::string case_anchor(const Case& c) { return "case-" + std::to_string(c.number); }

// These words are also the keys by which write_verdicts() counts, so each must equal an entry of
// kVerdicts character for character; a changed word would drop out of the summary. The unreal flag
// is tested first and overrides whatever classification the diagnosis carries.
std::string_view class_words(const probe::Diagnosis& d) {
  if (d.unreal) return "unreal: a correlation clearly above 1";
  switch (d.classification) {
    case probe::Classification::PositiveDefinite:
      return "positive definite";
    case probe::Classification::NegativeDefinite:
      return "negative definite";
    case probe::Classification::PositiveSemiDefinite:
      return "positive semi-definite";
    case probe::Classification::NegativeSemiDefinite:
      return "negative semi-definite";
    case probe::Classification::Indefinite:
      return "indefinite";
    case probe::Classification::Unclassified:
      break;
  }
  return "not classified";
}

// Smallest and largest eigenvalue in percent of the trace.
std::pair<double, double> extreme_percentages(const probe::Diagnosis& d) {
  std::vector<double> p = probe::percent_of_trace(d);
  // Eigenvalues 3 and 1 have the trace 4 and give 25 and 75. The list must not be empty, since
  // both iterators are dereferenced; callers ask only about diagnoses that are not unreal.
  auto [low, high] = std::minmax_element(p.begin(), p.end());
  return {*low, *high};
}

std::string inertia_text(const probe::Diagnosis& d) {
  return std::to_string(d.inertia.positive) + " / " + std::to_string(d.inertia.negative) + " / " +
         std::to_string(d.inertia.zero);
}

// Row values are written unescaped, so each call escapes the file's own text first; the materials
// row is built from numbers and fixed words and needs none.
void write_summary(std::string& html, const CovarianceFile& file) {
  auto row = [&](std::string_view name, const std::string& value) {
    html += "<tr><th class=\"text\">" + std::string(name) + "</th>" + cell(value, true) + "</tr>\n";
  };
  html += "<table>\n";
  row("kind",
      escaped(kind_name(file.kind)) + (file.holds.empty() ? "" : ": " + escaped(file.holds)));
  if (!file.title.empty()) row("title", escaped(file.title));
  std::string materials;
  for (const Material& m : file.materials) {
    if (!materials.empty()) materials += "; ";
    materials += "MAT " + std::to_string(m.MAT);
    static const Layout kZA("(F10.1)"), kAWR("(F12.4)");
    // A ZA or AWR of 0 counts as not given and is left out.
    if (m.ZA != 0) materials += ", ZA " + formatted_field(kZA, {m.ZA});
    if (m.ZA_by_rule) materials += " (from MAT by the ENDF-6 rule)";
    if (m.AWR != 0) materials += ", AWR " + formatted_field(kAWR, {m.AWR});
  }
  if (!materials.empty()) row("material", materials);
  // Needs at least one boundary, as front() and back() are undefined on an empty list.
  row("groups", std::to_string(file.groups()) + ", " + energy(file.boundaries.front()) + " eV to " +
                    energy(file.boundaries.back()) + " eV");
  row("group structure",
      escaped(structures::recognition_text(structures::recognise(file.boundaries))));
  row("cases", std::to_string(file.cases.size()));
  html += "</table>\n";
  for (const std::string& note : file.notes)
    html += "<p class=\"note\">" + escaped(note) + "</p>\n";
}

void write_groups(std::string& html, const CovarianceFile& file) {
  html += "<details><summary>Group structure: " + std::to_string(file.groups()) +
          " groups, increasing energy</summary>\n<table>\n"
          "<tr><th>group</th><th>lower (eV)</th><th>upper (eV)</th></tr>\n";
  // Group g + 1 lies between boundaries g and g + 1, so 3 boundaries make 2 rows. The test adds to
  // g instead of subtracting from the unsigned size, which would wrap round for an empty list.
  for (std::size_t g = 0; g + 1 < file.boundaries.size(); ++g) {
    html += "<tr>" + cell(std::to_string(g + 1)) + cell(energy(file.boundaries[g])) +
            cell(energy(file.boundaries[g + 1])) + "</tr>\n";
  }
  html += "</table>\n</details>\n";
}

struct CaseFacts {
  const Case* c = nullptr;
  bool self = false;       // a self-covariance (or a symmetric case of unknown reactions)
  bool null = false;       // every element of its matrix is 0
  bool too_large = false;  // a self-covariance above covprobe's number of groups
  // Stays empty for a case that is null, too large, without a covariance or not a self-covariance.
  std::optional<probe::Diagnosis> diagnosis;
};

// Gives the case's actual number of groups, for its table row and section; verdict() uses fixed
// words instead, because the summary counts by equal text.
std::string not_checked_text(const Case& c) {
  return "not checked: " + std::to_string(c.covariance.n) + " groups, above covprobe's " +
         std::to_string(probe::kMaxOrder);
}

// The words of the summary for a self-covariance, in the order it lists
// them; the first four are always listed.
constexpr std::string_view kVerdicts[] = {"positive definite",
                                          "positive semi-definite",
                                          "indefinite",
                                          "null",
                                          "negative definite",
                                          "negative semi-definite",
                                          "unreal: a correlation clearly above 1",
                                          "not classified",
                                          "not checked: more than 200 groups",
                                          "not checked: no covariance"};

// The words above and below name covprobe's limit.
static_assert(probe::kMaxOrder == 200, "\"not checked: more than 200 groups\" names the limit");

// The order matters: null and too large cases have no diagnosis either, so they must be named
// before the missing diagnosis is read as a missing covariance. Meant for self-covariances; for
// another case the last words could be untrue. The views returned refer to string literals and
// stay valid.
std::string_view verdict(const CaseFacts& f) {
  if (f.null) return "null";
  if (f.too_large) return "not checked: more than 200 groups";
  if (!f.diagnosis) return "not checked: no covariance";
  return class_words(*f.diagnosis);
}

// The top of the page: how many self-covariances fall in each class (the
// joint check of each material follows).
void write_verdicts(std::string& html, const std::vector<CaseFacts>& facts) {
  std::vector<int> counts(std::size(kVerdicts));
  int selves = 0;
  for (const CaseFacts& f : facts) {
    if (!f.self) continue;
    ++selves;
    const std::string_view v = verdict(f);
    // Adds 1 at the one entry equal to the verdict. Each result of verdict() is in the list, so
    // the counts add up to the number of self-covariances: 3 positive definite and 2 null make 5,
    // with zeros shown for the other two of the first four.
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] += kVerdicts[k] == v;
  }
  html += "<table class=\"summary\">\n<tr><th class=\"text\">self-covariances</th>" +
          cell(std::to_string(selves)) + "</tr>\n";
  for (std::size_t k = 0; k < counts.size(); ++k) {
    if (k >= 4 && counts[k] == 0) continue;
    html += "<tr><th class=\"text\">" + std::string(kVerdicts[k]) + "</th>" +
            cell(std::to_string(counts[k])) + "</tr>\n";
  }
  html += "</table>\n";
}

void write_case_table(std::string& html, const CovarianceFile& file,
                      const std::vector<CaseFacts>& facts) {
  html +=
      "<h2 id=\"cases\">Cases</h2>\n<table>\n"
      "<tr><th>case</th><th class=\"text\">reactions</th><th>max |corr|</th>"
      "<th>smallest eigenvalue<br>(% of trace)</th><th>largest eigenvalue<br>(% of trace)</th>"
      "<th>eigenvalues<br>+ / &minus; / 0</th><th class=\"text\">class</th></tr>\n";
  // Null cases are set aside for the folded table below. They get no link there, because
  // report_html() writes no section for them to point to.
  std::vector<const Case*> nulls;
  for (const CaseFacts& f : facts) {
    const Case& c = *f.c;
    if (f.null) {
      nulls.push_back(&c);
      continue;
    }
    html += "<tr>" + cell(std::to_string(c.number)) + "<td class=\"text name\"><a href=\"#" +
            case_anchor(c) + "\">" + escaped(case_title(file, c)) + "</a></td>";
    html += cell(c.correlation.empty() ? "" : correlation_text(largest_magnitude(c.correlation)));
    // Each branch must fill the same four columns. An unreal diagnosis shows its class but no
    // eigenvalues; a case without a diagnosis shows at most that it has too many groups, so a case
    // between two reactions has four blanks.
    if (f.diagnosis && !f.diagnosis->unreal) {
      auto [low, high] = extreme_percentages(*f.diagnosis);
      html += cell(percent(low)) + cell(percent(high)) + cell(inertia_text(*f.diagnosis)) +
              cell(class_words(*f.diagnosis), true);
    } else if (f.diagnosis) {
      html += cell("") + cell("") + cell("") + cell(class_words(*f.diagnosis), true);
    } else {
      html += cell("") + cell("") + cell("") + cell(f.too_large ? not_checked_text(c) : "", true);
    }
    html += "</tr>\n";
  }
  html += "</table>\n";
  if (nulls.empty()) return;
  // Out of the way but a click away (no script: the browser's own toggle).
  html +=
      "<details class=\"null\"><summary>" + std::to_string(nulls.size()) + " null case" +
      (nulls.size() == 1 ? "" : "s") +
      " (every element 0)</summary>\n<table>\n"
      "<tr><th>case</th><th class=\"text\">reactions</th><th class=\"text\">covariance</th></tr>\n";
  for (const Case* c : nulls) {
    html += "<tr>" + cell(std::to_string(c->number)) + "<td class=\"text name\">" +
            escaped(case_title(file, *c)) + "</td>" +
            cell(origin_name(c->covariance_origin), true) + "</tr>\n";
  }
  html += "</table>\n</details>\n";
}

void write_diagnosis(std::string& html, const probe::Diagnosis& d) {
  html += "<table>\n<tr><th class=\"text\" colspan=\"2\">covprobe's diagnostics</th></tr>\n";
  auto row = [&](std::string_view name, const std::string& value) {
    html += "<tr><th class=\"text\">" + std::string(name) + "</th>" + cell(value) + "</tr>\n";
  };
  if (!d.warnings.empty()) {
    // The rescaling is mentioned only for a diagnosis that is not unreal.
    row("correlations above 1.0001",
        std::to_string(d.warnings.size()) + (d.unreal ? "" : ", each rescaled to &plusmn;1"));
  }
  if (!d.unreal) {
    auto [low, high] = extreme_percentages(d);
    row("smallest eigenvalue (% of trace)", percent(low));
    row("largest eigenvalue (% of trace)", percent(high));
    row("positive / negative / zero eigenvalues", inertia_text(d));
    row("trace", percent(d.inertia.TRACE));
  }
  row("class", std::string(class_words(d)));
  html += "</table>\n";
}

// The section of a case that is not null: its pictures and diagnostics.
// A case's two pictures as SVG files: its correlation map and its deviation
// curves; empty where it has none.
struct CasePictures {
  std::string map, curves;
};

// Runs on a worker thread and only reads the file and the case. A case without a correlation or
// without deviations leaves that string empty, and write_case() then omits the picture.
CasePictures case_pictures(const CovarianceFile& file, const Case& c) {
  CasePictures p;
  if (auto map = matrix_picture(file, c, PictureKind::Correlation)) {
    p.map = drawn(file, *map, kMapPage);
  }
  DeviationPicture curves(file, c);
  if (!curves.picture().curves.empty()) p.curves = drawn(file, curves.picture(), kCurvePage);
  return p;
}

void write_case(std::string& html, draw::SvgPage& svgs, const CovarianceFile& file,
                const CaseFacts& f, const CasePictures& pictures) {
  const Case& c = *f.c;
  const std::string id = case_anchor(c);
  html += "<section class=\"case\" id=\"" + id + "\">\n<h2>" + std::to_string(c.number) + ". " +
          escaped(case_title(file, c)) + "</h2>\n";
  if (!c.title.empty()) html += "<p>" + escaped(c.title) + "</p>\n";
  html += "<p class=\"note\">deviations: " + std::string(origin_name(c.row.origin)) + " / " +
          std::string(origin_name(c.column.origin)) +
          "; covariance: " + std::string(origin_name(c.covariance_origin)) +
          "; correlation: " + std::string(origin_name(c.correlation_origin)) + "</p>\n";
  html += "<div class=\"pictures\">\n";
  // Inline SVGs share the page's ids, so each picture passes a prefix of its own: case 3 uses
  // case-3-corr- and case-3-std-.
  if (!pictures.map.empty()) html += svgs.add(pictures.map, id + "-corr-");
  if (!pictures.curves.empty()) html += svgs.add(pictures.curves, id + "-std-");
  html += "</div>\n";
  if (f.diagnosis) write_diagnosis(html, *f.diagnosis);
  if (f.too_large) {
    html += "<p class=\"note\">covprobe's diagnostics: " + not_checked_text(c) +
            " (covprobe --max-groups checks it)</p>\n";
  }
  html += "<p><a href=\"#cases\">back to the cases</a></p>\n</section>\n";
}

}  // namespace

// Diagnoses one case alone, or returns nothing when the case is not a self-covariance, has no
// covariance, is all zeros or has more than kMaxOrder groups: 200 groups are analysed, 201 are
// not. report_html() sets the flags of CaseFacts by matching tests, and verdict() depends on the
// two agreeing.
std::optional<probe::Diagnosis> self_covariance_diagnosis(const Case& c) {
  const Matrix& m = c.covariance;
  // Without known reactions, symmetry is the only sign of a self-covariance.
  bool square_self = c.identified ? c.self() : symmetric(m);
  if (!square_self || m.empty() || null_matrix(m) || m.n > probe::kMaxOrder) return std::nullopt;
  // covprobe's store: column by column.
  std::vector<double> COV(m.values.size());
  const auto n = static_cast<std::size_t>(m.n);
  for (std::size_t i = 0; i < n; ++i) {
    // The matrix is stored row by row, so for n = 3 the element of row 0 and column 2 moves from
    // index 2 to index 6. An identified case is not tested for symmetry, so the order can matter.
    for (std::size_t j = 0; j < n; ++j) COV[j * n + i] = m.values[i * n + j];
  }
  return probe::analyse(m.n, COV);
}

std::string report_html(const CovarianceFile& file, int jobs) {
  // The steps of the cases are independent: covprobe's diagnostics and the
  // pictures of each case, and the joint check of the materials (the longest
  // step, first in the queue), are made by `jobs` threads and taken in the
  // order of the page, so the page is the same for any number of them; the
  // sections after the joint check are written while it runs. The tasks
  // refer to the file alone, which outlives the workers.
  std::vector<CaseFacts> facts;
  // Both lists run parallel to facts: index k is the same case in all three, so each pass of the
  // loop below must add one entry to each.
  std::vector<std::future<std::optional<probe::Diagnosis>>> diagnoses;
  std::vector<std::future<CasePictures>> pictures;
  probe::Workers workers(jobs);
  std::future<std::string> joint = workers.submit([&file] { return joint_summary_html(file); });
  for (const Case& c : file.cases) {
    CaseFacts f;
    f.c = &c;
    // The covariance decides whether there is one; a case with only a correlation is still judged
    // self or null by that.
    const Matrix& either = c.covariance.empty() ? c.correlation : c.covariance;
    f.self = c.identified ? c.self() : !either.empty() && symmetric(either);
    f.null = !either.empty() && null_matrix(either);
    // Requires a covariance, so that a large case with only a correlation is reported as having no
    // covariance, not as too large.
    f.too_large = f.self && !f.null && !c.covariance.empty() && c.covariance.n > probe::kMaxOrder;
    facts.push_back(f);
    diagnoses.push_back(workers.submit([&c] { return self_covariance_diagnosis(c); }));
    // A null case gets an empty future to keep the indices aligned. Calling get() on it is not
    // allowed, which is why the section loop tests null first.
    pictures.push_back(f.null ? std::future<CasePictures>()
                              : workers.submit([&file, &c] { return case_pictures(file, c); }));
  }
  // Waits for all the diagnoses, since the case table and the verdict counts need every one; the
  // pictures are awaited later, one section at a time.
  for (std::size_t k = 0; k < facts.size(); ++k) facts[k].diagnosis = diagnoses[k].get();

  // What follows the joint check is written while it runs.
  std::string rest;
  write_summary(rest, file);
  write_groups(rest, file);
  write_case_table(rest, file, facts);
  draw::SvgPage svgs;
  for (std::size_t k = 0; k < facts.size(); ++k) {
    if (!facts[k].null) write_case(rest, svgs, file, facts[k], pictures[k].get());
  }
  // Closes the page that the head below opens, so rest must be appended last.
  rest += "</body>\n</html>\n";

  const std::string name = escaped(file_name(file.path));
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"generator\" content=\"" +
      escaped(version_line("covtool")) + "\">\n<title>" + name +
      ": covariance report</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
  html += "<h1>" + name + "</h1>\n";
  write_verdicts(html, facts);
  // Waits here for the joint check, whose place on the page is between the verdict counts and the
  // part already written.
  html += joint.get();
  html += rest;
  return html;
}

}  // namespace cov::tool
