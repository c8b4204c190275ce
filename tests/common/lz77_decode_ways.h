// The ways a test runs the LZ77 decoder: Decompress itself, or its tokens
// with one middle loop forced. A build uses one of the two loops; the tests
// run both on every machine.
#ifndef KELP_TESTS_COMMON_LZ77_DECODE_WAYS_H
#define KELP_TESTS_COMMON_LZ77_DECODE_WAYS_H

#include <optional>

#include "lz77/decode_loops.h"

namespace kelp::test {

struct Lz77DecodeWay {
  const char* name;
  std::optional<kelp::lz77::MiddleLoop> loop;  // none: Decompress itself
};

inline const Lz77DecodeWay kLz77DecodeWays[] = {{"Decompress", std::nullopt},
                                                {"many-register loop", kelp::lz77::MiddleLoop::kManyRegisters},
                                                {"few-register loop", kelp::lz77::MiddleLoop::kFewRegisters}};

}  // namespace kelp::test

#endif  // KELP_TESTS_COMMON_LZ77_DECODE_WAYS_H
