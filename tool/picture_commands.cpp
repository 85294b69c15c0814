// The picture subcommands of covtool: plot and report.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "runtime/stop.hpp"
#include "tool/commands.hpp"
#include "tool/output_file.hpp"
#include "tool/plot.hpp"
#include "tool/report.hpp"

namespace cov::tool {

namespace {

// --mt for a plot: "2/4" names one case, anything else is a list of numbers.
PlotReactions plot_reactions(const std::vector<std::string>& mts) {
  PlotReactions r;
  bool any_pair = false;
  // One slash in any entry makes the whole option a pair, so a mixture such as 2 and 3/4 reaches
  // the checks below and is refused there.
  for (const std::string& m : mts) any_pair = any_pair || m.find('/') != std::string::npos;
  if (!any_pair) {
    r.list = parse_numbers(mts, "--mt");
    return r;
  }
  const std::string& text = mts.front();
  const std::size_t slash = text.find('/');
  // Accepts a half only if it is one plain number. For 2/4 the slash is at 1 and the halves are
  // "2" and "4"; 2/4/6 fails on its second slash, 2/ on its empty half and 1-3/4 on the dash.
  // Lists and ranges have to be refused here because parse_numbers takes them, and front() would
  // quietly keep just the first number.
  auto one_number = [&](const std::string& part) {
    bool single = mts.size() == 1 && text.find('/', slash + 1) == std::string::npos &&
                  !part.empty() && part.find_first_of(",-") == std::string::npos;
    if (!single) io_failure("--mt " + text + ": a pair is two reaction numbers A/B, given alone");
    return parse_numbers({part}, "--mt").front();
  };
  // The number before the slash is the row's reaction, the one after it the column's.
  r.pair = {one_number(text.substr(0, slash)), one_number(text.substr(slash + 1))};
  return r;
}

}  // namespace

Command add_plot_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string output;
    std::string what = "corr";
    int width = 800, height = 700;
  };
  // The parser stores into these fields after this function has returned, so they live on the
  // heap; the action returned below shares them and must run only after parsing.
  auto options = std::make_shared<Options>();
  CLI::App* command = app.add_subcommand(
      "plot", "pictures of the cases: correlation or relative covariance maps, deviation curves");
  add_file_options(*command, *options);
  // The option itself comes from add_file_options, which therefore has to be called first:
  // get_option throws for an unknown name.
  command->get_option("--mt")->description(
      "the case A/B (row MT A, column MT B: --mt 2/4), the cases among these reactions "
      "(1,2,4 or 51-77; one number A: the case A/A), or for --what std the reactions drawn");
  command
      ->add_option("-o,--output", options->output,
                   "the picture, OUT.png, OUT.svg or OUT.pdf; several cases give "
                   "OUT-mat9237-mt2-mt4.png and so on")
      ->required();
  command
      ->add_option("--what", options->what,
                   "corr (default): correlation map; cov: relative covariance map on a scale "
                   "symmetric about 0; std: relative standard deviations in percent")
      ->check(CLI::IsMember({"corr", "cov", "std"}));
  command->add_option("--width", options->width, "width: pixels for PNG, points for SVG and PDF")
      ->capture_default_str();
  command->add_option("--height", options->height, "height: pixels for PNG, points for SVG and PDF")
      ->capture_default_str();
  return {command, [options] {
            PlotRequest request;
            request.output = options->output;
            picture_format(request.output);  // before the file is read
            // The IsMember check lets only three words through, so the last branch stands for
            // corr.
            request.kind = options->what == "std"   ? PictureKind::Deviations
                           : options->what == "cov" ? PictureKind::Covariance
                                                    : PictureKind::Correlation;
            request.reactions = plot_reactions(options->mts);
            request.page = {draw::Format::Png, options->width, options->height};
            // A copy is changed, so the shared options keep their list; request.reactions has
            // already taken the selection from it.
            FileOptions reading = *options;
            reading.mts.clear();  // the cases are picked by plot()
            CovarianceFile file = load(reading);
            for (const WrittenPicture& w : plot(file, request)) {
              std::printf("%s: %s\n", w.path.c_str(), w.shows.c_str());
            }
          }};
}

}  // namespace cov::tool

namespace cov::tool {

Command add_report_command(CLI::App& app) {
  struct Options : FileOptions {
    std::string output;
  };
  // Shared with the returned action for the same reason as in add_plot_command.
  auto options = std::make_shared<Options>();
  CLI::App* command =
      app.add_subcommand("report",
                         "one self-contained HTML page for the file: its cases, their pictures and "
                         "covprobe's diagnostics of the self-covariances");
  add_file_options(*command, *options);
  command->add_option("-o,--output", options->output, "the page, e.g. report.html")->required();
  return {command, [options] {
            CovarianceFile file = load(*options);
            // The page is built completely before write_file starts, so an error while building it
            // leaves an earlier page untouched.
            write_file(options->output, report_html(file));
          }};
}

}  // namespace cov::tool
