// The flux a command is given (--flux FLUX): a built-in spectrum by name, or
// a file of points.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "flux/spectrum.hpp"

namespace cov::flux {

// The names of the built-in spectra, as a message lists them.
inline constexpr std::string_view kBuiltInNames =
    "1/E, njoy-iwt-5, njoy-iwt-6, njoy-iwt-8 or njoy-iwt-9";

// "1/E", "njoy-iwt-5", "njoy-iwt-6", "njoy-iwt-8", "njoy-iwt-9" (in any
// case), or the path of a file of points (flux_file.hpp). Anything else ends
// the run with status 2.
std::unique_ptr<Spectrum> choose_spectrum(const std::string& given);

}  // namespace cov::flux
