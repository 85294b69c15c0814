/*
 * Regrids the cases of a covariance file onto other group boundaries and brings the results back
 * into the model's form. A FileRegridder first settles the engine, the weighting and the flux.
 * Then regrid(k) computes a case and model_case(k) copies out what that call left behind, so the
 * two go in pairs with the same k. Lethargy weights pass through the engine's input and output
 * arrays; cross-section weights go through WeightedCollapse and take only the grid and the array
 * sizes from the engine. The model lists groups upward in energy and the engine downward, so
 * values are reversed on the way in and out.
 */
#include "tool/regrid_cases.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <string>

#include "flux/choice.hpp"
#include "regrid/output.hpp"
#include "runtime/stop.hpp"
#include "tool/covregrid_order.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// The boundaries from the highest energy down, as 4-byte reals.
std::vector<float> decreasing(std::span<const double> E) {
  return std::vector<float>(E.rbegin(), E.rend());
}

// Deviations the file does not have are zeros, as covregrid's readers
// leave them.
void to_groups_down(const Deviations& d, std::vector<float>& into) {
  // The size of `into` sets the number of groups, and a list of any other length counts as absent.
  // With n = 3, into[0] takes values[2], the highest group.
  const std::size_t n = into.size();
  for (std::size_t g = 0; g < n; ++g) {
    into[g] = d.values.size() == n ? static_cast<float>(d.values[n - 1 - g]) : 0.0f;
  }
}
// Takes the first n entries of `values`, which may be longer, and reverses them: {5, 3, 0} with n
// = 2 gives {3, 5}. `values` must hold at least n entries.
Deviations from_groups_down(const std::vector<float>& values, std::size_t n) {
  Deviations d;
  d.values.assign(std::make_reverse_iterator(values.begin() + static_cast<std::ptrdiff_t>(n)),
                  values.rend());
  d.origin = Origin::Stored;
  return d;
}

std::string case_name(const Case& c) {
  return "case " + std::to_string(c.number) + " (MAT " + std::to_string(c.MAT) + " MT " +
         std::to_string(c.MT) + ", MAT " + std::to_string(c.MAT1) + " MT " + std::to_string(c.MT1) +
         ")";
}

regrid::Regridding make_engine(const CovarianceFile& file, std::span<const double> boundaries,
                               TextOut& listing) {
  try {
    return regrid::Regridding(decreasing(file.boundaries), decreasing(boundaries), listing,
                              file.path);
  } catch (const Stop& s) {
    // An input/output failure already carries its own message; the other stops are a refusal of
    // the groups and get the file's name here.
    if (s.kind() == Stop::Kind::Io) throw;
    io_failure(file.path + ": covregrid's regrid refuses the groups (" + trimmed(s.text()) + ")");
  } catch (const std::invalid_argument&) {
    io_failure(file.path + ": a group structure of at least one group is needed on both sides");
  }
}

// The weight of the options, or the file's default; cross-section weights
// need the cross sections of every reaction, and a flux needs them.
Weight chosen_weight(const CovarianceFile& file, const RegridOptions& options) {
  std::string missing;
  const bool cross_sections = has_cross_sections(file, &missing);
  if (options.weight == Weight::CrossSection && !cross_sections) {
    io_failure(file.path + ": --weight cross-section needs " + missing +
               ", which the file does not hold (the MF3 of an ERRORR tape, the ITYPE 1 boxes of "
               "BOXER, the cross sections of COVERX)");
  }
  // An explicit --weight wins over the file's default. The flux is checked after this choice, so
  // --flux is also refused when no weight was given and the file's lack of cross sections led to
  // lethargy.
  const Weight w =
      options.weight.value_or(cross_sections ? Weight::CrossSection : Weight::Lethargy);
  if (w == Weight::Lethargy && !options.flux.empty()) {
    usage_error("--flux " + options.flux +
                ": a flux weights cross sections; it needs --weight "
                "cross-section");
  }
  return w;
}

std::string default_flux(const CovarianceFile& file) {
  return file.kind == FileKind::EndfTape ? "njoy-iwt-6" : "1/E";
}

// The input groups whose relative variance stands more than kOutlying times
// above both neighbours' (a group of the input that is most likely wrong):
// named, and taken as they are.
constexpr double kOutlying = 1e4;

