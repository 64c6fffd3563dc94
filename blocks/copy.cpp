#include "blocks/copy.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "blocks/kernels.h"

namespace blocks {

namespace {

// Outputs from this size on are written with non-temporal stores. Measured on
// a server core (2 MiB L2): at 8 MiB ordinary stores are faster, at 32 MiB the
// two are even or streaming wins, at 64 MiB streaming is 1.6 times faster. On
// AMD Zen 5, for shapes of whole vectors: even at 8 MiB, streaming wins from
// 32 MiB in both directions.
constexpr std::size_t kStreamBytes = std::size_t{32} << 20;

// The running processor's facts, read once per process (cpuid traps under a
// hypervisor). Threads that race on the first call store the same value.
Processor runningProcessor() {
#if TOOLBOX_X86_SIMD
  static std::atomic<int> known{-1};  // maker * 4096 + family
  int f = known.load(std::memory_order_relaxed);
  if (f < 0) {
    unsigned a, b, c, d, eax1 = 0;
    char vendor[12] = {};
    if (__get_cpuid(0, &a, &b, &c, &d)) {
      std::memcpy(vendor, &b, 4);
      std::memcpy(vendor + 4, &d, 4);
      std::memcpy(vendor + 8, &c, 4);
      if (__get_cpuid(1, &a, &b, &c, &d)) eax1 = a;
    }
    const Processor p = processorFrom(vendor, eax1);
    f = static_cast<int>(p.maker) * 4096 + p.family;
    known.store(f, std::memory_order_relaxed);
  }
  return {static_cast<Processor::Maker>(f / 4096), f % 4096};
#else
  return {Processor::Maker::other, 0};
#endif
}

// Copies a run of n consecutive values, converting each to double. Doubles
// move as bit patterns (never through an x87 register, which would quiet a
// signalling NaN).
template <class T>
inline void copyRun(const T* from, double* to, std::ptrdiff_t n) {
  if constexpr (std::is_same_v<T, double>)
    kernels::moveRun(from, to, n);
  else
    for (std::ptrdiff_t i = 0; i < n; ++i) to[i] = static_cast<double>(from[i]);
}

kernels::Shape fullShape(const Grid& g) { return {g.p.N1, g.p.n1, g.p.n2, g.fullRows}; }

// The widest vector of any instruction set, in doubles (AVX-512): runs whole
// for it are whole for every set.
constexpr std::ptrdiff_t kWidestVector = 8;

bool streamed(Stores stores, std::size_t outputValues, const Grid& g) {
  if (stores != Stores::automatic) return stores == Stores::streamed;
  return streamsOutput(runningProcessor(), outputValues * sizeof(double),
                       kernels::wholeVectors(fullShape(g), kWidestVector));
}

// Image entry of the top-left of grid row 0 in main grid column c.
std::ptrdiff_t fullColumnOrigin(const Grid& g, std::int32_t c) {
  return std::ptrdiff_t{g.p.rowSt - 1} + std::ptrdiff_t{g.mainCol(c).origin} * g.p.N1;
}

// Within a block, the filled entries of column b are one run of rows.count
// consecutive elements in X, and their image entries one run in Y.
template <class T>
void cutBlock(const T* Y, double* X, const Grid& g, std::int32_t k, Strip rows, Strip cols) {
  const std::ptrdiff_t N1 = g.p.N1, n1 = g.p.n1;
  const T* from = Y + rows.origin + cols.origin * N1;
  double* to = X + k * std::ptrdiff_t{g.blockLen} + rows.first + cols.first * n1;
  for (std::int32_t b = 0; b < cols.count; ++b) copyRun(from + b * N1, to + b * n1, rows.count);
}

template <class T>
void pasteBlock(const T* X, double* Y, const Grid& g, std::int32_t k, Strip rows, Strip cols) {
  const std::ptrdiff_t N1 = g.p.N1, n1 = g.p.n1;
  const T* from = X + k * std::ptrdiff_t{g.blockLen} + rows.first + cols.first * n1;
  double* to = Y + rows.origin + cols.origin * N1;
  for (std::int32_t b = 0; b < cols.count; ++b) copyRun(from + b * n1, to + b * N1, rows.count);
}

}  // namespace

Processor processorFrom(const char vendor[12], unsigned leaf1Eax) {
  const int base = static_cast<int>((leaf1Eax >> 8) & 0xf);
  const int family = base == 0xf ? base + static_cast<int>((leaf1Eax >> 20) & 0xff) : base;
  Processor::Maker maker = Processor::Maker::other;
  if (std::memcmp(vendor, "GenuineIntel", 12) == 0) maker = Processor::Maker::intel;
  else if (std::memcmp(vendor, "AuthenticAMD", 12) == 0) maker = Processor::Maker::amd;
  else if (std::memcmp(vendor, "HygonGenuine", 12) == 0) maker = Processor::Maker::hygon;
  return {maker, family};
}

// Intel (where the size rule was measured) and every processor not named
// below: stream from kStreamBytes on. AMD from Zen on (family 0x17; Hygon's
// are Zen cores): the same, but only for shapes of whole vectors; other
// shapes go through staging buffers, which lose to ordinary stores there at
// every size measured.
bool streamsOutput(const Processor& cpu, std::size_t bytes, bool wholeVectors) {
  if (bytes < kStreamBytes) return false;
  const bool zen = (cpu.maker == Processor::Maker::amd && cpu.family >= 0x17) ||
                   (cpu.maker == Processor::Maker::hygon && cpu.family >= 0x18);
  return !zen || wholeVectors;
}

namespace {

// The full blocks of each full grid column of the range go to the kernels, the
// band and remainder blocks are copied one by one.
void cutRange(const double* Y, double* X, const Grid& g, cpu::Isa isa, Stores stores,
              std::int32_t c0, std::int32_t c1) {
  const kernels::Set k = cpu::select(isa, [](auto set) { return kernels::entries(set); });
  const bool stream = streamed(stores, std::size_t(g.blockLen) * std::size_t(g.blockCount), g);
  forEachBlockOrRun(
      g, c0, c1, [&](std::int32_t b, Strip rows, Strip cols) { cutBlock(Y, X, g, b, rows, cols); },
      [&](std::int32_t b, std::int32_t c) {
        k.cut(Y + fullColumnOrigin(g, c), X + b * std::ptrdiff_t{g.blockLen}, fullShape(g), stream);
      });
}

// With streaming stores and a top band or a remainder grid row, the image
// columns of each full grid column are written whole, band and remainder rows
// included: a cache line shared by a stream and ordinary stores of another
// block would be read from memory first. The image does not depend on the
// order in which the blocks are written.
void pasteWholeColumns(const double* X, double* Y, const Grid& g, const kernels::Set& k,
                       std::int32_t c0, std::int32_t c1) {
  const std::ptrdiff_t len = g.blockLen;
  for (std::int32_t c = c0; c < c1; ++c) {
    if (c < g.fullCols && g.fullRows > 0) {
      kernels::Shape s = fullShape(g);
      if (g.hasTopBand()) {
        s.head = X + c * len;  // rows 0 .. rowSt - 2 of the top band block
        s.headLen = g.p.rowSt - 1;
      }
      if (g.remRows > 0) {
        s.tail = X + g.mainBlock(g.fullRows, c) * len + (g.p.n1 - g.remRows);
        s.tailLen = g.remRows;
      }
      k.paste(X + g.mainBlock(0, c) * len, Y + fullColumnOrigin(g, c), s, true);
      continue;
    }
    if (g.hasTopBand()) pasteBlock(X, Y, g, c, g.topBand(), g.mainCol(c));
    for (std::int32_t r = 0; r < g.mainRows; ++r)
      pasteBlock(X, Y, g, g.mainBlock(r, c), g.mainRow(r), g.mainCol(c));
  }
  if (g.hasLeftBand() && c0 == 0)
    for (std::int32_t r = 0; r < g.mainRows; ++r) pasteBlock(X, Y, g, r, g.mainRow(r), g.leftBand());
}

void pasteRange(const double* X, double* Y, const Grid& g, cpu::Isa isa, Stores stores,
                std::int32_t c0, std::int32_t c1) {
  const kernels::Set k = cpu::select(isa, [](auto set) { return kernels::entries(set); });
  const bool stream = streamed(stores, std::size_t(g.p.N1) * std::size_t(g.p.N2), g);
  if (stream && (g.hasTopBand() || g.remRows > 0)) return pasteWholeColumns(X, Y, g, k, c0, c1);
  forEachBlockOrRun(
      g, c0, c1, [&](std::int32_t b, Strip rows, Strip cols) { pasteBlock(X, Y, g, b, rows, cols); },
      [&](std::int32_t b, std::int32_t c) {
        k.paste(X + b * std::ptrdiff_t{g.blockLen}, Y + fullColumnOrigin(g, c), fullShape(g), stream);
      });
}

}  // namespace

template <class T>
void imgToBlocks(const T* Y, double* X, const Grid& g, std::int32_t c0, std::int32_t c1) {
  if constexpr (std::is_same_v<T, double>)
    cutRange(Y, X, g, cpu::bestIsa(), Stores::automatic, c0, c1);
  else
    forEachBlock(g, c0, c1, [&](std::int32_t k, Strip rows, Strip cols) { cutBlock(Y, X, g, k, rows, cols); });
}

template <class T>
void blocksToImg(const T* X, double* Y, const Grid& g, std::int32_t c0, std::int32_t c1) {
  if constexpr (std::is_same_v<T, double>)
    pasteRange(X, Y, g, cpu::bestIsa(), Stores::automatic, c0, c1);
  else
    forEachBlock(g, c0, c1, [&](std::int32_t k, Strip rows, Strip cols) { pasteBlock(X, Y, g, k, rows, cols); });
}

template <class T>
void imgToBlocks(const T* Y, double* X, const Grid& g) {
  imgToBlocks(Y, X, g, 0, g.mainCols);
}

template <class T>
void blocksToImg(const T* X, double* Y, const Grid& g) {
  blocksToImg(X, Y, g, 0, g.mainCols);
}

void imgToBlocks(const double* Y, double* X, const Grid& g, cpu::Isa isa, Stores stores) {
  cutRange(Y, X, g, isa, stores, 0, g.mainCols);
}

void blocksToImg(const double* X, double* Y, const Grid& g, cpu::Isa isa, Stores stores) {
  pasteRange(X, Y, g, isa, stores, 0, g.mainCols);
}

namespace {

// The image entry of the top-left of grid row 0 in main grid column c.
template <class E>
const E* stridedOrigin(const E* Y, Strides y, const Grid& g, std::int32_t c) {
  return Y + std::ptrdiff_t{g.p.rowSt - 1} * y.row + std::ptrdiff_t{g.mainCol(c).origin} * y.col;
}
template <class E>
E* stridedOrigin(E* Y, Strides y, const Grid& g, std::int32_t c) {
  return const_cast<E*>(stridedOrigin(static_cast<const E*>(Y), y, g, c));
}

template <class E>
void cutStridedBlock(const E* Y, Strides y, E* X, const Grid& g, std::int32_t k, Strip rows,
                     Strip cols) {
  const std::ptrdiff_t n1 = g.p.n1;
  const E* from = Y + rows.origin * y.row + cols.origin * y.col;
  E* to = X + k * std::ptrdiff_t{g.blockLen} + rows.first + cols.first * n1;
  for (std::int32_t b = 0; b < cols.count; ++b)
    for (std::int32_t a = 0; a < rows.count; ++a)
      std::memcpy(to + a + b * n1, from + a * y.row + b * y.col, sizeof(E));
}

template <class E>
void pasteStridedBlock(const E* X, Strides x, E* Y, Strides y, const Grid& g, std::int32_t k,
                       Strip rows, Strip cols) {
  const std::ptrdiff_t n1 = g.p.n1;
  const E* from = X + k * x.col + (rows.first + cols.first * n1) * x.row;
  E* to = Y + rows.origin * y.row + cols.origin * y.col;
  for (std::int32_t b = 0; b < cols.count; ++b)
    for (std::int32_t a = 0; a < rows.count; ++a)
      std::memcpy(to + a * y.row + b * y.col, from + (a + b * n1) * x.row, sizeof(E));
}

template <class E>
const double* asDoubles(const E* p) {
  return reinterpret_cast<const double*>(p);
}
template <class E>
double* asDoubles(E* p) {
  return reinterpret_cast<double*>(p);
}

// n consecutive elements; runs of 8, 16, 32 or 64 bytes (the columns of
// 8-by-8 blocks of bytes, 16-bit and 32-bit elements) as moves of that size.
template <class E>
inline void copyElements(const E* from, E* to, std::ptrdiff_t n) {
  switch (static_cast<std::size_t>(n) * sizeof(E)) {
    case 8: std::memcpy(to, from, 8); return;
    case 16: std::memcpy(to, from, 16); return;
    case 32: std::memcpy(to, from, 32); return;
    case 64: std::memcpy(to, from, 64); return;
    default: for (std::ptrdiff_t a = 0; a < n; ++a) to[a] = from[a];
  }
}

// 8-by-8 blocks of bytes: the eight rows of a block as eight words, turned
// into its eight columns by swapping ever larger squares of bytes (1, 2, 4)
// across the diagonal, a third of the work of moving the bytes one by one.
// Word w holds bytes w*8 .. w*8 + 7 of memory in its bits from low to high,
// so this needs a little-endian processor.
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

inline void transposeBytes(std::uint64_t (&x)[8]) {
  for (int i = 0; i < 8; i += 2) {
    const std::uint64_t t = ((x[i] >> 8) ^ x[i + 1]) & 0x00FF00FF00FF00FFull;
    x[i + 1] ^= t;
    x[i] ^= t << 8;
  }
  for (int i : {0, 1, 4, 5}) {
    const std::uint64_t t = ((x[i] >> 16) ^ x[i + 2]) & 0x0000FFFF0000FFFFull;
    x[i + 2] ^= t;
    x[i] ^= t << 16;
  }
  for (int i = 0; i < 4; ++i) {
    const std::uint64_t t = ((x[i] >> 32) ^ x[i + 4]) & 0x00000000FFFFFFFFull;
    x[i + 4] ^= t;
    x[i] ^= t << 32;
  }
}

// Full blocks of 8 by 8 bytes between a row-contiguous image and block
// columns, placed as kernels::Shape describes (imgStep, blkStep).
template <bool kCut>
void transposeByteBlocks(const std::uint8_t* from, std::uint8_t* to, const kernels::Shape& s) {
  const std::ptrdiff_t R = s.N1;
  for (std::ptrdiff_t r = 0; r < s.count; ++r) {
    std::uint64_t x[8];
    const std::uint8_t* src = kCut ? from + r * s.imgStep : from + r * s.blkStep;
    for (int i = 0; i < 8; ++i) std::memcpy(&x[i], src + (kCut ? i * R : i * 8), 8);
    transposeBytes(x);
    std::uint8_t* dst = kCut ? to + r * s.blkStep : to + r * s.imgStep;
    for (int i = 0; i < 8; ++i) std::memcpy(dst + (kCut ? i * 8 : i * R), &x[i], 8);
  }
}

// The full blocks of a row-contiguous image (row stride s.N1) as s describes.
template <class E>
void cutRowBlocks(const E* img, E* blk, const kernels::Shape& s, const kernels::Set& k) {
  if constexpr (sizeof(E) == 8) return k.cutRows(asDoubles(img), asDoubles(blk), s);
  if constexpr (sizeof(E) == 1 && kLittleEndian)
    if (s.n1 == 8 && s.n2 == 8) return transposeByteBlocks<true>(img, blk, s);
  kernels::cutRowsPlain(img, blk, s);
}

template <class E>
void pasteRowBlocks(const E* blk, E* img, const kernels::Shape& s, const kernels::Set& k) {
  if constexpr (sizeof(E) == 8) return k.pasteRows(asDoubles(blk), asDoubles(img), s);
  if constexpr (sizeof(E) == 1 && kLittleEndian)
    if (s.n1 == 8 && s.n2 == 8) return transposeByteBlocks<false>(blk, img, s);
  kernels::pasteRowsPlain(blk, img, s);
}

// The full blocks of one grid column of an image whose rows are not
// contiguous: from img (the top-left of the first) into blk (the first's
// block column).
template <class E>
void cutStridedRun(const E* img, Strides y, E* blk, const Grid& g, const kernels::Set& k,
                   bool stream, std::int32_t count) {
  kernels::Shape s = fullShape(g);
  s.count = count;
  if constexpr (sizeof(E) == 8) {
    if (y.row == 1) {
      s.N1 = y.col;
      return k.cut(asDoubles(img), asDoubles(blk), s, stream);
    }
  }
  const std::ptrdiff_t n1 = s.n1, n2 = s.n2, len = n1 * n2;
  for (std::ptrdiff_t r = 0; r < s.count; ++r)
    for (std::ptrdiff_t b = 0; b < n2; ++b) {
      const E* from = img + r * n1 * y.row + b * y.col;
      E* to = blk + r * len + b * n1;
      if (y.row == 1)
        copyElements(from, to, n1);
      else
        for (std::ptrdiff_t a = 0; a < n1; ++a) to[a] = from[a * y.row];
    }
}

// The full blocks of one grid column from a contiguous block matrix.
template <class E>
void pasteStridedRun(const E* blk, E* img, Strides y, const Grid& g, std::int32_t count) {
  kernels::Shape s = fullShape(g);
  s.count = count;
  const std::ptrdiff_t n1 = s.n1, n2 = s.n2, len = n1 * n2;
  for (std::ptrdiff_t r = 0; r < s.count; ++r)
    for (std::ptrdiff_t b = 0; b < n2; ++b) {
      const E* from = blk + r * len + b * n1;
      E* to = img + r * n1 * y.row + b * y.col;
      if (y.row == 1)
        copyElements(from, to, n1);
      else
        for (std::ptrdiff_t a = 0; a < n1; ++a) to[a * y.row] = from[a];
    }
}

// Images with contiguous rows: the full blocks of grid columns c0 .. c1 - 1,
// one grid row at a time across up to kTileBytes of each of its n1 image
// rows, block by block: the n1 rows are read as long runs, which the
// prefetchers follow. Going down one grid column at a time instead reads one
// short piece of each of its rows, pages apart: with 8-by-8 blocks of doubles
// on a 2048-square image that took 1.6 times the column-major copy (AMD EPYC,
// Zen 5), tiles of 8 by 8 blocks 1.45 times, this walk 1.2 times (see
// blocks/README.md).
constexpr std::size_t kTileBytes = 8192;

// run(c, r, shape): the full blocks of grid row r in grid columns c, c + 1,
// ..., shape.count of them, with the steps between them set; shape.N1 is the
// image's row stride.
template <class Run>
void forEachRowTile(const Grid& g, std::int32_t c0, std::int32_t c1, std::size_t elementSize,
                    std::ptrdiff_t rowStride, Run&& run) {
  const std::int32_t last = std::min(c1, g.fullCols);
  const auto width = static_cast<std::int32_t>(
      std::max<std::size_t>(1, kTileBytes / (elementSize * static_cast<std::size_t>(g.p.n2))));
  kernels::Shape s = fullShape(g);
  s.N1 = rowStride;
  s.imgStep = g.p.n2;
  s.blkStep = std::ptrdiff_t{g.mainRows} * g.blockLen;
  for (std::int32_t t = c0; t < last; t += width) {
    s.count = std::min(last, t + width) - t;
    for (std::int32_t r = 0; r < g.fullRows; ++r) run(t, r, s);
  }
}

template <class E>
void cutStridedOn(const E* Y, Strides y, E* X, const Grid& g, cpu::Isa isa, std::int32_t c0,
                  std::int32_t c1) {
  // Column-major images of doubles keep the copy the plug-ins use.
  if constexpr (sizeof(E) == 8)
    if (y.row == 1 && y.col == g.p.N1)
      return cutRange(asDoubles(Y), asDoubles(X), g, isa, Stores::automatic, c0, c1);
  const kernels::Set k = cpu::select(isa, [](auto set) { return kernels::entries(set); });
  const bool stream =
      sizeof(E) == 8 && streamed(Stores::automatic, std::size_t(g.blockLen) * std::size_t(g.blockCount), g);
  const std::ptrdiff_t len = g.blockLen;
  const bool rowTiles = y.col == 1;
  forEachBlockOrRun(
      g, c0, c1,
      [&](std::int32_t b, Strip rows, Strip cols) { cutStridedBlock(Y, y, X, g, b, rows, cols); },
      [&](std::int32_t b, std::int32_t c) {
        if (!rowTiles) cutStridedRun(stridedOrigin(Y, y, g, c), y, X + b * len, g, k, stream, g.fullRows);
      });
  if (rowTiles)
    forEachRowTile(g, c0, c1, sizeof(E), y.row,
                   [&](std::int32_t c, std::int32_t r, const kernels::Shape& s) {
      cutRowBlocks(stridedOrigin(Y, y, g, c) + std::ptrdiff_t{r} * g.p.n1 * y.row,
                   X + g.mainBlock(r, c) * len, s, k);
    });
}

template <class E>
void pasteStridedOn(const E* X, Strides x, E* Y, Strides y, const Grid& g, cpu::Isa isa,
                    std::int32_t c0, std::int32_t c1) {
  const std::ptrdiff_t len = g.blockLen;
  const bool contiguous = x.row == 1 && (x.col == len || g.blockCount <= 1);
  if constexpr (sizeof(E) == 8)
    if (contiguous && y.row == 1 && y.col == g.p.N1)
      return pasteRange(asDoubles(X), asDoubles(Y), g, isa, Stores::automatic, c0, c1);
  const kernels::Set k = cpu::select(isa, [](auto set) { return kernels::entries(set); });
  auto visit = [&](std::int32_t b, Strip rows, Strip cols) {
    pasteStridedBlock(X, x, Y, y, g, b, rows, cols);
  };
  if (!contiguous) return forEachBlock(g, c0, c1, visit);
  const bool rowTiles = y.col == 1;
  forEachBlockOrRun(g, c0, c1, visit, [&](std::int32_t b, std::int32_t c) {
    if (!rowTiles) pasteStridedRun(X + b * len, stridedOrigin(Y, y, g, c), y, g, g.fullRows);
  });
  if (rowTiles)
    forEachRowTile(g, c0, c1, sizeof(E), y.row,
                   [&](std::int32_t c, std::int32_t r, const kernels::Shape& s) {
      pasteRowBlocks(X + g.mainBlock(r, c) * len,
                     stridedOrigin(Y, y, g, c) + std::ptrdiff_t{r} * g.p.n1 * y.row, s, k);
    });
}

}  // namespace

template <class E>
void cutStrided(const E* Y, Strides y, E* X, const Grid& g, std::int32_t c0, std::int32_t c1) {
  cutStridedOn(Y, y, X, g, cpu::bestIsa(), c0, c1);
}

template <class E>
void pasteStrided(const E* X, Strides x, E* Y, Strides y, const Grid& g, std::int32_t c0,
                  std::int32_t c1) {
  pasteStridedOn(X, x, Y, y, g, cpu::bestIsa(), c0, c1);
}

void cutStrided(const std::uint64_t* Y, Strides y, std::uint64_t* X, const Grid& g, cpu::Isa isa) {
  cutStridedOn(Y, y, X, g, isa, 0, g.mainCols);
}

void pasteStrided(const std::uint64_t* X, Strides x, std::uint64_t* Y, Strides y, const Grid& g,
                  cpu::Isa isa) {
  pasteStridedOn(X, x, Y, y, g, isa, 0, g.mainCols);
}

#define TOOLBOX_BLOCKS_DEFINE_STRIDED(E)                                                        \
  template void cutStrided<E>(const E*, Strides, E*, const Grid&, std::int32_t, std::int32_t); \
  template void pasteStrided<E>(const E*, Strides, E*, Strides, const Grid&, std::int32_t,     \
                                std::int32_t);
TOOLBOX_FOR_EACH_BIT_TYPE(TOOLBOX_BLOCKS_DEFINE_STRIDED)
#undef TOOLBOX_BLOCKS_DEFINE_STRIDED

#define TOOLBOX_BLOCKS_DEFINE(T, tag)                                                    \
  template void imgToBlocks<T>(const T*, double*, const Grid&);                       \
  template void blocksToImg<T>(const T*, double*, const Grid&);                       \
  template void imgToBlocks<T>(const T*, double*, const Grid&, std::int32_t, std::int32_t); \
  template void blocksToImg<T>(const T*, double*, const Grid&, std::int32_t, std::int32_t);
TOOLBOX_FOR_EACH_ELEMENT_TYPE(TOOLBOX_BLOCKS_DEFINE)
#undef TOOLBOX_BLOCKS_DEFINE

}  // namespace blocks
