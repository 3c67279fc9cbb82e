// Speed and heap allocations of parsing, rendering and converting.
#include <benchmark/benchmark.h>

#include "allocation_counter.hpp"
#include "workloads.hpp"

namespace cli = vennastrel::cli;

namespace {

// Counts the heap allocations made between its construction and its destruction, which comes after
// the benchmark loop ends. The count is reported as an average per iteration, and anything
// prepared before the counter is built is left out.
class CountAllocations {
 public:
  explicit CountAllocations(benchmark::State& state) : state_(state), start_(allocation_count()) {}
  ~CountAllocations() {
    const auto count = static_cast<double>(allocation_count() - start_);
    state_.counters["allocs/iter"] = benchmark::Counter(count, benchmark::Counter::kAvgIterations);
  }

 private:
  benchmark::State& state_;
  std::size_t start_;
};

void BM_parse_typical(benchmark::State& state) {
  const auto& arguments = workloads::typical_arguments();
  CountAllocations counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(workloads::parse(arguments));
}
BENCHMARK(BM_parse_typical);

void BM_parse_many(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const auto arguments = workloads::many_arguments(count);
  CountAllocations counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(workloads::parse(arguments));
  // Each item is one positional, so the reported rate is positionals parsed per second.
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_parse_many)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_help(benchmark::State& state) {
  CountAllocations counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(workloads::help(cli::HelpMode::Long));
}
BENCHMARK(BM_help);

void BM_help_short(benchmark::State& state) {
  CountAllocations counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(workloads::help(cli::HelpMode::Short));
}
BENCHMARK(BM_help_short);

// Each iteration builds the command, fails the parse on an unknown option and renders the error
// text.
void BM_error(benchmark::State& state) {
  const auto& arguments = workloads::unknown_option_arguments();
  CountAllocations counter(state);
  for (auto _ : state) benchmark::DoNotOptimize(workloads::error_text(arguments));
}
BENCHMARK(BM_error);

void BM_into_options(benchmark::State& state) {
  const auto prototype = workloads::many_specs(static_cast<std::size_t>(state.range(0)));
  CountAllocations counter(state);
  // into_options consumes its Args, so each iteration needs a fresh copy. The copy is made while
  // timing is paused, and its allocations are subtracted from the global count.
  for (auto _ : state) {
    state.PauseTiming();
    // The copy is the input, not part of the conversion.
    const auto before = allocation_count();
    auto args = prototype;
    discount_allocations(allocation_count() - before);
    state.ResumeTiming();
    benchmark::DoNotOptimize(workloads::into_options(std::move(args)));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_into_options)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
