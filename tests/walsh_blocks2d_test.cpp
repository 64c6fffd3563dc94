// The per-block 2-D spectrum against its definition: the step-by-step
// transform of each block's columns, then of each row of that result, rows
// placed in the chosen order, bit for bit; and the plug-in blockWalshOrdered
// through the test host.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reference/walsh_reference.h"
#include "support.h"
#include "walsh/blocks2d.h"

namespace {

// The spectra of the N columns of A (M rows), rows moved from sequency row r
// to rev(gray(r)) (Hadamard) or gray(r) (dyadic), gray(r) = r ^ (r >> 1).
std::vector<double> ordered(const std::vector<double>& A, std::int64_t M, std::int64_t N,
                            walsh::Ordering ordering) {
  const std::vector<double> seq = reference::seqSpectrum(A, M, N);
  const int k = reference::walshStages(M);
  const std::int64_t L = std::int64_t{1} << k;
  std::vector<double> W(seq.size());
  for (std::int64_t c = 0; c < N; ++c)
    for (std::int64_t r = 0; r < L; ++r) {
      std::int64_t row = ordering == walsh::Ordering::sequency ? r : r ^ (r >> 1);
      if (ordering == walsh::Ordering::hadamard) {
        std::int64_t rev = 0;
        for (int b = 0; b < k; ++b) rev |= ((row >> b) & 1) << (k - 1 - b);
        row = rev;
      }
      W[c * L + row] = seq[c * L + r];
    }
  return W;
}

// One n1-by-n2 block: along the columns, then along the rows.
std::vector<double> blockSpectrum(const double* x, std::int32_t n1, std::int32_t n2,
                                  walsh::Ordering ordering) {
  const std::int64_t L1 = walsh::paddedLength(n1), L2 = walsh::paddedLength(n2);
  const std::vector<double> cols = ordered(std::vector<double>(x, x + n1 * n2), n1, n2, ordering);
  std::vector<double> rows(static_cast<std::size_t>(n2 * L1));  // row r of cols as column r
  for (std::int64_t r = 0; r < L1; ++r)
    for (std::int64_t j = 0; j < n2; ++j) rows[r * n2 + j] = cols[j * L1 + r];
  const std::vector<double> t = ordered(rows, n2, L1, ordering);
  std::vector<double> W(static_cast<std::size_t>(L1 * L2));
  for (std::int64_t r = 0; r < L1; ++r)
    for (std::int64_t q = 0; q < L2; ++q) W[q * L1 + r] = t[r * L2 + q];
  return W;
}

// Shapes with n2 a power of two (whole groups in one call) and not, groups of
// many blocks and of one, block counts crossing the groups, a range of
// blocks with the columns outside it untouched, and integer input.
TEST(WalshBlocks2d, IsTheColumnTransformThenTheRowTransform) {
  std::mt19937_64 rng(31);
  std::normal_distribution<double> normal;
  const std::int32_t shapes[][2] = {{8, 8}, {3, 5}, {1, 4}, {16, 1}, {5, 12}, {64, 128}};
  for (const auto& shape : shapes) {
    const std::int32_t n1 = shape[0], n2 = shape[1];
    const std::int32_t L = walsh::paddedLength(n1) * walsh::paddedLength(n2);
    const std::int32_t B = L >= 4096 ? 3 : 2 * 4096 / L + 5, b0 = 1, b1 = B - 1;
    std::vector<double> X(static_cast<std::size_t>(n1) * n2 * B);
    for (double& v : X) v = std::ldexp(normal(rng), static_cast<int>(rng() % 21) - 10);
    std::vector<double> work(walsh::blockSpectraWork(n1, n2));
    for (walsh::Ordering ordering :
         {walsh::Ordering::sequency, walsh::Ordering::hadamard, walsh::Ordering::dyadic}) {
      std::vector<double> W(static_cast<std::size_t>(L) * B, -1.5), want(W);
      walsh::blockSpectra(X.data(), n1, n2, b0, b1, W.data(), work.data(), ordering);
      for (std::int32_t b = b0; b < b1; ++b) {
        const std::vector<double> one = blockSpectrum(X.data() + std::size_t(b) * n1 * n2, n1, n2, ordering);
        std::copy(one.begin(), one.end(), want.begin() + std::size_t(b) * L);
      }
      ASSERT_TRUE(support::sameBits(W, want))
          << n1 << " by " << n2 << ", ordering " << static_cast<int>(ordering);
    }
  }
  std::vector<std::uint8_t> X(6 * 7 * 9);
  for (std::uint8_t& v : X) v = static_cast<std::uint8_t>(rng());
  std::vector<double> D(X.begin(), X.end()), W(8 * 8 * 9), want(W.size());
  std::vector<double> work(walsh::blockSpectraWork(6, 7));
  walsh::blockSpectra(X.data(), 6, 7, 0, 9, W.data(), work.data(), walsh::Ordering::dyadic);
  walsh::blockSpectra(D.data(), 6, 7, 0, 9, want.data(), work.data(), walsh::Ordering::dyadic);
  EXPECT_TRUE(support::sameBits(W, want));
}

// The plug-in: its result is the core's with the input ending at a guard
// page; one work buffer, released; none for an empty result; every refusal
// before the output exists.
TEST(BlockWalshOrdered, ThroughTheHost) {
  std::mt19937_64 rng(32);
  std::normal_distribution<double> normal;
  const std::int32_t cases[][4] = {{8, 8, 5, 1}, {3, 5, 4, 2}, {1, 1, 3, 0}};
  for (const auto& c : cases) {
    const std::int32_t n1 = c[0], n2 = c[1], B = c[2];
    std::vector<double> X(static_cast<std::size_t>(n1) * n2 * B);
    for (double& v : X) v = normal(rng);
    const auto r = support::call("blockWalshOrdered", 1,
                                 support::Args(testhost::makeDouble(n1 * n2, B, X), n1, n2, c[3]));
    ASSERT_TRUE(support::succeeded(r)) << n1 << " by " << n2;
    const std::size_t L = std::size_t(walsh::paddedLength(n1)) * walsh::paddedLength(n2);
    std::vector<double> want(L * B), work(walsh::blockSpectraWork(n1, n2));
    walsh::blockSpectra(X.data(), n1, n2, 0, B, want.data(), work.data(), static_cast<walsh::Ordering>(c[3]));
    EXPECT_TRUE(support::sameBits(support::output(r), want));
    const std::vector<std::string> tail(r.log.end() - 2, r.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "mxCalloc(" + std::to_string(walsh::blockSpectraWork(n1, n2)) + ",8)",
                        "mxFree(scratch0)"}));
  }
  const auto empty = support::call("blockWalshOrdered", 1, support::Args(testhost::makeDouble(0, 0), 3, 5, 0));
  ASSERT_TRUE(support::succeeded(empty));
  EXPECT_EQ(testhost::rows(empty.outputs.at(0).get()), 32u);
  for (const std::string& call : empty.log) EXPECT_EQ(call.find("mxCalloc"), std::string::npos) << call;

  struct Refused {
    std::size_t rows, cols;
    double n1, n2, ordering;
    const char* id;
  };
  for (const Refused& c : {Refused{64, 1 << 25, 8, 8, 0, "tooLarge"}, Refused{64, 1, 65536, 32769, 0, "tooLarge"},
                           Refused{63, 2, 8, 8, 0, "badRowCount"}, Refused{64, 2, 0, 8, 0, "badBlockSize"},
                           Refused{64, 2, 8, 8, 3, "badOrdering"}, Refused{64, 2, 8, 2147483648.0, 0, "badParameter"}}) {
    const auto r = support::call("blockWalshOrdered", 1,
                                 support::Args(testhost::makeDataless(c.rows, c.cols), c.n1, c.n2, c.ordering));
    EXPECT_EQ(support::errorId(r), std::string("blockWalshOrdered:") + c.id) << c.id;
    for (const std::string& call : r.log) EXPECT_EQ(call.find("mxCreate"), std::string::npos) << call;
  }
}

}  // namespace
