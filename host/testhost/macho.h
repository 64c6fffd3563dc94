// The test host's loader of macOS plug-ins (Mach-O bundles, .mexmaci64 and
// .mexmaca64) into a Linux program of the same processor (macho.cpp).
#ifndef TOOLBOX_TESTHOST_MACHO_H
#define TOOLBOX_TESTHOST_MACHO_H

#include <string>

#include "mex.h"
#include "testhost.h"

namespace testhost::macho {

using Entry = void (*)(int, mxArray**, int, const mxArray**);

// Maps the bundle at `path`, applies its fixups and returns a handle for
// unload; `entry` receives its exported mexFunction. Throws std::runtime_error
// naming the cause (an import the loader does not provide, a library name the
// bundle must not carry, a fixup or load command it does not implement, a bad
// code signature).
void* load(const std::string& path, Entry* entry);
void unload(void* handle);

// Checks the ad hoc code signature of the Mach-O file `bytes` as the macOS
// kernel checks a page when it is first run: the CodeDirectory's SHA-256 hash
// of every page of the file before the signature. Returns "" when it holds,
// otherwise what is wrong. arm64 bundles are refused on a Mac without one.
TESTHOST_API std::string checkSignature(const std::string& bytes);

}  // namespace testhost::macho

#endif
