#include "formats/hdf5/library.hpp"

namespace cov::formats::hdf5 {

bool Id::close() {
  if (id_ < 0 || !closer_) return true;
  const herr_t status = closer_(id_);
  id_ = H5I_INVALID_HID;
  return status >= 0;
}

void silence_library_errors() {
  thread_local bool silenced = false;
  if (silenced) return;
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  silenced = true;
}

namespace {

// The innermost entry of the stack says what went wrong most precisely
// ("truncated file: eof = 96, sblock->base_addr = 0, stored_eof = 2048"); its
// minor number's text is the short form of it ("file signature not found").
herr_t keep_innermost(unsigned depth, const H5E_error2_t* entry, void* data) {
  if (depth == 0 && entry) {
    auto* reason = static_cast<std::string*>(data);
    char text[256] = {};
    if (H5Eget_msg(entry->min_num, nullptr, text, sizeof text) > 0) *reason = text;
    if (entry->desc && *entry->desc) {
      const std::string desc = entry->desc;
      if (reason->empty()) {
        *reason = desc;
      } else if (desc.size() < 120 && desc != *reason) {
        *reason += " (" + desc + ")";
      }
    }
  }
  return 0;
}

}  // namespace

std::string library_reason() {
  std::string reason;
  H5Ewalk2(H5E_DEFAULT, H5E_WALK_UPWARD, keep_innermost, &reason);
  H5Eclear2(H5E_DEFAULT);
  return reason;
}

}  // namespace cov::formats::hdf5
