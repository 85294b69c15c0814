// The model as an HDF5 file (hdf5_file.hpp).
#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

#include "endf/names.hpp"
#include "formats/hdf5/writer.hpp"
#include "runtime/atomic_file.hpp"
#include "runtime/output_target.hpp"
#include "runtime/stop.hpp"
#include "tool/hdf5_file.hpp"

namespace cov::tool {

namespace h5 = formats::hdf5;

Origin origin_in_case(Origin of_reaction, bool self_case) {
  return !self_case && of_reaction == Origin::Diagonal ? Origin::SelfCovariance : of_reaction;
}

namespace {

// The materials of the layout: those of the file and any other MAT that a
// case names, each under its nuclide's name, or its MAT where the ZA is not
// known or the name is taken.
std::vector<h5::Material> layout_materials(const CovarianceFile& file) {
  std::vector<Material> found = file.materials;
  auto add = [&](int MAT) {
    if (!file.material(MAT) &&
        std::none_of(found.begin(), found.end(), [&](const Material& m) { return m.MAT == MAT; })) {
      found.push_back({MAT, 0, 0});
    }
  };
  for (const Case& c : file.cases) {
    add(c.MAT);
    add(c.MAT1);
  }
  for (const CrossSections& x : file.cross_sections) add(x.MAT);

  std::set<std::string> taken;
  std::vector<h5::Material> out;
  for (const Material& m : found) {
    h5::Material l;
    // A ZA derived from the MAT may name another element (carbon 1306).
    const std::string nuclide = m.ZA_by_rule ? "" : endf::openmc_nuclide_name(m.ZA);
    l.name = !nuclide.empty() && !taken.contains(nuclide) ? nuclide : h5::mat_name(m.MAT);
    taken.insert(l.name);
    l.MAT = m.MAT;
    l.ZA = m.ZA;
    l.ZA_from_MAT = m.ZA_by_rule;
    l.AWR = m.AWR;
    l.source = {file.path, std::string(kind_name(file.kind)), file.title, file.holds};
    l.energy = file.boundaries;
    std::set<int> MTs;
    for (const Case& c : file.cases) {
      if (c.MAT == m.MAT) MTs.insert(c.MT);
      if (c.MAT1 == m.MAT) MTs.insert(c.MT1);
    }
    l.reactions.assign(MTs.begin(), MTs.end());
    out.push_back(std::move(l));
  }
  return out;
}

// Refuses what the layout cannot hold before anything is written.
void check_cases(const CovarianceFile& file) {
  std::map<std::tuple<int, int, int, int>, int> pairs;
  for (const Case& c : file.cases) {
    const std::string name = file.path + ": case " + std::to_string(c.number);
    if (!c.identified) {
      io_failure(name +
                 ": its reactions are not known (a library read without its case file: "
                 "--cases names it); HDF5 files name each block by its reactions");
    }
    const auto [earlier, added] = pairs.try_emplace({c.MAT, c.MT, c.MAT1, c.MT1}, c.number);
    if (!added) {
      io_failure(name + ": MAT " + std::to_string(c.MAT) + " MT " + std::to_string(c.MT) +
                 " with MAT " + std::to_string(c.MAT1) + " MT " + std::to_string(c.MT1) +
                 " a second time (case " + std::to_string(earlier->second) +
                 " has them); HDF5 files hold one block per pair (--mat and --mt select)");
    }
  }
}

h5::DeviationSource source_of(const Deviations& in_case, const Deviations* of_reaction,
                              bool self_case) {
  if (in_case.origin == Origin::Absent) return h5::DeviationSource::Absent;
  if (of_reaction && of_reaction->values == in_case.values &&
      origin_in_case(of_reaction->origin, self_case) == in_case.origin) {
    return h5::DeviationSource::Reaction;
  }
  return h5::DeviationSource::Own;
}

std::string origin_text(Origin o) { return std::string(origin_name(o)); }

}  // namespace

void write_hdf5(const CovarianceFile& file, const std::string& output, const Hdf5Options& options) {
  check_cases(file);
  std::vector<h5::Material> materials = layout_materials(file);
  if (materials.empty()) io_failure(file.path + ": no material to write as an HDF5 file");
  auto layout_of = [&](int MAT) -> h5::Material& {
    for (h5::Material& m : materials)
      if (m.MAT == MAT) return m;
    return materials.front();  // not reached: every MAT has its material
  };

  // The factors first: a matrix that cannot be factored ends the command
  // before any file is made.
  std::map<int, JointFactor> factors;
  if (options.factor) {
    for (const h5::Material& m : materials) {
      const bool has_joint = std::any_of(file.cases.begin(), file.cases.end(), [&](const Case& c) {
        return c.MAT == m.MAT && c.MAT1 == m.MAT && c.covariance_origin != Origin::Absent;
      });
      if (!has_joint) continue;
      JointFactor f = factor_joint(file, m.MAT, *options.factor);
      if (!f.report.empty() && options.repairs) {
        options.repairs->push_back(f.report);
      } else if (!f.report.empty()) {
        std::fputs(("covtool: " + f.report).c_str(), stdout);
      }
      factors.emplace(m.MAT, std::move(f));
    }
  }

  AtomicFile out(resolve_output(output, output));
  // The root names the source as each material does.
  h5::Writer w(out.temporary_path(), output, materials.front().source, {options.deflate});
  for (const h5::Material& m : materials) w.material(m);

  // The deviations of each reaction once, then each case as a block.
  std::map<Reaction, const Deviations*> of_reaction;
  for (const Reaction& r : reactions(file)) {
    const Deviations* d = deviations_of(file, r);
    of_reaction.emplace(r, d);
    if (d) w.deviation(layout_of(r.MAT), r.MT, d->values, origin_text(d->origin));
  }
  // One case in memory at a time.
  std::optional<Case> held;
  for (const Case& each : file.cases) {
    const Case& c = with_matrices(file, each, held);
    const h5::Material& m = layout_of(c.MAT);
    h5::Block b;
    b.MT = c.MT;
    b.MAT1 = c.MAT1;
    b.MT1 = c.MT1;
    if (c.MAT1 != c.MAT) b.other = layout_of(c.MAT1).name;
    b.number = c.number;
    b.mode = c.mode;
    b.title = c.title;
    b.has_covariance = c.covariance_origin != Origin::Absent;
    b.has_correlation = c.correlation_origin != Origin::Absent;
    b.covariance_origin = origin_text(c.covariance_origin);
    b.correlation_origin = origin_text(c.correlation_origin);
    b.row = source_of(c.row, of_reaction[{c.MAT, c.MT}], c.self());
    b.column = source_of(c.column, of_reaction[{c.MAT1, c.MT1}], c.self());
    if (b.has_covariance) w.covariance(m, b, c.covariance.values);
    if (b.has_correlation) w.correlation(m, b, c.correlation.values);
    if (b.row == h5::DeviationSource::Own) {
      w.block_deviation(m, b, h5::Side::Row, c.row.values, origin_text(c.row.origin));
    }
    if (b.column == h5::DeviationSource::Own) {
      w.block_deviation(m, b, h5::Side::Column, c.column.values, origin_text(c.column.origin));
    }
  }
  for (const CrossSections& x : file.cross_sections) {
    w.cross_section(layout_of(x.MAT), x.MT, x.values);
  }
  for (const auto& [MAT, f] : factors) {
    // Row by row, as the layout holds matrices (linalg's are column by column).
    const int rows = f.factor.rows(), columns = f.factor.cols();
    std::vector<double> values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int i = 0; i < rows; ++i)
      for (int k = 0; k < columns; ++k)
        values[static_cast<std::size_t>(i) * static_cast<std::size_t>(columns) +
               static_cast<std::size_t>(k)] = f.factor(i, k);
    w.factor(
        layout_of(MAT),
        {std::string(factor_method_name(options.factor->method)), f.repair, f.MTs, rows, columns},
        values);
  }
  w.close();
  out.commit();
}

}  // namespace cov::tool
