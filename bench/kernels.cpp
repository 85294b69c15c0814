// Kernel benchmarks: formatted output of the matrix listing layout (K1),
// free-form reading of reals (K2), the regrouping of one case from 200 input
// groups onto the 175-group structure (K3) and the checker's eigenvalue step
// for one 200 x 200 matrix (K4).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

// K1: the rows of the wot matrix listing, (I6,1P8E13.5), per value, written
// as a listing is: through the unit's buffer to a file (here /dev/null).
void K1_MatrixListingLayout(benchmark::State& state) {
  const cov::Layout& row = cov::layout("(I6,1P8E13.5)");
  const std::vector<float>& values = covariance();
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

// K3: mesa for one self-covariance from 200 groups (2.0E+07 to 1.0E-05 eV)
// onto the 175-group structure, the union grid built by readin.
void K3_Mesa200To175(benchmark::State& state) {
  using namespace cov::regrid;
  auto s = std::make_unique<RegridState>();
  cov::TextOut listing;
  s->units.listing = &listing;
  Var& v = s->var;
  v.IGO = kGroups;
  v.IGM = 175;
  v.NSW1 = 2;
  v.IBOX = 2;  // no covariance file: X is set here
  v.MODE = 3;  // no binary library header
  v.IGO1 = v.IGO + 1;
  v.IGM1 = v.IGM + 1;
  std::vector<std::vector<cov::Word>> words;
  auto reals = [&](std::size_t n) {
    words.emplace_back(n, cov::Word{0});
    return cov::RealView(words.back().data(), n);
  };
  auto ints = [&](std::size_t n) {
    words.emplace_back(n, cov::Word{0});
    return cov::IntView(words.back().data(), n);
  };
  words.reserve(32);
  const std::size_t igo = kGroups, igm = 175;
  Arrays a;
  a.X = reals(igo + 1);
  a.XF = reals(igm + 1);
  a.XU = reals(igo + igm + 2);
  a.XOL = reals(igo + 1);
  a.XNL = reals(igm + 1);
  a.XUNL = reals(igo + igm + 2);
  a.COV = reals(igo * igo);
  a.CORR = reals(igo * igo);
  a.STD1 = reals(igo);
  a.STD2 = reals(igo);
  a.NCOV = reals(igm * igm);
  a.NCOR = reals(igm * igm);
  a.NST1 = reals(igm);
  a.NST2 = reals(igm);
  a.IG = ints(igo + igm + 2);
  a.IC = ints(igm);
  const int MT[] = {1};
  cov::bench::Model model(MT);
  for (std::size_t k = 0; k <= igo; ++k) a.X.set(k, model.boundaries()[k]);
  readin(*s, a);
  const std::size_t nu = static_cast<std::size_t>(v.NU);
  a.UCOR = reals(nu * nu);
  a.UST1 = reals(nu);
  a.UST2 = reals(nu);
  for (int g = 0; g < kGroups; ++g) {
    a.STD1.set(g, model.deviation(0, g));
    a.STD2.set(g, model.deviation(0, g));
    for (int h = 0; h < kGroups; ++h)
      a.CORR.set(static_cast<std::size_t>(h) * igo + g,
                 static_cast<float>(model.correlation(0, g, 0, h)));
  }
  s->err.MTS[0] = s->err.MTS2[0] = 1;
  for (auto _ : state) {
    mesa(*s, a, 1);
    benchmark::DoNotOptimize(a.NCOV.words());
  }
  state.SetLabel(std::to_string(nu) + " union groups");
}
BENCHMARK(K3_Mesa200To175)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", least);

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
