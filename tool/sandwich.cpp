#include "tool/sandwich.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>
#include <utility>

#include "runtime/stop.hpp"

namespace cov::tool {

namespace {

// Whether reaction `part` is one of those whose sum is reaction `sum`
// (ENDF-6: the total, nonelastic, inelastic, n,2n, fission, absorption,
// disappearance, the charged-particle sums and nubar).
bool part_of(int part, int sum) {
  auto in = [part](int lo, int hi) { return part >= lo && part <= hi; };
  switch (sum) {
    case 1:
      return part != 1 && (in(2, 199) || in(600, 849) || in(875, 891));
    case 3:
      return in(4, 199) || in(600, 849) || in(875, 891);
    case 4:
      return in(50, 91);
    case 16:
      return in(875, 891);
    case 18:
      return in(19, 21) || part == 38;
    case 27:
      return in(18, 21) || part == 38 || in(101, 117);
    case 101:
      return in(102, 117);
    case 103:
      return in(600, 649);
    case 104:
      return in(650, 699);
    case 105:
      return in(700, 749);
    case 106:
      return in(750, 799);
    case 107:
      return in(800, 849);
    case 452:
      return part == 455 || part == 456;
  }
  return false;
}

// "2, 4, 16-18, 51-77"
std::string mt_list(std::vector<int> mts) {
  std::sort(mts.begin(), mts.end());
  mts.erase(std::unique(mts.begin(), mts.end()), mts.end());
  std::string text;
  for (std::size_t i = 0; i < mts.size();) {
    std::size_t j = i;
    while (j + 1 < mts.size() && mts[j + 1] == mts[j] + 1) ++j;
    if (!text.empty()) text += ", ";
    text += std::to_string(mts[i]);
    if (j > i) text += (j == i + 1 ? ", " : "-") + std::to_string(mts[j]);
    i = j + 1;
  }
  return text;
}

std::string profile_name(const formats::SdfProfile& p) {
  return p.nuclide + " " + p.reaction + " (ZA " + std::to_string(p.ZA) + ", MT " +
         std::to_string(p.MT) + ", line " + std::to_string(p.line) + ")";
}

// The part of [e0, e1] inside [lo, hi], by lethargy (by energy for a group
// that reaches down to 0 eV, whose lethargy width has no end).
double inside_part(double e0, double e1, double lo, double hi) {
  const double a = std::max(e0, lo), b = std::min(e1, hi);
  if (!(b > a)) return 0;
  if (e0 <= 0) return a <= 0 ? (b - a) / (e1 - e0) : (b - a) / e1;
  return std::clamp(std::log(b / a) / std::log(e1 / e0), 0.0, 1.0);
}

// The material of each file that the ZA stands for: the one --mat names, or
// the one whose ZA it is; -1 where the file has none.
int material_of(const CovarianceFile& file, int ZA, const SandwichOptions& options) {
  if (auto named = options.mat_of_za.find(ZA); named != options.mat_of_za.end()) {
    return file.material(named->second) ? named->second : -1;
  }
  for (const Material& m : file.materials) {
    if (m.ZA != 0 && std::lround(m.ZA) == ZA) return m.MAT;
  }
  return -1;
}

bool has_self_covariance(const CovarianceFile& file, Reaction r) {
  return std::any_of(file.cases.begin(), file.cases.end(), [&](const Case& c) {
    return c.self() && c.MAT == r.MAT && c.MT == r.MT && c.covariance_origin != Origin::Absent;
  });
}

class Planner {
 public:
  Planner(const formats::SdfFile& sdf, const std::string& sdf_path,
          const std::vector<CovarianceFile>& files, const SandwichOptions& options)
      : sdf_(sdf), path_(sdf_path), files_(files), options_(options) {}

  SandwichPlan plan() {
    plan_.boundaries.assign(sdf_.boundaries.rbegin(), sdf_.boundaries.rend());
    plan_.needed.resize(files_.size());
    for (const CovarianceFile& f : files_) plan_.inside.push_back(inside_parts(f));
    const std::vector<const formats::SdfProfile*> whole = whole_model_profiles();
    for (const formats::SdfProfile* p : whole) {
      if (const std::string sum = sum_with_parts(*p, whole); !sum.empty()) {
        skipped_.push_back({p, "", sum});
      } else {
        match(*p);
      }
    }
    left_out_profiles();
    std::sort(plan_.blocks.begin(), plan_.blocks.end(), [](const auto& x, const auto& y) {
      return std::tie(x.profile->ZA, x.profile->MT, x.profile->nuclide) <
             std::tie(y.profile->ZA, y.profile->MT, y.profile->nuclide);
    });
    for (std::size_t f = 0; f < files_.size(); ++f) left_out_covariances(f);
    return std::move(plan_);
  }

