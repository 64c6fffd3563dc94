// The test host's loader of macOS plug-ins (64-bit Mach-O bundles) into a
// Linux program of the same processor: the Intel bundles (.mexmaci64) run in
// an x86-64 program, natively or under qemu-x86_64; the Apple-silicon ones
// (.mexmaca64) in an aarch64 program under qemu-aarch64. Neither macOS nor
// its dyld is involved, and the code that runs is the shipped file's.
//
// It checks the header (the program's CPU type, MH_BUNDLE), maps the
// segments anywhere (a bundle is linked at 0), applies the rebase opcodes of
// LC_DYLD_INFO_ONLY, checks that every lazy pointer then points into
// __stub_helper, applies the bind and lazy-bind opcodes (the lazy pointers are
// bound at load, so dyld_stub_binder is never called), sets each segment's
// protection and finds mexFunction through the export trie. Imports resolve
// by library and name: libmx, libmex and libmat to this host, named
// @loader_path/lib*.dylib in Intel bundles and @rpath/lib*.dylib in
// Apple-silicon ones, both with compatibility version 0; libSystem to the
// table at the end of this file. An arm64 bundle must carry a valid ad hoc
// code signature (checkSignature).
//
// macOS on Intel shares x86-64 Linux's calling convention and va_list. Apple's
// arm64 convention passes every variadic argument on the stack in 8-byte
// slots, and its va_list is a pointer to them: the variadic imports
// (mexErrMsgIdAndTxt, snprintf, vsnprintf) go through entries that hand that
// pointer to a formatter of their own (formatSlots).
//
// Not implemented, each failing the load with its name: chained fixups,
// weak or re-exported libraries, weak binds, threaded binds, initializers and
// terminators, thread-local data, external or local relocations, any other
// load command that changes what is mapped or run.
#include "macho.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "context.h"

namespace testhost::macho {
namespace {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// Turns a 64-bit Mach-O bundle file into callable code in this process. load reads the whole file,
// checks its header and load commands, and copies the segments into one anonymous read-write
// mapping. It then applies the rebase, bind and lazy-bind opcode streams and finds _mexFunction in
// the export trie. Last, it gives each segment its protection and returns an Image as an opaque
// handle, which unload releases. Every problem throws through fail, and a scope guard unmaps a
// half-built image. Imports resolve through findImport against kImports, and on aarch64
// checkSignature recomputes the SHA-256 page hashes while assembly entries hand variadic slots to
// formatSlots.
u32 rd32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
u64 rd64(const u8* p) {
  u64 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
// Reads four bytes most significant first, the order of code-signature blobs and SHA-256 message
// words, whatever the program's own byte order.
u32 be32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

// Every check in load ends here. The thrown error unwinds load, whose guard then unmaps a partly
// built image, and being noreturn lets switch cases end without break.
[[noreturn]] void fail(const std::string& path, const std::string& why) {
  throw std::runtime_error("cannot load " + path + ": " + why);
}

// Renders a number for messages, for example 7 as "0x7".
std::string hex(u64 v) {
  char s[24];
  std::snprintf(s, sizeof s, "0x%llx", static_cast<unsigned long long>(v));
  return s;
}

#if defined(__x86_64__)
// The header's CPU type must equal this value exactly, and the subtype word after it is not read.
// The prefix is the only spelling of the host libraries accepted on this processor.
constexpr u32 kCpuType = 0x01000007;  // CPU_TYPE_X86_64
constexpr const char* kHostPrefix = "@loader_path/";
#elif defined(__aarch64__)
constexpr u32 kCpuType = 0x0100000C;  // CPU_TYPE_ARM64
constexpr const char* kHostPrefix = "@rpath/";
#else
#error "macOS bundles run in x86-64 and aarch64 programs only"
#endif

// Declared ahead so the bind loop in load can resolve imports against the table defined at the end
// of the file.
const void* findImport(const std::string& library, const std::string& symbol);

// ---- opcode streams ------------------------------------------------------------

struct Reader {
  // Reads one dyld-info stream between p and end. The path reference serves only error messages,
  // so a Reader must not outlive the load that made it.
  const u8* p;
  const u8* end;
  const std::string& path;
  bool done() const { return p >= end; }
  // Every read goes through here, so a stream cut off inside an opcode or number fails the load
  // instead of reading past its bytes.
  u8 byte() {
    if (p >= end) fail(path, "a fixup stream runs past its end");
    return *p++;
  }
  // Unsigned LEB128, seven bits per byte, low groups first: 0xE5 0x8E 0x26 gives 0x65 + 0x0E·2^7 +
  // 0x26·2^14 = 624485. Groups past bit 63 are consumed but dropped, because shifting by 64 or
  // more is undefined.
  u64 uleb() {
    u64 v = 0;
    for (int shift = 0;; shift += 7) {
      const u8 b = byte();
      if (shift < 64) v |= u64(b & 0x7F) << shift;
      if (!(b & 0x80)) return v;
    }
  }
  // Signed LEB128: after the last byte, that byte's bit 6 fills every higher bit. 0x7F alone gives
  // -1, and 0x80 0x7F gives 0x3F80, sign-extended to -128.
  std::int64_t sleb() {
    u64 v = 0;
    int shift = 0;
    u8 b;
    do {
      b = byte();
      if (shift < 64) v |= u64(b & 0x7F) << shift;
      shift += 7;
    } while (b & 0x80);
    if (shift < 64 && (b & 0x40)) v |= ~u64(0) << shift;
    return static_cast<std::int64_t>(v);
  }
  // Returns the bytes before the next NUL and leaves p just past it. A name with no NUL before end
  // fails the load.
  std::string cstring() {
    const u8* s = p;
    while (p < end && *p) ++p;
    if (p == end) fail(path, "an unterminated name in a fixup stream");
    return std::string(reinterpret_cast<const char*>(s), reinterpret_cast<const char*>(p++));
  }
};

// The LC_SEGMENT_64 fields the loader uses. initprot keeps the Mach-O bits 1 read, 2 write and 4
// execute, which the final mprotect translates.
struct Segment {
  u64 vmaddr, vmsize, fileoff, filesize;
  u32 initprot;
};

// What load hands back as its handle: the single mapping holding all segments, its length for
// munmap, and the file's path.
struct Image {
  std::string path;
  u8* base = nullptr;
  std::size_t size = 0;
};

}  // namespace

// Works on an in-memory copy of the file throughout, so pointers into it stay valid and
// checkSignature later sees exactly the same bytes. On success the entry goes to entryOut and an
// Image* is returned for unload. On failure nothing stays mapped and the error is thrown.
void* load(const std::string& path, Entry* entryOut) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail(path, "no such file");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const u8* file = reinterpret_cast<const u8*>(bytes.data());
  // Checks that offset and size fit without computing offset + size, which could wrap. With a
  // 100-byte file, need(96, 8) fails because 8 > 100 - 96.
  auto need = [&](u64 offset, u64 size) {
    if (offset > bytes.size() || size > bytes.size() - offset) fail(path, "truncated file");
  };
  need(0, 32);
  if (rd32(file) != 0xFEEDFACFu) fail(path, "not a 64-bit Mach-O file");
  if (rd32(file + 4) != kCpuType) fail(path, "CPU type " + hex(rd32(file + 4)) + " is not this program's");
  if (rd32(file + 12) != 8) fail(path, "not a bundle (MH_BUNDLE)");
  // ncmds and sizeofcmds sit at offsets 16 and 20 of the 32-byte mach_header_64, and the load
  // commands follow it directly.
  const u32 ncmds = rd32(file + 16), sizeofcmds = rd32(file + 20);
  need(32, sizeofcmds);

