// Kernel benchmarks: formatted output of the matrix listing layout (K1),
// free-form reading of reals (K2), the regrouping of one case (K3) and the
// checker's eigenvalue step (K4).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "records/layout.hpp"
#include "records/text_io.hpp"

namespace {

std::vector<float> smooth_values(std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t k = 0; k < n; ++k)
    v[k] = static_cast<float>(0.0004 * std::exp(-0.01 * static_cast<double>(k % 200)) *
                              (1.0 + 0.3 * std::sin(0.7 * static_cast<double>(k))));
  return v;
}

// K1: one row of the wot matrix listing, (I6,1P8E13.5), per value.
void K1_MatrixListingLayout(benchmark::State& state) {
  const cov::Layout& row = cov::layout("(I6,1P8E13.5)");
  std::vector<float> values = smooth_values(8 * 1000);
  cov::TextOut out;
  std::size_t written = 0;
  for (auto _ : state) {
    for (std::size_t r = 0; r < 1000; ++r) {
      cov::write(out, row,
                 {static_cast<int>(r + 1), std::span<const float>(values.data() + 8 * r, 8)});
    }
    written += 8000;
    benchmark::DoNotOptimize(out.text().data());
    state.PauseTiming();
    out.~TextOut();
    new (&out) cov::TextOut();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(written));
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(written), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(K1_MatrixListingLayout)->Unit(benchmark::kMicrosecond);

// K2: free-form reading of reals (a full matrix of an ITYP 3 case), per value.
void K2_FreeFormReals(benchmark::State& state) {
  std::vector<float> values = smooth_values(40000);
  std::string text;
  cov::TextOut out;
  cov::write(out, "(1P6E13.5)", {std::span<const float>(values)});
  text = out.text();
  std::vector<float> into(values.size());
  std::size_t read = 0;
  for (auto _ : state) {
    auto in = cov::TextIn::from_memory(text, "deck", 5);
    cov::read_free(*in, {std::span<float>(into)});
    read += into.size();
    benchmark::DoNotOptimize(into.data());
  }
  state.counters["ns_per_value"] = benchmark::Counter(
      static_cast<double>(read), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(K2_FreeFormReals)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
