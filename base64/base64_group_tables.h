// The decoder's per-slot tables, built at compile time: a group of four
// characters is four lookups OR-ed together, its three bytes in place and a
// flag for any character that is not data.
#ifndef KELP_BASE64_BASE64_GROUP_TABLES_H
#define KELP_BASE64_BASE64_GROUP_TABLES_H

#include <array>
#include <cstdint>

#include "common/memory_access.h"
#include "base64_char_class.h"

namespace kelp::base64 {
namespace detail {

inline constexpr uint32_t kNotData = 1u << 31;

// The class table of the character at position `slot` of a group: its
// 6-bit value placed where it lands among the group's three output bytes,
// byte 0 in bits 0-7, byte 1 in bits 8-15, byte 2 in bits 16-23; kNotData
// for a character that is not data. OR-ing the four entries gives the group.
constexpr uint32_t Place(int slot, uint32_t v) {
  switch (slot) {
    case 0: return v << 2;
    case 1: return (v >> 4) | ((v & 0x0F) << 12);
    case 2: return ((v >> 2) << 8) | ((v & 0x03) << 22);
    default: return v << 16;
  }
}
constexpr std::array<uint32_t, 256> MakeSlotTable(int slot) {
  std::array<uint32_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    int16_t k = Base64CharClass[c];
    table[c] = k >= 0 ? Place(slot, static_cast<uint32_t>(k)) : kNotData;
  }
  return table;
}
// One array for the four, so that a loop keeps one base address for them.
inline constexpr std::array<std::array<uint32_t, 256>, 4> kSlots = {MakeSlotTable(0), MakeSlotTable(1),
                                                                     MakeSlotTable(2), MakeSlotTable(3)};

inline uint32_t Group(const uint8_t* p) {
  return kSlots[0][p[0]] | kSlots[1][p[1]] | kSlots[2][p[2]] | kSlots[3][p[3]];
}

// The group's bytes, the low byte first.
inline void Put3(uint8_t* out, uint32_t x) { StoreLeBytes<3>(out, x); }

}  // namespace detail

using detail::Group;
using detail::kNotData;
using detail::Put3;

}  // namespace kelp::base64

#endif  // KELP_BASE64_BASE64_GROUP_TABLES_H
