// The sensitivity data file reader (formats/sdf.*) on a fuzzed file, and
// the writer on what it read: a file the reader takes is written, and what
// was written is read again to the same groups, boundaries and profiles.
//
// Input: the whole file.
#include "formats/sdf.hpp"

#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/support.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

namespace {

bool same_profiles(const cov::formats::SdfFile& a, const cov::formats::SdfFile& b) {
  if (a.profiles.size() != b.profiles.size()) return false;
  for (std::size_t k = 0; k < a.profiles.size(); ++k) {
    const cov::formats::SdfProfile& p = a.profiles[k];
    const cov::formats::SdfProfile& q = b.profiles[k];
    if (p.ZA != q.ZA || p.MT != q.MT || p.unit != q.unit || p.region != q.region ||
        p.sensitivities.size() != q.sensitivities.size() ||
        p.deviations.size() != q.deviations.size()) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto in = cov::TextIn::from_memory(std::string(cov::fuzz::as_text(data, size)), "file.sdf", 20);
  cov::formats::SdfFile file;
  try {
    file = cov::formats::read_sdf(*in);
    cov::fuzz::note_end("sdf", nullptr);
  } catch (const cov::Stop& s) {
    cov::fuzz::note_end("sdf", &s);
    return 0;  // a stop is how the reader refuses a file
  } catch (const std::exception& e) {
    cov::fuzz::finding(std::string("internal error: ") + e.what());
  }
  if (file.NG < 1 || file.boundaries.size() != static_cast<std::size_t>(file.NG) + 1) {
    cov::fuzz::finding("the groups and the boundaries read differ");
  }
  for (const cov::formats::SdfProfile& p : file.profiles) {
    if (p.sensitivities.size() != static_cast<std::size_t>(file.NG) ||
        p.deviations.size() != static_cast<std::size_t>(file.NG)) {
      cov::fuzz::finding("a profile read with another number of groups than the file's");
    }
  }
  cov::TextOut out;
  cov::formats::write_sdf(out, file);
  // A value that its field cannot hold is written as asterisks, which no
  // reader takes back.
  if (out.text().find('*') != std::string::npos) return 0;
  try {
    auto again = cov::TextIn::from_memory(out.text(), "written.sdf", 20);
    const cov::formats::SdfFile back = cov::formats::read_sdf(*again);
    if (back.NG != file.NG || back.boundaries.size() != file.boundaries.size() ||
        !same_profiles(back, file)) {
      cov::fuzz::finding("the written file reads back to other groups or profiles");
    }
  } catch (const cov::Stop& s) {
    cov::fuzz::finding(std::string("the written file is refused: ") + s.message());
  }
  return 0;
}