// Looks only at the diagonal of cases of a reaction with itself. An end group has one neighbour,
// the missing one counting as 0. The larger neighbour sets the limit: with 1e-4 and 2e-4 beside
// it, a variance must exceed 2 to be noted.
void note_outlying_variances(const CovarianceFile& file, std::vector<std::string>& notes) {
  const std::vector<double>& E = file.boundaries;
  for (const Case& c : file.cases) {
    if (!c.self() || c.covariance_origin == Origin::Absent) continue;
    const int n = c.covariance.n;
    for (int g = 0; g < n; ++g) {
      const double v = c.covariance.at(g, g);
      const double below = g > 0 ? c.covariance.at(g - 1, g - 1) : 0.0;
      const double above = g + 1 < n ? c.covariance.at(g + 1, g + 1) : 0.0;
      const double neighbours = std::max(below, above);
      // Where both neighbours are 0 there is nothing to compare with, so no note is made. Written
      // as a negation, the test also skips a variance that is not a number.
      if (!(neighbours > 0 && v > kOutlying * neighbours)) continue;
      const std::size_t k = static_cast<std::size_t>(g);
      notes.push_back("MAT " + std::to_string(c.MAT) + " MT " + std::to_string(c.MT) +
                      ": the input group " + energy_text(E[k]) + " to " + energy_text(E[k + 1]) +
                      " eV has a relative variance of " + energy_text(v) +
                      ", more than 1E+04 times its neighbours' (at most " +
                      energy_text(neighbours) + "); taken as it is");
    }
  }
}

}  // namespace

std::string_view weight_name(Weight weight) {
  return weight == Weight::CrossSection ? "cross-section" : "lethargy";
}

std::string RegridSummary::describe() const {
  if (weight == Weight::Lethargy) return "lethargy weights";
  return "cross-section weights, flux " + flux;
}

// Keeps a reference to `file`, which must outlive the regridder. The members are initialised in
// the order of their declaration, so listing_ exists before make_engine hands it to the engine.
// The engine in turn must be ready before the body runs, since the notes on outside groups and the
// collapse both use its grid.
FileRegridder::FileRegridder(const CovarianceFile& file, std::span<const double> boundaries,
                             const RegridOptions& options)
    : file_(file), engine_(make_engine(file, boundaries, listing_)) {
  summary_.weight = chosen_weight(file, options);
  note_outside_groups();
  note_outlying_variances(file, summary_.notes);
  if (summary_.weight == Weight::CrossSection) {
    const std::unique_ptr<flux::Spectrum> flux =
        flux::choose_spectrum(options.flux.empty() ? default_flux(file) : options.flux);
    summary_.flux = flux->name();
    weighted_ = std::make_unique<WeightedCollapse>(file, grid(), *flux, summary_.notes);
    weighted_out_ = engine_.output();  // its arrays
  }
}

FileRegridder::~FileRegridder() = default;

std::vector<CrossSections> FileRegridder::cross_sections() const {
  return weighted_ ? weighted_->cross_sections() : std::vector<CrossSections>{};
}

std::vector<double> FileRegridder::boundaries() const {
  const std::vector<float>& XF = grid().XF;
  return std::vector<double>(XF.rbegin(), XF.rend());
}

// A case with a covariance must be on the file's groups, else it is an error of the caller. With
// cross-section weights the result is weighted_out_, which the next call overwrites, so a caller
// copies what it wants to keep.
const regrid::OutputCase& FileRegridder::regrid(std::size_t k) {
  const Case& c = file_.cases.at(k);
  if (c.covariance_origin != Origin::Absent && c.covariance.n != engine_.input_groups()) {
    throw std::logic_error("FileRegridder: " + case_name(c) + " is not on the file's groups");
  }
  if (weighted_) {
    if (c.covariance_origin == Origin::Absent) {
      regrid::clear_output(weighted_out_);
    } else {
      weighted_->collapse(c, weighted_out_);
    }
    return weighted_out_;
  }
  regrid::InputCase& in = engine_.input();
  in.MT = c.MT;
  in.MT1 = c.MT1;
  if (c.covariance_origin == Origin::Absent) return engine_.no_matrix();
  to_columns(c.covariance, in.COV);
  to_groups_down(c.row, in.STD1);
  to_groups_down(c.column, in.STD2);
  // A fresh listing for each call, so that note_clipped counts the records of this case alone.
  TextOut listing;
  const regrid::OutputCase& out = engine_.regroup(listing);
  note_clipped(k, listing);
  return out;
}

Case FileRegridder::model_case(std::size_t k) const {
  Case c = file_.cases.at(k);
  // The collapse holds its last case in the model's form already, so nothing is converted back
  // from the 4-byte arrays. k is not checked against the case regridded last.
  if (weighted_ && c.covariance_origin != Origin::Absent) return weighted_->last();
  const regrid::OutputCase& out = weighted_ ? weighted_out_ : engine_.output();
  const int m = output_groups();
  c.row = from_groups_down(out.NST1, static_cast<std::size_t>(m));
  c.column = from_groups_down(out.NST2, static_cast<std::size_t>(m));
  c.covariance = from_columns(out.NCOV, m);
  c.covariance_origin = Origin::Stored;
  c.correlation = from_columns(out.NCOR, m);
  c.correlation_origin = Origin::Stored;
  return c;
}

