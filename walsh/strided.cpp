#include "walsh/strided.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "walsh/kernels.h"

namespace walsh {

namespace {

constexpr std::ptrdiff_t kTile = kernels::kTileColumns;
static_assert(kTile == kStridedTileColumns, "one tile width");
// Results of at least 4 MiB are streamed; the widest vector (64 bytes) needs
// that alignment.
constexpr std::ptrdiff_t kStreamedResult = std::ptrdiff_t{1} << 19;
constexpr std::uintptr_t kAlign = 64;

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
void plainStrided(const T* A, std::int32_t M, std::ptrdiff_t rowStride, std::ptrdiff_t N, std::ptrdiff_t colStride,
                  int k, double* W, std::ptrdiff_t outStride, const std::int32_t* destBits, double* tile) {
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
// several cache lines, 512 bytes at 64 columns; narrower ones cost more than
// a tile too large for the L2 cache does (measured up to 4 MiB). Tiles take
// up to 64 columns and 4 MiB, and never fewer than 8 columns.
std::ptrdiff_t stridedTileColumns(int k) {
  const std::ptrdiff_t fit = (std::ptrdiff_t{1} << 19) >> std::min(k, 19);
  return std::clamp<std::ptrdiff_t>(fit / kTile * kTile, kTile, 8 * kTile);
}

// A tile's rows of 32 columns or more (four cache lines) have a spare line
// after them, so that rows a power of two apart do not all fall into one
// cache set. Room for aligning the tile's vectors is kept at its start: one
// that straddles two cache lines costs two accesses in each pass.
std::ptrdiff_t tileStride(std::ptrdiff_t columns) { return columns + (columns >= 4 * kTile ? kTile : 0); }

std::size_t stridedTileSize(int k) {
  return (static_cast<std::size_t>(tileStride(stridedTileColumns(k))) << k) + kAlign / sizeof(double);
}

template <class T>
void stridedColumns(const T* A, std::int32_t M, std::ptrdiff_t rowStride, std::ptrdiff_t N, std::ptrdiff_t colStride,
                    int k, double* W, std::ptrdiff_t outStride, Ordering ordering, double* tile, cpu::Isa isa) {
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
  tile += (0 - reinterpret_cast<std::uintptr_t>(tile)) % kAlign / sizeof(double);
  const std::ptrdiff_t wide = stridedTileColumns(k);
  // A result larger than the caches goes past them: its rows would only push
  // the tile and the input out.
  const bool streams = (static_cast<std::ptrdiff_t>(N) << k) >= kStreamedResult;
  // Columns j0 .. j0 + width - 1 (width <= wide), converted into the tile a
  // row at a time; lanes past `width` hold zeros.
  auto converted = [&](std::ptrdiff_t j0, std::ptrdiff_t width) {
    const int columns = static_cast<int>((width + kTile - 1) / kTile * kTile);
    const T* a = A + j0 * colStride;
    for (std::ptrdiff_t i = 0; i < M; ++i) {
      double* row = tile + i * tileStride(columns);
      for (std::ptrdiff_t t = 0; t < width; ++t) row[t] = static_cast<double>(a[i * rowStride + t * colStride]);
      for (std::ptrdiff_t t = width; t < columns; ++t) row[t] = 0.0;
    }
    kernel(tile, tileStride(columns), M, k, columns, static_cast<int>(width), tile, tileStride(columns), W + j0,
           outStride, rowBits, streams);
  };
  if (!std::is_same_v<T, double> || colStride != 1) {
    for (std::ptrdiff_t j0 = 0; j0 < N; j0 += wide) converted(j0, std::min(wide, N - j0));
    return;
  }
  // Read in place, whole vectors of columns; from 32 columns on, from where
  // the input's rows are aligned (a vector across two cache lines costs two
  // accesses; fewer columns would pay more for a tile of their own). The
  // columns before that place and after the last whole vector take narrow
  // tiles of their own.
  const std::ptrdiff_t head =
      N >= 4 * kTile ? static_cast<std::ptrdiff_t>((0 - reinterpret_cast<std::uintptr_t>(A)) % kAlign / sizeof(double))
                     : 0;
  if (head > 0) converted(0, head);
  std::ptrdiff_t j0 = head;
  for (std::ptrdiff_t width; (width = std::min(wide, (N - j0) / kTile * kTile)) > 0; j0 += width)
    kernel(reinterpret_cast<const double*>(A) + j0, rowStride, M, k, static_cast<int>(width), static_cast<int>(width),
           tile, tileStride(width), W + j0, outStride, rowBits, streams);
  if (j0 < N) converted(j0, N - j0);
}

#define TOOLBOX_WALSH_STRIDED_DEFINE(T, tag)                                                                   \
  template void stridedColumns<T>(const T*, std::int32_t, std::ptrdiff_t, std::ptrdiff_t, std::ptrdiff_t, int, \
                                  double*, std::ptrdiff_t, Ordering, double*, cpu::Isa);
TOOLBOX_FOR_EACH_ELEMENT_TYPE(TOOLBOX_WALSH_STRIDED_DEFINE)
#undef TOOLBOX_WALSH_STRIDED_DEFINE

}  // namespace walsh
