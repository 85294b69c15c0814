/*
 * Turns command-line words into checked options and opens the input they name, on behalf of the
 * subcommands. The option functions only register callbacks or targets with the parser; these act
 * during parsing and write by reference into the caller's structs, which must therefore outlive
 * the parse. A bad value throws CLI::ValidationError from its callback, before any input is read.
 * Afterwards load and both forms of load_index go through one reader and differ in what it keeps
 * and in whether the matrices are loaded at once.
 */
#include "tool/commands/commands.hpp"

#include <CLI/CLI.hpp>
#include <charconv>

#include "runtime/activity.hpp"
#include "runtime/command_line.hpp"
#include "runtime/stop.hpp"
#include "tool/sensitivities.hpp"

namespace cov::tool {

// from_chars skips no blanks and takes a minus sign but no plus. It needs no terminating null,
// which lets parse_numbers pass slices of a longer string. The end pointer must reach the end of
// the text, or "12x" would pass as 12; empty text and overflow come back as an error code.
std::optional<int> whole_int(std::string_view s) {
  int v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

namespace {

// "a, b and c"
std::string listed(const std::vector<std::string>& words, const char* last_joint) {
  std::string text;
  for (std::size_t k = 0; k < words.size(); ++k) {
    // The last joint goes before the final word only: a, b and c with " or " give "a, b or c". A
    // single word gets no joint, and an empty list gives an empty text.
    if (k > 0) text += k + 1 == words.size() ? last_joint : ", ";
    text += words[k];
  }
  return text;
}

// An option of number lists: --mat, or --mt of a case selection.
void add_numbers_option(CLI::App& command, const std::string& name, std::vector<int>& into,
                        const std::string& description) {
  // Each --mat takes a single word, so a FILE after it is not swallowed as another list. TakeAll
  // hands the words of repeated options to one callback: --mat 1,2 --mat 5 gives 1, 2, 5.
  command
      .add_option_function<std::vector<std::string>>(
          name,
          [&into, name](const std::vector<std::string>& lists) {
            NumberLists parsed = parse_numbers(lists, name);
            if (!parsed.error.empty()) throw CLI::ValidationError(parsed.error);
            into = std::move(parsed.numbers);
          },
          description)
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

}  // namespace

// Stops at the first bad item. Numbers read before it stay in the result, so a caller must look at
// error first. Duplicates are kept.
NumberLists parse_numbers(const std::vector<std::string>& lists, std::string_view option) {
  NumberLists out;
  for (const std::string& list : lists) {
    std::string_view rest = list;
    while (true) {
      const std::size_t comma = rest.find(',');
      const std::string_view item = rest.substr(0, comma);
      // Searching from the second character leaves a leading minus as a sign: "-5" is one number
      // and "-5-3" is the range from -5 to 3. In an empty item, as in "1,,2", no dash is found and
      // whole_int then refuses it.
      const std::size_t dash = item.find('-', 1);
      const std::optional<int> first = whole_int(item.substr(0, dash));
      const std::optional<int> last =
          dash == std::string_view::npos ? first : whole_int(item.substr(dash + 1));
      // Refuses an open range such as "1-" and a descending one such as "7-5"; "5-5" is a single
      // number.
      if (!first || !last || *last < *first) {
        out.error = std::string(option) + " " + list +
                    ": numbers such as 1,2,4 or ranges such as 51-77 expected, not \"" +
                    std::string(item) + "\"";
        return out;
      }
      // In a wider type: a range may end at the largest int.
      const long long count = static_cast<long long>(*last) - *first + 1;
      // Tested before anything is appended, so a huge range costs no memory. The unsigned
      // subtraction cannot wrap, because this same test keeps the size at or below kMostNumbers.
      if (count > static_cast<long long>(kMostNumbers - out.numbers.size())) {
        out.error = std::string(option) + " " + list + ": at most " + std::to_string(kMostNumbers) +
                    " numbers in all";
        return out;
      }
      // An int counter would overflow in stepping past a range that ends at the largest int.
      for (long long v = *first; v <= *last; ++v) out.numbers.push_back(static_cast<int>(v));
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  return out;
}

void add_file_options(CLI::App& command, FileOptions& options, MtOption mt) {
  command.add_option("FILE", options.path, "covariance file (any kind covtool reads)")->required();
  add_numbers_option(command, "--mat", options.selection.mats,
                     "keep the cases of these materials (MAT numbers)");
  if (mt == MtOption::Selection) {
    add_numbers_option(command, "--mt", options.selection.mts,
                       "keep the cases whose two reactions are among these MT numbers "
                       "(1,2,4 or 51-77)");
  }
  add_read_options(command, options.read, ReadWith::Correlation);
}

void add_read_options(CLI::App& command, ReadOptions& options, ReadWith correlation) {
  CLI::Option* absolute =
      command.add_flag("--absolute", options.absolute,
                       "the ENDF-6 tape holds absolute covariances (made relative with its "
                       "cross sections)");
  if (correlation == ReadWith::Correlation) {
    // One call covers both directions: CLI11 records an exclusion on both options, whichever comes
    // first on the command line.
    absolute->excludes(command.add_flag("--correlation", options.correlation,
                                        "the ENDF-6 tape holds correlations (covregrid's MODE 4)"));
  }
  command.add_option("--cases", options.cases_path,
                     "case file of a covregrid library (default: FILE.cases)");
}

namespace {

// The current activity is replaced during the reading and put back on both ways out, before the
// stop as well.
CovarianceFile read_selected(const FileOptions& options, const Kept& kept, bool whole) {
  const std::string command = doing_now();
  now_doing("reading the covariance file");
  std::size_t in_file = 0;
  CovarianceFile file =
      read_covariance_index(options.path, options.read, kept, options.selection, &in_file);
  // Tells a selection that matched nothing from a file without cases: the latter has in_file at 0
  // and is returned with its empty list.
  if (in_file > 0 && file.cases.empty()) {
    now_doing(command.c_str());
    stop(options.path + ": no case of the materials and reactions selected (--mat, --mt)");
  }
  if (whole) load_cases(file);
  now_doing(command.c_str());
  return file;
}

}  // namespace

CovarianceFile load(const FileOptions& options) {
  return read_selected(options, {options.selection}, true);
}

CovarianceFile load_index(const FileOptions& options) {
  return read_selected(options, {options.selection}, false);
}

CovarianceFile load_index(const FileOptions& options, const Kept& kept) {
  return read_selected(options, kept, false);
}

std::optional<formats::SdfFile> sensitivities(const FileOptions& options) {
  if (recognise(options.path) != FileKind::Sdf) return std::nullopt;
  // These options would have no effect on an SDF file, so they are refused before it is read.
  if (!options.selection.empty() || options.read.absolute || options.read.correlation ||
      !options.read.cases_path.empty()) {
    usage_error(options.path +
                ": a sensitivity data file (SDF); --mat, --mt, --absolute, --correlation and "
                "--cases are for covariance files");
  }
  return read_sensitivity_file(options.path);
}

CLI::Option* add_word_option(CLI::App& command, const std::string& name,
                             std::vector<std::string> words,
                             std::function<void(std::size_t)> chosen,
                             const std::string& description) {
  // The match is exact, case included. Name, words and action are captured by value because the
  // callback runs after this function has returned.
  return command.add_option_function<std::string>(
      name,
      [name, words, chosen](const std::string& word) {
        for (std::size_t k = 0; k < words.size(); ++k) {
          if (words[k] == word) return chosen(k);
        }
        throw CLI::ValidationError(name + " " + word + ": " + listed(words, " or ") + " expected");
      },
      description);
}

CLI::Option* add_jobs_option(CLI::App& command, int& into, const std::string& description) {
  return add_int_option(command, "-j,--jobs", into, 1, kMostJobs, description);
}

CLI::Option* add_int_option(CLI::App& command, const std::string& name, int& into, int low,
                            int high, const std::string& description) {
  return command.add_option_function<int>(
      name,
      [&into, shown = name.substr(name.rfind(',') + 1), low, high](int v) {
        if (v < low || v > high) {
          throw CLI::ValidationError(shown + " " + std::to_string(v) + ": " + std::to_string(low) +
                                     " to " + std::to_string(high) + " expected");
        }
        into = v;
      },
      description);
}

void add_weight_options(CLI::App& command, RegridOptions& options) {
  add_word_option(
      command, "--weight", {"lethargy", "cross-section"},
      [&options](std::size_t k) {
        // k follows the order of the words above: 0 is lethargy, 1 is cross-section. Reordering
        // them means changing this test.
        options.weight = k == 0 ? Weight::Lethargy : Weight::CrossSection;
      },
      "lethargy (covregrid's) or cross-section (each piece of an input group by its cross "
      "section times its flux; the default where the file holds the cross sections)");
  command.add_option("--flux", options.flux,
                     "the flux of cross-section weights: 1/E, njoy-iwt-6, njoy-iwt-5, njoy-iwt-8, "
                     "njoy-iwt-9 or a file of E phi points (default: njoy-iwt-6 for an ENDF-6 "
                     "tape, 1/E otherwise)");
}

// A check for after parsing: --flux and --weight may come in either order, so neither callback
// could judge the pair.
std::string weight_options_error(const RegridOptions& options) {
  if (options.flux.empty() || options.weight == Weight::CrossSection) return {};
  return "--flux " + options.flux +
         ": a flux weights cross sections; it needs --weight cross-section";
}

}  // namespace cov::tool
