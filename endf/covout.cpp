#include "endf/covout.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "records/column_major.hpp"
#include "runtime/stop.hpp"

namespace cov::endf {

namespace {

// An element whose magnitude does not exceed this is left out of its row.
constexpr float kSignificant = 1.0e-12f;

// The tape numbers the reaction 1018 as 118.
int tape_reaction(int MT) { return MT == 1018 ? 118 : MT; }

// The case lists and the arrays must hold what this case reads; anything else
// is a fault of the caller, reported before a line is written.
void check_case(const CovarianceCase& c) {
  const std::size_t NCAS = c.MTS.size();
  if (NCAS < 1 || c.MTS2.size() != NCAS || c.ICAS < 1 || static_cast<std::size_t>(c.ICAS) > NCAS) {
    stop("COVOUT: CASE " + std::to_string(c.ICAS) + " OF " + std::to_string(NCAS) +
         " IS OUTSIDE THE CASE LIST");
  }
  std::size_t groups = static_cast<std::size_t>(std::max(c.IGM, 0));
  if (c.IGM < 0 || c.matrix.size() < groups * groups || c.XF.size() < groups + 1) {
    stop("COVOUT: ARRAYS TOO SHORT FOR IGM = " + std::to_string(c.IGM));
  }
}

// A diagonal case stands for MTS2 = 0; 1018 is written as 118.
TapeReactions reactions_of(const CovarianceCase& c) {
  const std::size_t k = static_cast<std::size_t>(c.ICAS - 1);
  int MT = c.MTS[k];
  int MT1 = c.MTS2[k] == 0 ? MT : c.MTS2[k];
  return {tape_reaction(MT), tape_reaction(MT1)};
}

// The file 3 reaction list: MTS(1..NCAS), each entry that repeats the one
// before it dropped.
std::vector<int> file3_reactions(std::span<const int> MTS) {
  std::vector<int> reactions;
  for (int MT : MTS) {
    MT = tape_reaction(MT);
    if (reactions.empty() || reactions.back() != MT) reactions.push_back(MT);
  }
  return reactions;
}

// Element (g, h) in tape numbering, groups counted upward in energy.
float tape_element(ColumnMajor<const float> matrix, int IGM, int g, int h) {
  return matrix(IGM + 1 - g, IGM + 1 - h);
}

}  // namespace

// Steps of the first case: identification (new tape), file 1 with the group
// boundaries in increasing energy, file 3 with unit cross sections.
void CovarianceTape::open(const CovarianceCase& c) {
  const Material& m = c.material;
  const int IGM = c.IGM;
  if (!append_) tape_.rewind();
  tape_.number_from(0);
  if (!append_) {
    tape_.at({1, 0, 0});
    tape_.write(Text{identification_});
  }

  tape_.at({m.MAT, 1, 451});
  tape_.write(Cont{m.ZA, m.AWR, 0, 0, -11, 0});
  List boundaries{0, 0, IGM, 0, 0, {}};
  for (int g = 0; g <= IGM; ++g) boundaries.B.push_back(c.XF[static_cast<std::size_t>(IGM - g)]);
  tape_.write(boundaries);
  tape_.send();
  tape_.fend();

  std::vector<int> reactions = file3_reactions(c.MTS);
  reactions_ = static_cast<int>(reactions.size());
  heads_written_ = 0;
  const List unit_cross_sections{0, 0, 0,
                                 0, 0, std::vector<float>(static_cast<std::size_t>(IGM), 1.0f)};
  for (int MT : reactions) {
    tape_.at({m.MAT, 3, MT});
    tape_.write(unit_cross_sections);
    tape_.send();
  }
  tape_.fend();
  opened_ = true;
}

// Each row g from its first to its last significant column; the last row is
// written even without one, as its diagonal element alone.
void CovarianceTape::write_rows(const CovarianceCase& c) {
  const int IGM = c.IGM;
  const ColumnMajor<const float> matrix(c.matrix, IGM);
  for (int g = 1; g <= IGM; ++g) {
    int J1 = 0, J2 = 0;
    for (int h = 1; h <= IGM; ++h) {
      if (std::fabs(tape_element(matrix, IGM, g, h)) > kSignificant) {
        if (J1 == 0) J1 = h;
        J2 = h;
      }
    }
    if (J1 == 0) {
      if (g != IGM) continue;
      J1 = J2 = IGM;
    }
    row_.C1 = row_.C2 = 0;
    row_.L1 = J2 - J1 + 1;  // NV
    row_.L2 = J1;
    row_.N2 = g;
    row_.B.clear();
    for (int h = J1; h <= J2; ++h) row_.B.push_back(tape_element(matrix, IGM, g, h));
    tape_.write(row_);
  }
}

void CovarianceTape::close() {
  tape_.send();
  tape_.fend();
  tape_.mend();
  tape_.tend();
}

// The file 33 records of a case: a new section at a diagonal case, the
// subsection head, the rows in tape order.
TapeReactions CovarianceTape::write(const CovarianceCase& c) {
  check_case(c);
  const TapeReactions r = reactions_of(c);
  if (c.ICAS == 1) open(c);
  if (!opened_) {
    stop("COVOUT: CASE " + std::to_string(c.ICAS) + " BEFORE CASE 1");
  }
  const Material& m = c.material;
  if (r.MT == r.MT1) {
    if (c.ICAS != 1) tape_.send();
    tape_.at({m.MAT, 33, r.MT});
    tape_.write(Cont{m.ZA, m.AWR, 0, 0, 0, reactions_ - heads_written_});
    ++heads_written_;
  }
  tape_.at({m.MAT, 33, r.MT});
  tape_.write(Cont{0, 0, 0, r.MT1, 0, c.IGM});
  write_rows(c);
  if (static_cast<std::size_t>(c.ICAS) == c.MTS.size()) close();
  return r;
}

}  // namespace cov::endf