 private:
  std::vector<double> inside_parts(const CovarianceFile& f) const {
    std::vector<double> part(plan_.boundaries.size() - 1, 0.0);
    if (f.boundaries.empty()) return part;
    for (std::size_t g = 0; g < part.size(); ++g) {
      part[g] = inside_part(plan_.boundaries[g], plan_.boundaries[g + 1], f.boundaries.front(),
                            f.boundaries.back());
    }
    return part;
  }

  // The whole model's profiles; the others are left out. Two of the same
  // nuclide and reaction end the command.
  std::vector<const formats::SdfProfile*> whole_model_profiles() {
    std::vector<const formats::SdfProfile*> whole;
    for (const formats::SdfProfile& p : sdf_.profiles) {
      if (!p.region_integrated()) {
        skipped_.push_back(
            {&p, "of unit " + std::to_string(p.unit) + ", region " + std::to_string(p.region),
             "a part of the model; the whole model's profiles enter"});
        continue;
      }
      for (const formats::SdfProfile* q : whole) {
        if (q->ZA == p.ZA && q->MT == p.MT && q->nuclide == p.nuclide) {
          io_failure(path_ + ", lines " + std::to_string(q->line) + " and " +
                     std::to_string(p.line) + ": two whole-model profiles of " + p.nuclide +
                     " MT " + std::to_string(p.MT) + "; each reaction of a nuclide has one");
        }
      }
      whole.push_back(&p);
    }
    return whole;
  }

  // Why a profile of a sum reaction is left out: the parts of it that have
  // profiles of the same nuclide; empty when none has.
  std::string sum_with_parts(const formats::SdfProfile& p,
                             const std::vector<const formats::SdfProfile*>& whole) const {
    std::vector<int> parts;
    for (const formats::SdfProfile* q : whole) {
      if (q->ZA == p.ZA && q->nuclide == p.nuclide && part_of(q->MT, p.MT)) parts.push_back(q->MT);
    }
    if (parts.empty()) return {};
    return "the sum of reactions with profiles of their own (MT " + mt_list(parts) + ")";
  }

  void match(const formats::SdfProfile& p) {
    std::vector<std::size_t> holders;
    int MAT = -1;
    bool material_seen = false;
    for (std::size_t f = 0; f < files_.size(); ++f) {
      const int m = material_of(files_[f], p.ZA, options_);
      if (m < 0) continue;
      material_seen = true;
      MAT = m;
      if (has_self_covariance(files_[f], {m, p.MT})) holders.push_back(f);
    }
    if (holders.size() > 1) {
      io_failure(files_[holders[0]].path + " and " + files_[holders[1]].path +
                 " both hold covariances of ZA " + std::to_string(p.ZA) + " MT " +
                 std::to_string(p.MT) + ": give each reaction's covariances in one file");
    }
    if (holders.empty()) {
      if (material_seen) {
        skipped_.push_back({&p, "",
                            "no covariances of MT " + std::to_string(p.MT) + " for MAT " +
                                std::to_string(MAT) + " in the covariance files"});
      } else {
        std::string reason =
            "no material of ZA " + std::to_string(p.ZA) + " in the covariance files";
        if (unnamed_materials()) reason += " (--mat ZA=MAT names one of a file that gives no ZA)";
        skipped_.push_back({&p, p.nuclide + " (ZA " + std::to_string(p.ZA) + ")", reason});
      }
      return;
    }
    const std::size_t f = holders[0];
    SandwichBlock b;
    b.profile = &p;
    b.file = f;
    b.reaction = {material_of(files_[f], p.ZA, options_), p.MT};
    b.S.assign(p.sensitivities.rbegin(), p.sensitivities.rend());
    b.dS.assign(p.deviations.rbegin(), p.deviations.rend());
    double all = 0, outside = 0;
    for (std::size_t g = 0; g < b.S.size(); ++g) {
      all += std::abs(b.S[g]);
      outside += std::abs(b.S[g]) * (1 - plan_.inside[f][g]);
    }
    b.outside_share = all > 0 ? outside / all : 0;
    plan_.needed[f].insert(b.reaction);
    plan_.blocks.push_back(std::move(b));
  }

  bool named(int MAT) const {
    return std::any_of(options_.mat_of_za.begin(), options_.mat_of_za.end(),
                       [MAT](const auto& e) { return e.second == MAT; });
  }

