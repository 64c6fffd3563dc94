// The 2-D Walsh–Hadamard spectrum of every block of a block matrix.
//
// Column b of X (n1*n2 values) is an n1-by-n2 block, stored column by column.
// Its spectrum is the 1-D transform (transform.h, in the given row order) of
// each of the block's n2 columns, extended to L1 = paddedLength(n1) rows,
// followed by the 1-D transform of each of the L1 rows of that result,
// extended to L2 = paddedLength(n2) entries: an L1-by-L2 spectrum, stored
// column by column as column b of W (L1*L2 rows), so that entry (r1, r2) is
// the coefficient of row sequency r1 and column sequency r2. Every entry is
// the very value of that composition, bit for bit.
#ifndef TOOLBOX_WALSH_BLOCKS2D_H
#define TOOLBOX_WALSH_BLOCKS2D_H

#include <cstddef>
#include <cstdint>

#include "simd/elements.h"
#include "walsh/transform.h"

namespace walsh {

// The doubles of working memory blockSpectra needs for blocks of n1 by n2
// (1 <= n1, n2 <= kMaxRows): two groups of results of a few blocks each, at
// most 2 * max(4096, L1*L2) + 2 * max(L1, L2) doubles.
std::size_t blockSpectraWork(std::int32_t n1, std::int32_t n2);

// Columns b0 .. b1-1 of W (L1*L2 rows) from the same columns of X (n1*n2
// rows). Requires n1, n2 >= 1 and L1*L2*b1 < 2^31; `work` holds
// blockSpectraWork(n1, n2) doubles, whose contents on entry do not matter.
template <class T>
void blockSpectra(const T* X, std::int32_t n1, std::int32_t n2, std::int32_t b0, std::int32_t b1,
                  double* W, double* work, Ordering ordering);

#define TOOLBOX_WALSH_BLOCKS2D_DECLARE(T, tag)                                                 \
  extern template void blockSpectra<T>(const T*, std::int32_t, std::int32_t, std::int32_t,     \
                                       std::int32_t, double*, double*, Ordering);
TOOLBOX_FOR_EACH_ELEMENT_TYPE(TOOLBOX_WALSH_BLOCKS2D_DECLARE)
#undef TOOLBOX_WALSH_BLOCKS2D_DECLARE

}  // namespace walsh

#endif
