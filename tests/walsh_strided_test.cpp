// The strided transform (columns side by side, one per lane) on every code
// path against the column-by-column core: every layout of the same columns
// gives the same bits, in every row order, with zero padding past M, and
// writes nothing but its result.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "reference/walsh_reference.h"
#include "simd/cpu.h"
#include "support.h"
#include "walsh/strided.h"
#include "walsh/transform.h"

namespace {

using support::sameBits;

const double kGuard = -12345.678;

class StridedPath : public ::testing::TestWithParam<cpu::Isa> {
 protected:
  void SetUp() override {
    if (!cpu::supports(GetParam())) GTEST_SKIP() << cpu::name(GetParam()) << " not supported by this processor";
  }
};

// Column j of M values, column-major: ordinary magnitudes, with some columns
// holding infinities and a NaN, or values near overflow where 2b overflows.
std::vector<double> columns(std::mt19937_64& rng, std::int32_t M, std::int32_t N) {
  std::normal_distribution<double> normal;
  std::vector<double> A(static_cast<std::size_t>(M) * N);
  for (std::int32_t j = 0; j < N; ++j)
    for (std::int32_t i = 0; i < M; ++i) {
      double v = std::ldexp(normal(rng), static_cast<int>(rng() % 41) - 20);
      if (j % 5 == 3 && rng() % 3 == 0) v = std::ldexp(v > 0 ? 1.5 : -1.9, 1022);
      if (j % 5 == 4 && rng() % 17 == 0) v = rng() % 2 ? std::numeric_limits<double>::infinity() : -0.0;
      A[static_cast<std::size_t>(j) * M + i] = v;
    }
  return A;
}

// What the column core gives for the columns of A padded to 2^k rows.
std::vector<double> expected(const std::vector<double>& A, std::int32_t M, std::int32_t N, int k,
                             walsh::Ordering ordering) {
  const std::int32_t L = std::int32_t{1} << k;
  std::vector<double> padded(static_cast<std::size_t>(L) * N, 0.0), W(padded.size()), s0(L), s1(L);
  for (std::int32_t j = 0; j < N; ++j)
    std::copy(A.begin() + std::ptrdiff_t{j} * M, A.begin() + std::ptrdiff_t{j + 1} * M, padded.begin() + std::ptrdiff_t{j} * L);
  if (ordering == walsh::Ordering::sequency) return reference::seqSpectrum(padded, L, N);
  walsh::Scratch s{s0.data(), s1.data()};
  walsh::orderedColumns(padded.data(), L, N, W.data(), s, ordering);
  return W;
}

// The columns laid out as (rows, columns) with the given strides, in the
// middle of a larger buffer; the result in rows of outStride = N + gap,
// starting `shift` doubles past a 64-byte boundary, the gaps holding guards.
// Returns the result column-major.
template <class T>
std::vector<double> strided(const std::vector<double>& A, std::int32_t M, std::int32_t N, int k,
                            std::ptrdiff_t rowStride, std::ptrdiff_t colStride, walsh::Ordering ordering,
                            cpu::Isa isa, std::ptrdiff_t gap = 3, std::ptrdiff_t shift = 0) {
  const std::ptrdiff_t span = (M > 0 ? (M - 1) * std::abs(rowStride) : 0) + (N - 1) * std::abs(colStride) + 1;
  std::vector<T> buffer(static_cast<std::size_t>(2 * span + 16));
  T* origin = buffer.data() + span + 8;
  for (std::int32_t j = 0; j < N; ++j)
    for (std::int32_t i = 0; i < M; ++i) origin[i * rowStride + j * colStride] = static_cast<T>(A[std::size_t(j) * M + i]);
  const std::int32_t L = std::int32_t{1} << k;
  const std::ptrdiff_t outStride = N + gap;
  std::vector<double> storage(static_cast<std::size_t>(L * outStride + 8 + shift), kGuard),
      tile(walsh::stridedTileSize(k));
  double* out = storage.data() + (0 - reinterpret_cast<std::uintptr_t>(storage.data())) % 64 / sizeof(double) + shift;
  walsh::stridedColumns(origin, M, rowStride, N, colStride, k, out, outStride, ordering, tile.data(), isa);
  std::vector<double> W(static_cast<std::size_t>(L) * N);
  for (std::int32_t r = 0; r < L; ++r) {
    for (std::int32_t j = 0; j < N; ++j) W[std::size_t(j) * L + r] = out[r * outStride + j];
    for (std::ptrdiff_t j = N; j < outStride; ++j) EXPECT_EQ(out[r * outStride + j], kGuard) << "written past column N";
  }
  return W;
}

// Row-major (NumPy's C order read along axis 0), its rows reversed, every
// other column of a wider array, columns in reverse; M from 0 to beyond
// the tiles' two passes, N across whole and partial tiles of columns.
TEST_P(StridedPath, EveryLayoutGivesTheColumnCoresBits) {
  std::mt19937_64 rng(32);
  for (std::int32_t M : {0, 1, 2, 3, 5, 8, 16, 17, 31, 100, 257, 1000, 4097})
    for (std::int32_t N : {1, 3, 8, 13, 24, 70}) {
      const std::vector<double> A = columns(rng, M, N);
      const int k = walsh::stageCount(M);
      const struct { std::ptrdiff_t row, col; } layouts[] = {{N, 1}, {-N, 1}, {2 * N, 2}, {N, -1}};
      for (walsh::Ordering ordering : {walsh::Ordering::sequency, walsh::Ordering::hadamard, walsh::Ordering::dyadic}) {
        const std::vector<double> want = expected(A, M, N, k, ordering);
        for (const auto& l : layouts)
          ASSERT_TRUE(sameBits(strided<double>(A, M, N, k, l.row, l.col, ordering, GetParam()), want))
              << "M = " << M << ", N = " << N << ", strides (" << l.row << ", " << l.col << "), ordering "
              << static_cast<int>(ordering);
      }
    }
}

// Results too large for the caches are written past them, from where a
// row's vectors are aligned for that; before it, the columns take a narrow
// tile of their own.
TEST_P(StridedPath, LargeResultsAlignedOrNot) {
  std::mt19937_64 rng(34);
  const std::int32_t M = 1000, N = 536;  // 1024 x 536 results: 4.2 MiB
  const std::vector<double> A = columns(rng, M, N);
  const std::vector<double> want = expected(A, M, N, 10, walsh::Ordering::dyadic);
  for (std::ptrdiff_t shift : {0, 3})
    EXPECT_TRUE(sameBits(strided<double>(A, M, N, 10, N, 1, walsh::Ordering::dyadic, GetParam(), 0, shift), want))
        << shift;
}

// Zero padding to a longer transform is the column core's on padded input,
// and other element types convert as the column core converts them.
TEST_P(StridedPath, PaddingAndElementTypes) {
  std::mt19937_64 rng(33);
  for (std::int32_t M : {1, 3, 20, 300}) {
    const std::int32_t N = 11;
    std::vector<double> A = columns(rng, M, N);
    for (int extra : {1, 3}) {
      const int k = walsh::stageCount(M) + extra;
      EXPECT_TRUE(sameBits(strided<double>(A, M, N, k, N, 1, walsh::Ordering::hadamard, GetParam()),
                           expected(A, M, N, k, walsh::Ordering::hadamard))) << M;
    }
    for (double& v : A) v = static_cast<double>(static_cast<std::int64_t>(rng() % 65536) - 32768);
    const int k = walsh::stageCount(M);
    EXPECT_TRUE(sameBits(strided<std::int16_t>(A, M, N, k, N, 1, walsh::Ordering::sequency, GetParam()),
                         expected(A, M, N, k, walsh::Ordering::sequency))) << M;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, StridedPath, ::testing::ValuesIn(cpu::kIsas),
                         [](const auto& info) { return std::string(cpu::name(info.param)); });

}  // namespace
