// A whole covprobe run in-process on a fuzzed deck and "cova.lib", cut from
// the input as fuzz/support.hpp says (an earlier "cova.new" part is not
// used), in a scratch folder of this process. A stop is an expected end of a
// run; covprobe writes no file.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "fuzz/support.hpp"
#include "probe/driver.hpp"
#include "records/text_io.hpp"
#include "runtime/stop.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace cov::fuzz;
  const RunFiles files = split_run(as_text(data, size));
  const std::string& folder = scratch_folder();
  empty_folder(folder);
  if (files.cova_lib) put_file(folder + "/cova.lib", *files.cova_lib);
  const std::vector<std::string> before = folder_names(folder);

  auto deck = cov::TextIn::from_memory(std::string(files.deck), "standard input", 5);
  // Streamed like the programs' standard output, so a long listing costs no memory.
  cov::TextOut listing(null_output(), "standard output", 6);
  try {
    cov::probe::ProbeOptions in_folder;
    in_folder.directory = folder;
    cov::probe::ProbeState state;
    cov::probe::covprobe(state, {*deck, listing}, in_folder);
    note_end("covprobe", nullptr);
  } catch (const cov::Stop& s) {
    note_end("covprobe", &s);
  } catch (const std::exception& e) {
    finding(std::string("internal error: ") + e.what());
  }
  if (folder_names(folder) != before) finding("covprobe changed the files of its folder");
  return 0;
}