  std::vector<Segment> segments;
  // Every LC_LOAD_DYLIB is recorded in file order, host library or not, because bind ordinals
  // count all of them from 1.
  std::vector<std::string> libraries;  // by ordinal - 1
  const u8* dyldInfo = nullptr;
  const u8* exportsTrie = nullptr;  // LC_DYLD_EXPORTS_TRIE: offset, size
  bool signature = false;
  // Stays [0, 0) when there is no __stub_helper section, so any lazy pointer then fails the check
  // after the rebases.
  u64 stubHelper[2] = {0, 0};          // vm range of __stub_helper
  std::vector<u64> lazyPointers;       // vm addresses
  // Walks the commands by their own sizes, each kept inside the sizeofcmds bytes after the header.
  // A command not handled below fails the load rather than being skipped.
  for (u32 k = 0, at = 32; k < ncmds; ++k) {
    if (at + 8 > 32 + sizeofcmds) fail(path, "load commands run past their size");
    const u8* lc = file + at;
    const u32 cmd = rd32(lc), size = rd32(lc + 4);
    if (size < 8 || at + size > 32 + sizeofcmds) fail(path, "bad load command size");
    switch (cmd) {
      case 0x19: {  // LC_SEGMENT_64
        // vmaddr, vmsize, fileoff and filesize sit at offsets 24 to 48 of segment_command_64,
        // initprot at 60 and nsects at 64.
        const Segment s{rd64(lc + 24), rd64(lc + 32), rd64(lc + 40), rd64(lc + 48), rd32(lc + 60)};
        if (s.filesize > s.vmsize) fail(path, "a segment's file part exceeds its memory part");
        need(s.fileoff, s.filesize);
        segments.push_back(s);
        const u32 nsects = rd32(lc + 64);
        // Each 80-byte section_64 follows the 72-byte command, so two sections need a command size
        // of at least 232.
        if (72 + u64(nsects) * 80 > size) fail(path, "bad segment command");
        for (u32 j = 0; j < nsects; ++j) {
          const u8* sec = lc + 72 + 80 * j;
          // A section name fills 16 bytes and has no NUL when it uses all of them, hence strnlen.
          const std::string name(reinterpret_cast<const char*>(sec), strnlen(reinterpret_cast<const char*>(sec), 16));
          const u64 addr = rd64(sec + 32), secSize = rd64(sec + 40);
          const u32 flags = rd32(sec + 64), type = flags & 0xFF;
          // Offset 60 of a section is its relocation count and offset 64 its flags, whose low byte
          // is the section type tested here.
          if (rd32(sec + 60)) fail(path, "section " + name + " has relocations");
          if (type == 0x9 || type == 0xA) fail(path, "section " + name + " holds initializers or terminators");
          if (type >= 0x11 && type <= 0x15) fail(path, "section " + name + " holds thread-local data");
          // Every whole 8-byte slot is recorded by address for the checks around the binds, and a
          // trailing partial slot is ignored.
          if (type == 0x7)  // S_LAZY_SYMBOL_POINTERS
            for (u64 p = addr; p + 8 <= addr + secSize; p += 8) lazyPointers.push_back(p);
          // If several sections carry this name, the last one seen sets the range.
          if (name == "__stub_helper") stubHelper[0] = addr, stubHelper[1] = addr + secSize;
        }
        break;
      }
      case 0x80000022:  // LC_DYLD_INFO_ONLY
      case 0x22:        // LC_DYLD_INFO
        // Both kinds are read alike, and a later command of either kind replaces an earlier one.
        dyldInfo = lc;
        break;
      case 0x80000033:  // LC_DYLD_EXPORTS_TRIE
        // Points at the dataoff and datasize words. The export trie is taken from here only when
        // no dyld-info command was seen.
        exportsTrie = lc + 8;
        break;
      case 0xC: {  // LC_LOAD_DYLIB
        // The name's offset inside the command sits at offset 8. strnlen keeps a name without a
        // NUL inside the command.
        const u32 nameAt = rd32(lc + 8);
        if (nameAt >= size) fail(path, "bad library name");
        libraries.emplace_back(reinterpret_cast<const char*>(lc + nameAt),
                               strnlen(reinterpret_cast<const char*>(lc + nameAt), size - nameAt));
        const std::string& lib = libraries.back();
        for (const char* host : {"libmx.dylib", "libmex.dylib", "libmat.dylib"}) {
          // A suffix test: any path ending in one of the three names, such as /opt/x/libmx.dylib,
          // counts as a host library and must then be spelled exactly with this processor's
          // prefix.
          const bool named = lib.size() >= std::strlen(host) && lib.compare(lib.size() - std::strlen(host), std::string::npos, host) == 0;
          if (!named) continue;
          if (lib != kHostPrefix + std::string(host))
            fail(path, "names the host library " + lib + ", not " + kHostPrefix + host);
          // Offset 20 of dylib_command is the compatibility version.
          if (rd32(lc + 20) != 0)
            fail(path, "asks " + lib + " for compatibility version " + hex(rd32(lc + 20)) + ", not 0");
        }
        break;
      }
      case 0x2: case 0x1B: case 0x32: case 0x24: case 0x2A: case 0x26: case 0x29: case 0x2E:
      case 0x8000001C:
        break;  // symbol tables, UUID, versions, function starts, data in code, hints, run paths
      case 0xB:  // LC_DYSYMTAB
        // Offsets 68 and 76 of dysymtab_command are the counts of external and local relocation
        // entries.
        if (rd32(lc + 68) || rd32(lc + 76)) fail(path, "external or local relocations");
        break;
      case 0x1D:  // LC_CODE_SIGNATURE
        // Only noted here. On aarch64 its absence fails the load, and the signature itself is
        // checked after everything else.
        signature = true;
        break;
      // fail never returns, so these cases need no break.
      case 0x80000034: fail(path, "chained fixups (LC_DYLD_CHAINED_FIXUPS)");
      case 0x80000018: fail(path, "a weak library (LC_LOAD_WEAK_DYLIB)");
      case 0x8000001F: fail(path, "a re-exported library (LC_REEXPORT_DYLIB)");
      default: fail(path, "load command " + hex(cmd));
    }
    at += size;
  }
  if (segments.empty()) fail(path, "no segments");
  // An export trie alone is enough, because with no dyld-info command the rebase and bind streams
  // are empty.
  if (!dyldInfo && !exportsTrie) fail(path, "no LC_DYLD_INFO_ONLY");

