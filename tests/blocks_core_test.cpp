// The grid and the two copy cores, called directly, against the entry-by-entry
// reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "blocks/copy.h"
#include "blocks/grid.h"
#include "reference/blocks_reference.h"
#include "support.h"

namespace {

using blocks::GridError;
using blocks::GridParams;
using support::sameBits;

reference::GridInput asInput(const GridParams& p) {
  return {p.n1, p.n2, p.N1, p.N2, p.rowSt, p.colSt};
}

// Runs the core imgToBlocks on the grid makeGrid builds from p. X holds blockLen times blockCount
// entries, a column-major matrix with one block per column, and starts at zero, so any position
// the copy does not write reads as 0. The first factor is cast to size_t so that the product is
// taken in size_t rather than int.
std::vector<double> cut(const std::vector<double>& Y, const GridParams& p) {
  const blocks::Grid g = blocks::makeGrid(p);
  std::vector<double> X(static_cast<std::size_t>(g.blockLen) * g.blockCount, 0.0);
  blocks::imgToBlocks(Y.data(), X.data(), g);
  return X;
}

// The inverse core: blocksToImg writes into a zeroed N1-by-N2 column-major image, with the grid
// built again from p.
std::vector<double> paste(const std::vector<double>& X, const GridParams& p) {
  std::vector<double> Y(static_cast<std::size_t>(p.N1) * p.N2, 0.0);
  blocks::blocksToImg(X.data(), Y.data(), blocks::makeGrid(p));
  return Y;
}

// Values that tell every image entry apart: entry k holds k + 1.
std::vector<double> numbered(std::size_t n) {
  std::vector<double> v(n);
  // Starting at 1 keeps every value nonzero, so an entry copied to the right place cannot be
  // mistaken for the zero that cut leaves in padding.
  for (std::size_t k = 0; k < n; ++k) v[k] = static_cast<double>(k + 1);
  return v;
}

// Random valid parameters: no band, a top band or a left band, block sides 2
// to 9, images from empty to a few blocks, remainders or not.
GridParams randomParams(std::mt19937& rng) {
  // Both bounds are inclusive, as with std::uniform_int_distribution.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  GridParams p{};
  p.n1 = pick(2, 9);
  p.n2 = pick(2, 9);
  // A start of 1 on both sides means no band.
  p.rowSt = p.colSt = 1;
  // Case 0 keeps no band. The switch never sets both starts above 1, since checkGrid refuses two
  // bands.
  switch (pick(0, 2)) {
    // The ternary keeps the upper bound at least 2 so that the distribution stays valid. For n1 =
    // 2 this draws rowSt = 2 = n1, which the next check turns back to 1.
    case 1: p.rowSt = pick(2, p.n1 - 1 > 2 ? p.n1 - 1 : 2); break;
    case 2: p.colSt = pick(2, p.n2 - 1 > 2 ? p.n2 - 1 : 2); break;
  }
  // A start must stay below the block side, or checkGrid reports startPoint.
  if (p.rowSt >= p.n1) p.rowSt = 1;
  if (p.colSt >= p.n2) p.colSt = 1;
  // The band has rowSt - 1 rows, and an image shorter than the band is refused, so N1 never drops
  // below that. For n1 = 3 and rowSt = 2, N1 ranges over 1 to 13. N1 is 0 only when there is no
  // band and the draw is 0.
  p.N1 = p.rowSt - 1 + pick(0, 4 * p.n1);
  p.N2 = p.colSt - 1 + pick(0, 4 * p.n2);
  return p;
}

// The 10-by-10 image keeps the size checks out of the way. Each start must lie in 1 to side - 1,
// and at most one of the two may exceed 1.
TEST(BlockGrid, StartPointRule) {
  auto check = [](int n1, int n2, int rowSt, int colSt) {
    return blocks::checkGrid(GridParams{n1, n2, 10, 10, rowSt, colSt});
  };
  EXPECT_EQ(check(3, 2, 3, 1), GridError::startPoint);  // rowSt = n1
  EXPECT_EQ(check(3, 2, 2, 1), GridError::none);
  EXPECT_EQ(check(3, 3, 2, 2), GridError::startPoint);  // both bands
  EXPECT_EQ(check(3, 3, 2, 1), GridError::none);
  EXPECT_EQ(check(3, 3, 1, 2), GridError::none);
  EXPECT_EQ(check(3, 3, 1, 3), GridError::startPoint);  // colSt = n2
  // A side of 1 leaves no start value to pick, 1 included, so every s from -1 to 3 fails.
  for (int s = -1; s <= 3; ++s) {
    EXPECT_EQ(check(1, 5, s, 1), GridError::startPoint) << "n1 = 1, rowSt = " << s;
    EXPECT_EQ(check(5, 1, 1, s), GridError::startPoint) << "n2 = 1, colSt = " << s;
  }
  EXPECT_EQ(check(3, 3, 0, 1), GridError::startPoint);  // below 1
  EXPECT_EQ(check(3, 3, 1, -5), GridError::startPoint);
  EXPECT_EQ(check(-4, 3, 1, 1), GridError::startPoint);  // no block size below 2 passes
}

TEST(BlockGrid, LimitsOutsideTheStartPointRule) {
  EXPECT_EQ(blocks::checkGrid({3, 3, -1, 5, 1, 1}), GridError::negativeSize);
  EXPECT_EQ(blocks::checkGrid({3, 3, 5, -1, 1, 1}), GridError::negativeSize);
  // rowSt = 2 asks for a band of one row, which an image of 0 rows cannot hold. One row fills the
  // band exactly, as the next line shows.
  EXPECT_EQ(blocks::checkGrid({3, 3, 0, 5, 2, 1}), GridError::imageTooSmall);  // band of 1 row
  EXPECT_EQ(blocks::checkGrid({3, 3, 1, 5, 2, 1}), GridError::none);           // band fills image
  // colSt = 3 means a left band of 2 columns: N2 = 2 fits it, N2 = 1 does not.
  EXPECT_EQ(blocks::checkGrid({3, 4, 5, 2, 1, 3}), GridError::none);
  EXPECT_EQ(blocks::checkGrid({3, 4, 5, 1, 1, 3}), GridError::imageTooSmall);
  EXPECT_EQ(blocks::checkGrid({8, 8, 46341, 46341, 1, 1}), GridError::tooLarge);  // N1*N2 > 2^31
  // 46336 is exactly 5792 * 8, so no block is padded: 5792^2 blocks of 64 entries give 2147024896
  // elements, below 2^31.
  EXPECT_EQ(blocks::checkGrid({8, 8, 46336, 46336, 1, 1}), GridError::none);
  // Remainder blocks are padded to full size: 46340 = 5792*8 + 4 rows make
  // 5793^2 blocks of 64, above 2^31 elements.
  EXPECT_EQ(blocks::checkGrid({8, 8, 46340, 46340, 1, 1}), GridError::tooLarge);
  // The image is empty, so the refusal comes from the block length alone.
  EXPECT_EQ(blocks::checkGrid({65536, 32768, 0, 0, 1, 1}), GridError::tooLarge);  // blockLen = 2^31
  // A 1-by-32769 image in blocks of 2^30 entries: two blocks reach 2^31.
  EXPECT_EQ(blocks::checkGrid({32768, 32768, 1, 32768, 1, 1}), GridError::none);
  // 32768 columns fill one block of 2^30 entries. The 32769th needs a second padded block, making
  // 2^31, and a total equal to 2^31 is already refused.
  EXPECT_EQ(blocks::checkGrid({32768, 32768, 1, 32769, 1, 1}), GridError::tooLarge);
}

TEST(BlockGrid, DerivedCountsOfTheExamples) {
  // Rows: the band takes 1 row, and the remaining 5 rows make one full block of 3 plus a remainder
  // of 2. Columns: 5 make two full blocks of 2 plus a remainder of 1. That gives 3 block rows,
  // counting the band, times 3 block columns, so 9 blocks of 3 * 2 = 6 entries.
  const blocks::Grid top = blocks::makeGrid({3, 2, 6, 5, 2, 1});
  EXPECT_EQ(top.fullRows, 1);
  EXPECT_EQ(top.remRows, 2);
  EXPECT_EQ(top.fullCols, 2);
  EXPECT_EQ(top.remCols, 1);
  EXPECT_EQ(top.blockLen, 6);
  EXPECT_EQ(top.blockCount, 9);
  // Rows: 5 make two full blocks of 2 plus a remainder, so 3 block rows. Columns: after the
  // one-column band, 4 columns make one full block of 3 plus a remainder, so 2 main block columns.
  // Adding the band column gives 3 * 3 = 9 blocks.
  const blocks::Grid left = blocks::makeGrid({2, 3, 5, 5, 1, 2});
  EXPECT_EQ(left.mainRows, 3);
  EXPECT_EQ(left.mainCols, 2);
  EXPECT_EQ(left.blockCount, 9);
  // Both image rows go into a single remainder block row. The 3 columns make one full block of 2
  // and one remainder, so 2 blocks.
  const blocks::Grid tiny = blocks::makeGrid({5, 2, 2, 3, 1, 1});  // image smaller than a block
  EXPECT_EQ(tiny.fullRows, 0);
  EXPECT_EQ(tiny.remRows, 2);
  EXPECT_EQ(tiny.blockCount, 2);
  // The one image row is all band, and its 3 columns need 2 column blocks.
  EXPECT_EQ(blocks::makeGrid({3, 2, 1, 3, 2, 1}).blockCount, 2);  // only a top band
  // An image with no rows or no columns gives no blocks at all.
  EXPECT_EQ(blocks::makeGrid({3, 2, 0, 3, 1, 1}).blockCount, 0);
  EXPECT_EQ(blocks::makeGrid({3, 2, 5, 0, 1, 1}).blockCount, 0);
}

// The pairs listed for the two worked examples, as (block, row, i, j).
struct Listed {
  GridParams p;
  // Each Pair sets X entry `row` of block `block` to image entry (i, j). Positions not listed are
  // padding. Within a block, row = a + n1 * b for block-local row a and column b.
  std::vector<reference::Pair> pairs;
};

// In this listing the band blocks come first, one per block column (blocks 0 to 2). The main
// blocks then run down each block column. Band entries fill the first rows of their blocks.
// Remainder rows and columns fill the last rows and columns, as in block 4 (rows 1, 2, 4, 5) and
// block 7 (column b = 1).
const Listed kTopBandExample{
    {3, 2, 6, 5, 2, 1},
    {{0, 0, 0, 0}, {0, 3, 0, 1}, {1, 0, 0, 2}, {1, 3, 0, 3}, {2, 3, 0, 4},
     {3, 0, 1, 0}, {3, 1, 2, 0}, {3, 2, 3, 0}, {3, 3, 1, 1}, {3, 4, 2, 1}, {3, 5, 3, 1},
     {4, 1, 4, 0}, {4, 2, 5, 0}, {4, 4, 4, 1}, {4, 5, 5, 1},
     {5, 0, 1, 2}, {5, 1, 2, 2}, {5, 2, 3, 2}, {5, 3, 1, 3}, {5, 4, 2, 3}, {5, 5, 3, 3},
     {6, 1, 4, 2}, {6, 2, 5, 2}, {6, 4, 4, 3}, {6, 5, 5, 3},
     {7, 3, 1, 4}, {7, 4, 2, 4}, {7, 5, 3, 4}, {8, 4, 4, 4}, {8, 5, 5, 4}}};

// This is the left-band mirror of the example above. Band blocks 0 to 2 run down the rows, and the
// band column sits at b = 0. The last image row fills a = 1 of blocks 2 and 5, and the last image
// column fills b = 2 of blocks 6 to 8.
const Listed kLeftBandExample{
    {2, 3, 5, 5, 1, 2},
    {{0, 0, 0, 0}, {0, 1, 1, 0}, {1, 0, 2, 0}, {1, 1, 3, 0}, {2, 1, 4, 0},
     {3, 0, 0, 1}, {3, 1, 1, 1}, {3, 2, 0, 2}, {3, 3, 1, 2}, {3, 4, 0, 3}, {3, 5, 1, 3},
     {4, 0, 2, 1}, {4, 1, 3, 1}, {4, 2, 2, 2}, {4, 3, 3, 2}, {4, 4, 2, 3}, {4, 5, 3, 3},
     {5, 1, 4, 1}, {5, 3, 4, 2}, {5, 5, 4, 3}, {6, 4, 0, 4}, {6, 5, 1, 4}, {7, 4, 2, 4},
     {7, 5, 3, 4}, {8, 5, 4, 4}}};

// The two image rows sit at a = 3 and 4, the bottom of each 5-row block. Column 2 goes to b = 1 of
// the second block.
const Listed kSmallerThanABlock{{5, 2, 2, 3, 1, 1},
                                {{0, 3, 0, 0}, {0, 4, 1, 0}, {0, 8, 0, 1}, {0, 9, 1, 1},
                                 {1, 8, 0, 2}, {1, 9, 1, 2}}};

const Listed kOnlyATopBand{{3, 2, 1, 3, 2, 1}, {{0, 0, 0, 0}, {0, 3, 0, 1}, {1, 3, 0, 2}}};

// The numbered values are all distinct, so a pairing that is wrong anywhere changes the result.
TEST(BlockCopy, ListedExamplesPairExactlyTheListedEntries) {
  for (const Listed* ex : {&kTopBandExample, &kLeftBandExample, &kSmallerThanABlock, &kOnlyATopBand}) {
    const GridParams& p = ex->p;
    const blocks::Grid g = blocks::makeGrid(p);
    const std::vector<double> Y = numbered(static_cast<std::size_t>(p.N1) * p.N2);
    std::vector<double> want(static_cast<std::size_t>(g.blockLen) * g.blockCount, 0.0);
    // X is blockLen-by-blockCount column-major, so block k starts at k * blockLen.
    for (const auto& q : ex->pairs) want[q.row + q.block * g.blockLen] = Y[q.i + q.j * p.N1];
    EXPECT_TRUE(sameBits(cut(Y, p), want)) << "N1 = " << p.N1 << ", N2 = " << p.N2;
    EXPECT_TRUE(sameBits(reference::imgToBlocks(Y, asInput(p)), want));
    // Pasting `want` restores all of Y only if the listing covers every image entry.
    EXPECT_TRUE(sameBits(paste(want, p), Y));
  }
}

// The checks here cover range, coverage and distinct positions. Every pair must be in range. The
// set of image indices must reach N1 * N2, so each entry appears in some pair. No X position may
// occur in two pairs.
TEST(BlockCopy, ReferencePairsEveryImageEntryOnceAndNoPositionTwice) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 500; ++trial) {
    const GridParams p = randomParams(rng);
    const reference::Pairing pr = reference::pairing(asInput(p));
    std::set<std::int64_t> images, positions;
    for (const auto& q : pr.pairs) {
      ASSERT_TRUE(q.i >= 0 && q.i < p.N1 && q.j >= 0 && q.j < p.N2);
      ASSERT_TRUE(q.row >= 0 && q.row < pr.blockLen && q.block >= 0 && q.block < pr.blockCount);
      images.insert(q.i + q.j * p.N1);
      positions.insert(q.row + q.block * pr.blockLen);
    }
    EXPECT_EQ(images.size(), static_cast<std::size_t>(p.N1) * p.N2);
    EXPECT_EQ(positions.size(), pr.pairs.size());
  }
}

