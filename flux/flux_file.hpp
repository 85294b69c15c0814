// A flux a user gives as a file of points (--flux PATH): E in eV and phi(E),
// two numbers a line, separated by blanks, tabs, commas or semicolons; '#'
// lines and blank lines are skipped, and so is a first line of words (a CSV
// header such as "energy_eV,flux"). The energies increase (one given twice
// is a jump: the value from the left, then from the right), each above 0 and
// finite; phi is at least 0 and finite; at least 2 points. Between points
// the flux is interpolated log-log (ln phi linear in ln E, the law of the
// tabulated NJOY spectra), lin-lin over an interval where a value is 0; it
// is 0 outside the points.
#pragma once

#include <memory>
#include <string>

#include "flux/spectrum.hpp"

namespace cov::flux {

// The table of the file; anything else ends the run with status 2, naming
// the file and the line.
std::unique_ptr<Table> read_flux_file(const std::string& path);

// The same for content held in memory; `name` is what messages call it.
std::unique_ptr<Table> read_flux_table(std::string content, const std::string& name);

}  // namespace cov::flux