  // Map every segment at its place relative to the lowest.
  u64 low = ~u64(0), high = 0;
  // Zero-size segments stay out of the span. Their file part is zero as well, since a larger one
  // already failed.
  for (const Segment& s : segments) {
    if (!s.vmsize) continue;
    low = std::min(low, s.vmaddr);
    high = std::max(high, s.vmaddr + s.vmsize);
  }
  // Rounds the span up to a multiple of 64 KiB: high - low = 0x12345 maps 0x20000 bytes.
  const std::size_t span = static_cast<std::size_t>((high - low + 0xFFFF) & ~u64(0xFFFF));
  // Mapped read-write so the copies and fixups can write, with protections set only at the end.
  // Anonymous memory is zero-filled, which gives each segment's bytes past its filesize their zero
  // value.
  void* mem = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mem == MAP_FAILED) fail(path, "cannot map the image");
  // Allocated before any fixup so the guard below owns it from here on.
  auto* image = new Image{path, static_cast<u8*>(mem), span};
  // Unmaps and frees the image when load leaves by a throw. load sets image to null just before
  // returning, which disarms it.
  struct Unmap {
    Image*& im;
    ~Unmap() {
      if (im) munmap(im->base, im->size), delete im;
    }
  } guard{image};
  // Added to every rebased pointer: with low 0 and the mapping at 0x7f0000000000, a stored 0x4000
  // becomes 0x7f0000004000.
  const u64 slide = reinterpret_cast<u64>(image->base) - low;
  for (const Segment& s : segments)
    if (s.filesize) std::memcpy(image->base + (s.vmaddr - low), file + s.fileoff, s.filesize);
  // Where segment k, offset o lies, checked against the segment.
  auto place = [&](u64 k, u64 offset) -> u8* {
    // The pointer must lie wholly inside the segment's memory part, and the last test catches
    // offset + 8 wrapping around.
    if (k >= segments.size() || offset + 8 > segments[k].vmsize || offset + 8 < offset)
      fail(path, "a fixup outside its segment");
    return image->base + (segments[k].vmaddr - low) + offset;
  };

