// The group limit of a run, for both readers: their own limits (BOXER boxes
// of at most 200 rows and columns, COVERX files of at most 200 groups), or N
// groups in either file when the program is given --max-groups N.
#pragma once

#include <optional>

#include "formats/boxer.hpp"
#include "formats/coverx.hpp"

namespace cov::formats {

struct GroupLimit {
  std::optional<int> max_groups;  // --max-groups

  BoxerLimit boxer() const {
    return max_groups ? BoxerLimit::of_groups(*max_groups) : BoxerLimit{};
  }
  int coverx() const { return max_groups.value_or(kCoverxMaxGroups); }
};

}  // namespace cov::formats