  // A file gives no ZA for a material that --mat does not name either.
  bool unnamed_materials() const {
    for (const CovarianceFile& f : files_) {
      for (const Material& m : f.materials) {
        if (m.ZA == 0 && !named(m.MAT)) return true;
      }
    }
    return false;
  }

  // The profiles left out, a line per group (the profiles of a part of the
  // model, the reactions of a nuclide without covariances) or per profile,
  // in the order of their first lines.
  void left_out_profiles() {
    std::stable_sort(skipped_.begin(), skipped_.end(), [](const Skipped& x, const Skipped& y) {
      return x.profile->line < y.profile->line;
    });
    std::vector<bool> done(skipped_.size(), false);
    for (std::size_t i = 0; i < skipped_.size(); ++i) {
      if (done[i]) continue;
      const Skipped& s = skipped_[i];
      if (s.group.empty()) {
        plan_.left_out.push_back({profile_name(*s.profile), s.reason});
        continue;
      }
      std::vector<int> mts;
      long last = s.profile->line;
      std::size_t count = 0;
      for (std::size_t j = i; j < skipped_.size(); ++j) {
        if (done[j] || skipped_[j].group != s.group || skipped_[j].reason != s.reason) continue;
        done[j] = true;
        ++count;
        mts.push_back(skipped_[j].profile->MT);
        last = skipped_[j].profile->line;
      }
      const std::string lines =
          count == 1 ? "line " + std::to_string(last)
                     : "lines " + std::to_string(s.profile->line) + "-" + std::to_string(last);
      const bool part = s.group.starts_with("of unit");
      plan_.left_out.push_back(
          {(part ? std::to_string(count) + (count == 1 ? " profile " : " profiles ") + s.group
                 : s.group + " MT " + mt_list(mts)) +
               " (" + lines + ")",
           s.reason});
    }
  }

  // The reactions of file f that no block uses, one line per material.
  void left_out_covariances(std::size_t f) {
    const CovarianceFile& file = files_[f];
    const auto unnamed = std::count_if(file.cases.begin(), file.cases.end(),
                                       [](const Case& c) { return !c.identified; });
    if (unnamed > 0) {
      plan_.left_out.push_back(
          {file.path + ": " + std::to_string(unnamed) + (unnamed == 1 ? " case" : " cases"),
           std::string(kUnnamedCases)});
    }
    std::map<int, std::vector<int>> unused;
    for (Reaction r : reactions(file)) {
      if (unnamed > 0 && r == Reaction{}) continue;  // those of the cases above
      if (!plan_.needed[f].count(r)) unused[r.MAT].push_back(r.MT);
    }
    for (const auto& [MAT, mts] : unused) {
      const Material* m = file.material(MAT);
      std::string reason = "no profile enters for these reactions";
      if (!named(MAT) && (!m || m->ZA == 0)) {
        reason = "the file gives no ZA for MAT " + std::to_string(MAT) +
                 " (--mat ZA=" + std::to_string(MAT) + " names it)";
      }
      plan_.left_out.push_back(
          {file.path + ": MAT " + std::to_string(MAT) + " MT " + mt_list(mts), reason});
    }
  }