  // The five offset and size pairs of dyld_info_command in order: rebase, bind, weak bind, lazy
  // bind, export. Without a dyld-info command the first eight are 0, and only the export pair
  // comes from LC_DYLD_EXPORTS_TRIE.
  const u32 info[10] = {dyldInfo ? rd32(dyldInfo + 8) : 0,  dyldInfo ? rd32(dyldInfo + 12) : 0,
                        dyldInfo ? rd32(dyldInfo + 16) : 0, dyldInfo ? rd32(dyldInfo + 20) : 0,
                        dyldInfo ? rd32(dyldInfo + 24) : 0, dyldInfo ? rd32(dyldInfo + 28) : 0,
                        dyldInfo ? rd32(dyldInfo + 32) : 0, dyldInfo ? rd32(dyldInfo + 36) : 0,
                        dyldInfo ? rd32(dyldInfo + 40) : rd32(exportsTrie),
                        dyldInfo ? rd32(dyldInfo + 44) : rd32(exportsTrie + 4)};
  // Every stream must lie inside the file, and a pair of 0, 0 passes.
  for (int k = 0; k < 10; k += 2) need(info[k], info[k + 1]);
  // A nonzero weak-bind size fails the load, whatever the stream would do.
  if (info[5]) fail(path, "weak binds");

  // Rebases: only pointers (REBASE_TYPE_POINTER).
  {
    Reader r{file + info[0], file + info[0] + info[1], path};
    u64 seg = 0, offset = 0;
    // Each rebase adds the slide to one 8-byte pointer and moves the offset past it, which the
    // opcodes below count on.
    auto rebase = [&] {
      u8* where = place(seg, offset);
      const u64 v = rd64(where) + slide;
      std::memcpy(where, &v, 8);
      offset += 8;
    };
    while (!r.done()) {
      // The high nibble is the opcode and the low nibble its immediate: 0x52 rebases twice, 0x11
      // sets the pointer type, and 0x00 ends the stream.
      const u8 b = r.byte(), imm = b & 0xF;
      switch (b & 0xF0) {
        case 0x00: r.p = r.end; break;
        case 0x10: if (imm != 1) fail(path, "rebase type " + std::to_string(imm)); break;
        // Segment indices count LC_SEGMENT_64 commands in file order, as in segments.
        case 0x20: seg = imm, offset = r.uleb(); break;
        case 0x30: offset += r.uleb(); break;
        // The immediate counts pointers, so 0x43 moves the offset 24 bytes.
        case 0x40: offset += imm * 8u; break;
        case 0x50: for (u8 n = 0; n < imm; ++n) rebase(); break;
        case 0x60: for (u64 n = r.uleb(); n; --n) rebase(); break;
        // The offset moves 8 bytes for the pointer plus the ULEB, so a ULEB of 8 rebases every
        // other slot.
        case 0x70: rebase(), offset += r.uleb(); break;
        case 0x80: {
          // n pointers with skip extra bytes after each: n = 3 and skip = 8 rebase offsets 0, 16
          // and 32.
          const u64 n = r.uleb(), skip = r.uleb();
          for (u64 j = 0; j < n; ++j) rebase(), offset += skip;
          break;
        }
        default: fail(path, "rebase opcode " + hex(b));
      }
    }
  }
  // A wrong rebase would hide behind the binds that overwrite these pointers.
  auto lazyInHelper = [&](u64 vm) {
    // Reads the pointer as it now stands in the mapping and tests it against __stub_helper's range
    // moved by the slide.
    const u64 v = rd64(image->base + (vm - low));
    return v >= stubHelper[0] + slide && v < stubHelper[1] + slide;
  };
  // Runs between the rebases and the binds, so each lazy pointer must still hold the rebased
  // address of its stub helper code.
  for (u64 vm : lazyPointers)
    if (!lazyInHelper(vm)) fail(path, "the lazy pointer at " + hex(vm) + " does not point into __stub_helper");

  // Binds, then the lazy binds, whose entries each end with BIND_OPCODE_DONE.
  for (int lazy = 0; lazy < 2; ++lazy) {
    // Pass 0 reads the bind stream and pass 1 the lazy-bind stream. Both start from segment 0,
    // offset 0, ordinal 0 and no symbol.
    Reader r{file + info[lazy ? 6 : 2], file + info[lazy ? 6 : 2] + info[lazy ? 7 : 3], path};
    u64 seg = 0, offset = 0;
    std::int64_t ordinal = 0, addend = 0;
    std::string symbol;
    // The last resolved address. It is cleared whenever the ordinal or symbol changes, so repeated
    // binds of one import look it up once.
    const void* target = nullptr;
    auto bind = [&] {
      // Ordinal 1 names the first LC_LOAD_DYLIB. An ordinal of 0, a negative one or one past the
      // list fails with the symbol's name.
      if (ordinal < 1 || static_cast<u64>(ordinal) > libraries.size())
        fail(path, "imports " + symbol + " by library ordinal " + std::to_string(ordinal));
      if (!target) target = findImport(libraries[ordinal - 1], symbol);
      if (!target)
        fail(path, "imports " + symbol + " from " + libraries[ordinal - 1] + ", which this loader does not provide");
      // The addend is added modulo 2^64, so a negative addend lowers the address.
      const u64 v = reinterpret_cast<u64>(target) + static_cast<u64>(addend);
      std::memcpy(place(seg, offset), &v, 8);
      offset += 8;
    };
    while (!r.done()) {
      const u8 b = r.byte(), imm = b & 0xF;
      switch (b & 0xF0) {
        // In the lazy stream a DONE only closes one entry. Any state the next entry does not set
        // is carried over into it.
        case 0x00: if (!lazy) r.p = r.end; break;
        case 0x10: ordinal = imm, target = nullptr; break;
        case 0x20: ordinal = static_cast<std::int64_t>(r.uleb()), target = nullptr; break;
        case 0x30: fail(path, "binds to a special library ordinal");
        // The immediate's symbol flags are not looked at.
        case 0x40: symbol = r.cstring(), target = nullptr; break;
        case 0x50: if (imm != 1) fail(path, "bind type " + std::to_string(imm)); break;
        case 0x60: addend = r.sleb(); break;
        case 0x70: seg = imm, offset = r.uleb(); break;
        case 0x80: offset += r.uleb(); break;
        case 0x90: bind(); break;
        case 0xA0: bind(), offset += r.uleb(); break;
        // Binds, then skips imm further pointers: 0xB2 leaves the offset 24 bytes on.
        case 0xB0: bind(), offset += imm * 8u; break;
        case 0xC0: {
          const u64 n = r.uleb(), skip = r.uleb();
          for (u64 j = 0; j < n; ++j) bind(), offset += skip;
          break;
        }
        default: fail(path, "bind opcode " + hex(b));
      }
    }
  }
  // After the lazy binds no lazy pointer may still point into __stub_helper, so each one must have
  // had an entry.
  for (u64 vm : lazyPointers)
    if (lazyInHelper(vm)) fail(path, "the lazy pointer at " + hex(vm) + " is not bound");

