// Helpers of the DES tests: blocks from hex, schedules as bytes.
#ifndef KELP_TESTS_DES_DES_TEST_UTIL_H
#define KELP_TESTS_DES_DES_TEST_UTIL_H

#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <string_view>

#include <kelp/kelp.h>
#include "tests/common/test_data.h"

// Lets the DES tests work with blocks and schedules as plain values: blocks come from hex or a
// seeded generator, and the library's pointer-based calls are wrapped to return their results. A
// test makes a key block, expands it with Schedule and passes that one schedule to Encrypt or
// Decrypt. Comparison and printing sit outside the namespace, beside DesBlock, where gtest finds
// them by argument-dependent lookup.
inline bool operator==(const DesBlock& a, const DesBlock& b) {
  return std::memcmp(a.chBytes, b.chBytes, 8) == 0;
}
inline void PrintTo(const DesBlock& b, std::ostream* os) { *os << kelp::test::ToHex(b.chBytes, 8); }

namespace kelp::test {

inline DesBlock BlockFromHex(std::string_view hex) {
  std::vector<uint8_t> v = FromHex(hex);
  DesBlock b{};
  // Hex of any length but eight bytes gives an all-zero block, not a failure.
  if (v.size() == 8) std::memcpy(b.chBytes, v.data(), 8);
  return b;
}

inline std::string Hex(const DesBlock& b) { return ToHex(b.chBytes, 8); }

inline DesBlock RandomBlock(std::mt19937_64& rng) {
  DesBlock b;
  uint64_t v = rng();
  std::memcpy(b.chBytes, &v, 8);
  return b;
}

inline DesKeySchedule Schedule(const DesBlock& key) {
  DesKeySchedule s;
  DesSetKey(&key, &s);
  return s;
}

inline DesBlock Encrypt(const DesBlock& in, const DesKeySchedule& s) {
  DesBlock out;
  DesEncryptBlock(&in, &out, &s);
  return out;
}

inline DesBlock Decrypt(const DesBlock& in, const DesKeySchedule& s) {
  DesBlock out;
  DesDecryptBlock(&in, &out, &s);
  return out;
}

}  // namespace kelp::test

#endif  // KELP_TESTS_DES_DES_TEST_UTIL_H
