// The LZ77 streams of the documented examples, shared by the native tests
// and the Windows host that checks them through the DLL: what the
// compressor writes for given inputs, streams the decoder reads back, and
// streams it must refuse. Plain C++ (the host is built with mingw).
#ifndef KELP_TESTS_COMMON_LZ77_STREAMS_H
#define KELP_TESTS_COMMON_LZ77_STREAMS_H

#include <cstdint>
#include <string>
#include <vector>

namespace kelp::test {

// The compressor's result and stream for an input, over a zeroed buffer.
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

// "ab" repeated: each match doubles what is there, up to the whole window.
// The result, and the stream's first bytes where they are documented.
struct RepeatedInput {
  std::string unit;
  int32_t times;
  int32_t result;
  const char* start;  // null where only the result is documented
};

inline const std::vector<RepeatedInput>& RepeatedInputs() {
  static const std::vector<RepeatedInput> cases = {
      {"ab", 1024, 23, "30 98 A6 9D 8F 70"},
      {"ab", 32768, 48, nullptr},
  };
  return cases;
}

// A well-formed stream: decompressed with `srclen` it gives `data`, and
// the cursor stops after the last token at bit `endBit` of byte `endByte`.
struct ReadableStream {
  const char* stream;  // the bytes that hold the tokens' bits
  int32_t srclen;
  std::string data;
  int32_t endByte, endBit;
};

inline const std::vector<ReadableStream>& ReadableStreams() {
  static const std::vector<ReadableStream> cases = {
      {"30 98 8C 78 72 00", 12, "abcabcabcabc", 5, 2},
      // Bits after the last token are never read.
      {"30 98 8C 78 72 3F", 12, "abcabcabcabc", 5, 2},
      {"30 98 8C 78 72 2A", 12, "abcabcabcabc", 5, 2},
      {"30 F8 80", 11, std::string(11, 'a'), 2, 1},
      {"30 98 BA 00", 9, "ababababa", 3, 1},
      {"30 98 66 9D 8D 00", 20, std::string(20, 'a'), 5, 4},
      {"30 98 80", 1, "a", 1, 1},  // the second literal is never read
      {"30 FF FF BF FF 00", 65536, std::string(65536, 'a'), 5, 1},
  };
  return cases;
}

// A stream with one limit of a match token broken: decompressing it with
// `srclen` returns 0 after writing `before`, the data of the tokens before
// the bad one, and nothing from the bad token on.
struct CorruptStream {
  const char* what;
  const char* stream;  // only the bytes the reader may touch
  int32_t srclen;
  std::string before;
};

inline const std::vector<CorruptStream>& CorruptStreams() {
  static const std::vector<CorruptStream> cases = {
      // A flag 1 first: no byte before the match.
      {"match with nothing before it", "80", 5, ""},
      // "a", then L = 3 at W = 1 with srclen = 3.
      {"match past srclen", "30 E0", 3, "a"},
      // "abc", then L = 2 at off = 3 (two position bits, 11).
      {"source at the bytes produced", "30 98 8C 76", 6, "abc"},
      // "a", then a prefix of sixteen one-bits: L > 65536.
      {"length prefix of 16 ones", "30 FF FF C0", 65536, "a"},
      // "a", then L = 65535 with srclen = 65535: one byte too long.
      {"longest length, one byte short", "30 FF FF BF FF 00", 65535, "a"},
  };
  return cases;
}

}  // namespace kelp::test

#endif  // KELP_TESTS_COMMON_LZ77_STREAMS_H