  // mexFunction, through the export trie.
  u64 entry = 0;
  {
    // Node offsets are relative to the trie's start. Each node holds its terminal size, then any
    // export information, then its child edges.
    const u8* trie = file + info[8];
    const u64 trieSize = info[9];
    const char* want = "_mexFunction";
    u64 node = 0;
    bool found = false;
    // Each pass follows one edge. The cap of 64 ends a walk through offsets that loop, and an
    // empty trie finds nothing.
    for (int depth = 0; trieSize && depth < 64 && !found; ++depth) {
      Reader r{trie + node, trie + trieSize, path};
      const u64 terminal = r.uleb();
      // The whole name has been consumed, so this node must export it: the flags first, then the
      // address as an offset from the image's base.
      if (!*want) {
        if (!terminal) break;
        const u64 flags = r.uleb();
        if (flags & ~u64(3)) fail(path, "mexFunction is a re-export or a resolver");
        entry = r.uleb();
        found = true;
        break;
      }
      // While the name is not yet consumed, the export information is skipped to reach the child
      // count.
      r.p += terminal;
      const u8 children = r.byte();
      bool next = false;
      for (u8 c = 0; c < children && !next; ++c) {
        const std::string edge = r.cstring();
        const u64 child = r.uleb();
        // An edge matches when it is a prefix of the rest of the name, and the first match is
        // taken. "_mexFunction" may pass through "_" and then "mexFunction".
        if (std::strncmp(want, edge.c_str(), edge.size()) == 0) want += edge.size(), node = child, next = true;
      }
      if (!next) break;
    }
    if (!found) fail(path, "exports no mexFunction");
    if (entry >= high - low) fail(path, "mexFunction lies outside the image");
  }

  // Applied after every write to the mapping, since a read-only segment can no longer be patched.
  // mprotect needs each segment start, vmaddr - low from the page-aligned base, to be page
  // aligned.
  for (const Segment& s : segments) {
    if (!s.vmsize) continue;
    // Mach-O's bits 1, 2 and 4 map one for one to read, write and execute, so 5 gives read and
    // execute.
    const int prot = (s.initprot & 1 ? PROT_READ : 0) | (s.initprot & 2 ? PROT_WRITE : 0) |
                     (s.initprot & 4 ? PROT_EXEC : 0);
    if (mprotect(image->base + (s.vmaddr - low), s.vmsize, prot) != 0) fail(path, "cannot protect a segment");
  }
  // Checked last, so that a copy altered for a test of another check fails that check.
#if defined(__aarch64__)
  if (!signature) fail(path, "no code signature (LC_CODE_SIGNATURE)");
  // The signature covers the file as read, not the patched mapping.
  const std::string bad = checkSignature(bytes);
  if (!bad.empty()) fail(path, "bad code signature: " + bad);
#else
  (void)signature;
#endif
  // Makes instruction fetch see the code just copied into the mapping, which aarch64 does not do
  // by itself.
  __builtin___clear_cache(reinterpret_cast<char*>(image->base), reinterpret_cast<char*>(image->base + span));
  *entryOut = reinterpret_cast<Entry>(image->base + entry);
  // From here the caller owns the mapping through the returned handle, and the guard does nothing.
  Image* loaded = image;
  image = nullptr;
  return loaded;
}

// Takes a handle from load and releases its mapping and Image. Each handle is passed once, and
// that load's entry cannot be called afterwards.
void unload(void* handle) {
  auto* im = static_cast<Image*>(handle);
  munmap(im->base, im->size);
  delete im;
}

// ---- the code signature --------------------------------------------------------

namespace {

// SHA-256 (FIPS 180-4).
void sha256(const u8* data, std::size_t n, u8 out[32]) {
  static const u32 K[64] = {
      0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
      0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
      0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
      0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
      0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
      0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
      0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
      0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
  u32 h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  auto rotr = [](u32 x, int r) { return x >> r | x << (32 - r); };
  // Pads a copy of the message: 0x80, then zeros up to 56 bytes into a block, then the bit length
  // as eight big-endian bytes. A 3-byte message makes one block, and a 56-byte one needs 57 + 63 +
  // 8 = 128 bytes, two blocks.
  std::vector<u8> m(data, data + n);
  m.push_back(0x80);
  while (m.size() % 64 != 56) m.push_back(0);
  for (int k = 7; k >= 0; --k) m.push_back(static_cast<u8>(u64(n) * 8 >> (8 * k)));
  // Each 64-byte block is expanded to 64 schedule words and mixed into h by 64 rounds.
  for (std::size_t block = 0; block < m.size(); block += 64) {
    u32 w[64];
    for (int t = 0; t < 16; ++t) w[t] = be32(&m[block + 4 * t]);
    for (int t = 16; t < 64; ++t) {
      const u32 s0 = rotr(w[t - 15], 7) ^ rotr(w[t - 15], 18) ^ (w[t - 15] >> 3);
      const u32 s1 = rotr(w[t - 2], 17) ^ rotr(w[t - 2], 19) ^ (w[t - 2] >> 10);
      w[t] = w[t - 16] + s0 + w[t - 7] + s1;
    }
    u32 a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
    for (int t = 0; t < 64; ++t) {
      const u32 t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + K[t] + w[t];
      const u32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      hh = g, g = f, f = e, e = d + t1, d = c, c = b, b = a, a = t1 + t2;
    }
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += hh;
  }
  // The digest is the eight hash words, each written most significant byte first.
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 4; ++j) out[4 * k + j] = static_cast<u8>(h[k] >> (24 - 8 * j));
}

}  // namespace

