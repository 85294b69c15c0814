// Kernel benchmarks: formatted output of the matrix listing layout (K1),
// free-form reading of reals (K2), the regrouping of one case from 200 input
// groups onto the 175-group structure (K3) and the checker's eigenvalue step
// for one 200 x 200 matrix (K4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "bench/model.hpp"
#include "probe/eigenvalues.hpp"
#include "records/layout.hpp"
#include "records/text_io.hpp"
#include "regrid/arrays.hpp"
#include "regrid/groups.hpp"
#include "regrid/mesa.hpp"
#include "regrid/state.hpp"

namespace {

using cov::bench::kGroups;

// The least of the repetitions: on a machine shared with other work, the
// repetition that other work disturbed least.
double least(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

// The self-covariance of the total cross section (MT 1) of the benchmark
// material, as the readers return it: column by column, groups from the top.
const std::vector<float>& covariance() {
  static const std::vector<float> m = [] {
    const int MT[] = {1};
    return cov::bench::Model(MT).matrix(0, 0);
  }();
  return m;
}

// One self-covariance regrouped from 200 groups (2.0E+07 to 1.0E-05 eV)
// onto the 175-group structure: the run state and the arrays, the union grid
// built by readin, CORR and the standard deviations of the case filled.
class Regrouping {
 public:
  Regrouping() {
    using namespace cov::regrid;
    s_->units.listing = &listing_;
    Var& v = s_->var;
    v.IGO = kGroups;
    v.IGM = 175;
    v.NSW1 = 2;
    v.IBOX = 2;  // no covariance file: X is set here
    v.MODE = 3;  // no binary library header
    v.IGO1 = v.IGO + 1;
    v.IGM1 = v.IGM + 1;
    const std::size_t igo = kGroups, igm = 175;
    a_.X = reals(igo + 1);
    a_.XF = reals(igm + 1);
    a_.XU = reals(igo + igm + 2);
    a_.XOL = reals(igo + 1);
    a_.XNL = reals(igm + 1);
    a_.XUNL = reals(igo + igm + 2);
    a_.COV = reals(igo * igo);
    a_.CORR = reals(igo * igo);
    a_.STD1 = reals(igo);
    a_.STD2 = reals(igo);
    a_.NCOV = reals(igm * igm);
    a_.NCOR = reals(igm * igm);
    a_.NST1 = reals(igm);
    a_.NST2 = reals(igm);
    a_.IG = ints(igo + igm + 2);
    a_.IC = ints(igm);
    const int MT[] = {1};
    cov::bench::Model model(MT);
    for (std::size_t k = 0; k <= igo; ++k) a_.X.set(k, model.boundaries()[k]);
    readin(*s_, a_);
    const std::size_t nu = static_cast<std::size_t>(v.NU);
    a_.UCOR = reals(nu * nu);
    a_.UST1 = reals(nu);
    a_.UST2 = reals(nu);
    for (int g = 0; g < kGroups; ++g) {
      a_.STD1.set(g, model.deviation(0, g));
      a_.STD2.set(g, model.deviation(0, g));
      for (int h = 0; h < kGroups; ++h) {
        const std::size_t at = static_cast<std::size_t>(h) * igo + g;
        a_.COV.set(at, model.covariance(0, g, 0, h));
        a_.CORR.set(at, static_cast<float>(model.correlation(0, g, 0, h)));
      }
    }
    s_->err.MTS[0] = s_->err.MTS2[0] = 1;
  }

  void run() { cov::regrid::mesa(*s_, a_, 1); }
  const cov::regrid::Arrays& arrays() const { return a_; }
  int union_groups() const { return s_->var.NU; }

 private:
  cov::RealView reals(std::size_t n) {
    words_.emplace_back(n, cov::Word{0});
    return cov::RealView(words_.back().data(), n);
  }
  cov::IntView ints(std::size_t n) {
    words_.emplace_back(n, cov::Word{0});
    return cov::IntView(words_.back().data(), n);
  }

  std::unique_ptr<cov::regrid::RegridState> s_ = std::make_unique<cov::regrid::RegridState>();
  cov::TextOut listing_;
  std::deque<std::vector<cov::Word>> words_;
  cov::regrid::Arrays a_;
};

// K3: mesa for that case.
void K3_Mesa200To175(benchmark::State& state) {
  Regrouping case200;
  for (auto _ : state) {
    case200.run();
    benchmark::DoNotOptimize(case200.arrays().NCOV.words());
  }
  state.SetLabel(std::to_string(case200.union_groups()) + " union groups");
}
BENCHMARK(K3_Mesa200To175)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);

// What a case with IPRT = 1 lists, in the order it lists it: the input
// covariances (four significant digits, as the files hold them) and
// correlations on 200 groups, the output correlations and covariances on 175.
const std::vector<float>& listed_case() {
  static const std::vector<float> values = [] {
    Regrouping case200;
    case200.run();
    const cov::regrid::Arrays& a = case200.arrays();
    std::vector<float> v;
    for (cov::RealView m : {a.COV, a.CORR, a.NCOR, a.NCOV})
      for (std::size_t k = 0; k < m.size(); ++k) v.push_back(m.get(k));
    return v;
  }();
  return values;
}

// K1: rows of the wot matrix listing, (I6,1P8E13.5), per value, written as a
// listing is: through the unit's buffer to a file (here /dev/null).
void K1_MatrixListingLayout(benchmark::State& state) {
  const cov::Layout& row = cov::layout("(I6,1P8E13.5)");
  const std::vector<float>& values = listed_case();
  const std::size_t rows = values.size() / 8;
  std::FILE* null = std::fopen("/dev/null", "wb");
  std::size_t written = 0;
  {
    cov::TextOut out(null, "/dev/null", 6);
    for (auto _ : state) {
      for (std::size_t r = 0; r < rows; ++r) {
        cov::write(out, row,
                   {static_cast<int>(r + 1), std::span<const float>(values.data() + 8 * r, 8)});
      }
      written += 8 * rows;
    }
  }
  std::fclose(null);
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(written), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(K1_MatrixListingLayout)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);

// K2: free-form reading of reals (the full matrix of an ITYP 3 case, six
// values a card), per value.
void K2_FreeFormReals(benchmark::State& state) {
  const std::vector<float>& values = covariance();
  cov::TextOut out;
  cov::write(out, "(1P6E13.5)", {std::span<const float>(values)});
  const std::string text = out.text();
  std::vector<float> into(values.size());
  std::size_t read = 0;
  auto in = cov::TextIn::from_memory(text, "deck", 5);
  for (auto _ : state) {
    in->rewind();
    cov::read_free(*in, {std::span<float>(into)});
    read += into.size();
    benchmark::DoNotOptimize(into.data());
  }
  if (into != values) state.SkipWithError("values read differ from the values written");
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(read), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(K2_FreeFormReals)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", least);

// K4: the eigenvalues of one 200 x 200 relative covariance matrix (the
// computation overwrites its matrix, so each pass starts from a copy).
void K4_Eigenvalues200(benchmark::State& state) {
  const std::vector<float>& m = covariance();
  const std::vector<double> original(m.begin(), m.end());
  std::vector<double> A(original.size()), WR(kGroups), WI(kGroups);
  for (auto _ : state) {
    A = original;
    cov::probe::eigenvalues(kGroups, A, WR, WI);
    benchmark::DoNotOptimize(WR.data());
  }
}
BENCHMARK(K4_Eigenvalues200)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", least);

}  // namespace

BENCHMARK_MAIN();