// One note for the union groups above and below the input groups, where
// covregrid's listing warns of each.
void FileRegridder::note_outside_groups() {
  const regrid::Grid& g = grid();
  // Energies fall along these arrays, so the first entry is the top and the last boundary the
  // bottom. The comparisons below are strict: output groups that end exactly on an input limit
  // give no note.
  const double top = g.X.front(), bottom = g.X[static_cast<std::size_t>(g.IGO)];
  std::string where;
  if (g.XF.front() > top) where = "above " + energy_text(top) + " eV";
  if (g.XF[static_cast<std::size_t>(g.IGM)] < bottom) {
    where += (where.empty() ? "below " : " and below ") + energy_text(bottom) + " eV";
  }
  if (where.empty()) return;
  summary_.notes.push_back("the output groups reach beyond the input groups (" +
                           energy_text(bottom) + " to " + energy_text(top) + " eV): " + where +
                           " they take the values of the nearest input group");
}

// Each listing record counts as one clipped value. Only the first case with any is described, by
// its first line from the word UCORR on, so this depends on the wording of the engine's listing.
void FileRegridder::note_clipped(std::size_t k, const TextOut& listing) {
  if (listing.records() == 0) return;
  if (clipped_cases_ == 0) {
    const std::string& text = listing.text();
    const std::string line = text.substr(0, text.find('\n'));
    first_clipped_ = case_name(file_.cases[k]) + ", " + trimmed(line.substr(line.find("UCORR")));
  }
  ++clipped_cases_;
  clipped_values_ += listing.records();
}

RegridSummary FileRegridder::summary() const {
  // The clipping note goes into a copy, so asking for the summary twice does not add it twice.
  RegridSummary s = summary_;
  if (clipped_cases_ > 0) {
    s.notes.push_back(std::to_string(clipped_values_) +
                      " correlations on the union grid beyond 1.001 in magnitude set to +-1, in " +
                      std::to_string(clipped_cases_) + " case" + (clipped_cases_ > 1 ? "s" : "") +
                      " (the first: " + first_clipped_ + ")");
  }
  return s;
}

Regridded regrid_cases(const CovarianceFile& file, std::span<const double> boundaries,
                       const RegridOptions& options, const std::function<void(std::size_t)>& done) {
  FileRegridder regridder(file, boundaries, options);
  return regrid_cases(regridder, done);
}

// Cases without a covariance are left out of the result but still reported to `done`, so its count
// reaches regridder.cases(). The summary is taken after the loop because the clipping counts grow
// with each regrid call.
Regridded regrid_cases(FileRegridder& regridder, const std::function<void(std::size_t)>& done) {
  const CovarianceFile& file = regridder.file();
  Regridded out;
  CovarianceFile& to = out.file;
  to.path = file.path;
  to.kind = file.kind;
  to.holds = file.holds;
  to.title = file.title;
  to.materials = file.materials;
  to.notes = file.notes;
  to.boundaries = regridder.boundaries();
  to.cross_sections = regridder.cross_sections();
  for (std::size_t k = 0; k < regridder.cases(); ++k) {
    if (file.cases[k].covariance_origin != Origin::Absent) {
      regridder.regrid(k);
      to.cases.push_back(regridder.model_case(k));
    }
    if (done) done(k + 1);
  }
  out.summary = regridder.summary();
  to.notes.push_back("regridded onto " + std::to_string(regridder.output_groups()) +
                     " groups with " + out.summary.describe());
  for (const std::string& note : out.summary.notes) out.warnings.push_back(file.path + ": " + note);
  return out;
}

// Needs at least two boundaries, as b[1] is read when `lowest` is given. A `lowest` at or above
// b[1] would leave the first group empty or reversed: for boundaries 0, 0.1 and 1, 1e-5 gives
// 1e-5, 0.1 and 1, while 0.1 is refused.
structures::ChosenStructure regrid_structure(structures::ChosenStructure s,
                                             std::optional<double> lowest,
                                             const StructureWords& words) {
  std::vector<double>& b = s.boundaries;
  auto shortest = [](double v) {
    char text[32];
    // to_chars without a precision gives the fewest digits that read back as the same double, at
    // most 24 characters, so 32 are enough. It writes no final zero, hence the string is built
    // from the end pointer.
    return std::string(text, std::to_chars(text, text + sizeof text, v).ptr);
  };
  if (lowest) {
    if (*lowest >= b[1]) {
      usage_error(words.lowest + shortest(*lowest) + ": below the second boundary of " + s.name +
                  " (" + shortest(b[1]) + " eV) expected");
    }
    b[0] = *lowest;
  } else if (b[0] <= 0) {
    usage_error(words.groups + ": the lowest boundary of " + s.name +
                " is 0 eV, where a group has no lethargy width; give " + words.lowest +
                "E to replace it (" + words.lowest + "1e-5, as sensitivity data files have it)");
  }
  return s;
}

}  // namespace cov::tool
