// Little-endian 32-bit words of the DES room's byte buffers, with no
// alignment needed: one memcpy on little-endian machines, byte assembly
// elsewhere.
#ifndef KELP_DES_DES_WORDS_H
#define KELP_DES_DES_WORDS_H

#include <bit>
#include <cstdint>
#include <cstring>

namespace des_detail {

inline uint32_t LoadLe32(const uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  } else {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
           (uint32_t{p[3]} << 24);
  }
}

inline void StoreLe32(uint8_t* p, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, &v, 4);
  } else {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
  }
}

}  // namespace des_detail

#endif  // KELP_DES_DES_WORDS_H
