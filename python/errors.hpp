// How the module's calls run covtool's code: without the interpreter's lock
// (other Python threads go on), with the inputs of the last request
// forgotten, and with covtool's stops turned into Python exceptions:
//   a bad file (covtool's status 2 for a file)   covtools.FormatError
//   a bad argument (a usage error)               ValueError
//   a request the file cannot answer (status 1)  ValueError
// each with the message covtool prints. The interpreter is never ended.
#pragma once

#include <pybind11/pybind11.h>

#include <optional>
#include <string>
#include <utility>

#include "runtime/output_target.hpp"
#include "runtime/stop.hpp"

namespace cov::python {

namespace py = pybind11;

// Adds FormatError to the module.
void add_errors(py::module_& m);

// Raises the Python exception of a stop; `path` is the file the request
// read, which FormatError names as its `file`. With Arguments, every stop
// is a ValueError (a structure's name that the library does not hold).
enum class Stops { AsCovtool, Arguments };
[[noreturn]] void raise_stop(const Stop& s, const std::string& path, Stops as = Stops::AsCovtool);

template <class Work>
auto guarded(const std::string& path, Work&& work, Stops as = Stops::AsCovtool) {
  using Result = decltype(work());
  std::optional<Stop> stopped;
  if constexpr (std::is_void_v<Result>) {
    {
      py::gil_scoped_release unlocked;
      try {
        forget_inputs();
        work();
      } catch (const Stop& s) {
        stopped = s;
      }
    }
    if (stopped) raise_stop(*stopped, path, as);
  } else {
    std::optional<Result> result;
    {
      py::gil_scoped_release unlocked;
      try {
        forget_inputs();
        result.emplace(work());
      } catch (const Stop& s) {
        stopped = s;
      }
    }
    if (stopped) raise_stop(*stopped, path, as);
    return std::move(*result);
  }
}

}  // namespace cov::python
