// Kernel benchmarks: formatted output of the matrix listing layout (K1),
// free-form reading of reals (K2), the regrouping of one case from 200 input
// groups onto the 175-group structure (K3), the checker's eigenvalue step
// for one 200 x 200 matrix (K4) and fixed-column reading of BOXER lists (K5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/model.hpp"
#include "linalg/eigen.hpp"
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
double least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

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
// onto the 175-group structure: the group structures built by readin, CORR
// and the standard deviations of the case filled.
class Regrouping {
 public:
  Regrouping() {
    using namespace cov::regrid;
    Controls& v = controls_;
    v.IGO = kGroups;
    v.IGM = 175;
    v.NSW1 = 2;
    v.IBOX = 2;  // no covariance file: X is set here
    v.MODE = 3;  // no binary library header
    Grid& g = grid_;
    set_group_counts(g, v.IGO, v.IGM);
    allocate(group_arrays(g, input_, output_));
    const std::size_t igo = kGroups;
    const int MT[] = {1};
    cov::bench::Model model(MT);
    for (std::size_t k = 0; k <= igo; ++k) g.X[k] = model.boundaries()[k];
    auto no_cards = cov::TextIn::from_memory("", "deck", 5);
    readin(controls_, grid_, *no_cards, listing_);
    allocate(union_arrays(g, union_));
    for (int gr = 0; gr < kGroups; ++gr) {
      const std::size_t row = static_cast<std::size_t>(gr);
      input_.STD1[row] = model.deviation(0, gr);
      input_.STD2[row] = model.deviation(0, gr);
      for (int h = 0; h < kGroups; ++h) {
        const std::size_t at = static_cast<std::size_t>(h) * igo + row;
        input_.COV[at] = model.covariance(0, gr, 0, h);
        input_.CORR[at] = static_cast<float>(model.correlation(0, gr, 0, h));
      }
    }
    input_.MT = input_.MT1 = 1;
  }

  void run() { cov::regrid::mesa(grid_, input_, union_, output_, trace_); }
  const cov::regrid::InputCase& input() const { return input_; }
  const cov::regrid::OutputCase& output() const { return output_; }
  int union_groups() const { return grid_.NU; }

 private:
  cov::TextOut listing_;
  cov::regrid::Controls controls_;
  cov::regrid::Grid grid_;
  cov::regrid::InputCase input_;
  cov::regrid::UnionCase union_;
  cov::regrid::OutputCase output_;
  cov::regrid::MesaListing trace_{listing_};
};

// K3: mesa for that case.
void K3_Mesa200To175(benchmark::State& state) {
  Regrouping case200;
  for (auto _ : state) {
    case200.run();
    benchmark::DoNotOptimize(case200.output().NCOV.data());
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
    const cov::regrid::InputCase& in = case200.input();
    const cov::regrid::OutputCase& out = case200.output();
    std::vector<float> v;
    for (const std::vector<float>* m : {&in.COV, &in.CORR, &out.NCOR, &out.NCOV})
      v.insert(v.end(), m->begin(), m->end());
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
    cov::linalg::general_eigenvalues(kGroups, A, WR, WI);
    benchmark::DoNotOptimize(WR.data());
  }
}
BENCHMARK(K4_Eigenvalues200)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", least);

// K5: fixed-column reading of the lists of BOXER boxes, per field: the
// matrix of K2 as value lists under (1P8E10.3) (four significant digits, as
// the files hold them) and as many control words under (26I3), read in
// lists of 784 fields, as the boxes of a 199-group matrix are.
void K5_BoxerLists(benchmark::State& state) {
  constexpr std::size_t kList = 784;
  const std::vector<float>& m = covariance();
  const std::size_t n = m.size() / kList * kList;
  cov::TextOut out;
  std::vector<float> values(kList);
  std::vector<int> controls(kList, -1);
  for (std::size_t k = 0; k < n; k += kList) {
    cov::write(out, "(1P8E10.3)", {std::span<const float>(m.data() + k, kList)});
    cov::write(out, "(26I3)", {std::span<const int>(controls)});
  }
  const std::string text = out.text();
  auto in = cov::TextIn::from_memory(text, "cova.lib", 20);
  const cov::Layout& value_list = cov::layout("(1P8E10.3)");
  const cov::Layout& control_list = cov::layout("(26I3)");
  std::size_t read = 0;
  for (auto _ : state) {
    in->rewind();
    for (std::size_t k = 0; k < n; k += kList) {
      cov::read(*in, value_list, {std::span<float>(values)});
      cov::read(*in, control_list, {std::span<int>(controls)});
      benchmark::DoNotOptimize(values.data());
      benchmark::DoNotOptimize(controls.data());
    }
    read += 2 * n;
  }
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(read), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(K5_BoxerLists)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", least);

}  // namespace

BENCHMARK_MAIN();
