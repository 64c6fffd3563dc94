#include "walsh/strided.h"

#include <algorithm>
#include <type_traits>

#include "walsh/kernels.h"

namespace walsh {

namespace {

constexpr std::ptrdiff_t kTile = kernels::kTileColumns;
static_assert(kTile == kStridedTileColumns, "one tile width");

// The row that sequency row 2^b goes to in `ordering`: gray(r) = r ^ (r >> 1)
// (dyadic), rev_k(gray(r)) (Hadamard). Both are linear over the bits of r.
std::int32_t destinationBit(int b, int k, Ordering ordering) {
  const std::int32_t r = std::int32_t{1} << b, g = r ^ (r >> 1);
  if (ordering == Ordering::sequency) return r;
  if (ordering == Ordering::dyadic) return g;
  std::int32_t rev = 0;
  for (int i = 0; i < k; ++i) rev |= ((g >> i) & 1) << (k - 1 - i);
  return rev;
}

std::ptrdiff_t linear(std::ptrdiff_t x, const std::int32_t* bits) {
  std::ptrdiff_t y = 0;
  for (int b = 0; x != 0; ++b, x >>= 1)
    if (x & 1) y ^= bits[b];
  return y;
}

kernels::StridedFn kernelFor(cpu::Isa isa) {
  return cpu::select(isa, [](auto set) -> kernels::StridedFn {
    if constexpr (set() == cpu::Isa::scalar)
      return nullptr;
    else
      return kernels::stridedEntries(set);
  });
}

// The portable path: each column gathered into the tile, converted and
// extended with zeros, through the step-by-step transform, and its rows
// scattered to their places.
template <class T>
void plainStrided(const T* A, std::int32_t M, std::ptrdiff_t rowStride, std::ptrdiff_t N,
                  std::ptrdiff_t colStride, int k, double* W, std::ptrdiff_t outStride,
                  const std::int32_t* destBits, double* tile) {
  const std::ptrdiff_t L = std::ptrdiff_t{1} << k;
  double* column = tile;
  double* result = tile + L;
  Scratch s{tile + 2 * L, tile + 3 * L};
  for (std::ptrdiff_t j = 0; j < N; ++j) {
    const T* a = A + j * colStride;
    for (std::ptrdiff_t i = 0; i < M; ++i) column[i] = static_cast<double>(a[i * rowStride]);
    std::fill(column + M, column + L, 0.0);
    transformColumns(column, static_cast<std::int32_t>(L), 1, result, s, cpu::Isa::scalar);
    for (std::ptrdiff_t r = 0; r < L; ++r) W[linear(r, destBits) * outStride + j] = result[r];
  }
}

}  // namespace

// Wide tiles read and write each row of the input and the output in runs of
// several cache lines, but a tile of up to 256 KiB stays in the L2 cache.
std::ptrdiff_t stridedTileColumns(int k) {
  const std::ptrdiff_t fit = (std::ptrdiff_t{1} << 15) >> std::min(k, 15);
  return std::clamp<std::ptrdiff_t>(fit / kTile * kTile, kTile, 8 * kTile);
}

std::size_t stridedTileSize(int k) { return static_cast<std::size_t>(stridedTileColumns(k)) << k; }

template <class T>
void stridedColumns(const T* A, std::int32_t M, std::ptrdiff_t rowStride, std::ptrdiff_t N,
                    std::ptrdiff_t colStride, int k, double* W, std::ptrdiff_t outStride, Ordering ordering,
                    double* tile, cpu::Isa isa) {
  if (k == 0) {  // one row: the value, divided by L = 1
    for (std::ptrdiff_t j = 0; j < N; ++j) W[j] = (M > 0 ? static_cast<double>(A[j * colStride]) : 0.0) / 1.0;
    return;
  }
  std::int32_t destBits[31], rowBits[31];
  for (int b = 0; b < k; ++b) destBits[b] = destinationBit(b, k, ordering);
  // The value at natural number n ends as sequency row rev_k(n).
  for (int b = 0; b < k; ++b) rowBits[b] = destBits[k - 1 - b];
  const kernels::StridedFn kernel = kernelFor(isa);
  if (!kernel) return plainStrided(A, M, rowStride, N, colStride, k, W, outStride, destBits, tile);
  const std::ptrdiff_t wide = stridedTileColumns(k);
  for (std::ptrdiff_t j0 = 0; j0 < N; j0 += wide) {
    const int width = static_cast<int>(std::min(wide, N - j0));
    const int columns = static_cast<int>((width + kTile - 1) / kTile * kTile);
    const T* a = A + j0 * colStride;
    if (std::is_same_v<T, double> && colStride == 1 && width == columns) {
      kernel(reinterpret_cast<const double*>(a), rowStride, M, k, columns, width, tile, W + j0, outStride, rowBits);
      continue;
    }
    // A row of the tile's columns at a time; lanes past `width` hold zeros.
    for (std::ptrdiff_t i = 0; i < M; ++i) {
      double* row = tile + i * columns;
      for (int t = 0; t < width; ++t) row[t] = static_cast<double>(a[i * rowStride + t * colStride]);
      for (int t = width; t < columns; ++t) row[t] = 0.0;
    }
    kernel(tile, columns, M, k, columns, width, tile, W + j0, outStride, rowBits);
  }
}

#define TOOLBOX_WALSH_STRIDED_DEFINE(T, tag)                                                            \
  template void stridedColumns<T>(const T*, std::int32_t, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t, \
                                  int, double*, std::ptrdiff_t, Ordering, double*, cpu::Isa);
TOOLBOX_FOR_EACH_ELEMENT_TYPE(TOOLBOX_WALSH_STRIDED_DEFINE)
#undef TOOLBOX_WALSH_STRIDED_DEFINE

}  // namespace walsh
