// The per-block 2-D spectrum (walsh/blocks2d.h) against the same two 1-D
// transforms over the whole block matrix with whole-matrix transposes in
// between (what two calls and the transposes a user writes do, without a
// host), and against one 1-D transform of the same values, in the same run:
// a 2048-by-2048 image in 8-by-8 and 32-by-32 blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ratios.h"
#include "walsh/blocks2d.h"
#include "walsh/transform.h"

namespace {

constexpr std::int64_t kImage = std::int64_t{2048} * 2048;

// 64-byte aligned, every entry written so that no page fault is timed.
std::vector<double> values(std::size_t n) {
  std::vector<double> v(n);
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  for (double& x : v) x = unit(rng);
  return v;
}

// dst = the transpose of each rows-by-cols tile of src, count tiles.
void transposeTiles(const double* src, std::int64_t rows, std::int64_t cols, std::int64_t count,
                    double* dst) {
  for (std::int64_t t = 0; t < count; ++t, src += rows * cols, dst += rows * cols)
    for (std::int64_t r = 0; r < rows; ++r)
      for (std::int64_t c = 0; c < cols; ++c) dst[c + r * cols] = src[r + c * rows];
}

// Arguments: block side n (n-by-n blocks, n a power of two).
void OnePass(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto B = static_cast<std::int32_t>(kImage / (n * n));
  const std::vector<double> X = values(std::size_t(kImage));
  std::vector<double> W(X.size()), work(walsh::blockSpectraWork(n, n));
  for (auto _ : state) {
    walsh::blockSpectra(X.data(), n, n, 0, B, W.data(), work.data(), walsh::Ordering::sequency);
    benchmark::ClobberMemory();
  }
}

void TwoCalls(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const auto B = static_cast<std::int32_t>(kImage / (n * n));
  const std::vector<double> X = values(std::size_t(kImage));
  std::vector<double> T(X.size()), U(X.size()), W(X.size()), s0(n), s1(n);
  walsh::Scratch s{s0.data(), s1.data()};
  for (auto _ : state) {
    walsh::transformColumns(X.data(), n, n * B, T.data(), s);
    transposeTiles(T.data(), n, n, B, U.data());
    walsh::transformColumns(U.data(), n, n * B, T.data(), s);
    transposeTiles(T.data(), n, n, B, W.data());
    benchmark::ClobberMemory();
  }
}

void OneTransform(benchmark::State& state) {
  const auto n = static_cast<std::int32_t>(state.range(0));
  const std::vector<double> X = values(std::size_t(kImage));
  std::vector<double> W(X.size()), s0(n), s1(n);
  walsh::Scratch s{s0.data(), s1.data()};
  for (auto _ : state) {
    walsh::transformColumns(X.data(), n, static_cast<std::int32_t>(kImage / n), W.data(), s);
    benchmark::ClobberMemory();
  }
}

bool registered = [] {
  for (std::int64_t n : {8, 32}) {
    const std::string arg = "/" + std::to_string(n);
    benchmark::RegisterBenchmark("OnePass", OnePass)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("TwoCalls", TwoCalls)->Arg(n)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("OneTransform", OneTransform)->Arg(n)->Unit(benchmark::kMillisecond);
    bench::addRatio("2-D spectra of " + std::to_string(n) + "x" + std::to_string(n) +
                        " blocks, 2048^2 image: one pass / two calls",
                    "OnePass" + arg, "TwoCalls" + arg, "<= 1.0");
    bench::addRatio("  one pass / one 1-D transform of the same values", "OnePass" + arg,
                    "OneTransform" + arg, "(report)");
  }
  return true;
}();

}  // namespace
