#include "tool/write_tape.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "endf/standard_tape.hpp"
#include "tool/writable.hpp"

namespace cov::tool {

namespace {

// A value that a row gives: any but +0 (a -0 the file stored is kept).
bool given(double v) { return v != 0 || std::signbit(v); }

// The rows of one subsection: those with a value given, from the first to
// the last such column, and the last row in any case.
void write_rows(endf::StandardTapeWriter& tape, const Matrix& m, int G) {
  for (int g = 0; g < G; ++g) {
    int first = -1, last = -1;
    for (int h = 0; h < m.n; ++h) {
      if (!given(m.at(g, h))) continue;
      if (first < 0) first = h;
      last = h;
    }
    if (first < 0) {
      if (g + 1 < G) continue;
      first = last = G - 1;
    }
    endf::WideList row{0, 0, last - first + 1, first + 1, g + 1, {}};
    for (int h = first; h <= last; ++h) row.B.push_back(m.empty() ? 0.0 : m.at(g, h));
    tape.write(row);
  }
}

// One subsection of a section: the case of the pair, or none where the
// pair is null and the file has no case for it.
struct Subsection {
  int MAT1 = 0, MT1 = 0;
  const Case* c = nullptr;
};

// What one material's sections hold: its reactions in increasing MT, each
// with its subsections in increasing (MAT1, MT1). As ERRORR writes them,
// every reaction has a subsection for each reaction of the material from
// itself on; a pair of which the file holds neither case (a BOXER file
// leaves null pairs out) gets a null one. The cases the file holds are
// written as they are, below the diagonal too.
std::map<int, std::vector<Subsection>> sections_of(int MAT, const std::vector<Reaction>& all,
                                                   const CovarianceFile& file) {
  std::map<int, std::vector<Subsection>> sections;
  std::set<std::pair<int, int>> held;  // (MT, MT1) of the material's own pairs
  for (const Reaction& r : all) {
    if (r.MAT == MAT) sections[r.MT];
  }
  for (const Case& c : file.cases) {
    if (c.MAT != MAT) continue;
    sections[c.MT].push_back({c.MAT1, c.MT1, &c});
    if (c.MAT1 == MAT) held.insert({c.MT, c.MT1});
  }
  for (auto& [MT, subsections] : sections) {
    for (const auto& [MT1, unused] : sections) {
      if (MT1 >= MT && !held.contains({MT, MT1}) && !held.contains({MT1, MT})) {
        subsections.push_back({MAT, MT1, nullptr});
      }
    }
    std::stable_sort(subsections.begin(), subsections.end(),
                     [](const Subsection& a, const Subsection& b) {
                       return std::pair(a.MAT1, a.MT1) < std::pair(b.MAT1, b.MT1);
                     });
  }
  return sections;
}

}  // namespace

void write_tape(const CovarianceFile& file, TextOut& out) {
  require_writable(file, "an ENDF-6 tape", Written::Covariance);
  require_fitting_numbers(
      file, "an ENDF-6 tape",
      {{1, 9999}, {1, 999}, "BOXER and COVERX hold it (--to boxer, --to coverx)"});
  const int G = file.groups();
  endf::StandardTapeWriter tape(out);
  tape.identification({file.title});
  const std::vector<Reaction> all = reactions(file);
  // The materials in the order the cases name them; one named only as the
  // partner of another's cases has no sections of its own.
  std::vector<int> mats;
  for (const Reaction& r : all) {
    if (std::find(mats.begin(), mats.end(), r.MAT) != mats.end()) continue;
    auto own = [&](const Case& c) { return c.MAT == r.MAT; };
    if (std::any_of(file.cases.begin(), file.cases.end(), own)) mats.push_back(r.MAT);
  }
  for (int MAT : mats) {
    const Material* material = file.material(MAT);
    const double ZA = material ? material->ZA : 0, AWR = material ? material->AWR : 0;
    tape.at({MAT, 1, 451});
    tape.write(endf::WideCont{ZA, AWR, material ? material->format_flag : 0, 0, -11, 0});
    tape.write(endf::WideList{material ? material->temperature : 0, 0, G, 0, 0, file.boundaries});
    tape.send();
    tape.fend();
    const std::map<int, std::vector<Subsection>> sections = sections_of(MAT, all, file);
    for (const auto& [MT, subsections] : sections) {
      tape.at({MAT, 3, MT});
      const CrossSections* x = file.cross_section(MAT, MT);
      tape.write(endf::WideList{
          ZA, 0, 0, 0, 0, x ? x->values : std::vector<double>(static_cast<std::size_t>(G), 1.0)});
      tape.send();
    }
    tape.fend();
    for (const auto& [MT, subsections] : sections) {
      tape.at({MAT, 33, MT});
      tape.write(endf::WideCont{ZA, AWR, 0, 0, 0, static_cast<int>(subsections.size())});
      for (const Subsection& s : subsections) {
        tape.write(endf::WideCont{0, 0, s.MAT1 == MAT ? 0 : s.MAT1, s.MT1, 0, G});
        write_rows(tape, s.c ? loaded(file, *s.c, Quantity::Covariance).covariance : Matrix(), G);
      }
      tape.send();
    }
    tape.fend();
    tape.mend();
  }
  tape.tend();
}

double tape_value_as_read(double v) { return read_back(endf::standard_real(v), false); }

std::string tape_text(const CovarianceFile& file) {
  TextOut out("ENDF-6", 30);
  write_tape(file, out);
  return out.text();
}

}  // namespace cov::tool