TEST(BlockCopy, CoresMatchTheReferenceOnRandomGrids) {
  std::mt19937 rng(2024);
  const support::Uniform value(-1e6, 1e6);
  for (int trial = 0; trial < 3000; ++trial) {
    const GridParams p = randomParams(rng);
    // randomParams must produce only grids that checkGrid accepts.
    ASSERT_EQ(blocks::checkGrid(p), GridError::none);
    std::vector<double> Y(static_cast<std::size_t>(p.N1) * p.N2);
    for (double& v : Y) v = value(rng);
    const std::vector<double> X = cut(Y, p);
    ASSERT_TRUE(sameBits(X, reference::imgToBlocks(Y, asInput(p))))
        << p.n1 << "x" << p.n2 << " blocks, " << p.N1 << "x" << p.N2 << " image, start "
        << p.rowSt << "," << p.colSt;
    // Xr is random in every position, including those no image entry pairs with. The paste
    // comparison therefore also covers what happens to padding.
    std::vector<double> Xr(X.size());
    for (double& v : Xr) v = value(rng);
    ASSERT_TRUE(sameBits(paste(Xr, p), reference::blocksToImg(Xr, asInput(p))));
  }
}

TEST(BlockCopy, RoundTripsKeepEveryBitAndZeroOnlyUnpairedPositions) {
  std::mt19937 rng(99);
  const double specials[] = {0.0, -0.0, std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::signaling_NaN(),
                             std::numeric_limits<double>::denorm_min(), -1.5e308};
  for (int trial = 0; trial < 500; ++trial) {
    const GridParams p = randomParams(rng);
    std::vector<double> Y(static_cast<std::size_t>(p.N1) * p.N2);
    for (std::size_t k = 0; k < Y.size(); ++k) {
      // Two 32-bit draws make one 64-bit pattern.
      std::uint64_t u = rng() | (std::uint64_t{rng()} << 32);
      std::memcpy(&Y[k], &u, sizeof u);  // any bit pattern, NaN payloads included
      // Every fifth entry is replaced by one of the 8 special values, in rotation.
      if (k % 5 == 0) Y[k] = specials[k / 5 % 8];
    }
    // The comparison is bitwise, so any change to a NaN payload, a signaling NaN, the sign of zero
    // or a denormal fails it.
    EXPECT_TRUE(sameBits(paste(cut(Y, p), p), Y));

    const reference::Pairing pr = reference::pairing(asInput(p));
    std::vector<double> X(static_cast<std::size_t>(pr.blockLen * pr.blockCount)), masked(X.size(), 0.0);
    // The values run from 1 to 1000 and are never zero, so a padding position the round trip
    // should clear cannot pass by chance.
    for (double& v : X) v = static_cast<double>(rng() % 1000) + 1.0;
    for (const auto& q : pr.pairs) masked[q.row + q.block * pr.blockLen] = X[q.row + q.block * pr.blockLen];
    // Pasting keeps only paired positions, and cut's zero-filled buffer supplies 0 everywhere
    // else. So the round trip must reproduce `masked` exactly.
    EXPECT_TRUE(sameBits(cut(paste(X, p), p), masked));
  }
}

