// Replays fuzz inputs without libFuzzer: every file named on the command line,
// and every file of every folder named there (in name order), goes to the
// target's LLVMFuzzerTestOneInput once. A finding ends the process as it does
// under the fuzzer (a sanitizer report or an abort), so the test fails.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

bool is_folder(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void replay(const std::string& path, int& count) {
  std::optional<std::string> input = cov::fuzz::get_file(path);
  if (!input) {
    std::fprintf(stderr, "replay: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  std::fprintf(stderr, "replay: %s\n", path.c_str());
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input->data()), input->size());
  ++count;
}

}  // namespace

int main(int argc, char** argv) {
  int count = 0;
  for (int k = 1; k < argc; ++k) {
    std::string arg = argv[k];
    if (!is_folder(arg)) {
      replay(arg, count);
      continue;
    }
    for (const std::string& name : cov::fuzz::folder_names(arg)) {
      if (!is_folder(arg + "/" + name)) replay(arg + "/" + name, count);
    }
  }
  if (count == 0) {
    std::fprintf(stderr, "replay: no inputs\n");
    return 2;
  }
  std::printf("replayed %d inputs\n", count);
  return 0;
}
