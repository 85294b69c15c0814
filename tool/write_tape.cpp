#include "tool/write_tape.hpp"

#include <algorithm>
#include <map>

#include "endf/standard_tape.hpp"
#include "tool/writable.hpp"

namespace cov::tool {

namespace {

// The rows of one subsection: those with a value other than 0, from the
// first to the last such column, and the last row in any case.
void write_rows(endf::StandardTapeWriter& tape, const Matrix& m) {
  const int G = m.n;
  for (int g = 0; g < G; ++g) {
    int first = -1, last = -1;
    for (int h = 0; h < G; ++h) {
      if (m.at(g, h) == 0) continue;
      if (first < 0) first = h;
      last = h;
    }
    if (first < 0) {
      if (g + 1 < G) continue;
      first = last = G - 1;
    }
    endf::WideList row{0, 0, last - first + 1, first + 1, g + 1, {}};
    for (int h = first; h <= last; ++h) row.B.push_back(m.at(g, h));
    tape.write(row);
  }
}

}  // namespace

void write_tape(const CovarianceFile& file, TextOut& out) {
  require_writable(file, "an ENDF-6 tape", Written::Covariance);
  const int G = file.groups();
  endf::StandardTapeWriter tape(out);
  tape.identification({file.title});
  const std::vector<Reaction> all = reactions(file);
  const std::vector<std::vector<const Case*>> rows = cases_by_row(file, all);
  // Per material, its row reactions in increasing MT with their cases.
  std::map<int, std::map<int, std::vector<const Case*>>> materials;
  std::vector<int> mats;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (std::find(mats.begin(), mats.end(), all[k].MAT) == mats.end()) mats.push_back(all[k].MAT);
    if (!rows[k].empty()) materials[all[k].MAT][all[k].MT] = rows[k];
  }
  for (int MAT : mats) {
    // A material named only as a partner has no section of its own.
    if (!materials.contains(MAT)) continue;
    const Material* material = file.material(MAT);
    const double ZA = material ? material->ZA : 0, AWR = material ? material->AWR : 0;
    tape.at({MAT, 1, 451});
    tape.write(endf::WideCont{ZA, AWR, 0, 0, -11, 0});
    tape.write(endf::WideList{0, 0, G, 0, 0, file.boundaries});
    tape.send();
    tape.fend();
    const std::map<int, std::vector<const Case*>>& sections = materials[MAT];
    for (const auto& [MT, cases] : sections) {
      tape.at({MAT, 3, MT});
      const CrossSections* x = file.cross_section(MAT, MT);
      tape.write(endf::WideList{
          ZA, 0, 0, 0, 0, x ? x->values : std::vector<double>(static_cast<std::size_t>(G), 1.0)});
      tape.send();
    }
    tape.fend();
    for (const auto& [MT, cases] : sections) {
      std::vector<const Case*> subsections = cases;
      std::stable_sort(subsections.begin(), subsections.end(), [](const Case* a, const Case* b) {
        return std::pair(a->MAT1, a->MT1) < std::pair(b->MAT1, b->MT1);
      });
      tape.at({MAT, 33, MT});
      tape.write(endf::WideCont{ZA, AWR, 0, 0, 0, static_cast<int>(subsections.size())});
      for (const Case* c : subsections) {
        tape.write(endf::WideCont{0, 0, c->MAT1 == MAT ? 0 : c->MAT1, c->MT1, 0, G});
        write_rows(tape, c->covariance);
      }
      tape.send();
    }
    tape.fend();
    tape.mend();
  }
  tape.tend();
}

std::string tape_text(const CovarianceFile& file) {
  TextOut out("ENDF-6", 30);
  write_tape(file, out);
  return out.text();
}

}  // namespace cov::tool