// <imgToBlocks(Y), X> = <Y, blocksToImg(X)>, in integers so that both sides
// are exact.
TEST(BlockCopy, TheTwoCopiesAreAdjoint) {
  std::mt19937 rng(5);
  for (int trial = 0; trial < 300; ++trial) {
    const GridParams p = randomParams(rng);
    const blocks::Grid g = blocks::makeGrid(p);
    std::vector<double> Y(static_cast<std::size_t>(p.N1) * p.N2);
    std::vector<double> X(static_cast<std::size_t>(g.blockLen) * g.blockCount);
    // Entries lie in -1000 to 1000. Each product has magnitude at most 10^6 and is exact in
    // double, and the sums are exact in int64. Equality thus holds exactly when paste is the
    // transpose of cut's pairing.
    for (double& v : Y) v = static_cast<double>(static_cast<int>(rng() % 2001) - 1000);
    for (double& v : X) v = static_cast<double>(static_cast<int>(rng() % 2001) - 1000);
    const std::vector<double> AY = cut(Y, p), AtX = paste(X, p);
    std::int64_t left = 0, right = 0;
    for (std::size_t k = 0; k < X.size(); ++k) left += static_cast<std::int64_t>(AY[k] * X[k]);
    for (std::size_t k = 0; k < Y.size(); ++k) right += static_cast<std::int64_t>(Y[k] * AtX[k]);
    EXPECT_EQ(left, right);
  }
}

