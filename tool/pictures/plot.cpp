/*
 * Turns a plot request into picture files in three steps: plan, draw, write. plan_cases() or
 * plan_deviations() first settles each picture and its name suffix, so a selection that yields
 * nothing ends the command before any drawing. draw_planned() then makes the bytes of one picture
 * on a worker thread, and plot() takes the results in plan order, hands them to one OutputFiles
 * and commits after the last. The tasks hold references into the plan, the file, the request and
 * the page, so these must stay unchanged and alive while tasks run.
 */
#include "tool/pictures/plot.hpp"

#include <algorithm>
#include <deque>
#include <future>

#include "probe/workers.hpp"
#include "runtime/stop.hpp"
#include "tool/output_file.hpp"

namespace cov::tool {

namespace {

// A picture still to be drawn: the case it shows (a copy when transposed) or
// the reactions of a deviation plot.
struct Planned {
  std::string suffix;  // "-mat9237-mt2-mt4"; used when there are several
  // When set, this owns the transposed copy, which exists nowhere else, and c stays null;
  // otherwise c points into the file's cases.
  std::optional<Case> mirrored;
  const Case* c = nullptr;
  int MAT = 0;
  std::vector<Reaction> reactions;
};

std::string case_suffix(const Case& c) {
  if (!c.identified) return "-case" + std::to_string(c.number);
  std::string s = "-mat" + std::to_string(c.MAT) + "-mt" + std::to_string(c.MT);
  // The second material is written only when it differs: -mat9237-mt2-mt4 within one material,
  // -mat9237-mt2-mat9228-mt18 across two.
  if (c.MAT1 != c.MAT) s += "-mat" + std::to_string(c.MAT1);
  return s + "-mt" + std::to_string(c.MT1);
}

std::string pair_text(std::pair<int, int> pair) {
  return "MT " + std::to_string(pair.first) + " / MT " + std::to_string(pair.second);
}

Quantity shown(PictureKind kind) {
  return kind == PictureKind::Correlation ? Quantity::Correlation : Quantity::Covariance;
}

// The matrix of the case that the picture shows is all zeros.
bool null_picture(const CovarianceFile& file, const Case& c, PictureKind kind) {
  const Case in_memory = loaded(file, c, shown(kind));
  const Matrix& m = kind == PictureKind::Correlation ? in_memory.correlation : in_memory.covariance;
  // A case without the matrix does not count as null: it stays in the plan, and draw_planned()
  // ends the command saying what the case lacks.
  return !m.empty() && null_matrix(m);
}

std::vector<Planned> plan_cases(const CovarianceFile& file, const PlotRequest& request,
                                int& null_skipped) {
  std::vector<Planned> plan;
  auto add = [&](const Case& c) {
    Planned p;
    p.suffix = case_suffix(c);
    p.c = &c;
    plan.push_back(std::move(p));
  };
  const PlotReactions& r = request.reactions;
  std::optional<std::pair<int, int>> pair = r.pair;
  // A single number A is the pair A/A, so 18 selects the case 18/18. Being a pair, it also goes
  // past the null test below and is drawn even when it is all zeros.
  if (!pair && r.list.size() == 1) pair = {r.list[0], r.list[0]};
  if (!pair) {
    for (const Case& c : file.cases) {
      // Both reactions must be listed: with 2 and 4 the cases 2/2, 2/4 and 4/4 are taken, 2/18 is
      // not.
      bool among = r.list.empty() || (std::count(r.list.begin(), r.list.end(), c.MT) &&
                                      std::count(r.list.begin(), r.list.end(), c.MT1));
      if (!among) continue;
      if (!request.all && null_picture(file, c, request.kind)) {
        ++null_skipped;
      } else {
        add(c);
      }
    }
    if (plan.empty() && null_skipped > 0) {
      stop(file.path + ": every case selected is null (every element 0): nothing to draw; " +
           "--all draws them");
    }
    if (plan.empty()) stop(file.path + ": no case of the reactions selected (--mt)");
    return plan;
  }
  // The pair in the file's own order, or else its mirror, per material.
  for (const Case& c : file.cases) {
    if (c.identified && c.MAT == c.MAT1 && c.MT == pair->first && c.MT1 == pair->second) add(c);
  }
  // The mirror is tried only when no material holds the pair as asked. Asked for 4/2 in a file
  // with only 2/4, the loop takes 2/4 and transposes it, and the suffix, made from the copy, reads
  // -mt4-mt2 as requested.
  if (plan.empty()) {
    for (const Case& c : file.cases) {
      if (c.identified && c.MAT == c.MAT1 && c.MT == pair->second && c.MT1 == pair->first) {
        Planned p;
        p.mirrored = transposed(loaded(file, c, shown(request.kind)));
        p.suffix = case_suffix(*p.mirrored);
        plan.push_back(std::move(p));
      }
    }
  }
  if (plan.empty()) stop(file.path + ": no case " + pair_text(*pair));
  return plan;
}

// The reactions of the cases that name theirs, in the order of reactions().
std::vector<Reaction> known_reactions(const CovarianceFile& file) {
  std::vector<Reaction> known;
  for (Reaction r : reactions(file)) {
    bool named = std::any_of(file.cases.begin(), file.cases.end(), [&](const Case& c) {
      return c.identified &&
             ((c.MAT == r.MAT && c.MT == r.MT) || (c.MAT1 == r.MAT && c.MT1 == r.MT));
    });
    if (named) known.push_back(r);
  }
  return known;
}

// Plans one picture per material. Unlike for the cases, a pair A/B here just means two curves in
// the same picture.
std::vector<Planned> plan_deviations(const CovarianceFile& file, const PlotRequest& request) {
  const std::vector<Reaction> known = known_reactions(file);
  if (known.empty()) {
    stop(file.path +
         ": the file does not name the reactions of its cases, so their deviations "
         "cannot be told apart; plot the cases (--what corr or cov)");
  }
  std::vector<int> mats;
  for (Reaction r : known) {
    if (std::find(mats.begin(), mats.end(), r.MAT) == mats.end()) mats.push_back(r.MAT);
  }
  const PlotReactions& wanted = request.reactions;
  std::vector<int> mts = wanted.list;
  if (wanted.pair) mts = {wanted.pair->first, wanted.pair->second};
  // A pair A/A would draw the same curve twice, so 18/18 becomes the one reaction 18.
  if (mts.size() == 2 && mts[0] == mts[1]) mts.pop_back();
  std::vector<Planned> plan;
  for (int MAT : mats) {
    Planned p;
    p.suffix = "-mat" + std::to_string(MAT);
    p.MAT = MAT;
    if (mts.empty()) {
      for (Reaction r : known) {
        if (r.MAT == MAT && deviations_of(file, r)) p.reactions.push_back(r);
      }
    } else {
      // Named reactions go in without a look at their deviations, so one that a material lacks
      // ends the command in draw_planned(). Without names, the branch above takes just the
      // reactions that have deviations.
      for (int MT : mts) p.reactions.push_back({MAT, MT});
    }
    if (!p.reactions.empty()) plan.push_back(std::move(p));
  }
  if (plan.empty()) stop(file.path + ": no reaction with deviations to plot");
  return plan;
}

// Puts the suffix before the extension: out.png becomes out-mat9237-mt2-mt4.png. The name must
// contain a dot, or the last substr() throws; plot() has checked the extension by then.
std::string output_for(const std::string& output, const std::string& suffix) {
  const std::size_t dot = output.rfind('.');
  return output.substr(0, dot) + suffix + output.substr(dot);
}

struct Drawn {
  std::string bytes;  // the file
  std::string shows;  // its title
};

Drawn draw_planned(const CovarianceFile& file, const PlotRequest& request, const draw::Page& page,
                   const Planned& p) {
  if (request.kind == PictureKind::Deviations) {
    DeviationPicture curves(file, p.reactions,
                            material_label(file, p.MAT) + ", relative standard deviations");
    if (!curves.missing().empty()) {
      stop(file.path + ": no deviations of " +
           reaction_label(file, curves.missing().front(), true));
    }
    return {drawn(file, curves.picture(), page), curves.picture().title};
  }
  // The picture refers to this local case, so it must be declared before the picture and live
  // until drawn() has returned the bytes.
  const Case c = p.mirrored ? *p.mirrored : loaded(file, *p.c, shown(request.kind));
  std::optional<draw::MatrixPicture> picture = matrix_picture(file, c, request.kind);
  if (!picture) {
    stop(file.path + ": " + case_title(file, c) + " holds no " +
         (request.kind == PictureKind::Correlation ? "correlation" : "relative covariance"));
  }
  return {drawn(file, *picture, page), picture->title};
}

}  // namespace

std::string check_picture_request(const PlotRequest& request) {
  const std::optional<draw::Format> format = draw::format_for(request.output);
  if (!format) {
    return request.output + ": the picture's format comes from the extension: .png, .svg or .pdf";
  }
  draw::Page page = request.page;
  page.format = *format;
  if (std::string why = draw::check(page); !why.empty()) return "--width, --height: " + why;
  return {};
}

PlotResult plot(const CovarianceFile& file, const PlotRequest& request) {
  if (std::string why = check_picture_request(request); !why.empty()) usage_error(why);
  draw::Page page = request.page;
  // The format can be dereferenced without a test because the check above refuses an output name
  // that gives none.
  page.format = *draw::format_for(request.output);

  PlotResult result;
  const std::vector<Planned> plan = request.kind == PictureKind::Deviations
                                        ? plan_deviations(file, request)
                                        : plan_cases(file, request, result.null_cases_skipped);
  // The pictures are independent: drawn by several threads, each into its
  // own bytes, and taken in the order of the plan, so the files, the lines
  // and the first error are those of one thread. A few pictures a thread are
  // drawn ahead of the one written, never all of them.
  OutputFiles outputs;
  probe::Workers workers(std::min(request.jobs, static_cast<int>(plan.size())));
  // With 4 jobs, 8 pictures are submitted at first, and each one taken lets one more in, so at
  // most 8 finished or running pictures wait in memory.
  const std::size_t ahead = 2 * static_cast<std::size_t>(std::max(request.jobs, 1));
  std::deque<std::future<Drawn>> drawing;
  std::size_t next = 0;
  auto submit_until = [&](std::size_t end) {
    for (; next < std::min(end, plan.size()); ++next) {
      const Planned& p = plan[next];
      drawing.push_back(workers.submit(
          [&file, &request, &page, &p] { return draw_planned(file, request, page, p); }));
    }
  };
  submit_until(ahead);
  for (std::size_t k = 0; k < plan.size(); ++k) {
    // Waits for the oldest picture even when later ones are finished; this keeps the deque's front
    // in step with plan[k], whose suffix names the file.
    Drawn d = drawing.front().get();
    drawing.pop_front();
    submit_until(k + 1 + ahead);
    const std::string path =
        plan.size() == 1 ? request.output : output_for(request.output, plan[k].suffix);
    outputs.add(path, d.bytes);
    result.written.push_back({path, std::move(d.shows)});
  }
  // Reached only when all the pictures have been drawn and added, so a failure in a late one comes
  // before the commit.
  outputs.commit();
  return result;
}

}  // namespace cov::tool
