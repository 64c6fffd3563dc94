// The gateway of blockWalshOrdered over a host adapter (host/gateway.h): the
// checks, the size limits, the output and the call into the per-block core
// (walsh/blocks2d.h). The MEX file and the native Octave function both call
// this body.
#ifndef TOOLBOX_WALSH_BLOCK_GATEWAY_H
#define TOOLBOX_WALSH_BLOCK_GATEWAY_H

#include <cstddef>
#include <cstdint>

#include "host/gateway.h"
#include "walsh/blocks2d.h"
#include "walsh/transform.h"

namespace walsh {

// W = blockWalshOrdered(X, n1, n2, ordering)
template <class H>
void blockWalshOrderedGateway(H& h) {
  enum { IN_X, IN_N1, IN_N2, IN_ORDERING, IN_COUNT };
  constexpr const char* fn = "blockWalshOrdered";
  if (h.nrhs() != IN_COUNT)
    gateway::fail(h, fn, "usage", "Usage: W = blockWalshOrdered (X, n1, n2, ordering)");
  if (h.nlhs() > 1) h.usage("Too many output arguments.");

  gateway::requireFullNumeric(h, h.in(IN_X), fn, "X");
  const std::int32_t n1 = gateway::intParam(h, h.in(IN_N1), fn, "n1");
  const std::int32_t n2 = gateway::intParam(h, h.in(IN_N2), fn, "n2");
  const std::int32_t code = gateway::intParam(h, h.in(IN_ORDERING), fn, "ordering");
  if (code < 0 || code > 2)
    gateway::fail(h, fn, "badOrdering",
                  "ordering must be 0 (sequency), 1 (Hadamard) or 2 (dyadic), not %d", code);
  if (n1 < 1 || n2 < 1)
    gateway::fail(h, fn, "badBlockSize", "Block size n1 = %d, n2 = %d must be positive", n1, n2);
  if (n1 > kMaxRows || n2 > kMaxRows)
    gateway::fail(h, fn, "tooLarge", "Block size n1 = %d, n2 = %d: at most 2^30 each", n1, n2);
  const std::int64_t L1 = paddedLength(n1), L2 = paddedLength(n2);
  if (L1 * L2 > INT32_MAX)
    gateway::fail(h, fn, "tooLarge",
                  "The %lld-by-%lld spectrum of a block must have fewer than 2^31 entries",
                  static_cast<long long>(L1), static_cast<long long>(L2));
  const std::size_t rows = h.rows(h.in(IN_X));
  const std::size_t B = h.cols(h.in(IN_X));
  // With no blocks nothing is read, so an empty X of any height will do.
  if (B > 0 && rows != static_cast<std::size_t>(std::int64_t{n1} * n2))
    gateway::fail(h, fn, "badRowCount", "X has %zu rows; blocks of n1*n2 = %lld entries need as many",
                  rows, static_cast<long long>(std::int64_t{n1} * n2));
  // L1*L2 >= n1*n2, so this also keeps the elements of X below 2^31.
  if (B > static_cast<std::size_t>(INT32_MAX / (L1 * L2)))
    gateway::fail(h, fn, "tooLarge", "The %lld-by-%zu result must have fewer than 2^31 elements",
                  static_cast<long long>(L1 * L2), B);

  double* W = h.output(static_cast<std::int32_t>(L1 * L2), static_cast<std::int32_t>(B));
  h.withRealData(h.in(IN_X), [&](const auto* x) {
    if (B == 0) return;  // no scratch for an empty result
    double* work = h.scratch(blockSpectraWork(n1, n2));
    blockSpectra(x, n1, n2, 0, static_cast<std::int32_t>(B), W, work,
                 static_cast<Ordering>(code));
    h.release(work);
  });
}

}  // namespace walsh

#endif
