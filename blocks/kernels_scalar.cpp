// The portable copies: plain loops over the runs, for any processor.
#include "blocks/kernels.h"

namespace blocks::kernels::scalar {

// Run (r, b) is n1 values of image column b starting at row r*n1. It lands in column b of block r,
// at (r*n2 + b)*n1. The stream flag is ignored.
void cut(const double* img, double* blk, const Shape& s, bool) {
  for (std::ptrdiff_t r = 0; r < s.count; ++r)
    for (std::ptrdiff_t b = 0; b < s.n2; ++b) {
      const double* from = img + r * s.n1 + b * s.N1;
      double* to = blk + (r * s.n2 + b) * s.n1;
      moveRun(from, to, s.n1);
    }
}

void paste(const double* blk, double* img, const Shape& s, bool) {
  for (std::ptrdiff_t r = 0; r < s.count; ++r)
    for (std::ptrdiff_t b = 0; b < s.n2; ++b) {
      const double* from = blk + (r * s.n2 + b) * s.n1;
      double* to = img + r * s.n1 + b * s.N1;
      moveRun(from, to, s.n1);
    }
  // The head run ends just above the full blocks' first row, for example headLen = 2 fills
  // img[b*N1 - 2] and img[b*N1 - 1]. The tail run starts count*n1 rows down.
  for (std::ptrdiff_t b = 0; b < s.n2; ++b) {
    if (s.headLen > 0) moveRun(s.head + b * s.n1, img + b * s.N1 - s.headLen, s.headLen);
    if (s.tailLen > 0) moveRun(s.tail + b * s.n1, img + b * s.N1 + s.count * s.n1, s.tailLen);
  }
}

}  // namespace blocks::kernels::scalar

// The row-contiguous entries reuse the header's plain transposes.
blocks::kernels::Set blocks::kernels::entries(cpu::IsaTag<cpu::Isa::scalar>) {
  return {scalar::cut, scalar::paste, blocks::kernels::cutRowsPlain<double>,
          blocks::kernels::pasteRowsPlain<double>};
}