// Every element type converts each value exactly as a cast to double does.
template <class T>
void expectConverts(const std::vector<T>& raw) {
  // Block sides are 3 by 2 with a one-row top band, and the image is 4 rows by size / 4 columns.
  // With 12 values that is 4 by 3.
  const GridParams p{3, 2, 4, static_cast<std::int32_t>(raw.size() / 4), 2, 1};
  const blocks::Grid g = blocks::makeGrid(p);
  // The range constructor converts each T to double, the conversion the core must match.
  std::vector<double> asDouble(raw.begin(), raw.end());
  std::vector<double> X(static_cast<std::size_t>(g.blockLen) * g.blockCount, 0.0);
  blocks::imgToBlocks(raw.data(), X.data(), g);
  EXPECT_TRUE(sameBits(X, cut(asDouble, p)));
  std::vector<T> rawX(X.size(), T{});
  // rawX holds the paired entries in their own type, so blocksToImg must convert T to double on
  // the way back.
  for (const auto& q : reference::pairing(asInput(p)).pairs)
    rawX[q.row + q.block * g.blockLen] = raw[q.i + q.j * p.N1];
  std::vector<double> Y(raw.size(), 0.0);
  blocks::blocksToImg(rawX.data(), Y.data(), g);
  EXPECT_TRUE(sameBits(Y, asDouble));
}

