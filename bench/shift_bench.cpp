// ShiftLetters beside memcpy of the same bytes, the floor of any one-pass
// transform, and beside copying them into a new string, the floor of any
// function that returns one.
#include "shift/shift.h"
#include "support/sample_text.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

void SetThroughput(benchmark::State& state, std::size_t codeUnits) {
  const auto n = static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(codeUnits);
  state.SetItemsProcessed(n);
  state.SetBytesProcessed(n * static_cast<std::int64_t>(sizeof(char16_t)));
}

void BM_ShiftLetters(benchmark::State& state) {
  const std::u16string text = sample::MixedText(static_cast<std::size_t>(state.range(0)) / sizeof(char16_t));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): each pass is one timed run
    std::u16string result = shift::ShiftLetters(text, true, 3);
    benchmark::DoNotOptimize(result.data());
    benchmark::ClobberMemory();
  }
  SetThroughput(state, text.size());
}

void BM_Memcpy(benchmark::State& state) {
  const std::u16string text = sample::MixedText(static_cast<std::size_t>(state.range(0)) / sizeof(char16_t));
  std::vector<char16_t> copy(text.size());
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): each pass is one timed run
    std::memcpy(copy.data(), text.data(), text.size() * sizeof(char16_t));
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  SetThroughput(state, text.size());
}

// What returning any new string of this size costs: allocation, page faults, copy.
void BM_CopyToNewString(benchmark::State& state) {
  const std::u16string text = sample::MixedText(static_cast<std::size_t>(state.range(0)) / sizeof(char16_t));
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): each pass is one timed run
    std::u16string copy(text);
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  SetThroughput(state, text.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (const std::int64_t bytes : {1 << 10, 1 << 20, 16 << 20, 64 << 20}) b->Arg(bytes);
}

BENCHMARK(BM_ShiftLetters)->Apply(Sizes);
BENCHMARK(BM_Memcpy)->Apply(Sizes);
BENCHMARK(BM_CopyToNewString)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();
