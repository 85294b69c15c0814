// A whole covregrid run in-process on a fuzzed deck and "cova.lib" (and an
// earlier "cova.new"), cut from the input as fuzz/support.hpp says, in a
// scratch folder of this process. A stop is an expected end of a run. Besides
// the sanitizers the target checks what every run promises: a run that stops
// leaves the earlier "cova.new" byte for byte as it was (or no "cova.new" when
// there was none), and no run leaves a temporary file behind.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/support.hpp"
#include "records/text_io.hpp"
#include "regrid/driver.hpp"
#include "regrid/state.hpp"
#include "runtime/stop.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cov::fuzz;
  const RunFiles files = split_run(as_text(data, size));
  const std::string& folder = scratch_folder();
  empty_folder(folder);
  if (files.cova_lib) put_file(folder + "/cova.lib", *files.cova_lib);
  if (files.cova_new) put_file(folder + "/cova.new", *files.cova_new);
  const std::vector<std::string> before = folder_names(folder);

  auto deck = cov::TextIn::from_memory(std::string(files.deck), "standard input", 5);
  // Streamed like the programs' standard output, so a long listing costs no memory.
  cov::TextOut listing(null_output(), "standard output", 6);
  auto state = std::make_unique<cov::regrid::RegridState>();
  bool stopped = false;
  try {
    cov::regrid::covregrid(*state, {*deck, listing}, folder);
    note_end("covregrid", nullptr);
  } catch (const cov::Stop& s) {
    note_end("covregrid", &s);
    stopped = true;
  } catch (const std::exception& e) {
    finding(std::string("internal error: ") + e.what());
  }

  std::vector<std::string> after = folder_names(folder);
  if (stopped) {
    if (after != before) finding("a run that stopped changed the files of its folder");
    if (files.cova_new && get_file(folder + "/cova.new") != std::string(*files.cova_new)) {
      finding("a run that stopped changed the earlier cova.new");
    }
  } else {
    std::vector<std::string> expected = before;
    if (!files.cova_new) {
      expected.push_back("cova.new");
      std::sort(expected.begin(), expected.end());
    }
    // A binary library gets its case file beside it.
    if (!std::ranges::binary_search(before, std::string("cova.new.cases"))) {
      std::erase(after, "cova.new.cases");
    }
    if (after != expected) {
      finding("a run that ended normally left other files than cova.new and cova.new.cases");
    }
  }
  return 0;
}
