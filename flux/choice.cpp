/*
 * Turns the flux given on the command line into a spectrum: built-in names are tried first, in any
 * case, and other text is taken as a path.
 */
#include "flux/choice.hpp"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "flux/flux_file.hpp"
#include "flux/njoy.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace cov::flux {

namespace {

std::string lower(std::string_view s) {
  std::string out;
  for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::unique_ptr<Spectrum> choose_spectrum(const std::string& given) {
  const std::string name = lower(given);
  if (name == "1/e") return inverse_energy();
  if (name == "njoy-iwt-6") return njoy_iwt6();
  for (int iwt : {5, 8, 9}) {
    if (name == "njoy-iwt-" + std::to_string(iwt)) return njoy_table(iwt);
  }
  std::error_code error;
  // The path keeps its case. With the error code, a failed query does not throw but counts as no
  // file.
  if (!std::filesystem::exists(given, error)) {
    usage_error("--flux " + printable(given) + ": neither a flux covtool knows (" +
                std::string(kBuiltInNames) + ") nor a file");
  }
  return read_flux_file(given);
}

}  // namespace cov::flux
