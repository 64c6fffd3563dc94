// The block copies with AVX-512: eight doubles per vector, masked partial runs.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "blocks/kernels.h"
#include "simd/isa_target.h"

#if TOOLBOX_X86_SIMD  // elsewhere this file compiles to nothing
TOOLBOX_TARGET_BEGIN(TOOLBOX_ISA_AVX512)
#include <immintrin.h>

namespace blocks::kernels::avx512 {
namespace {

#include "simd/avx512.inc"

inline void moveTwo(const double* from, double* to) { _mm_storeu_pd(to, _mm_loadu_pd(from)); }
inline void moveFour(const double* from, double* to) { _mm256_storeu_pd(to, _mm256_loadu_pd(from)); }

// a = column 0, b = column 1 of four 2-by-2 blocks; lo and hi hold the blocks
// in their storage order: a0 a1 b0 b1 | a2 a3 b2 b3 | ...
inline void interleavePairs(V a, V b, V& lo, V& hi) {
  lo = _mm512_permutex2var_pd(a, _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), b);
  hi = _mm512_permutex2var_pd(a, _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15), b);
}
inline void deinterleavePairs(V lo, V hi, V& a, V& b) {
  a = _mm512_permutex2var_pd(lo, _mm512_setr_epi64(0, 1, 4, 5, 8, 9, 12, 13), hi);
  b = _mm512_permutex2var_pd(lo, _mm512_setr_epi64(2, 3, 6, 7, 10, 11, 14, 15), hi);
}

// Rows of an 8-by-8 tile become its columns: pairs of rows interleaved, then
// pairs of lanes, then halves.
inline void transposeTile(V (&v)[W]) {
  V t[W], u[W];
  const __m512i lo1 = _mm512_setr_epi64(0, 8, 2, 10, 4, 12, 6, 14);
  const __m512i hi1 = _mm512_setr_epi64(1, 9, 3, 11, 5, 13, 7, 15);
  for (int i = 0; i < W; i += 2) {
    t[i] = _mm512_permutex2var_pd(v[i], lo1, v[i + 1]);  // r0 s0 r2 s2 r4 s4 r6 s6
    t[i + 1] = _mm512_permutex2var_pd(v[i], hi1, v[i + 1]);
  }
  const __m512i lo2 = _mm512_setr_epi64(0, 1, 8, 9, 4, 5, 12, 13);
  const __m512i hi2 = _mm512_setr_epi64(2, 3, 10, 11, 6, 7, 14, 15);
  for (int i = 0; i < W; i += 4) {
    u[i] = _mm512_permutex2var_pd(t[i], lo2, t[i + 2]);      // lanes 0 and 4 of four rows
    u[i + 1] = _mm512_permutex2var_pd(t[i + 1], lo2, t[i + 3]);  // lanes 1 and 5
    u[i + 2] = _mm512_permutex2var_pd(t[i], hi2, t[i + 2]);  // lanes 2 and 6
    u[i + 3] = _mm512_permutex2var_pd(t[i + 1], hi2, t[i + 3]);  // lanes 3 and 7
  }
  const __m512i lo4 = _mm512_setr_epi64(0, 1, 2, 3, 8, 9, 10, 11);
  const __m512i hi4 = _mm512_setr_epi64(4, 5, 6, 7, 12, 13, 14, 15);
  for (int j = 0; j < 4; ++j) {
    v[j] = _mm512_permutex2var_pd(u[j], lo4, u[j + 4]);
    v[j + 4] = _mm512_permutex2var_pd(u[j], hi4, u[j + 4]);
  }
}

// Lane j of shiftIn(prev, cur, shiftBy(lead)) is lane W - lead + j of prev for
// j < lead, else lane j - lead of cur.
using Shift = __m512i;
inline Shift shiftBy(std::ptrdiff_t lead) {
  return _mm512_add_epi64(_mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7), _mm512_set1_epi64(W - lead));
}
inline V shiftIn(V prev, V cur, Shift s) { return _mm512_permutex2var_pd(prev, s, cur); }

#include "blocks/kernels.inc"

}  // namespace

#include "blocks/entries.inc"

}  // namespace blocks::kernels::avx512

blocks::kernels::Set blocks::kernels::entries(cpu::IsaTag<cpu::Isa::avx512>) {
  return {avx512::cut, avx512::paste, avx512::cutRows, avx512::pasteRows};
}

TOOLBOX_TARGET_END
#endif