// Returns an empty string when the first CodeDirectory is ad hoc and uses SHA-256, and its page
// hashes match the file up to the signature. Otherwise it returns the reason, which load puts in
// its message.
std::string checkSignature(const std::string& bytes) {
  const u8* file = reinterpret_cast<const u8*>(bytes.data());
  const std::size_t n = bytes.size();
  if (n < 32 || rd32(file) != 0xFEEDFACFu) return "not a 64-bit Mach-O file";
  u32 dataoff = 0, datasize = 0;
  // A separate walk of the load commands that stops at the file's end. A size under 8 ends it with
  // an error, which also keeps a size of 0 from repeating one command forever.
  for (u32 k = 0, at = 32; k < rd32(file + 16) && at + 16 <= n; ++k, at += rd32(file + at + 4)) {
    // The last LC_CODE_SIGNATURE wins, with dataoff and datasize at offsets 8 and 12.
    if (rd32(file + at) == 0x1D) dataoff = rd32(file + at + 8), datasize = rd32(file + at + 12);
    if (rd32(file + at + 4) < 8) return "bad load command size";
  }
  if (!datasize) return "no LC_CODE_SIGNATURE";
  // At least the 12-byte SuperBlob header of magic, length and count must fit.
  if (dataoff > n || datasize > n - dataoff || datasize < 12) return "the signature lies outside the file";
  const u8* blob = file + dataoff;
  if (be32(blob) != 0xFADE0CC0u) return "no embedded signature blob";
  const u32 count = be32(blob + 8);
  // count index entries of 8 bytes each, type then offset, follow that header.
  if (12 + u64(count) * 8 > datasize) return "bad blob index";
  for (u32 k = 0; k < count; ++k) {
    if (be32(blob + 12 + 8 * k) != 0) continue;  // CSSLOT_CODEDIRECTORY
    const u32 at = be32(blob + 16 + 8 * k);
    // Offsets are from the blob's start, and 44 bytes are needed to read the fields up to the
    // page-size byte.
    if (at > datasize || datasize - at < 44) return "bad CodeDirectory offset";
    const u8* cd = blob + at;
    const u32 cdLength = be32(cd + 4);
    if (be32(cd) != 0xFADE0C02u || cdLength > datasize - at || cdLength < 44) return "bad CodeDirectory";
    // hashSize, hashType and the page-size exponent are single bytes at 36, 37 and 39.
    const u32 flags = be32(cd + 12), hashOffset = be32(cd + 16), slots = be32(cd + 28), limit = be32(cd + 32);
    const u8 hashSize = cd[36], hashType = cd[37], pageShift = cd[39];
    if (!(flags & 0x2)) return "not ad hoc";
    if (hashType != 2 || hashSize != 32) return "page hashes are not SHA-256";
    // So every byte before the signature, headers included, falls under some page hash.
    if (limit != dataoff) return "the code limit " + hex(limit) + " is not the signature's offset " + hex(dataoff);
    if (pageShift < 12 || pageShift > 16) return "page size 2^" + std::to_string(pageShift);
    const u64 page = u64(1) << pageShift;
    // One hash per page, the last possibly partial: a limit of 0x5100 with 4 KiB pages needs 6
    // slots.
    if (slots != (limit + page - 1) / page) return "the page count does not cover the code limit";
    if (hashOffset > cdLength || u64(slots) * 32 > cdLength - hashOffset) return "the page hashes lie outside the CodeDirectory";
    for (u32 s = 0; s < slots; ++s) {
      u8 h[32];
      // The last page is hashed only up to the limit, so slot 5 of the example hashes 0x100 bytes
      // from 0x5000.
      const u64 from = s * page, size = std::min<u64>(page, limit - from);
      sha256(file + from, size, h);
      if (std::memcmp(h, cd + hashOffset + 32 * s, 32) != 0) return "the hash of page " + std::to_string(s) + " differs";
    }
    // Only the first CodeDirectory entry is examined, and later index entries are not read.
    return "";
  }
  return "no CodeDirectory";
}

// ---- libSystem and the host libraries ------------------------------------------

