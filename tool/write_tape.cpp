#include "tool/write_tape.hpp"

#include <algorithm>

#include "endf/standard_tape.hpp"
#include "records/stop.hpp"

namespace cov::tool {

namespace {

[[noreturn]] void cannot(const CovarianceFile& file, const std::string& why) {
  stop(file.path + ": cannot be written as an ENDF-6 tape: " + why);
}

void check_writable(const CovarianceFile& file) {
  for (const Case& c : file.cases) {
    if (!c.identified) {
      cannot(file, "its cases are known by number only (a library without its case file; "
                   "--cases names one)");
    }
    if (c.covariance_origin == Origin::Absent) {
      cannot(file, "case " + std::to_string(c.number) + " has no covariance matrix");
    }
  }
}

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

std::string tape_text(const CovarianceFile& file) {
  check_writable(file);
  const int G = file.groups();
  TextOut out("ENDF-6", 30);
  endf::StandardTapeWriter tape(out);
  tape.identification({file.title});
  std::vector<int> mats;
  for (const Reaction& r : reactions(file)) {
    if (std::find(mats.begin(), mats.end(), r.MAT) == mats.end()) mats.push_back(r.MAT);
  }
  for (int MAT : mats) {
    const Material* material = file.material(MAT);
    const double ZA = material ? material->ZA : 0, AWR = material ? material->AWR : 0;
    tape.at({MAT, 1, 451});
    tape.write(endf::WideCont{ZA, AWR, 0, 0, -11, 0});
    tape.write(endf::WideList{0, 0, G, 0, 0, file.boundaries});
    tape.send();
    tape.fend();

    // The reactions of the material's rows, in increasing MT.
    std::vector<int> MTs;
    for (const Case& c : file.cases) {
      if (c.MAT == MAT && std::find(MTs.begin(), MTs.end(), c.MT) == MTs.end()) MTs.push_back(c.MT);
    }
    std::sort(MTs.begin(), MTs.end());
    for (int MT : MTs) {
      tape.at({MAT, 3, MT});
      const CrossSections* x = file.cross_section(MAT, MT);
      tape.write(endf::WideList{ZA, 0, 0, 0, 0,
                                x ? x->values : std::vector<double>(static_cast<std::size_t>(G), 1.0)});
      tape.send();
    }
    tape.fend();
    for (int MT : MTs) {
      std::vector<const Case*> subsections;
      for (const Case& c : file.cases) {
        if (c.MAT == MAT && c.MT == MT) subsections.push_back(&c);
      }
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
  return out.text();
}

}  // namespace cov::tool
