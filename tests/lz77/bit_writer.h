// The stream format written one bit at a time, most significant bit first,
// for the test models. It shares no code with the codec's own writers, so a
// stream compared with its output is checked against an independent one.
#ifndef KELP_TESTS_LZ77_BIT_WRITER_H
#define KELP_TESTS_LZ77_BIT_WRITER_H

#include <cstdint>

namespace kelp::test {

// Bits of a position field in a window of `w` bytes: the fewest that hold
// every position 0 .. w - 1.
inline int32_t PositionBits(int32_t w) {
  int32_t k = 0;
  while ((int64_t{1} << k) < w) ++k;
  return k;
}

// n of the length code of `len` (2..65536): the largest n with 2^n <= len - 1.
inline int32_t LengthPrefix(uint32_t len) {
  int32_t n = 0;
  while (((len - 1) >> (n + 1)) != 0) ++n;
  return n;
}

// Bits of a literal token and of a match token in a window of `w` bytes.
inline int32_t LiteralBits() { return 9; }
inline int32_t MatchBits(uint32_t len, int32_t w) {
  return 1 + 2 * LengthPrefix(len) + 1 + PositionBits(w);
}

// Sets or clears one bit after another from bit `start` of the buffer
// (bit 0 is 0x80 of its first byte); every bit it does not write keeps its
// value.
class BitWriter {
 public:
  explicit BitWriter(uint8_t* buffer, int64_t start = 0) : buf_(buffer), bits_(start) {}

  void Bit(bool one) {
    uint8_t& byte = buf_[bits_ / 8];
    const auto mask = static_cast<uint8_t>(0x80u >> (bits_ % 8));
    byte = static_cast<uint8_t>(one ? byte | mask : byte & ~mask);
    ++bits_;
  }
  // The low `n` (0..32) bits of `value`, highest first.
  void Field(uint32_t value, int32_t n) {
    for (int32_t k = n - 1; k >= 0; --k) Bit(((value >> k) & 1u) != 0);
  }
  // n one-bits, a zero-bit, then the low n bits of len - 1.
  void Length(uint32_t len) {
    const int32_t n = LengthPrefix(len);
    for (int32_t k = 0; k < n; ++k) Bit(true);
    Bit(false);
    Field(len - 1, n);
  }
  void Literal(uint8_t byte) {
    Bit(false);
    Field(byte, 8);
  }
  void Match(uint32_t len, uint32_t off, int32_t w) {
    Bit(true);
    Length(len);
    Field(off, PositionBits(w));
  }

  int64_t Bits() const { return bits_; }
  int32_t BytePos() const { return static_cast<int32_t>(bits_ / 8); }
  int32_t BitPos() const { return static_cast<int32_t>(bits_ % 8); }

 private:
  uint8_t* buf_;
  int64_t bits_;
};

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_BIT_WRITER_H
