// Builds streams token by token, one bit at a time (bit_writer.h), and
// computes the data that each token describes byte by byte. Shared by the
// tests and the decoder benchmark.
#ifndef KELP_TESTS_LZ77_TOKEN_WRITER_H
#define KELP_TESTS_LZ77_TOKEN_WRITER_H

#include <cstdint>
#include <random>
#include <vector>

#include "tests/lz77/bit_writer.h"

namespace kelp::test {

struct Token {
  bool match;
  uint8_t byte;     // literal
  int32_t len;      // match
  int32_t off;      // match
};

class TokenWriter {
 public:
  // Writes the tokens into `stream` (resized to hold them; existing bytes
  // beyond the old size are `fill`) and the data they describe into `data`.
  void Write(const std::vector<Token>& tokens, std::vector<uint8_t>& stream,
             std::vector<uint8_t>& data, uint8_t fill = 0) {
    int64_t bits = 0;
    int32_t w = 0;
    for (const Token& t : tokens) {
      bits += t.match ? MatchBits(static_cast<uint32_t>(t.len), w) : LiteralBits();
      w += t.match ? t.len : 1;
    }
    stream.assign(static_cast<size_t>((bits + 7) / 8), fill);
    data.clear();
    BitWriter out(stream.data());
    for (const Token& t : tokens) {
      const auto windowSize = static_cast<int32_t>(data.size());
      if (!t.match) {
        out.Literal(t.byte);
        data.push_back(t.byte);
        continue;
      }
      out.Match(static_cast<uint32_t>(t.len), static_cast<uint32_t>(t.off), windowSize);
      for (int32_t j = 0; j < t.len; ++j) data.push_back(data[static_cast<size_t>(t.off + j)]);
    }
    bytePos_ = out.BytePos();
    bitPos_ = out.BitPos();
  }
  // The cursor after the last token written.
  int32_t BytePos() const { return bytePos_; }
  int32_t BitPos() const { return bitPos_; }

 private:
  int32_t bytePos_ = 0;
  int32_t bitPos_ = 0;
};

// A random well-formed token sequence describing exactly `srclen` bytes.
// `matchShare` in 0..1 is the chance of a match where one fits; `maxLen`
// caps match lengths; overlapping sources (off + L > W) come up often.
inline std::vector<Token> RandomTokens(std::mt19937_64& rng, int32_t srclen, double matchShare,
                                       int32_t maxLen, int alphabet = 256) {
  std::vector<Token> tokens;
  std::uniform_real_distribution<double> coin(0.0, 1.0);
  int32_t w = 0;
  while (w < srclen) {
    const int32_t room = srclen - w;
    if (w >= 1 && room >= 2 && coin(rng) < matchShare) {
      const int32_t top = room < maxLen ? room : maxLen;
      // Mostly short lengths, sometimes the longest that fits.
      int32_t len = coin(rng) < 0.1 ? top
                                    : 2 + static_cast<int32_t>(rng() % static_cast<uint64_t>(
                                              (top - 1 < 16 ? top - 1 : 16)));
      if (len > top) len = top;
      // Sources near the end (overlapping runs) as often as anywhere.
      const int32_t back = coin(rng) < 0.5 ? 1 + static_cast<int32_t>(rng() % (w < 8 ? w : 8))
                                           : 1 + static_cast<int32_t>(rng() % w);
      tokens.push_back({true, 0, len, w - back});
      w += len;
    } else {
      tokens.push_back({false, static_cast<uint8_t>(rng() % static_cast<uint64_t>(alphabet)), 0, 0});
      ++w;
    }
  }
  return tokens;
}

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_TOKEN_WRITER_H