namespace {

// Its address is what binds to __stack_chk_guard, so the bundle reads its guard through that
// pointer.
u64 stackGuard = 0x2f8a5c1e9b7d4063u;

// Bound to __stack_chk_fail, which the bundle calls when a frame's guard word no longer matches.
[[noreturn]] void stackCheckFailed() {
  std::fprintf(stderr, "test host: a macOS bundle's stack protector found its guard overwritten\n");
  std::abort();
}
// Only a bundle importing dyld_stub_binder from libSystem gets this address, and calling it stops
// the program.
[[noreturn]] void stubBinder() {
  std::fprintf(stderr, "test host: a macOS bundle called dyld_stub_binder, but its lazy pointers are bound at load\n");
  std::abort();
}
// bzero takes no fill value, so it cannot be bound to memset directly.
void bzeroFn(void* p, std::size_t n) { std::memset(p, 0, n); }
[[noreturn]] void abortFn() { std::abort(); }

#if defined(__aarch64__)
// Formats `format` with Apple arm64's variadic arguments, one 8-byte slot
// each: every conversion is handed to glibc's snprintf alone, with its
// argument read from the next slot at the conversion's type. %n is refused.
int formatSlots(char* out, std::size_t size, const char* format, const u64* slots) {
  // Builds the whole output first, so the return value is the full length even when out is
  // smaller, as with snprintf.
  std::string text;
  for (const char* f = format; *f;) {
    if (*f != '%') {
      text += *f++;
      continue;
    }
    std::string directive = "%";
    ++f;
    while (*f && std::strchr("-+ #0'", *f)) directive += *f++;
    // Copies a width or precision. A * takes it from the next slot as an int, so "%*d" with slots
    // 5 and 42 prints "   42".
    auto number = [&] {
      if (*f == '*') return ++f, directive += std::to_string(static_cast<int>(*slots++)), void();
      while (*f >= '0' && *f <= '9') directive += *f++;
    };
    number();
    // A precision may use * too, and then consumes its own slot before the value.
    if (*f == '.') directive += *f++, number();
    // Any run of h, l, j, z, t, L or q is collected, and only its exact text matters below.
    std::string length;
    while (*f && std::strchr("hljztLq", *f)) length += *f++;
    // A format ending right after % yields a NUL conversion, which aborts below.
    const char conversion = *f ? *f++ : '\0';
    char piece[512];
    int written = 0;
    switch (conversion) {
      case '%': written = std::snprintf(piece, sizeof piece, "%%"); break;
      case 'd': case 'i': {
        // Narrows the slot to the length's type, then prints it as long long. "%hhd" of a slot
        // holding 0xFF prints -1, and any length other than hh, h or none uses all 64 bits.
        const long long v = length == "hh" ? static_cast<signed char>(*slots) :
                            length == "h" ? static_cast<short>(*slots) :
                            length.empty() ? static_cast<int>(*slots) : static_cast<long long>(*slots);
        ++slots;
        // Flags, width and precision stay, but the length becomes ll to match v, so "%-5ld"
        // becomes "%-5lld".
        written = std::snprintf(piece, sizeof piece, (directive + "ll" + conversion).c_str(), v);
        break;
      }
      case 'u': case 'o': case 'x': case 'X': {
        // Unsigned values narrow the same way, so "%hhu" of 0x1FF prints 255.
        const unsigned long long v = length == "hh" ? static_cast<unsigned char>(*slots) :
                                     length == "h" ? static_cast<unsigned short>(*slots) :
                                     length.empty() ? static_cast<unsigned>(*slots) : *slots;
        ++slots;
        written = std::snprintf(piece, sizeof piece, (directive + "ll" + conversion).c_str(), v);
        break;
      }
      case 'c': written = std::snprintf(piece, sizeof piece, (directive + 'c').c_str(), static_cast<int>(*slots++)); break;
      // The slot holds the string's address in this process, where the bundle runs.
      case 's': written = std::snprintf(piece, sizeof piece, (directive + 's').c_str(), reinterpret_cast<const char*>(*slots++)); break;
      case 'p': written = std::snprintf(piece, sizeof piece, (directive + 'p').c_str(), reinterpret_cast<void*>(*slots++)); break;
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        double v;  // long double is double on Apple arm64
        // A double travels as its bit pattern in the slot, so it is copied out bit for bit rather
        // than converted.
        std::memcpy(&v, slots++, sizeof v);
        written = std::snprintf(piece, sizeof piece, (directive + conversion).c_str(), v);
        break;
      }
      default:
        std::fprintf(stderr, "test host: a macOS bundle formats the conversion %%%s%c, which this host does not know\n",
                     length.c_str(), conversion);
        std::abort();
    }
    // snprintf reports the length it wanted, but at most the 511 characters that fit in piece are
    // kept.
    text.append(piece, static_cast<std::size_t>(std::min<int>(written, sizeof piece - 1)));
  }
  // With size 0, out is untouched. Otherwise the text is cut to size - 1 characters and
  // NUL-terminated.
  if (size) {
    const std::size_t copy = std::min(size - 1, text.size());
    std::memcpy(out, text.data(), copy);
    out[copy] = '\0';
  }
  return static_cast<int>(text.size());
}

