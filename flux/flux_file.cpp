/*
 * Reads points of energy and flux from a file or from memory, both through one reader, into a
 * log-log table. Each line is checked as it is read, against the points already kept, so that a
 * message can name the line. The count of points and the integral are checked once all lines are
 * in.
 */
#include "flux/flux_file.hpp"

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "records/numbers.hpp"
#include "records/plain_text.hpp"
#include "records/source.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::flux {

namespace {

double number(std::string_view token, const std::string& where, const char* what) {
  double v = 0;
  const InCursor::Target target{InCursor::Target::Type::Real8, &v};
  if (parse_real(token, 0, 0, target) != RealParse::Ok || !std::isfinite(v)) {
    io_failure(where + ": \"" + printable(token) + "\" is not " + what + " (a finite number)");
  }
  return v;
}

std::unique_ptr<Table> read_text(std::unique_ptr<Source> source, const std::string& name) {
  TextIn in(std::move(source), name, 30);
  std::vector<Point> points;
  // Where the last kept point stood; blank and comment lines may lie between it and the next.
  std::string last_where;
  bool first_line = true;
  std::string_view line;
  while (in.next(line)) {
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos || line[start] == '#') continue;
    const std::string where = name + ", line " + std::to_string(in.record_number());
    // The flag falls at the first line that is neither blank nor a comment, whatever it holds, so
    // a heading is passed over only there.
    if (std::exchange(first_line, false) && words_line(line)) continue;
    const std::vector<std::string_view> f = split_fields(line);
    if (f.size() != 2) {
      io_failure(where + ": " + std::to_string(f.size()) +
                 " values; a line holds an energy in eV and the flux there");
    }
    const Point p{number(f[0], where, "an energy in eV"), number(f[1], where, "a flux")};
    if (!(p.E > 0)) io_failure(where + ": the energy must be above 0 eV");
    if (p.phi < 0) io_failure(where + ": the flux must not be negative");
    if (!points.empty() && p.E < points.back().E) {
      io_failure(where + ": the energy is below the one before it (" + last_where +
                 "): the energies must increase, lowest first");
    }
    // Energies 1, 2, 2, 3 pass, with a jump at 2; another 2 after the pair stops here.
    if (points.size() >= 2 && p.E == points.back().E && p.E == points[points.size() - 2].E) {
      io_failure(where + ": a third point at the same energy; a jump takes two");
    }
    points.push_back(p);
    last_where = where;
  }
  if (points.size() < 2) {
    io_failure(name + ": " + std::to_string(points.size()) + " point" +
               (points.size() == 1 ? "" : "s") + "; a flux needs at least 2");
  }
  // Both ends are copied before the move below, which gives the points away.
  const double lowest = points.front().E, highest = points.back().E;
  auto table = std::make_unique<Table>(name, std::move(points), Law::LogLog);
  // Every integral over a part of the table is at most this one.
  if (!std::isfinite(table->integral(lowest, highest))) {
    io_failure(name +
               ": the integral of the flux over its points is not a finite number (its "
               "energies or fluxes are too large)");
  }
  return table;
}

}  // namespace

std::unique_ptr<Table> read_flux_file(const std::string& path) {
  return read_text(open_text_file(path), path);
}

std::unique_ptr<Table> read_flux_table(std::string content, const std::string& name) {
  return read_text(Source::from_memory(std::move(content)), name);
}

}  // namespace cov::flux
