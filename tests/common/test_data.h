// Test data shared by the native tests: seeded random bytes (the same on
// every run and machine), and hex (hex.h).
#ifndef KELP_TESTS_COMMON_TEST_DATA_H
#define KELP_TESTS_COMMON_TEST_DATA_H

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/hex.h"

namespace kelp::test {

// A generator with a fixed seed: results never depend on the machine.
inline std::mt19937_64 SeededRng(uint64_t seed) { return std::mt19937_64(seed); }

inline std::vector<uint8_t> RandomBytes(std::mt19937_64& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

inline std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace kelp::test

#endif  // KELP_TESTS_COMMON_TEST_DATA_H
