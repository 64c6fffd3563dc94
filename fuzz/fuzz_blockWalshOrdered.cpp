// Fuzz target: W = blockWalshOrdered(X, n1, n2, ordering) through the test
// host: every block's columns, then its rows, each by the plain
// Walsh–Hadamard reference with its rows moved to the ordering's rows.
#include <algorithm>

#include "harness.h"
#include "walsh_inputs.h"

using namespace fuzz;

namespace {

const char kFn[] = "blockWalshOrdered";

// The spectra of the N columns of A (M rows) in the given ordering.
std::vector<double> ordered(const std::vector<double>& A, std::int64_t M, std::int64_t N,
                            int ordering) {
  const std::vector<double> seq = reference::seqSpectrum(A, M, N);
  const std::int64_t L = paddedLength(static_cast<std::size_t>(M));
  int k = 0;
  while ((std::int64_t{1} << k) < L) ++k;
  std::vector<double> out(seq.size());
  for (std::int64_t c = 0; c < N; ++c)
    for (std::int64_t r = 0; r < L; ++r) {
      std::int64_t row = ordering == 0 ? r : r ^ (r >> 1);
      if (ordering == 1) {
        std::int64_t rev = 0;
        for (int b = 0; b < k; ++b) rev |= ((row >> b) & 1) << (k - 1 - b);
        row = rev;
      }
      out[c * L + row] = seq[c * L + r];
    }
  return out;
}

struct Target {
  static constexpr const char* kName = kFn;
  static constexpr int kInputs = 4;
  static constexpr bool kNoOutputOk = true;
  static constexpr Nan kNan = Nan::anyNan;

  // Mostly X of exactly n1*n2 rows with a few blocks; sometimes any shape,
  // or a huge one without data.
  void draw(Provider& in, Call& c) const {
    const int n1 = pick(in, 4, 0, 9), n2 = pick(in, 4, 0, 9);
    switch (pick(in, 0, 0, 3)) {
      case 2: c.args.push_back(walshInput(in)); break;
      case 3: c.args.push_back(hugeArray(in)); break;
      default: {
        const std::size_t B = in.ConsumeIntegralInRange<std::size_t>(0, 5);
        c.args.push_back(data(in, static_cast<std::size_t>(std::max(n1, 0) * std::max(n2, 0)), B,
                              -1000, 1000));
      }
    }
    c.args.push_back(param(in, n1, -1, 9));
    c.args.push_back(param(in, n2, -1, 9));
    c.args.push_back(param(in, 0, -1, 3));
  }

  // The gateway's checks in its order: the first that fails ends the call.
  Outcomes predict(const Call& c) const {
    if (c.args.size() != 4) return {"blockWalshOrdered:usage"};
    if (c.nlhs > 1) return {"Too many output arguments."};
    const Arg& X = c.args[0];
    if (!X.numericOrLogical()) return {"blockWalshOrdered:badInput"};
    if (X.sparse) return {"blockWalshOrdered:sparseInput"};
    const Param n1 = readParam(c.args[1]), n2 = readParam(c.args[2]), o = readParam(c.args[3]);
    if (!n1.ok || !n2.ok || !o.ok) return {"blockWalshOrdered:badParameter"};
    if (o.v < 0 || o.v > 2) return {"blockWalshOrdered:badOrdering"};
    if (n1.v < 1 || n2.v < 1) return {"blockWalshOrdered:badBlockSize"};
    const std::int64_t limit = std::int64_t{1} << 30;
    if (n1.v > limit || n2.v > limit) return {"blockWalshOrdered:tooLarge"};
    const std::int64_t L = paddedLength(static_cast<std::size_t>(n1.v)) *
                           paddedLength(static_cast<std::size_t>(n2.v));
    if (L > INT32_MAX) return {"blockWalshOrdered:tooLarge"};
    if (X.n > 0 && X.m != static_cast<std::size_t>(n1.v * n2.v)) return {"blockWalshOrdered:badRowCount"};
    if (static_cast<std::int64_t>(X.n) > INT32_MAX / L) return {"blockWalshOrdered:tooLarge"};
    return {};
  }

  bool tooLarge(const Call& c) const {
    const std::int64_t L = paddedLength(static_cast<std::size_t>(readParam(c.args[1]).v)) *
                           paddedLength(static_cast<std::size_t>(readParam(c.args[2]).v));
    return L * static_cast<std::int64_t>(c.args[0].n) > std::int64_t{kMaxElements};
  }

  Result reference(const Call& c) const {
    const Arg& X = c.args[0];
    const std::int64_t n1 = readParam(c.args[1]).v, n2 = readParam(c.args[2]).v;
    const int ordering = static_cast<int>(readParam(c.args[3]).v);
    const std::int64_t L1 = paddedLength(static_cast<std::size_t>(n1));
    const std::int64_t L2 = paddedLength(static_cast<std::size_t>(n2));
    Result r{static_cast<std::size_t>(L1 * L2), X.n, {}};
    for (std::size_t b = 0; b < X.n; ++b) {
      const std::vector<double> block(X.values.begin() + b * n1 * n2,
                                      X.values.begin() + (b + 1) * n1 * n2);
      const std::vector<double> cols = ordered(block, n1, n2, ordering);  // L1 by n2
      std::vector<double> rows(static_cast<std::size_t>(n2 * L1));       // row i as column i
      for (std::int64_t i = 0; i < L1; ++i)
        for (std::int64_t j = 0; j < n2; ++j) rows[i * n2 + j] = cols[j * L1 + i];
      const std::vector<double> t = ordered(rows, n2, L1, ordering);     // L2 by L1
      for (std::int64_t q = 0; q < L2; ++q)
        for (std::int64_t i = 0; i < L1; ++i) r.values.push_back(t[i * L2 + q]);
    }
    return r;
  }
};

}  // namespace

TOOLBOX_FUZZ_TARGET(Target)
