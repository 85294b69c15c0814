// An HDF5 covariance file into the model (hdf5_file.hpp): each block a case
// of its material, in the order of the source file's case numbers, with
// the deviations of its reactions, or its own where the file has them.
#include <algorithm>
#include <map>
#include <set>

#include "formats/hdf5/reader.hpp"
#include "runtime/stop.hpp"
#include "tool/export.hpp"
#include "tool/hdf5_file.hpp"
#include "tool/input.hpp"

namespace cov::tool {

namespace {

namespace h5 = formats::hdf5;

// Finds the origin by comparing with the names origin_name gives, so no second table of names has
// to be kept in step; an unknown name falls back to `otherwise`.
Origin origin_of(std::string_view name, Origin otherwise) {
  for (Origin o : {Origin::Stored, Origin::Diagonal, Origin::SelfCovariance, Origin::FromCovariance,
                   Origin::FromCorrelation, Origin::FromAbsolute}) {
    if (origin_name(o) == name) return o;
  }
  return otherwise;
}

// Takes the values over without checking their number: the caller must pass groups x groups of
// them.
Matrix matrix(int groups, std::vector<double> values) {
  Matrix m;
  m.n = groups;
  m.values = std::move(values);
  return m;
}

// Absolute covariances made relative with the two reactions' cross
// sections. Where one of them is 0 there is no relative covariance: a 0
// stays as it is, any other value is refused (as on a tape, --absolute).
Matrix relative(Matrix m, const std::vector<double>& row, const std::vector<double>& column,
                const std::string& where, const Case& c) {
  for (int i = 0; i < m.n; ++i) {
    for (int j = 0; j < m.n; ++j) {
      const double x = row[static_cast<std::size_t>(i)], y = column[static_cast<std::size_t>(j)];
      double& v = m.at(i, j);
      if (x != 0 && y != 0) {
        // With cross sections 2 and 5, an absolute 0.02 becomes 0.02 / 10 = 0.002.
        v /= x * y;
      } else if (v != 0) {
        io_failure(where + ": the absolute covariance of MT " + std::to_string(c.MT) + " group " +
                   std::to_string(i + 1) + " with MAT " + std::to_string(c.MAT1) + ", MT " +
                   std::to_string(c.MT1) + " group " + std::to_string(j + 1) + " is " +
                   csv_number(v) + ", where the cross section of MT " +
                   std::to_string(x == 0 ? c.MT : c.MT1) + " is 0: it has no relative value");
      }
    }
  }
  return m;
}

std::string holds(h5::Values v) {
  switch (v) {
    case h5::Values::Relative:
      return "relative covariances";
    case h5::Values::Absolute:
      return "absolute covariances";
    case h5::Values::Correlation:
      return "correlations";
  }
  return {};
}

}  // namespace

// The first material sets the groups and the kind of values, and the others must agree with it.
// Cross sections and deviations are then gathered over all materials before a case is built, since
// a block may pair its material with another; the materials are listed last, as their order
// follows from the cases.
CovarianceFile read_hdf5(const std::string& path) {
  const h5::Reader r(path, path);
  CovarianceFile out;
  out.path = path;
  out.kind = FileKind::Hdf5;
  out.title = r.source().title;
  const std::vector<h5::Material>& materials = r.materials();
  const h5::Material& first = materials.front();
  out.boundaries = first.energy;
  out.holds = holds(first.values);
  for (const h5::Material& m : materials) {
    if (m.energy != first.energy) {
      io_failure(path + ": materials /" + first.name + " and /" + m.name +
                 " have different group structures; covtool reads one structure per file");
    }
    if (m.values != first.values) {
      io_failure(path + ": materials /" + first.name + " and /" + m.name +
                 " hold different kinds of values; covtool reads one kind per file");
    }
  }
  if (!r.source().file.empty()) {
    out.notes.push_back("written from " + (r.source().kind.empty() ? "" : r.source().kind + " ") +
                        r.source().file);
  }

  // Cross sections and reaction deviations first: blocks refer to them.
  std::map<Reaction, std::vector<double>> sections;
  std::map<Reaction, Deviations> deviations;
  for (const h5::Material& m : materials) {
    for (int MT : m.cross_sections) {
      // Kept twice: the copy in `sections` is for looking up a reaction when absolute covariances
      // are made relative, the other goes to the model.
      std::vector<double> v = r.cross_section(m, MT);
      sections[{m.MAT, MT}] = v;
      out.cross_sections.push_back({m.MAT, MT, std::move(v)});
    }
    for (const auto& [MT, origin] : m.deviations) {
      deviations[{m.MAT, MT}] = {r.deviation(m, MT), origin_of(origin, Origin::Stored)};
    }
  }

  // The blocks in the order of their case numbers, those without one after.
  struct Entry {
    const h5::Material* m;
    const h5::Block* b;
  };
  // The entries point into the reader's own materials, so `r` must outlive them.
  std::vector<Entry> blocks;
  for (const h5::Material& m : materials)
    for (const h5::Block& b : m.blocks) blocks.push_back({&m, &b});
  // Number 0 means the block has none, and it compares as the largest: 3, 0, 1, 0 becomes 1, 3, 0,
  // 0. The sort is stable, so blocks with equal numbers stay in the order the reader gives them.
  std::stable_sort(blocks.begin(), blocks.end(), [](const Entry& x, const Entry& y) {
    return (x.b->number == 0 ? INT32_MAX : x.b->number) <
           (y.b->number == 0 ? INT32_MAX : y.b->number);
  });
  std::set<int> numbers;
  for (const Entry& e : blocks) numbers.insert(e.b->number);
  // The file's numbers are kept only if they are all nonzero and different: 1, 4, 7 stay with
  // their gaps, but 1, 2, 2 make a set of 2 for 3 blocks, and the cases are renumbered 1, 2, 3.
  const bool renumber = numbers.contains(0) || numbers.size() != blocks.size();

  const int G = out.groups();
  for (const Entry& e : blocks) {
    const h5::Material& m = *e.m;
    const h5::Block& b = *e.b;
    Case c;
    c.number = renumber ? static_cast<int>(out.cases.size()) + 1 : b.number;
    c.MAT = m.MAT;
    c.MT = b.MT;
    c.MAT1 = b.MAT1;
    c.MT1 = b.MT1;
    c.title = b.title;
    c.mode = b.mode;
    // Gives one side's deviations: none, the block's own read from the file, or those of the
    // reaction `of` gathered above. A reaction that has none gives an empty result, not a failure.
    // The origin of shared deviations goes through origin_in_case, which is told whether this is a
    // self case.
    auto side = [&](h5::DeviationSource source, h5::Side which, const std::string& origin,
                    Reaction of) -> Deviations {
      if (source == h5::DeviationSource::Absent) return {};
      if (source == h5::DeviationSource::Own) {
        return {r.block_deviation(m, b, which), origin_of(origin, Origin::Stored)};
      }
      const auto found = deviations.find(of);
      if (found == deviations.end()) return {};
      return {found->second.values, origin_in_case(found->second.origin, c.self())};
    };
    c.row = side(b.row, h5::Side::Row, b.row_origin, {c.MAT, c.MT});
    c.column = side(b.column, h5::Side::Column, b.column_origin, {c.MAT1, c.MT1});
    if (b.has_covariance) {
      Matrix values = matrix(G, r.covariance(m, b));
      const Origin origin = origin_of(b.covariance_origin, Origin::Stored);
      // In a file of correlations the block's main matrix is a correlation, and the case is left
      // without a covariance.
      if (m.values == h5::Values::Correlation) {
        c.correlation = std::move(values);
        c.correlation_origin = origin;
      } else if (m.values == h5::Values::Absolute) {
        // The column's cross section may belong to another material, which is why `sections` is
        // keyed by MAT and MT and filled for all materials first.
        const auto row = sections.find({c.MAT, c.MT});
        const auto column = sections.find({c.MAT1, c.MT1});
        if (row == sections.end() || column == sections.end()) {
          io_failure(path + ", dataset " + h5::covariance_path(m, b) +
                     ": absolute covariances, and no cross_section of MT " +
                     std::to_string(row == sections.end() ? c.MT : c.MT1) +
                     " to make them relative");
        }
        c.covariance = relative(std::move(values), row->second, column->second,
                                path + ", dataset " + h5::covariance_path(m, b), c);
        // The origin named in the file is dropped: these values are now computed here.
        c.covariance_origin = Origin::FromAbsolute;
      } else {
        c.covariance = std::move(values);
        c.covariance_origin = origin;
      }
    }
    // Does not overwrite a correlation already set from the main matrix above.
    if (b.has_correlation && c.correlation.empty()) {
      c.correlation = matrix(G, r.correlation(m, b));
      c.correlation_origin = origin_of(b.correlation_origin, Origin::Stored);
    }
    out.cases.push_back(std::move(c));
  }

  // The materials in the order the cases first name them, then the others.
  std::vector<int> order;
  // With cases (20, 20) and (20, 30) in a file storing 30, 20, 10, the materials come out as 20,
  // 30, 10.
  for (const Case& c : out.cases)
    for (int MAT : {c.MAT, c.MAT1})
      if (std::find(order.begin(), order.end(), MAT) == order.end()) order.push_back(MAT);
  for (const h5::Material& m : materials)
    if (std::find(order.begin(), order.end(), m.MAT) == order.end()) order.push_back(m.MAT);
  for (int MAT : order) {
    const auto m = std::find_if(materials.begin(), materials.end(),
                                [&](const h5::Material& x) { return x.MAT == MAT; });
    Material material{MAT, m->ZA, m->AWR};
    material.ZA_by_rule = m->ZA_from_MAT;
    out.materials.push_back(material);
  }
  return out;
}

}  // namespace cov::tool
