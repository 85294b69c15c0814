// The subcommands of covtool. Each lives in a file of its own
// (tool/commands/<name>_command.cpp), adds itself to the program's argument parser and
// returns what runs it; main runs the one the command line chose. The parser
// checks every option (ranges, choices, options that exclude each other)
// before anything is read: a bad command line is a usage error (status 2),
// one line on standard error. A command that fails later ends with a Stop
// (runtime/stop.hpp): status 2 for a bad file, 1 for a request that the file
// cannot answer (no such case).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/sdf.hpp"
#include "tool/hdf5_file.hpp"
#include "tool/input.hpp"
#include "tool/model.hpp"
#include "tool/regrid_cases.hpp"
#include "tool/write_boxer.hpp"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace cov::tool {

struct Command {
  CLI::App* app = nullptr;
  std::function<void()> run;
  // The exit status of a run that ended normally (none: 0), such as that of
  // --strict when a check finds what it names.
  std::function<int()> status = nullptr;
};

// What every subcommand that reads a file takes: the file, --mat and --mt to
// select cases (lists such as 1,2,4 and ranges such as 51-77), --absolute or
// --correlation for an ENDF-6 tape, --cases for the case file of a library.
struct FileOptions {
  std::string path;
  Selection selection;
  ReadOptions read;
};
// `mt`: --mt selects the cases; a command whose --mt says more (plot) adds
// its own.
enum class MtOption { Selection, Own };
void add_file_options(CLI::App& command, FileOptions& options, MtOption mt = MtOption::Selection);
// --absolute, --correlation and --cases alone, for a command that reads
// covariance files beside other input (sandwich); one that takes no
// correlations (they are no covariances) leaves --correlation out.
enum class ReadWith { Correlation, NoCorrelation };
void add_read_options(CLI::App& command, ReadOptions& options, ReadWith correlation);

// Reads the file and keeps the selected cases, in memory; a selection that
// leaves none ends the command with status 1.
CovarianceFile load(const FileOptions& options);
// The same with the cases' matrices left to loaded() (model.hpp): memory
// then follows the cases a command has in hand. What the reading keeps of
// the matrices is those of the selected cases, or those of `kept`.
CovarianceFile load_index(const FileOptions& options);
CovarianceFile load_index(const FileOptions& options, const Kept& kept);

// A sensitivity data file, which info and export read too; none for a file
// of another kind. The options of covariance files are refused with it (a
// usage error).
std::optional<formats::SdfFile> sensitivities(const FileOptions& options);

// The numbers of lists such as "1,2,4" and "51-77" (at most kMostNumbers in
// all), in the order given; what is wrong with them otherwise, for the
// parser's message ("--mt 1-: numbers such as 1,2,4 or ranges such as 51-77
// expected, not \"1-\"").
inline constexpr std::size_t kMostNumbers = 100001;
struct NumberLists {
  std::vector<int> numbers;
  std::string error;  // empty when the lists are good
};
NumberLists parse_numbers(const std::vector<std::string>& lists, std::string_view option);

// The whole text as an int ("9237"; not "9237x", " 9237" or one beyond an
// int); empty otherwise.
std::optional<int> whole_int(std::string_view s);

// An option that takes one of `words`; `chosen` gets the index of the word
// given. Another word is a usage error naming the words.
CLI::Option* add_word_option(CLI::App& command, const std::string& name,
                             std::vector<std::string> words,
                             std::function<void(std::size_t)> chosen,
                             const std::string& description);

// The same, each word standing for a value of an enum, stored in `into`.
template <class Enum>
CLI::Option* add_choice(CLI::App& command, const std::string& name, Enum& into,
                        const std::vector<std::pair<std::string, Enum>>& choices,
                        const std::string& description) {
  std::vector<std::string> words;
  for (const auto& choice : choices) words.push_back(choice.first);
  return add_word_option(
      command, name, std::move(words),
      [&into, choices](std::size_t k) { into = choices[k].second; }, description);
}

// An integer option from `low` to `high`; another value is a usage error.
CLI::Option* add_int_option(CLI::App& command, const std::string& name, int& into, int low,
                            int high, const std::string& description);

// -j, --jobs: 1 to kMostJobs threads.
CLI::Option* add_jobs_option(CLI::App& command, int& into, const std::string& description);

// The kinds covtool writes a covariance file as, and the writing of one,
// through a temporary file and a rename (convert, fix).
enum class WrittenKind { Boxer, Coverx, CoverxBinary, Endf, Hdf5 };
extern const std::vector<std::pair<std::string, WrittenKind>> kWrittenKinds;
void write_as(const CovarianceFile& file, WrittenKind to, const std::string& output,
              const BoxerOptions& boxer = {}, const Hdf5Options& hdf5 = {});

// --factor, --repair and --deflate of an HDF5 output (hdf5_options.cpp);
// check() refuses them for another output, and --repair without --factor
// (usage errors), before anything is read.
struct Hdf5OptionsGiven {
  CLI::Option *factor = nullptr, *repair = nullptr, *deflate = nullptr;
  void check(bool hdf5_output) const;
};
Hdf5OptionsGiven add_hdf5_options(CLI::App& command, Hdf5Options& options);

// --weight lethargy|cross-section and --flux FLUX, the weights of a regrid
// (covtool regrid, covtool sandwich).
void add_weight_options(CLI::App& command, RegridOptions& options);
// What is wrong with them together (--flux without --weight cross-section),
// for the parser's message; empty when nothing is.
std::string weight_options_error(const RegridOptions& options);

Command add_info_command(CLI::App& app);      // info_command.cpp
Command add_export_command(CLI::App& app);    // export_command.cpp
Command add_convert_command(CLI::App& app);   // convert_command.cpp
Command add_plot_command(CLI::App& app);      // plot_command.cpp
Command add_report_command(CLI::App& app);    // report_command.cpp
Command add_groups_command(CLI::App& app);    // groups_command.cpp
Command add_check_command(CLI::App& app);     // check_command.cpp
Command add_fix_command(CLI::App& app);       // fix_command.cpp
Command add_sample_command(CLI::App& app);    // sample_command.cpp
Command add_regrid_command(CLI::App& app);    // regrid_command.cpp
Command add_sandwich_command(CLI::App& app);  // sandwich_command.cpp

}  // namespace cov::tool
