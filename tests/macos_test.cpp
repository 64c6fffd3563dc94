// The Mach-O loader's own checks, on altered copies of the shipped
// seqSpectrum bundle (the rest of the suite runs the bundles as they are).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "macho.h"
#include "support.h"

namespace {

std::string shipped() {
  std::ifstream in(support::pluginDir() + "/seqSpectrum" TOOLBOX_MEX_SUFFIX, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::uint32_t at32(const std::string& b, std::size_t k) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + k, sizeof v);
  return v;
}

// The file offset of a section, from the segment commands.
std::size_t sectionOffset(const std::string& b, const char* name) {
  for (std::size_t k = 0, at = 32; k < at32(b, 16); ++k, at += at32(b, at + 4)) {
    if (at32(b, at) != 0x19) continue;
    for (std::uint32_t s = 0; s < at32(b, at + 64); ++s) {
      const std::size_t sec = at + 72 + 80 * s;
      if (std::strncmp(b.data() + sec, name, 16) == 0) return at32(b, sec + 48);
    }
  }
  ADD_FAILURE() << "no section " << name;
  return 0;
}

// Loading the altered copy fails, naming `cause`.  The copy is named after
// the running test, since ctest runs the tests of this file side by side.
void expectLoadFails(const std::string& bytes, const std::string& cause) {
  const std::string path = std::string("altered-") +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                           TOOLBOX_MEX_SUFFIX;
  std::ofstream(path, std::ios::binary) << bytes;
  try {
    testhost::Plugin p(path);
    ADD_FAILURE() << "loaded; expected: " << cause;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(cause), std::string::npos) << e.what();
  }
  std::remove(path.c_str());
}

TEST(MachOLoader, RefusesWhatAMacWouldRefuse) {
  const std::string bundle = shipped();
  ASSERT_GT(bundle.size(), 4096u);

  std::string import = bundle;  // every mention of _mexErrMsgTxt, the bind stream's too
  for (std::size_t k; (k = import.find(std::string("_mexErrMsgTxt") + '\0')) != std::string::npos;)
    import[k + 12] = 'u';
  expectLoadFails(import, "imports _mexErrMsgTxu from ");

  std::string cpu = bundle;
  cpu[4] ^= 0x01;
  expectLoadFails(cpu, "CPU type");

  // A lazy pointer that a wrong rebase would have left outside __stub_helper.
  std::string lazy = bundle;
  lazy[sectionOffset(lazy, "__la_symbol_ptr") + 2] ^= 0x40;
  expectLoadFails(lazy, "does not point into __stub_helper");

  // Any other host library name is refused (the bundles of each processor
  // carry exactly one kind).
  std::string name = bundle;
  const std::size_t lib = name.find("/libmx.dylib");
  ASSERT_NE(lib, std::string::npos);
  name.replace(lib - 1, 1, "X");
  expectLoadFails(name, "names the host library");
}

// The page hashes of the ad hoc signature; arm64 bundles only (the Intel ones
// are not signed, and macOS runs them unsigned).
TEST(MachOLoader, SignatureChecksEveryPage) {
  const std::string bundle = shipped();
  if (at32(bundle, 4) != 0x0100000Cu) GTEST_SKIP() << "not an arm64 bundle";
  EXPECT_EQ(testhost::macho::checkSignature(bundle), "");
  std::string altered = bundle;
  altered[sectionOffset(altered, "__text") + 100] ^= 0x01;
  EXPECT_NE(testhost::macho::checkSignature(altered).find("hash of page"), std::string::npos);
  expectLoadFails(altered, "bad code signature");
}

}  // namespace