TEST(BlockCopy, EveryElementTypeConvertsExactly) {
  expectConverts<float>({0.1f, -2.5f, 1e30f, -0.0f, 3, 4, 5, 6, 7, 8, 9, 10});
  expectConverts<std::uint8_t>({0, 1, 2, 255, 128, 7, 9, 11, 13, 200, 17, 19});
  expectConverts<std::int8_t>({-128, 127, -1, 0, 5, 6, 7, 8, 9, 10, 11, 12});
  expectConverts<std::int16_t>({-32768, 32767, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  expectConverts<std::uint16_t>({65535, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  expectConverts<std::int32_t>({-2147483647 - 1, 2147483647, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  expectConverts<std::uint32_t>({4294967295u, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  // 2^53 + 1 has no exact double, so the core must round it exactly as the cast does. The same
  // holds for the largest uint64_t on the next lines.
  expectConverts<std::int64_t>({(std::int64_t{1} << 53) + 1, -(std::int64_t{1} << 62), 1, 2, 3, 4,
                                5, 6, 7, 8, 9, 10});
  expectConverts<std::uint64_t>({~std::uint64_t{0}, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
}

}  // namespace

namespace {

// Rounds p up to the next 64-byte boundary, counted in doubles. Example: u % 64 = 24 gives 40
// bytes, 5 doubles. An aligned p gives (64 - 0) % 64 = 0 and stays put.
double* lineAligned(double* p) {
  const auto u = reinterpret_cast<std::uintptr_t>(p);
  return p + ((64 - u % 64) % 64) / sizeof(double);
}

// Every code path of the double copies, with cached and streaming stores,
// against the reference: destinations at every 8-byte offset from a cache
// line, with sentinels before and after that must survive.
TEST(BlockCopy, EveryCodePathMatchesTheReference) {
  std::mt19937 rng(31);
  const support::Uniform value(-1e3, 1e3);
  const double sentinel = -12345.678;
  const int sides[] = {2, 3, 4, 5, 8, 9, 16, 17, 24};
  for (cpu::Isa isa : cpu::kIsas) {
    // An instruction set the processor lacks is reported and skipped, not failed.
    if (!cpu::supports(isa)) {
      std::printf("[  NOTE    ] %s path not supported by this processor, not run\n", cpu::name(isa));
      continue;
    }
    for (blocks::Stores stores : {blocks::Stores::cached, blocks::Stores::streamed}) {
      for (int trial = 0; trial < 400; ++trial) {
        GridParams p{};
        p.n1 = sides[rng() % 9];
        p.n2 = sides[rng() % 9];
        p.rowSt = p.colSt = 1;
        // The draws give a top band, a left band or no band with about equal odds. The else branch
        // draws a fresh number. A drawn start of 1 still means no band.
        if (rng() % 3 == 1) p.rowSt = 1 + static_cast<int>(rng() % (p.n1 - 1));
        else if (rng() % 2 == 1) p.colSt = 1 + static_cast<int>(rng() % (p.n2 - 1));
        p.N1 = p.rowSt - 1 + static_cast<int>(rng() % (7 * p.n1));
        p.N2 = p.colSt - 1 + static_cast<int>(rng() % (4 * p.n2));
        const blocks::Grid g = blocks::makeGrid(p);
        const std::size_t xSize = std::size_t(g.blockLen) * g.blockCount, ySize = std::size_t(p.N1) * p.N2;
        // The offset cycles through 0 to 7 doubles, covering every 8-byte position within a cache
        // line.
        const std::size_t pad = 16, offset = trial % 8;

        std::vector<double> Y(ySize);
        for (double& v : Y) v = value(rng);
        std::vector<double> xbuf(xSize + 2 * pad, sentinel);
        // lineAligned(data + 8) lies 8 to 15 doubles into the buffer, and the offset adds at most
        // 7. That leaves at least 8 sentinels before X and, out of 32 padding slots, at least 10
        // after it.
        double* X = lineAligned(xbuf.data() + 8) + offset;
        // X starts at zero, like cut's buffer, so padding compares against the reference's output.
        std::fill(X, X + xSize, 0.0);
        blocks::imgToBlocks(Y.data(), X, g, isa, stores);
        const std::vector<double> want = reference::imgToBlocks(Y, asInput(p));
        ASSERT_TRUE(sameBits(std::vector<double>(X, X + xSize), want))
            << cpu::name(isa) << " cut " << p.n1 << "x" << p.n2 << " blocks, image " << p.N1 << "x"
            << p.N2 << ", start " << p.rowSt << "," << p.colSt << ", offset " << offset;
        // These two loops catch any store, cached or streaming, that lands outside X.
        for (double* q = xbuf.data(); q < X; ++q) ASSERT_EQ(*q, sentinel);
        for (double* q = X + xSize; q < xbuf.data() + xbuf.size(); ++q) ASSERT_EQ(*q, sentinel);

        std::vector<double> Xin(xSize);
        for (double& v : Xin) v = value(rng);
        std::vector<double> ybuf(ySize + 2 * pad, sentinel);
        // The image gets the same placement and sentinel guard that X gets.
        double* Yout = lineAligned(ybuf.data() + 8) + offset;
        std::fill(Yout, Yout + ySize, 0.0);
        blocks::blocksToImg(Xin.data(), Yout, g, isa, stores);
        ASSERT_TRUE(sameBits(std::vector<double>(Yout, Yout + ySize), reference::blocksToImg(Xin, asInput(p))))
            << cpu::name(isa) << " paste " << p.n1 << "x" << p.n2 << " blocks, image " << p.N1 << "x"
            << p.N2 << ", start " << p.rowSt << "," << p.colSt << ", offset " << offset;
        for (double* q = ybuf.data(); q < Yout; ++q) ASSERT_EQ(*q, sentinel);
        for (double* q = Yout + ySize; q < ybuf.data() + ybuf.size(); ++q) ASSERT_EQ(*q, sentinel);
      }
    }
  }
}

// The same-type strided copies on every code path against the pairing: images
// in column-major, row-major (C), reversed and padded layouts, block sides that
// are and are not multiples of each vector width. Unpaired positions of X keep
// their sentinel, and the image is written whole from a block matrix read in
// either layout.
TEST(BlockCopy, StridedCopiesOnEveryPathMatchThePairing) {
  std::mt19937_64 rng(32);
  const std::uint64_t sentinel = 0x5eb71e;
  const int sides[] = {2, 3, 4, 8, 16};
  for (cpu::Isa isa : cpu::kIsas) {
    if (!cpu::supports(isa)) continue;
    for (int trial = 0; trial < 300; ++trial) {
      GridParams p{};
      p.n1 = sides[rng() % 5];
      p.n2 = sides[rng() % 5];
      p.rowSt = p.colSt = 1;
      if (rng() % 3 == 1) p.rowSt = 1 + static_cast<int>(rng() % (p.n1 - 1));
      else if (rng() % 2 == 1) p.colSt = 1 + static_cast<int>(rng() % (p.n2 - 1));
      p.N1 = p.rowSt - 1 + static_cast<int>(rng() % (19 * p.n1));  // tiles of 8 grid rows and columns
      p.N2 = p.colSt - 1 + static_cast<int>(rng() % (19 * p.n2));
      const blocks::Grid g = blocks::makeGrid(p);
      // The values are signed, so negative strides and origins compute correctly.
      const std::ptrdiff_t N1 = p.N1, N2 = p.N2, len = g.blockLen, count = g.blockCount;
      // Room for the image padded to twice its size in both directions.
      std::vector<std::uint64_t> image(std::size_t(4 * N1 * N2 + 1));
      for (std::uint64_t& v : image) v = rng();
      const std::uint64_t* base = image.data();
      struct Layout { const char* name; std::ptrdiff_t origin; blocks::Strides s; };
      // The reversed layout starts at the last element. Its index, origin - i N2 - j, falls from
      // N1 N2 - 1 to 0. The padded layout skips every other row and leaves 4 N1 between columns.
      const Layout layouts[] = {{"column-major", 0, {1, N1}},
                                {"row-major", 0, {N2, 1}},
                                {"reversed row-major", N1 * N2 - 1, {-N2, -1}},
                                {"padded", 0, {2, 4 * N1}}};
      const reference::Pairing pairs = reference::pairing(asInput(p));
      for (const Layout& l : layouts) {
        // Gives the offset of image entry (i, j) from `base` in the current layout.
        auto at = [&](const reference::Pair& q) { return l.origin + q.i * l.s.row + q.j * l.s.col; };
        std::vector<std::uint64_t> X(std::size_t(len * count), sentinel);
        blocks::cutStrided(base + l.origin, l.s, X.data(), g, isa);
        std::vector<std::uint64_t> want(X.size(), sentinel);
        for (const reference::Pair& q : pairs.pairs) want[std::size_t(q.row + q.block * len)] = base[at(q)];
        ASSERT_EQ(X, want) << cpu::name(isa) << " cut, " << l.name << ", " << p.n1 << "x" << p.n2
                           << " blocks, image " << N1 << "x" << N2 << ", start " << p.rowSt << ","
                           << p.colSt;

        // X read as C-ordered as well as column-major.
        for (bool cOrder : {false, true}) {
          // In C order, entry (row, block) of X is at row * count + block. Column-major puts it at
          // row + block * len.
          const blocks::Strides xs = cOrder ? blocks::Strides{count, 1} : blocks::Strides{1, len};
          std::vector<std::uint64_t> Xin(X.size());
          for (std::uint64_t& v : Xin) v = rng();
          // The whole buffer starts as sentinel. Only the positions of paired image entries may
          // change, including the gaps of the padded layout.
          std::vector<std::uint64_t> Y(image.size(), sentinel);
          blocks::pasteStrided(Xin.data(), xs, Y.data() + l.origin, l.s, g, isa);
          std::vector<std::uint64_t> wantY(Y.size(), sentinel);
          for (const reference::Pair& q : pairs.pairs)
            wantY[std::size_t(at(q))] = Xin[std::size_t(q.row * xs.row + q.block * xs.col)];
          ASSERT_EQ(Y, wantY) << cpu::name(isa) << " paste, " << l.name << (cOrder ? ", C-ordered X" : "")
                              << ", " << p.n1 << "x" << p.n2 << " blocks, image " << N1 << "x" << N2
                              << ", start " << p.rowSt << "," << p.colSt;
        }
      }
    }
  }
}

}  // namespace

// The automatic store decision for processors as cpuid names them: the family
// is base plus extended family from base 15 on; AMD from Zen on (and Hygon)
// streams blocksToImg only, into line-aligned columns of tall blocks; every
// other processor streams both directions from 32 MiB on.
TEST(BlockCopy, StoreDecisionByProcessor) {
  // Families follow from the signatures, base 15 plus extended family. 0x00B00F21 gives 15 + 11 =
  // 0x1A. Hygon's gives 0x18 and the Bulldozer signature 0x15, which is older than Zen's 0x17.
  // Intel's base family 6 is left as is.
  const blocks::Processor zen5 = blocks::processorFrom("AuthenticAMD", 0x00B00F21),
                          hygon = blocks::processorFrom("HygonGenuine", 0x00900F01),
                          xeon = blocks::processorFrom("GenuineIntel", 0x000806F8),
                          bulldozer = blocks::processorFrom("AuthenticAMD", 0x00600F12),
                          other = blocks::processorFrom("CentaurHauls", 0x000006FE);
  EXPECT_EQ(zen5.family, 0x1A);
  EXPECT_EQ(xeon.family, 6);
  // `big` is exactly 32 MiB and `small` 8 bytes less, so the threshold is inclusive.
  const std::size_t big = std::size_t{32} << 20, small = big - 8;
  for (const blocks::Processor& p : {zen5, hygon}) {
    // On Zen and Hygon, only a set third argument streams at 32 MiB, and it does not help below
    // that size.
    EXPECT_TRUE(blocks::streamsOutput(p, big, true));
    EXPECT_FALSE(blocks::streamsOutput(p, big, false));
    EXPECT_FALSE(blocks::streamsOutput(p, small, true));
  }
  // On these processors a 32 MiB output streams with the third argument unset. A set third
  // argument does not make a smaller one stream.
  for (const blocks::Processor& p : {xeon, bulldozer, other}) {
    EXPECT_TRUE(blocks::streamsOutput(p, big, false));
    EXPECT_FALSE(blocks::streamsOutput(p, small, true));
  }
}
