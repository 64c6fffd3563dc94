// Element types of the copies that keep the input's type: a copy does no
// arithmetic, so it moves each element as an unsigned integer of the
// element's size, bit for bit, whatever the element stands for (integers,
// booleans, floating point of any width).
#ifndef TOOLBOX_BLOCKS_BITS_H
#define TOOLBOX_BLOCKS_BITS_H

#include <cstdint>

namespace blocks {

// 16-byte elements (an x86 long double in its 16-byte slot).
struct Bits128 {
  std::uint64_t lo, hi;
};

// X(type) for every element size the same-type copies take: 1, 2, 4, 8, 16 bytes.
#define TOOLBOX_FOR_EACH_BIT_TYPE(X) \
  X(std::uint8_t)                     \
  X(std::uint16_t)                    \
  X(std::uint32_t)                    \
  X(std::uint64_t)                    \
  X(::blocks::Bits128)

}  // namespace blocks

#endif
