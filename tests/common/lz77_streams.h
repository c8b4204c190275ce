// The compressor's documented inputs, results and streams, shared by the
// native tests and the Windows host that checks them through the DLL.
#ifndef KELP_TESTS_LZ77_DOCUMENTED_STREAMS_H
#define KELP_TESTS_LZ77_DOCUMENTED_STREAMS_H

#include <cstdint>
#include <string>
#include <vector>

namespace kelp::test {

struct DocumentedStream {
  std::string in;
  int32_t result;
  const char* stream;  // over zeros, the bytes that hold bits
  int32_t bits;        // bits written
};

inline const std::vector<DocumentedStream>& DocumentedStreams() {
  static const std::vector<DocumentedStream> cases = {
      {"", 0, "", 0},
      {"A", 0, "20 80", 9},
      {"aa", 0, "30 98 40", 18},
      {"aaaa", 3, "30 98 60", 21},
      {"aaaaaaaaaa", 4, "30 98 66 90", 32},
      {"abcabcabcabc", 6, "30 98 8C 78 72 00", 42},
      {"aaaabaaab", 6, "30 98 61 8B 01 88", 46},
      {"abXabYab", 6, "30 98 8B 10 59 98", 45},
      {"The quick brown fox", 0, nullptr, 153},
  };
  return cases;
}

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_DOCUMENTED_STREAMS_H