  const formats::SdfFile& sdf_;
  const std::string& path_;
  const std::vector<CovarianceFile>& files_;
  const SandwichOptions& options_;
  SandwichPlan plan_;
  // A profile left out; those of a group with the same reason share a line.
  struct Skipped {
    const formats::SdfProfile* profile;
    std::string group;  // empty: a line of its own
    std::string reason;
  };
  std::vector<Skipped> skipped_;
};

const Case* find_case(const CovarianceFile& file, Reaction row, Reaction column) {
  for (const Case& c : file.cases) {
    if (c.covariance_origin != Origin::Absent && Reaction{c.MAT, c.MT} == row &&
        Reaction{c.MAT1, c.MT1} == column) {
      return &c;
    }
  }
  return nullptr;
}

// C x (C^T x when `transposed`) over the n groups.
std::vector<double> product(const Matrix& C, const std::vector<double>& x, bool transposed) {
  std::vector<double> y(static_cast<std::size_t>(C.n));
  for (int i = 0; i < C.n; ++i) {
    double row = 0;
    for (int j = 0; j < C.n; ++j) {
      row += (transposed ? C.at(j, i) : C.at(i, j)) * x[static_cast<std::size_t>(j)];
    }
    y[static_cast<std::size_t>(i)] = row;
  }
  return y;
}

double dot(const std::vector<double>& x, const std::vector<double>& y) {
  double sum = 0;
  for (std::size_t i = 0; i < y.size(); ++i) sum += x[i] * y[i];
  return sum;
}

void add(const std::vector<double>& y, std::vector<double>& into) {
  for (std::size_t i = 0; i < y.size(); ++i) into[i] += y[i];
}

}  // namespace

SandwichPlan plan_sandwich(const formats::SdfFile& sdf, const std::string& sdf_path,
                           const std::vector<CovarianceFile>& files,
                           const SandwichOptions& options) {
  return Planner(sdf, sdf_path, files, options).plan();
}

void keep_reactions(CovarianceFile& file, const std::set<Reaction>& needed) {
  std::erase_if(file.cases, [&](const Case& c) {
    return !c.identified || !needed.count({c.MAT, c.MT}) || !needed.count({c.MAT1, c.MT1});
  });
  std::erase_if(file.cross_sections, [&](const CrossSections& x) {
    return !needed.count({x.MAT, x.MT});
  });
}

SandwichResult compute_sandwich(const SandwichPlan& plan,
                                const std::vector<CovarianceFile>& on_groups,
                                const SandwichOptions& options) {
  if (on_groups.size() != plan.needed.size()) {
    throw std::logic_error("compute_sandwich: a regridded file for each file of the plan");
  }
  for (const CovarianceFile& f : on_groups) {
    if (!same_boundaries(f.boundaries, plan.boundaries)) {
      throw std::logic_error("compute_sandwich: " + f.path + " is not on the SDF's groups");
    }
  }
  const std::vector<SandwichBlock>& blocks = plan.blocks;
  // The sensitivities that enter: with --outside zero, those of the groups
  // outside a file's range, in the part outside it.
  std::vector<std::vector<double>> S, dS;
  for (const SandwichBlock& b : blocks) {
    S.push_back(b.S);
    dS.push_back(b.dS);
    if (!options.outside_zero) continue;
    for (std::size_t g = 0; g < b.S.size(); ++g) {
      S.back()[g] *= plan.inside[b.file][g];
      dS.back()[g] *= plan.inside[b.file][g];
    }
  }

  SandwichResult result;
  std::vector<std::vector<double>> CS(blocks.size(),
                                      std::vector<double>(plan.boundaries.size() - 1, 0.0));
  for (std::size_t a = 0; a < blocks.size(); ++a) {
    for (std::size_t b = a; b < blocks.size(); ++b) {
      if (blocks[a].file != blocks[b].file || (options.self_only && a != b)) continue;
      const CovarianceFile& file = on_groups[blocks[a].file];
      const Reaction ra = blocks[a].reaction, rb = blocks[b].reaction;
      // The case of the pair as the rows of a and the columns of b, else the
      // other way round.
      const Case* found = find_case(file, ra, rb);
      const bool transposed = !found;
      if (!found) found = find_case(file, rb, ra);
      if (!found) {
        result.notes.push_back(file.path + " has no covariances between " + block_name(blocks[a]) +
                               " and " + block_name(blocks[b]) + ": counted as zero");
        continue;
      }
      // The term is S_rows^T (C S_columns); for the deviation, C S_columns
      // is also the rows' block's part of dV/dS, and C^T S_rows the columns'.
      const Matrix& C = found->covariance;
      const std::size_t rows = transposed ? b : a, columns = transposed ? a : b;
      const std::vector<double> CS_columns = product(C, S[columns], false);
      double v = dot(S[rows], CS_columns);
      if (options.sensitivity_uncertainty) {
        add(CS_columns, CS[rows]);
        if (a != b) add(product(C, S[rows], true), CS[columns]);
      }
      if (a != b) v *= 2;
      result.terms.push_back({a, b, v, null_matrix(C)});
      result.variance += v;
    }
  }
  if (options.sensitivity_uncertainty) {
    // dV/dS = 2 C S; the group deviations taken as independent.
    double var = 0;
    for (std::size_t a = 0; a < blocks.size(); ++a) {
      for (std::size_t g = 0; g < CS[a].size(); ++g) {
        const double d = 2 * CS[a][g] * dS[a][g];
        var += d * d;
      }
    }
    result.variance_deviation = std::sqrt(var);
  }
  std::stable_sort(result.terms.begin(), result.terms.end(),
                   [](const SandwichTerm& x, const SandwichTerm& y) {
                     return std::abs(x.variance) > std::abs(y.variance);
                   });
  return result;
}

bool same_boundaries(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (std::abs(a[k] - b[k]) > 1e-6 * std::abs(a[k])) return false;
  }
  return true;
}

double signed_root(double variance) {
  return std::copysign(std::sqrt(std::abs(variance)), variance);
}

std::string block_name(const SandwichBlock& block) {
  return block.profile->nuclide + " " + block.profile->reaction;
}

}  // namespace cov::tool
