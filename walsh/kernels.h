// The vector transforms, one set per instruction set. Each computes exactly
// what transformColumns computes, bit for bit, for double input with
// L = 2^k >= the vector width; the scratch buffers and the output W serve as
// working memory.
//
// These translation units include no header with inline code, so the code
// compiled for one instruction set can never stand in for another's.
#ifndef TOOLBOX_WALSH_KERNELS_H
#define TOOLBOX_WALSH_KERNELS_H

#include <cstddef>
#include <cstdint>

#include "simd/isa.h"

namespace walsh::kernels {

// Row orders, as walsh::Ordering numbers them.
constexpr int kSequency = 0, kHadamard = 1, kDyadic = 2;

// W (L by N) from A (M by N), L = 2^k, k = stageCount(M), with the two
// scratch buffers (L doubles each) as working memory, the rows of each column
// in `order`. Returns false, having touched nothing, when L is below the
// vector width.
using ColumnsFn = bool (*)(const double* A, std::int32_t M, std::int32_t N, double* W, int k, double* scratch0,
                           double* scratch1, int order);

// Moves the rows of the n columns of W (2^k rows each) from sequency order to
// `order`, each through buffer (2^k doubles): for the few groups of columns
// whose store pass does not place the order itself. Defined outside the
// vector files (walsh/ordering.cpp).
void reorderColumns(double* W, std::int32_t n, int k, int order, double* buffer);

// Each vector set's entry point, defined in the file compiled for it. The
// portable path is the step-by-step transform itself (walsh/transform.cpp),
// which serves every element type.
ColumnsFn entries(cpu::IsaTag<cpu::Isa::avx2>);
ColumnsFn entries(cpu::IsaTag<cpu::Isa::avx512>);
ColumnsFn entries(cpu::IsaTag<cpu::Isa::neon>);

// Columns side by side in memory, transformed together one per lane (see
// walsh/strided.inc): row i of `columns` columns (a multiple of
// kTileColumns, all readable) at in + i * inStride, rows from M on taken as
// zeros. Stages k >= 1 run in `tile` (row n at tile + n * tileStride, 64-byte
// aligned, tileStride >= columns), and row n of the
// result goes to out + row(n) * outStride, where row is linear over the bits
// of n, row(2^b) = rowBits[b]; only the first `width` columns are stored.
// streams: whole output vectors may bypass the caches (where out and
// outStride align every one of them).
constexpr int kTileColumns = 8;
using StridedFn = void (*)(const double* in, std::ptrdiff_t inStride, std::int32_t M, int k, int columns, int width,
                           double* tile, std::ptrdiff_t tileStride, double* out, std::ptrdiff_t outStride,
                           const std::int32_t* rowBits, bool streams);
StridedFn stridedEntries(cpu::IsaTag<cpu::Isa::avx2>);
StridedFn stridedEntries(cpu::IsaTag<cpu::Isa::avx512>);
StridedFn stridedEntries(cpu::IsaTag<cpu::Isa::neon>);

}  // namespace walsh::kernels

#endif
