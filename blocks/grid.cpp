/*
 * Checks grid parameters, derives a Grid's counts from them, and zeroes the block positions no
 * image entry is paired with. checkGrid works in 64 bits so that makeGrid, which works in 32, is
 * only given parameters whose counts fit. zeroUnpaired walks blocks through forEachBlockOrRun and
 * ignores the runs of full blocks.
 */
#include "blocks/grid.h"

#include "blocks/bits.h"

#include <algorithm>
#include <cstddef>

namespace blocks {

namespace {
// Every index of the image and the block matrix must stay below this, so that it fits in a signed
// 32-bit integer.
constexpr std::int64_t kIndexLimit = std::int64_t{1} << 31;
}

GridError checkGrid(const GridParams& p) {
  if (p.rowSt >= p.n1 || p.colSt >= p.n2 || (p.rowSt > 1 && p.colSt > 1) || p.rowSt < 1 ||
      p.colSt < 1)
    return GridError::startPoint;
  // From here on n1 >= 2 and n2 >= 2.
  if (p.N1 < 0 || p.N2 < 0) return GridError::negativeSize;
  if (p.N1 < p.rowSt - 1 || p.N2 < p.colSt - 1) return GridError::imageTooSmall;

  const std::int64_t blockLen = std::int64_t{p.n1} * p.n2;
  // The products are taken in 64 bits so that they cannot overflow before they are compared.
  if (std::int64_t{p.N1} * p.N2 >= kIndexLimit || blockLen >= kIndexLimit)
    return GridError::tooLarge;
  // Counts as in makeGrid, in 64 bits: blockCount stays below 2^33 here.
  const std::int64_t rows = p.N1 - p.rowSt + 1, cols = p.N2 - p.colSt + 1;
  // Rounds up: with rows = 10 and n1 = 4 there are 2 full grid rows and 1 remainder row, so 3 main
  // rows.
  const std::int64_t mainRows = rows / p.n1 + (rows % p.n1 > 0);
  const std::int64_t mainCols = cols / p.n2 + (cols % p.n2 > 0);
  const std::int64_t blockCount = mainRows * mainCols + (p.rowSt > 1 ? mainCols : 0) +
                                  (p.colSt > 1 ? mainRows : 0);
  if (blockLen * blockCount >= kIndexLimit) return GridError::tooLarge;
  return GridError::none;
}

Grid makeGrid(const GridParams& p) {
  Grid g{};
  g.p = p;
  // Example: N1 = 10, rowSt = 3, n1 = 4 gives rows = 8, fullRows = 2, remRows = 0, mainRows = 2.
  // The top band then adds mainCols blocks.
  const std::int32_t rows = p.N1 - p.rowSt + 1, cols = p.N2 - p.colSt + 1;
  g.fullRows = rows / p.n1;
  g.remRows = rows - g.fullRows * p.n1;
  g.fullCols = cols / p.n2;
  g.remCols = cols - g.fullCols * p.n2;
  g.mainRows = g.fullRows + (g.remRows > 0);
  g.mainCols = g.fullCols + (g.remCols > 0);
  g.blockLen = p.n1 * p.n2;
  g.blockCount = g.mainRows * g.mainCols + (g.hasTopBand() ? g.mainCols : 0) +
                 (g.hasLeftBand() ? g.mainRows : 0);
  return g;
}

template <class E>
void zeroUnpaired(E* X, const Grid& g, std::int32_t c0, std::int32_t c1) {
  const std::int32_t n1 = g.p.n1, n2 = g.p.n2;
  // Full blocks come as runs, which hold no unpaired position.
  forEachBlockOrRun(
      g, c0, c1,
      [&](std::int32_t k, const Strip& rows, const Strip& cols) {
        E* block = X + static_cast<std::ptrdiff_t>(k) * g.blockLen;
        for (std::int32_t b = 0; b < n2; ++b) {
          E* col = block + static_cast<std::ptrdiff_t>(b) * n1;
          // A column outside the filled strip is zeroed whole. Inside it, only the rows above
          // first and from first + count on are zeroed. For example, a remainder row with remRows
          // = 3 and n1 = 4 has first = 1, so only row 0 is zeroed.
          if (b < cols.first || b >= cols.first + cols.count) {
            std::fill(col, col + n1, E{});
          } else {
            std::fill(col, col + rows.first, E{});
            std::fill(col + rows.first + rows.count, col + n1, E{});
          }
        }
      },
      [](std::int32_t, std::int32_t) {});
}

template void zeroUnpaired<double>(double*, const Grid&, std::int32_t, std::int32_t);
#define TOOLBOX_BLOCKS_ZERO(E) template void zeroUnpaired<E>(E*, const Grid&, std::int32_t, std::int32_t);
TOOLBOX_FOR_EACH_BIT_TYPE(TOOLBOX_BLOCKS_ZERO)
#undef TOOLBOX_BLOCKS_ZERO

}  // namespace blocks
