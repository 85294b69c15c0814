// The Python module covtools: covtool's reading, exporting, regridding,
// checking and sampling of covariance files, for Python, on covtool's own
// code.
#include <pybind11/pybind11.h>

#include "python/errors.hpp"
#include "python/model.hpp"
#include "runtime/version.hpp"

namespace {

// Text of help(covtools). The raw literal ends at the first closing parenthesis directly followed
// by a double quote, so examples added here must not contain that pair.
const char* const kModuleDoc = R"(Multigroup covariance files from Python, on covtool's own code.

    import covtools
    f = covtools.read("u238-lanl30.errorr")     # any kind covtool reads
    f.groups                                    # boundaries, eV, increasing
    c = f.cases[0]; c.mt, c.mt1, c.relcov       # numpy views, no copy
    m = f.matrix(9237)                          # the joint matrix and its index
    covtools.check(f)                           # covtool check --format json
    covtools.sample(f, 1000, seed=1)            # covtool sample
    covtools.regrid(f, "VITAMIN-J-175")         # covtool regrid
    covtools.write(f, "u238.h5")                # covtool convert
    covtools.groups("ECCO-33")                  # a named structure

Groups run in increasing energy everywhere (group 0 is the lowest); element
(i, j) of a case's matrix belongs to group i of its row reaction (mat, mt)
and group j of its column reaction (mat1, mt1). A file that cannot be read
raises FormatError with covtool's message; bad arguments raise ValueError.
The manual's chapter "From Python" shows a whole session.)";

}  // namespace

// The name given here must equal the name of the built extension module, since Python looks up the
// init function by it.
PYBIND11_MODULE(covtools, m) {
  m.doc() = kModuleDoc;
  m.attr("__version__") = cov::build::kVersion;
  cov::python::add_errors(m);
  // The model goes before the tools because pybind11 writes each function's signature when it is
  // defined: a type registered later would appear there under its C++ name.
  cov::python::add_model(m);
  cov::python::add_tools(m);
}
