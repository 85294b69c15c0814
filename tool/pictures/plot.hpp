// covtool plot: pictures of a file's cases as PNG, SVG or PDF files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tool/draw/picture.hpp"
#include "tool/model.hpp"
#include "tool/pictures/pictures.hpp"

namespace cov::tool {

// The reactions a plot names with --mt: one pair A/B (the case of row MT A
// and column MT B), or reaction numbers (empty: every case, or for the
// deviations every reaction).
struct PlotReactions {
  std::optional<std::pair<int, int>> pair;
  std::vector<int> list;
};

struct PlotRequest {
  std::string output;  // its extension chooses the format
  PictureKind kind = PictureKind::Correlation;
  PlotReactions reactions;
  draw::Page page;  // the format is set from the output's name
  // Null cases (every element 0) among several are drawn too; without it
  // they are left out, and a case named by --mt A/B is drawn all the same.
  bool all = false;
  // Threads that draw the pictures (--jobs); the files are the same for any.
  int jobs = 1;
};

struct WrittenPicture {
  std::string path;
  std::string shows;  // the picture's title
};

// What is wrong with the request's output name (its extension gives the
// format: .png, .svg or .pdf) or its page size; empty when nothing is.
std::string check_picture_request(const PlotRequest& request);

struct PlotResult {
  std::vector<WrittenPicture> written;
  int null_cases_skipped = 0;
};

// Draws the pictures the request asks for and writes them, all or none:
// - correlation or covariance: one picture per case (a pair: that case, or
//   its mirror case transposed; one number A: the case A/A; numbers: the
//   cases whose two reactions are among them), null cases among several
//   left out unless `all`; a selection of null cases only ends the command
//   with status 1;
// - deviations: one picture per material, a curve for each reaction named
//   (every reaction of the material's cases when none is).
// One picture goes to `output` itself; several go to OUT-mat9237-mt2-mt4.png
// and so on (OUT-mat9237.png for deviations, OUT-case3.png for a case of
// unknown reactions). A request check_picture_request() refuses is a usage
// error (status 2); a case or reaction the file does not hold ends the
// command with status 1; an output that cannot be written with status 2.
PlotResult plot(const CovarianceFile& file, const PlotRequest& request);

}  // namespace cov::tool
