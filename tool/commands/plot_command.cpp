// covtool plot FILE -o OUT: pictures of the cases.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "runtime/command_line.hpp"
#include "runtime/program.hpp"
#include "tool/commands/commands.hpp"
#include "tool/pictures/plot.hpp"

namespace cov::tool {

namespace {

// --mt for a plot: "2/4" names one case, anything else is a list of numbers.
// What is wrong with it ends the parse.
PlotReactions plot_reactions(const std::vector<std::string>& mts) {
  // Turns the error text of parse_numbers() into the exception CLI11 expects, so a bad number ends
  // the parse like any other command line error.
  auto numbers = [](const std::vector<std::string>& lists) {
    NumberLists parsed = parse_numbers(lists, "--mt");
    if (!parsed.error.empty()) throw CLI::ValidationError(parsed.error);
    return parsed.numbers;
  };
  PlotReactions r;
  bool any_pair = false;
  // One slash in any of the words makes the whole option a pair request, which one_number() then
  // checks.
  for (const std::string& m : mts) any_pair = any_pair || m.find('/') != std::string::npos;
  if (!any_pair) {
    r.list = numbers(mts);
    return r;
  }
  // Only the first word is looked at. For the words "1" and "2/4" it has no slash, but
  // one_number() sees two words and throws before the second half is cut out.
  const std::string& text = mts.front();
  const std::size_t slash = text.find('/');
  auto one_number = [&](const std::string& part) {
    // Refuses a second --mt, a second slash (2/4/5), an empty side (2/) and a list or range on
    // either side (1,2/4 or 2/51-77).
    bool single = mts.size() == 1 && text.find('/', slash + 1) == std::string::npos &&
                  !part.empty() && part.find_first_of(",-") == std::string::npos;
    if (!single) {
      throw CLI::ValidationError("--mt " + text +
                                 ": a pair is two reaction numbers A/B, given alone");
    }
    return numbers({part}).front();
  };
  // For "2/4" the slash is at position 1, which gives "2" and "4" and the pair {2, 4}: row first,
  // column second.
  r.pair = {one_number(text.substr(0, slash)), one_number(text.substr(slash + 1))};
  return r;
}

struct PlotOptions : FileOptions {
  PlotRequest request;
};

// The cases whose matrices the plot draws: those of the reactions of --mt
// (none for deviations, which the reading gives for every case).
Kept kept_for(const PlotOptions& o) {
  // Starts from the selection made with the common file options; only its reactions are replaced,
  // and only when --mt was given. plot_reactions() fills either the pair or the list, so the two
  // tests below do not compete.
  Kept kept{o.selection};
  const PlotReactions& r = o.request.reactions;
  if (o.request.kind == PictureKind::Deviations) kept.none = true;
  if (r.pair) kept.cases.mts = {r.pair->first, r.pair->second};
  if (!r.list.empty()) kept.cases.mts = r.list;
  return kept;
}

}  // namespace

// The parse fills one PlotRequest. The run narrows what is read to the matrices the plot needs,
// draws them and lists the files written.
Command add_plot_command(CLI::App& app) {
  using Options = PlotOptions;
  auto options = std::make_shared<Options>();
  // A reference into the shared options, which the callbacks below capture; it stays valid because
  // the returned closure owns a share of them.
  PlotRequest& request = options->request;
  CLI::App* command = app.add_subcommand(
      "plot", "pictures of the cases: correlation or relative covariance maps, deviation curves");
  // Own leaves --mt to this command, which adds it next with the A/B form. CLI11 does not accept
  // the same option name twice.
  add_file_options(*command, *options, MtOption::Own);
  // A vector option of CLI11 would take the words that follow as well, FILE among them.
  // expected(1) limits each --mt to one word, and TakeAll gathers the repeats: --mt 2 --mt 4
  // arrives as {"2", "4"}.
  command
      ->add_option_function<std::vector<std::string>>(
          "--mt",
          [&request](const std::vector<std::string>& mts) {
            request.reactions = plot_reactions(mts);
          },
          "the case A/B (row MT A, column MT B: --mt 2/4), the cases among these reactions "
          "(1,2,4 or 51-77; one number A: the case A/A), or for --what std the reactions drawn")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  command
      ->add_option("-o,--output", request.output,
                   "the picture, OUT.png, OUT.svg or OUT.pdf; several cases give "
                   "OUT-mat9237-mt2-mt4.png and so on")
      ->required();
  add_choice(*command, "--what", request.kind,
             {{"corr", PictureKind::Correlation},
              {"cov", PictureKind::Covariance},
              {"std", PictureKind::Deviations}},
             "corr (default): correlation map; cov: relative covariance map on a scale "
             "symmetric about 0; std: relative standard deviations in percent");
  add_jobs_option(*command, request.jobs,
                  "threads that draw the pictures (default: the cores the process may use); the "
                  "files are the same for any number");
  command->add_flag("--all", request.all,
                    "draw the null cases (every element 0) too, which are left out otherwise");
  command
      ->add_option("--width", request.page.width, "width: pixels for PNG, points for SVG and PDF")
      ->capture_default_str();
  command
      ->add_option("--height", request.page.height,
                   "height: pixels for PNG, points for SVG and PDF")
      ->capture_default_str();
  // The picture's format and size, once every option is known.
  command->parse_complete_callback([&request] {
    if (const std::string why = check_picture_request(request); !why.empty()) {
      throw CLI::ValidationError(why);
    }
  });
  request.jobs = 0;  // not given: the cores the process may use
  return {command, [options] {
            if (options->request.jobs <= 0) options->request.jobs = usable_cores();
            const CovarianceFile file = load_index(*options, kept_for(*options));
            const PlotResult result = plot(file, options->request);
            // The list of pictures goes to standard output, one "path: content" line each, and the
            // count of skipped cases to standard error, so a script can read the list alone.
            for (const WrittenPicture& w : result.written) {
              std::printf("%s: %s\n", w.path.c_str(), w.shows.c_str());
            }
            if (result.null_cases_skipped > 0) {
              const std::size_t n = result.written.size();
              const int skipped = result.null_cases_skipped;
              // With 1 picture and 2 skipped cases this reads "1 picture written, 2 null cases
              // skipped".
              std::fprintf(stderr,
                           "%zu picture%s written, %d null case%s skipped (--all draws them)\n", n,
                           n == 1 ? "" : "s", skipped, skipped == 1 ? "" : "s");
            }
          }};
}

}  // namespace cov::tool
