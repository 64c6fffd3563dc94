// The transform along an axis whose entries are not adjacent in memory: the
// columns of a strided array whose neighbouring columns are (NumPy's C order
// with axis 0, a middle axis, sliced views), read in place and transformed
// side by side, one per vector lane, instead of each column being copied out.
// Every result is the same operation on the same operands as in
// transformColumns, so the bits are the same.
#ifndef TOOLBOX_WALSH_STRIDED_H
#define TOOLBOX_WALSH_STRIDED_H

#include <cstddef>
#include <cstdint>

#include "simd/cpu.h"
#include "simd/elements.h"
#include "walsh/transform.h"

namespace walsh {

// The unit of columns stridedColumns transforms together (callers that split
// the columns among threads cut at multiples of it; a call takes up to 8 such
// units at once), and the doubles of working memory it needs for L = 2^k rows.
constexpr int kStridedTileColumns = 8;
std::size_t stridedTileSize(int k);

// The spectra of the N columns j of A, entry i of column j at
// A[i * rowStride + j * colStride] (strides in elements, of any sign) for
// i < M, extended with zeros to L = 2^k rows, k >= stageCount(M). Row r of
// column j of the result, rows in `ordering`, goes to W[r * outStride + j].
// tile: stridedTileSize(k) doubles, at any alignment. Requires k <= 30.
// Columns side by side (colStride 1) are read as whole vectors; others, and
// other element types, are converted into the tile a row of columns at a time.
template <class T>
void stridedColumns(const T* A, std::int32_t M, std::ptrdiff_t rowStride, std::ptrdiff_t N,
                    std::ptrdiff_t colStride, int k, double* W, std::ptrdiff_t outStride, Ordering ordering,
                    double* tile, cpu::Isa isa = cpu::bestIsa());

#define TOOLBOX_WALSH_STRIDED_DECLARE(T, tag)                                                          \
  extern template void stridedColumns<T>(const T*, std::int32_t, std::ptrdiff_t, std::ptrdiff_t,         \
                                         std::ptrdiff_t, int, double*, std::ptrdiff_t, Ordering, double*, \
                                         cpu::Isa);
TOOLBOX_FOR_EACH_ELEMENT_TYPE(TOOLBOX_WALSH_STRIDED_DECLARE)
#undef TOOLBOX_WALSH_STRIDED_DECLARE

}  // namespace walsh

#endif