extern "C" {
// The variadic entries: at the call, sp points at the first variadic slot.
__attribute__((visibility("hidden"))) void testhostAppleErrMsgIdAndTxt(const char*, const char*, ...);
// Both are defined in the assembly below and declared here so the import table can take their
// addresses.
__attribute__((visibility("hidden"))) int testhostAppleSnprintf(char*, std::size_t, const char*, ...);
// The C++ half of mexErrMsgIdAndTxt. The message is formatted into 1024 bytes, with longer text
// cut, and a null id or format counts as empty.
__attribute__((visibility("hidden"))) void testhostErrMsgSlots(const char* id, const char* format, const u64* slots) {
  testhost::detail::logCall("mexErrMsgIdAndTxt");
  char message[1024];
  formatSlots(message, sizeof message, format ? format : "", slots);
  testhost::detail::raise(id ? id : "", message);
}
// Apple arm64's va_list is already the slot pointer, so vsnprintf needs no assembly entry.
__attribute__((visibility("hidden"))) int testhostAppleVsnprintf(char* out, std::size_t size, const char* format,
                                                                 const u64* list) {
  return formatSlots(out, size, format, list);
}
}
// Each entry copies sp, where the caller left the variadic slots, into the slots parameter's
// register: x2 after id and format, x3 after out, size and format. It branches without linking, so
// the C++ function returns straight to the bundle.
__asm__(
    ".text\n"
    ".p2align 2\n"
    ".globl testhostAppleErrMsgIdAndTxt\n.hidden testhostAppleErrMsgIdAndTxt\n"
    ".type testhostAppleErrMsgIdAndTxt, %function\n"
    "testhostAppleErrMsgIdAndTxt:\n"
    "  mov x2, sp\n"
    "  b testhostErrMsgSlots\n"
    ".globl testhostAppleSnprintf\n.hidden testhostAppleSnprintf\n"
    ".type testhostAppleSnprintf, %function\n"
    "testhostAppleSnprintf:\n"
    "  mov x3, sp\n"
    "  b testhostAppleVsnprintf\n");
#endif

// One importable name. A library starting with / must match exactly, and any other is a host
// library that findImport prefixes with kHostPrefix.
struct Import {
  const char* library;  // the name after the folder prefix
  const char* name;     // without the leading underscore
  const void* address;
};

// Turns a function pointer into the untyped address stored in the table.
template <class F>
const void* fn(F* f) {
  return reinterpret_cast<const void*>(f);
}

// On x86-64 the C library's snprintf and vsnprintf serve directly, the casts fixing which function
// type is taken. On aarch64 the variadic names point at the entries above.
const Import kImports[] = {
    {"/usr/lib/libSystem.B.dylib", "memcpy", fn(std::memcpy)},
    {"/usr/lib/libSystem.B.dylib", "memmove", fn(std::memmove)},
    {"/usr/lib/libSystem.B.dylib", "bzero", fn(bzeroFn)},
    {"/usr/lib/libSystem.B.dylib", "__bzero", fn(bzeroFn)},
    {"/usr/lib/libSystem.B.dylib", "abort", fn(abortFn)},
    {"/usr/lib/libSystem.B.dylib", "__stack_chk_fail", fn(stackCheckFailed)},
    {"/usr/lib/libSystem.B.dylib", "__stack_chk_guard", &stackGuard},
#if defined(__aarch64__)
    {"/usr/lib/libSystem.B.dylib", "snprintf", fn(testhostAppleSnprintf)},
    {"/usr/lib/libSystem.B.dylib", "vsnprintf", fn(testhostAppleVsnprintf)},
    {"libmex.dylib", "mexErrMsgIdAndTxt", fn(testhostAppleErrMsgIdAndTxt)},
#else
    {"/usr/lib/libSystem.B.dylib", "snprintf", fn(static_cast<int (*)(char*, std::size_t, const char*, ...)>(std::snprintf))},
    {"/usr/lib/libSystem.B.dylib", "vsnprintf", fn(static_cast<int (*)(char*, std::size_t, const char*, va_list)>(std::vsnprintf))},
    {"libmex.dylib", "mexErrMsgIdAndTxt", fn(mexErrMsgIdAndTxt)},
#endif
    {"libmex.dylib", "mexErrMsgTxt", fn(mexErrMsgTxt)},
    {"libmx.dylib", "mxGetPr", fn(mxGetPr)},
    {"libmx.dylib", "mxGetData", fn(mxGetData)},
    {"libmx.dylib", "mxGetM", fn(mxGetM)},
    {"libmx.dylib", "mxGetN", fn(mxGetN)},
    {"libmx.dylib", "mxGetNumberOfElements", fn(mxGetNumberOfElements)},
    {"libmx.dylib", "mxGetElementSize", fn(mxGetElementSize)},
    {"libmx.dylib", "mxGetScalar", fn(mxGetScalar)},
    {"libmx.dylib", "mxGetClassID", fn(mxGetClassID)},
    {"libmx.dylib", "mxIsDouble", fn(mxIsDouble)},
    {"libmx.dylib", "mxIsSparse", fn(mxIsSparse)},
    {"libmx.dylib", "mxIsComplex", fn(mxIsComplex)},
    {"libmx.dylib", "mxIsLogical", fn(mxIsLogical)},
    {"libmx.dylib", "mxIsNumeric", fn(mxIsNumeric)},
    {"libmx.dylib", "mxCreateDoubleMatrix_700", fn(mxCreateDoubleMatrix_700)},
    {"libmx.dylib", "mxCalloc", fn(mxCalloc)},
    {"libmx.dylib", "mxFree", fn(mxFree)},
};

// Returns the address for symbol from library, or null, which makes the bind fail naming both.
const void* findImport(const std::string& library, const std::string& symbol) {
  if (symbol == "dyld_stub_binder")  // the one name without the C underscore
    return library == "/usr/lib/libSystem.B.dylib" ? fn(stubBinder) : nullptr;
  // Other Mach-O symbols carry the C underscore, so "_mxGetPr" is compared as "mxGetPr".
  if (symbol.empty() || symbol[0] != '_') return nullptr;
  for (const Import& i : kImports) {
    const bool host = i.library[0] != '/';
    // On aarch64, "@rpath/libmx.dylib" with "_mxGetPr" matches the mxGetPr entry, and the first
    // matching entry is returned.
    if ((host ? library == kHostPrefix + std::string(i.library) : library == i.library) && symbol.compare(1, std::string::npos, i.name) == 0)
      return i.address;
  }
  return nullptr;
}

}  // namespace
}  // namespace testhost::macho
