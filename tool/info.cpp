/*
 * Prints a covariance file as a listing: facts about the whole file first, then a table with one
 * line per case. Each case goes through loaded before its matrices are examined, and that copy is
 * dropped before the next one. The table heading is spaced by hand to fit the widths of the case
 * layouts, so a change to one needs the other changed too.
 */
#include "tool/info.hpp"

#include "records/layout.hpp"
#include "structures/recognition.hpp"

namespace cov::tool {

namespace {

void write_materials(TextOut& out, const CovarianceFile& file) {
  static const Layout kFull("(' material',I6,', ZA',F9.1,', AWR',F12.6)");
  static const Layout kZA("(' material',I6,', ZA',F9.1)");
  static const Layout kMAT("(' material',I6)");
  static const Layout kByRule("(' material',I6,', ZA',F9.1,' (from MAT by the ENDF-6 rule)')");
  for (const Material& m : file.materials) {
    // The rule flag is tested first, so that a ZA worked out from MAT is marked as such whatever
    // AWR holds. After that a zero AWR or ZA counts as not known and its field is left out.
    if (m.ZA_by_rule) {
      write(out, kByRule, {m.MAT, m.ZA});
    } else if (m.AWR != 0) {
      write(out, kFull, {m.MAT, m.ZA, m.AWR});
    } else if (m.ZA != 0) {
      write(out, kZA, {m.MAT, m.ZA});
    } else {
      write(out, kMAT, {m.MAT});
    }
  }
}

}  // namespace

void write_info(TextOut& out, const CovarianceFile& file) {
  write(out, "(A,': ',A,', ',A)", {file.path, kind_name(file.kind), file.holds});
  if (!file.title.empty()) write(out, "(' title: ',A)", {file.title});
  write_materials(out, file);
  // Taking front and back needs at least one boundary in the file.
  write(out, "(I4,' groups, ',1PE10.3,' eV to ',1PE10.3,' eV')",
        {file.groups(), file.boundaries.front(), file.boundaries.back()});
  write(out, "(I4,' groups: ',A)",
        {file.groups(), structures::recognition_text(structures::recognise(file.boundaries))});
  if (!file.cross_sections.empty()) {
    write(out, "(' cross sections of',I5,' reactions')",
          {static_cast<int>(file.cross_sections.size())});
  }
  for (const std::string& note : file.notes) write(out, "(' note: ',A)", {note});
  write(out, "(I6,' cases')", {static_cast<int>(file.cases.size())});
  if (file.cases.empty()) return;
  out.put(
      "  CASE   MAT    MT  MAT1   MT1          ROW STD       COLUMN STD       COVARIANCE"
      "      CORRELATION  SYMMETRIC  MAX|CORR|");
  static const Layout kCase("(I6,4I6,4A17,A11,F11.4,A)");
  // The literal is 11 characters wide like F11.4, so the column stays aligned; the value list that
  // goes with it has no largest correlation.
  static const Layout kNoCorrelation("(I6,4I6,4A17,A11,'          -',A)");
  for (const Case& each : file.cases) {
    // One case in memory at a time.
    const Case c = loaded(file, each);
    // Symmetry and the null mark are judged on the covariance, or on the correlation when the case
    // has no covariance.
    const Matrix& either = c.covariance.empty() ? c.correlation : c.covariance;
    // A case between two different reactions need not be symmetric and gets "-"; one of unknown
    // reactions is tested all the same.
    const bool square = c.self() || !c.identified;
    std::string_view symmetry = !square || either.empty() ? "-" : symmetric(either) ? "yes" : "no";
    // A matrix whose elements are all 0 says so at the end of its line.
    std::string_view null = !either.empty() && null_matrix(either) ? "  null" : "";
    const std::string_view row = origin_name(c.row.origin), column = origin_name(c.column.origin);
    const std::string_view covariance = origin_name(c.covariance_origin);
    const std::string_view correlation = origin_name(c.correlation_origin);
    if (c.correlation.empty()) {
      write(out, kNoCorrelation,
            {c.number, c.MAT, c.MT, c.MAT1, c.MT1, row, column, covariance, correlation, symmetry,
             null});
    } else {
      write(out, kCase,
            {c.number, c.MAT, c.MT, c.MAT1, c.MT1, row, column, covariance, correlation, symmetry,
             largest_magnitude(c.correlation), null});
    }
  }
}

}  // namespace cov::tool
