// The weight functions built into NJOY2016's ERRORR (and GROUPR), as
// data/README.md gives their source: iwt = 6, ERRORR's default, as its
// formula; iwt = 5, 8 and 9 as the tables NJOY builds, interpolated
// log-log, zero outside their range but for NJOY's short tail after the
// last point.
#pragma once

#include <memory>

#include "flux/spectrum.hpp"

namespace cov::flux {

// iwt = 6: a thermal Maxwellian (E exp(-E / 0.054 eV)) up to 0.108 eV, 1/E
// up to 2.1 MeV, a fission spectrum with a fusion peak above; the small
// jumps at 0.108 eV and 2.1 MeV are the formula's. Integrals in closed
// form.
std::unique_ptr<Spectrum> njoy_iwt6();

// The table of iwt = 5 (EPRI-CELL LWR), 8 (thermal, 1/E, fast reactor,
// fission and fusion) or 9 (CLAW, 1.39E-4 eV to 17 MeV); null for another
// number.
std::unique_ptr<Table> njoy_table(int iwt);

}  // namespace cov::flux
