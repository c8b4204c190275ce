// Memory access: loads and stores of any alignment through memcpy, in the
// machine's order or a fixed one, byte swaps, and the byte-order dependent
// reading of the difference of two loads. Every byte-order choice of the
// codec rooms is made here, at compile time.
#ifndef KELP_COMMON_MEMORY_ACCESS_H
#define KELP_COMMON_MEMORY_ACCESS_H

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace kelp {

inline constexpr bool kLittleEndian = std::endian::native == std::endian::little;
static_assert(kLittleEndian || std::endian::native == std::endian::big,
              "a machine of mixed byte order");

constexpr uint16_t ByteSwap16(uint16_t v) { return __builtin_bswap16(v); }
constexpr uint32_t ByteSwap32(uint32_t v) { return __builtin_bswap32(v); }
constexpr uint64_t ByteSwap64(uint64_t v) { return __builtin_bswap64(v); }

// --- The machine's byte order.

template <class T>
inline T LoadNative(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class T>
inline void StoreNative(void* p, T v) {
  std::memcpy(p, &v, sizeof v);
}

inline uint16_t Load16(const void* p) { return LoadNative<uint16_t>(p); }
inline uint32_t Load32(const void* p) { return LoadNative<uint32_t>(p); }
inline uint64_t Load64(const void* p) { return LoadNative<uint64_t>(p); }

// --- Little-endian: byte 0 is the least significant.

inline uint16_t LoadLe16(const void* p) { return kLittleEndian ? Load16(p) : ByteSwap16(Load16(p)); }
inline uint32_t LoadLe32(const void* p) { return kLittleEndian ? Load32(p) : ByteSwap32(Load32(p)); }
inline uint64_t LoadLe64(const void* p) { return kLittleEndian ? Load64(p) : ByteSwap64(Load64(p)); }

inline void StoreLe16(void* p, uint16_t v) { StoreNative(p, kLittleEndian ? v : ByteSwap16(v)); }
inline void StoreLe32(void* p, uint32_t v) { StoreNative(p, kLittleEndian ? v : ByteSwap32(v)); }
inline void StoreLe64(void* p, uint64_t v) { StoreNative(p, kLittleEndian ? v : ByteSwap64(v)); }

// The low n (0..8) bytes of v at p, the least significant first. Stored in
// pieces of 4, 2 and 1 bytes, the widths a machine stores in one go.
template <int n>
inline void StoreLeBytes(uint8_t* p, uint64_t v) {
  static_assert(n >= 0 && n <= 8);
  if constexpr (!kLittleEndian) {
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
  } else if constexpr (n == 8) {
    StoreNative(p, v);
  } else if constexpr (n >= 4) {
    StoreNative(p, static_cast<uint32_t>(v));
    StoreLeBytes<n - 4>(p + 4, v >> 32);
  } else if constexpr (n >= 2) {
    StoreNative(p, static_cast<uint16_t>(v));
    StoreLeBytes<n - 2>(p + 2, v >> 16);
  } else if constexpr (n == 1) {
    p[0] = static_cast<uint8_t>(v);
  }
}

// --- Big-endian: byte 0 is the most significant.

inline uint16_t LoadBe16(const void* p) { return kLittleEndian ? ByteSwap16(Load16(p)) : Load16(p); }
inline uint32_t LoadBe32(const void* p) { return kLittleEndian ? ByteSwap32(Load32(p)) : Load32(p); }
inline uint64_t LoadBe64(const void* p) { return kLittleEndian ? ByteSwap64(Load64(p)) : Load64(p); }

inline void StoreBe16(void* p, uint16_t v) { StoreNative(p, kLittleEndian ? ByteSwap16(v) : v); }
inline void StoreBe32(void* p, uint32_t v) { StoreNative(p, kLittleEndian ? ByteSwap32(v) : v); }
inline void StoreBe64(void* p, uint64_t v) { StoreNative(p, kLittleEndian ? ByteSwap64(v) : v); }

// The sizeof(T) bytes at p as a T, the first most significant.
template <class T>
inline T LoadBe(const void* p) {
  static_assert(std::is_unsigned_v<T> && (sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8));
  if constexpr (sizeof(T) == 2) {
    return LoadBe16(p);
  } else if constexpr (sizeof(T) == 4) {
    return LoadBe32(p);
  } else {
    return LoadBe64(p);
  }
}

// The n (1..8) bytes at p as an unsigned value, the first most significant.
// Written byte by byte, which compilers turn into the loads that suit n.
template <int n>
inline uint64_t LoadBeBytes(const uint8_t* p) {
  static_assert(n >= 1 && n <= 8);
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
  return v;
}

// --- Comparing memory eight bytes at a time.

// The number of equal bytes at the start of two 4-byte native loads, given
// their XOR, which must not be 0.
inline int32_t EqualBytes(uint32_t difference) {
  if constexpr (kLittleEndian) {
    return std::countr_zero(difference) >> 3;
  } else {
    return std::countl_zero(difference) >> 3;
  }
}

// The 4 bytes of memory at 4 * half (half 0 or 1) of an 8-byte native
// load, as a 4-byte native load of them would give them.
inline uint32_t MemoryHalf(uint64_t v, int half) {
  const int shift = kLittleEndian ? 32 * half : 32 - 32 * half;
  return static_cast<uint32_t>(v >> shift);
}

// The same for two 8-byte native loads. A 32-bit machine counts in the
// half that differs: a 64-bit count there is a library call.
inline int32_t EqualBytes(uint64_t difference) {
  if constexpr (sizeof(void*) < 8) {
    const uint32_t first = MemoryHalf(difference, 0);
    return first != 0 ? EqualBytes(first) : 4 + EqualBytes(MemoryHalf(difference, 1));
  } else if constexpr (kLittleEndian) {
    return std::countr_zero(difference) >> 3;
  } else {
    return std::countl_zero(difference) >> 3;
  }
}

// The bits that the first `bytes` (1..8) bytes of memory take in an 8-byte
// native load.
inline uint64_t PrefixMask(int32_t bytes) {
  const int32_t unused = 64 - 8 * bytes;
  if constexpr (kLittleEndian) {
    return ~uint64_t{0} >> unused;
  } else {
    return ~uint64_t{0} << unused;
  }
}

// The bits that the first `bytes` (0..4) bytes of memory take in a 4-byte
// native load.
inline uint32_t PrefixMask32(int32_t bytes) {
  if (bytes == 0) return 0;
  const int32_t unused = 32 - 8 * bytes;
  if constexpr (kLittleEndian) {
    return ~uint32_t{0} >> unused;
  } else {
    return ~uint32_t{0} << unused;
  }
}

}  // namespace kelp

#endif  // KELP_COMMON_MEMORY_ACCESS_H
