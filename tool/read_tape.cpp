#include "records/stop.hpp"
#include "tool/input.hpp"

namespace cov::tool {

CovarianceFile read_tape(const std::string& path, bool) {
  stop(path + ": ENDF-6 tapes are not read yet");
}

}  // namespace cov::tool
