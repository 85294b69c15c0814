// covtool's export, plot and report on what it reads from a fuzzed file:
// the export in both forms, a picture of each kind of the first case (the
// mirrored pair when bit 3 of byte 0 is set) and the whole report page.
//
// Input: as fuzz/covtool_input.hpp says; bit 3 of byte 0 as above.
#include <cstdint>
#include <exception>
#include <string>

#include "fuzz/covtool_input.hpp"
#include "fuzz/support.hpp"
#include "runtime/stop.hpp"
#include "tool/export.hpp"
#include "tool/pictures/plot.hpp"
#include "tool/pictures/report.hpp"

namespace {

// Pictures of the first case: a pair names one case (or its mirror); a file
// that does not name its reactions gets every case drawn.
cov::tool::PlotReactions first_case(const cov::tool::CovarianceFile& file, bool mirrored) {
  cov::tool::PlotReactions r;
  if (file.cases.empty() || !file.cases.front().identified) return r;
  const cov::tool::Case& c = file.cases.front();
  r.pair = mirrored ? std::pair{c.MT1, c.MT} : std::pair{c.MT, c.MT1};
  return r;
}

template <class Command>
void allowing_stop(Command command) {
  try {
    command();
  } catch (const cov::Stop&) {
    // A request the file cannot answer, or a file it cannot be written as.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const cov::fuzz::CovtoolInput input = cov::fuzz::put_covtool_input(data, size);
  const std::string& folder = cov::fuzz::scratch_folder();
  const std::exception* ended = nullptr;
  try {
    const cov::tool::CovarianceFile file =
        cov::tool::read_covariance_file(input.path, input.options);
    for (auto format : {cov::tool::ExportFormat::Npy, cov::tool::ExportFormat::Csv}) {
      allowing_stop([&] {
        cov::tool::export_file(file,
                               folder + (format == cov::tool::ExportFormat::Npy ? "/npy" : "/csv"),
                               {format, true});
      });
    }
    for (auto kind : {cov::tool::PictureKind::Correlation, cov::tool::PictureKind::Covariance,
                      cov::tool::PictureKind::Deviations}) {
      cov::tool::PlotRequest request;
      request.output = folder + "/picture.svg";
      request.kind = kind;
      request.reactions = first_case(file, (input.mode & 8) != 0);
      allowing_stop([&] { cov::tool::plot(file, request); });
    }
    allowing_stop([&] { cov::tool::report_html(file); });
  } catch (const cov::Stop& s) {
    ended = &s;
  }
  cov::fuzz::note_end("covtool_commands", ended);
  return 0;
}
