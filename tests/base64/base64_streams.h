// Whole Base64 streams for the tests: input fed to the codec in given
// pieces, every call's output collected, buffers sized exactly to the bound
// each call may use and guarded behind it.
#ifndef KELP_TESTS_BASE64_BASE64_STREAMS_H
#define KELP_TESTS_BASE64_BASE64_STREAMS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <kelp/base64.h>
#include "tests/common/base64_pieces.h"

namespace kelp::test {

constexpr uint8_t kGuard = 0xA7;

// One encoder call with a buffer of exactly 2 * len + 6 characters and
// guard bytes behind it; fails the test if the call writes past its result.
// The input is copied to a block of its own, so that a sanitizer build
// catches any read past src + len.
inline std::string EncodeCall(const uint8_t* src, size_t len, Base64EncodeState* state) {
  std::vector<uint8_t> input(src, src + len);
  std::vector<char> buf(2 * len + 6 + 16, static_cast<char>(kGuard));
  int32_t n = Base64Encode(input.data(), static_cast<int32_t>(len), buf.data(), state);
  EXPECT_GE(n, 0);
  EXPECT_LE(static_cast<size_t>(n), 2 * len + 6);
  for (size_t i = static_cast<size_t>(n); i < buf.size(); ++i) {
    if (buf[i] != static_cast<char>(kGuard)) {
      ADD_FAILURE() << "encoder wrote past its result at offset " << i << " of a " << len << "-byte call";
      break;
    }
  }
  return std::string(buf.data(), static_cast<size_t>(n));
}

// The whole text of `data` fed in `pieces`, then the end-of-stream call.
inline std::string EncodeStream(const std::vector<uint8_t>& data, const std::vector<size_t>& pieces,
                                Base64EncodeState* state) {
  std::string text;
  ForEachCall(data.data(), pieces, [&](const uint8_t* src, size_t n) { text += EncodeCall(src, n, state); });
  return text;
}

struct DecodeResult {
  std::vector<uint8_t> bytes;
  int32_t errors = 0;  // sum of the per-call counts
};

// One decoder call with a buffer of exactly ceil(3 * len / 4) bytes and
// guard bytes behind it; fails the test if the call writes past its result.
// The text is copied to a block of its own, as for EncodeCall.
inline std::vector<uint8_t> DecodeCall(const char* src, size_t len, Base64DecodeState* state,
                                       int32_t* errors) {
  std::vector<char> input(src, src + len);
  size_t bound = (3 * len + 3) / 4;
  std::vector<uint8_t> buf(bound + 16, kGuard);
  *errors = -12345;
  int32_t n = Base64Decode(input.data(), static_cast<int32_t>(len), buf.data(), state, errors);
  EXPECT_GE(n, 0);
  EXPECT_LE(static_cast<size_t>(n), bound);
  EXPECT_GE(*errors, 0);
  for (size_t i = static_cast<size_t>(n); i < buf.size(); ++i) {
    if (buf[i] != kGuard) {
      ADD_FAILURE() << "decoder wrote past its result at offset " << i << " of a " << len << "-character call";
      break;
    }
  }
  buf.resize(static_cast<size_t>(n));
  return buf;
}

inline DecodeResult DecodeStream(const std::string& text, const std::vector<size_t>& pieces,
                                 Base64DecodeState* state) {
  DecodeResult r;
  ForEachCall(text.data(), pieces, [&](const char* src, size_t n) {
    int32_t errors = 0;
    std::vector<uint8_t> part = DecodeCall(src, n, state, &errors);
    r.bytes.insert(r.bytes.end(), part.begin(), part.end());
    r.errors += errors;
  });
  return r;
}

}  // namespace kelp::test

#endif  // KELP_TESTS_BASE64_BASE64_STREAMS_H
