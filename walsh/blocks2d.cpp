// Per-block 2-D spectra in one pass over the block matrix.
//
// A few blocks at a time (about 32 KiB of results): the column transforms of
// the blocks go straight into their output columns (all the blocks' columns
// in one call when n2 is a power of two, since the L1-by-n2 results then lie
// back to back; block by block otherwise). Each result tile is transposed
// into working memory, where its L1 rows become columns of n2 values; one
// call transforms the rows of all the blocks, and a second transpose puts
// every L2-by-L1 result back into its block's column as L1 by L2. The
// transposes move values and compute nothing, and a column's transform does
// not depend on the columns it is batched with, so every entry is the value
// of the two 1-D transforms one after the other.
#include "walsh/blocks2d.h"

#include <algorithm>
#include <cstddef>

namespace walsh {

namespace {

// Results per group of blocks: 4096 doubles, or one block's if larger.
constexpr std::ptrdiff_t kGroupEntries = 4096;

std::ptrdiff_t groupBlocks(std::ptrdiff_t L1, std::ptrdiff_t L2) {
  return std::max<std::ptrdiff_t>(1, kGroupEntries / (L1 * L2));
}

// dst (cols by rows) = the transpose of src (rows by cols), both column-major,
// in tiles of 16 by 16 so that large tiles stay within the cache.
void transpose(const double* src, std::ptrdiff_t rows, std::ptrdiff_t cols, double* dst) {
  constexpr std::ptrdiff_t kTile = 16;
  for (std::ptrdiff_t c0 = 0; c0 < cols; c0 += kTile) {
    const std::ptrdiff_t c1 = std::min(cols, c0 + kTile);
    for (std::ptrdiff_t r0 = 0; r0 < rows; r0 += kTile) {
      const std::ptrdiff_t r1 = std::min(rows, r0 + kTile);
      for (std::ptrdiff_t c = c0; c < c1; ++c)
        for (std::ptrdiff_t r = r0; r < r1; ++r) dst[c + r * cols] = src[r + c * rows];
    }
  }
}

}  // namespace

std::size_t blockSpectraWork(std::int32_t n1, std::int32_t n2) {
  const std::ptrdiff_t L1 = paddedLength(n1), L2 = paddedLength(n2);
  const std::ptrdiff_t group = groupBlocks(L1, L2);
  return static_cast<std::size_t>(group * L1 * (n2 + L2) + 2 * std::max(L1, L2));
}

template <class T>
void blockSpectra(const T* X, std::int32_t n1, std::int32_t n2, std::int32_t b0, std::int32_t b1,
                  double* W, double* work, Ordering ordering) {
  const std::ptrdiff_t L1 = paddedLength(n1), L2 = paddedLength(n2);
  const std::ptrdiff_t in = std::ptrdiff_t{n1} * n2, out = L1 * L2;
  const std::ptrdiff_t group = groupBlocks(L1, L2);
  double* rows = work;                         // group * L1 columns of n2 values
  double* spectra = rows + group * L1 * n2;    // group * L1 columns of L2 values
  Scratch s{spectra + group * out, spectra + group * out + std::max(L1, L2)};
  for (std::ptrdiff_t b = b0; b < b1; b += group) {
    const std::ptrdiff_t count = std::min<std::ptrdiff_t>(group, b1 - b);
    double* w = W + b * out;
    if (n2 == L2) {
      orderedColumns(X + b * in, n1, static_cast<std::int32_t>(n2 * count), w, s, ordering);
    } else {
      for (std::ptrdiff_t j = 0; j < count; ++j)
        orderedColumns(X + (b + j) * in, n1, n2, w + j * out, s, ordering);
    }
    for (std::ptrdiff_t j = 0; j < count; ++j) transpose(w + j * out, L1, n2, rows + j * L1 * n2);
    orderedColumns(rows, n2, static_cast<std::int32_t>(L1 * count), spectra, s, ordering);
    for (std::ptrdiff_t j = 0; j < count; ++j) transpose(spectra + j * out, L2, L1, w + j * out);
  }
}

#define TOOLBOX_WALSH_BLOCKS2D_DEFINE(T, tag)                                                 \
  template void blockSpectra<T>(const T*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, \
                                double*, double*, Ordering);
TOOLBOX_FOR_EACH_ELEMENT_TYPE(TOOLBOX_WALSH_BLOCKS2D_DEFINE)
#undef TOOLBOX_WALSH_BLOCKS2D_DEFINE

}  // namespace walsh
