#include "tool/regrid_cases.hpp"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "regrid/regridding.hpp"
#include "runtime/stop.hpp"
#include "tool/text.hpp"

namespace cov::tool {

namespace {

// The boundaries from the highest energy down, as 4-byte reals.
std::vector<float> decreasing(std::span<const double> E) {
  return std::vector<float>(E.rbegin(), E.rend());
}

// Element (i, j) of the model (groups increasing, row by row) at its place
// in covregrid's arrays (groups decreasing, column by column), and back.
void to_columns(const Matrix& m, std::vector<float>& into) {
  const auto n = static_cast<std::size_t>(m.n);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      into[j * n + i] =
          static_cast<float>(m.at(static_cast<int>(n - 1 - i), static_cast<int>(n - 1 - j)));
    }
  }
}
Matrix from_columns(const std::vector<float>& values, int groups) {
  const auto n = static_cast<std::size_t>(groups);
  Matrix m(groups);
  for (std::size_t j = 0; j < n; ++j) {
    for (std::size_t i = 0; i < n; ++i) {
      m.at(static_cast<int>(n - 1 - i), static_cast<int>(n - 1 - j)) = values[j * n + i];
    }
  }
  return m;
}

void to_groups_down(const Deviations& d, std::vector<float>& into) {
  const std::size_t n = into.size();
  for (std::size_t g = 0; g < n; ++g) {
    into[g] = d.values.size() == n ? static_cast<float>(d.values[n - 1 - g]) : 0.0f;
  }
}
Deviations from_groups_down(const std::vector<float>& values) {
  Deviations d;
  d.values.assign(values.rbegin(), values.rend());
  d.origin = Origin::Stored;
  return d;
}

// The lines the listing gained since `from`, without their carriage control
// and blanks.
std::vector<std::string> lines_since(const TextOut& listing, std::size_t from) {
  std::vector<std::string> lines;
  const std::string& text = listing.text();
  for (std::size_t at = from; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = trimmed(std::string_view(text).substr(at, end - at));
    if (!line.empty() && line[0] == '0') line = trimmed(line.substr(1));
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::string case_name(const Case& c) {
  return "case " + std::to_string(c.number) + " (MAT " + std::to_string(c.MAT) + " MT " +
         std::to_string(c.MT) + ", MAT " + std::to_string(c.MAT1) + " MT " + std::to_string(c.MT1) +
         ")";
}

}  // namespace

Regridded regrid_cases(const CovarianceFile& file, std::span<const double> boundaries,
                       const RegridOptions&) {
  Regridded out;
  CovarianceFile& to = out.file;
  to.path = file.path;
  to.kind = file.kind;
  to.holds = file.holds;
  to.title = file.title;
  to.materials = file.materials;
  to.notes = file.notes;

  TextOut listing;
  const std::vector<float> X = decreasing(file.boundaries), XF = decreasing(boundaries);
  std::optional<regrid::Regridding> r;
  try {
    r.emplace(X, XF, listing, file.path);
  } catch (const Stop& s) {
    if (s.kind() == Stop::Kind::Io) throw;
    io_failure(file.path + ": covregrid's regrid refuses the groups (" + trimmed(s.text()) + ")");
  }
  to.boundaries.assign(XF.rbegin(), XF.rend());
  for (std::string& line : lines_since(listing, 0)) out.warnings.push_back(file.path + ": " + line);

  const int m = r->output_groups();
  for (const Case& c : file.cases) {
    if (c.covariance_origin == Origin::Absent) continue;
    if (c.covariance.n != r->input_groups()) {
      throw std::logic_error("regrid_cases: " + case_name(c) + " is not on the file's groups");
    }
    regrid::InputCase& in = r->input();
    in.MT = c.MT;
    in.MT1 = c.MT1;
    to_columns(c.covariance, in.COV);
    to_groups_down(c.row, in.STD1);
    to_groups_down(c.column, in.STD2);
    const std::size_t before = listing.text().size();
    const regrid::OutputCase& result = r->regroup();
    if (const std::size_t clipped = lines_since(listing, before).size(); clipped > 0) {
      out.warnings.push_back(file.path + ": " + case_name(c) + ": " + std::to_string(clipped) +
                             " correlations beyond 1 on the union grid set to +-1");
    }
    Case k = c;
    k.row = from_groups_down(result.NST1);
    k.column = from_groups_down(result.NST2);
    k.covariance = from_columns(result.NCOV, m);
    k.covariance_origin = Origin::Stored;
    k.correlation = from_columns(result.NCOR, m);
    k.correlation_origin = Origin::Stored;
    to.cases.push_back(std::move(k));
  }
  return out;
}

}  // namespace cov::tool
