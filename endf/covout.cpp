#include "endf/covout.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "endf/records.hpp"
#include "records/stop.hpp"
#include "regrid/state.hpp"

namespace cov::endf {

namespace {

// An element whose magnitude does not exceed this is left out of its row.
constexpr float kSignificant = 1.0e-12f;

// The tape numbers the reaction 1018 as 118.
int tape_reaction(int MT) {
  return MT == 1018 ? 118 : MT;
}

// The case lists and the arrays must hold what this case reads; anything else
// is a fault of the caller, reported before a line is written.
void check_case(const regrid::RegridState& s, int ICAS, RealView matrix, RealView XF) {
  int IGM = s.var.IGM;
  int NCAS = s.var.NCAS;
  if (NCAS < 1 || NCAS > regrid::maxmt || ICAS < 1 || ICAS > NCAS) {
    stop("COVOUT: CASE " + std::to_string(ICAS) + " OF " + std::to_string(NCAS) +
         " IS OUTSIDE THE CASE LIST");
  }
  std::size_t groups = static_cast<std::size_t>(std::max(IGM, 0));
  if (IGM < 0 || matrix.size() < groups * groups || XF.size() < groups + 1) {
    stop("COVOUT: ARRAYS TOO SHORT FOR IGM = " + std::to_string(IGM));
  }
}

// A diagonal case stands for MTS2 = 0; 1018 is written as 118. The shared
// case lists keep the changes.
void renumber_case(regrid::Err& err, int k) {
  int& MTS = err.MTS[static_cast<std::size_t>(k - 1)];
  int& MTS2 = err.MTS2[static_cast<std::size_t>(k - 1)];
  if (MTS2 == 0) MTS2 = MTS;
  MTS = tape_reaction(MTS);
  MTS2 = tape_reaction(MTS2);
}

// The file 3 reaction list: MTS(1..NCAS), each entry that repeats the one
// before it dropped.
std::vector<int> file3_reactions(const regrid::RegridState& s) {
  std::vector<int> reactions;
  for (int k = 0; k < s.var.NCAS; ++k) {
    int MT = tape_reaction(s.err.MTS[static_cast<std::size_t>(k)]);
    if (reactions.empty() || reactions.back() != MT) reactions.push_back(MT);
  }
  return reactions;
}

void set_head(std::span<float> work, float C1, float C2, int L1, int L2, int N1, int N2) {
  work[0] = C1;
  work[1] = C2;
  work[2] = static_cast<float>(L1);
  work[3] = static_cast<float>(L2);
  work[4] = static_cast<float>(N1);
  work[5] = static_cast<float>(N2);
}

void set_section(EndfState& e, int MAT, int MF, int MT) {
  e.cont.MAT = MAT;
  e.cont.MF = MF;
  e.cont.MT = MT;
}

void write_cont(EndfState& e, TextOut* unit, std::span<float> work) {
  int nb = 0, nw = 0;
  contio(e, unit, work, nb, nw);
}

// The LIST in the work record, page by page.
void write_list(EndfState& e, TextOut* unit, std::span<float> work) {
  int nb = 0, nw = 0;
  listio(e, unit, work, nb, nw);
  std::size_t used = static_cast<std::size_t>(nw);
  while (nb > 0 && nw > 0) {
    moreio(e, unit, work.subspan(used), nb, nw);
    used += static_cast<std::size_t>(nw);
  }
}

// Steps of the first case: identification (new tape), file 1 with the group
// boundaries in increasing energy, file 3 with unit cross sections.
void open_tape(regrid::RegridState& s, RealView XF, std::span<float> work) {
  EndfState& e = s.endf;
  TextOut* unit = s.units.library_text;
  int IGM = s.var.IGM;
  int MATD = s.err.MATD;

  if (s.var.NLIB == 0) repoz(unit);
  e.cont.NS = 0;
  if (s.var.NLIB == 0) {
    set_section(e, 1, 0, 0);
    tpidio(e, unit, std::string(66, ' '));
  }

  set_section(e, MATD, 1, 451);
  set_head(work, s.err.ZA, s.err.AWR, 0, 0, -11, 0);
  write_cont(e, unit, work);
  set_head(work, 0, 0, IGM, 0, IGM + 1, 0);
  for (int g = 0; g <= IGM; ++g) work[6 + static_cast<std::size_t>(g)] = XF.get(IGM - g);
  write_list(e, unit, work);
  asend(e, unit);
  afend(e, unit);

  std::vector<int> reactions = file3_reactions(s);
  s.covout.reactions = static_cast<int>(reactions.size());
  s.covout.heads_written = 0;
  for (int MT : reactions) {
    set_section(e, MATD, 3, MT);
    set_head(work, 0, 0, 0, 0, IGM, 0);
    std::fill_n(work.begin() + 6, IGM, 1.0f);
    write_list(e, unit, work);
    asend(e, unit);
  }
  afend(e, unit);
}

// Element (g, h) in tape numbering, groups counted upward in energy.
float tape_element(RealView matrix, int IGM, int g, int h) {
  std::size_t i = static_cast<std::size_t>(IGM - g);  // program row - 1
  std::size_t j = static_cast<std::size_t>(IGM - h);  // program column - 1
  return matrix.get(j * static_cast<std::size_t>(IGM) + i);
}

// Row g from its first to its last significant column; the last row is
// written even without one, as its diagonal element alone.
void write_row(regrid::RegridState& s, RealView matrix, int g, std::span<float> work) {
  int IGM = s.var.IGM;
  int J1 = 0, J2 = 0;
  for (int h = 1; h <= IGM; ++h) {
    if (std::fabs(tape_element(matrix, IGM, g, h)) > kSignificant) {
      if (J1 == 0) J1 = h;
      J2 = h;
    }
  }
  if (J1 == 0) {
    if (g != IGM) return;
    J1 = J2 = IGM;
  }
  int NV = J2 - J1 + 1;
  set_head(work, 0, 0, NV, J1, NV, g);
  for (int h = J1; h <= J2; ++h) {
    work[6 + static_cast<std::size_t>(h - J1)] = tape_element(matrix, IGM, g, h);
  }
  write_list(s.endf, s.units.library_text, work);
}

// The file 33 records of case k: a new section at a diagonal case, the
// subsection head, the rows in tape order.
void write_case(regrid::RegridState& s, int k, RealView matrix, std::span<float> work) {
  EndfState& e = s.endf;
  TextOut* unit = s.units.library_text;
  int MT = s.err.MTS[static_cast<std::size_t>(k - 1)];
  int MT1 = s.err.MTS2[static_cast<std::size_t>(k - 1)];

  if (MT == MT1) {
    if (k != 1) asend(e, unit);
    set_section(e, s.err.MATD, 33, MT);
    int NL = s.covout.reactions - s.covout.heads_written;
    set_head(work, s.err.ZA, s.err.AWR, 0, 0, 0, NL);
    write_cont(e, unit, work);
    ++s.covout.heads_written;
  }
  set_section(e, s.err.MATD, 33, MT);
  set_head(work, 0, 0, 0, MT1, 0, s.var.IGM);
  write_cont(e, unit, work);
  for (int g = 1; g <= s.var.IGM; ++g) write_row(s, matrix, g, work);
}

void close_tape(regrid::RegridState& s) {
  TextOut* unit = s.units.library_text;
  asend(s.endf, unit);
  afend(s.endf, unit);
  amend(s.endf, unit);
  atend(s.endf, unit);
}

}  // namespace

void covout(regrid::RegridState& s, int ICAS, RealView matrix, RealView XF) {
  check_case(s, ICAS, matrix, XF);
  renumber_case(s.err, ICAS);

  int IGM = s.var.IGM;
  std::vector<float>& work = s.covout.work;
  if (ICAS == 1) {
    s.endf.util.npage = 306;
    work.assign(6 + static_cast<std::size_t>(std::max(IGM + 1, s.endf.util.npage)), 0.0f);
    open_tape(s, XF, work);
  }
  if (work.size() < 6 + static_cast<std::size_t>(IGM + 1)) {
    stop("COVOUT: CASE " + std::to_string(ICAS) + " BEFORE CASE 1");
  }
  write_case(s, ICAS, matrix, work);
  if (ICAS == s.var.NCAS) close_tape(s);
}

}  // namespace cov::endf
