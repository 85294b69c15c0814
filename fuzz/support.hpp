// What the fuzz targets share: taking request fields from the front of a
// fuzzer input, cutting a whole-run input into its files, a private scratch
// folder for the files a run opens, and the way a target reports a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cov::fuzz {

// The input as text.
std::string_view as_text(const std::uint8_t* data, std::size_t size);

// Fields taken one after another from the front of the input; a field past
// the end of the input reads 0. rest() is what follows the fields taken.
class Fields {
 public:
  Fields(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte();
  // Four bytes, little-endian, two's complement.
  std::int32_t int32();
  std::string_view rest() const;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// The files of a whole-run input:
//   deck [ NUL cova.lib [ "\0cova.new\0" earlier cova.new ] ]
// The deck ends at the first NUL byte. Without one the whole input is the
// deck and there is no "cova.lib"; the earlier "cova.new" is there only after
// its marker. A binary "cova.lib" may hold NUL bytes of its own.
struct RunFiles {
  std::string_view deck;
  std::optional<std::string_view> cova_lib;
  std::optional<std::string_view> cova_new;
};
RunFiles split_run(std::string_view input);
inline constexpr std::string_view kNewMarker{"\0cova.new\0", 10};

// A folder of this process, made at the first call under $TMPDIR (or /tmp)
// with a unique name and removed when the process ends. Every run of the
// process uses it, emptied first.
const std::string& scratch_folder();
// Removes everything in the folder (files and folders).
void empty_folder(const std::string& folder);

// A stream that takes everything and keeps nothing (/dev/null), open for the
// life of the process: the listing of a whole run goes there.
std::FILE* null_output();

// Writes `content` to `path`.
void put_file(const std::string& path, std::string_view content);
// The whole file, or nothing when it does not exist.
std::optional<std::string> get_file(const std::string& path);
// The names in a folder, "." and ".." left out, sorted.
std::vector<std::string> folder_names(const std::string& folder);

// With COV_FUZZ_VERBOSE set in the environment, shows how a run ended on
// standard error (the stop message, or "normal end"), for looking at a corpus.
void note_end(const char* target, const std::exception* stop);

// Ends the process the way a sanitizer finding does, so libFuzzer keeps the input.
[[noreturn]] void finding(const std::string& what);

}  // namespace cov::fuzz
