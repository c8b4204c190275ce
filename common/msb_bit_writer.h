// The MSB-first bit writer: a bit string into a byte buffer, bit 0 of a byte
// being its most significant bit.
//
// Bits gather in an accumulator of the machine's word and go out a whole
// byte at a time; the bits before the starting cursor are read from the
// buffer first, so the bytes written are whole. Finish merges what is left
// into the next byte and keeps that byte's other bits: the bits outside the
// string keep their values, and no byte past the one that holds the last bit
// is touched.
#ifndef KELP_COMMON_MSB_BIT_WRITER_H
#define KELP_COMMON_MSB_BIT_WRITER_H

#include <cstdint>
#include <type_traits>

namespace kelp {

// Accumulator: uint64_t, or uint32_t, which takes a field of more than 24
// bits in two pieces; MsbBitWriter is the one that suits the machine.
template <class Accumulator>
class MsbBitWriterOf {
  static_assert(std::is_same_v<Accumulator, uint64_t> || std::is_same_v<Accumulator, uint32_t>);

 public:
  // Writes from bit `bit` (0..7) of dst[byte] on.
  explicit MsbBitWriterOf(uint8_t* dst, int32_t byte = 0, int32_t bit = 0)
      : dst_(dst), bytes_(byte), acc_(bit != 0 ? dst[byte] >> (8 - bit) : 0), bits_(bit) {}

  // Appends value in n (0..32) bits, most significant first; value < 2^n.
  void Put(uint32_t value, int32_t n) {
    if constexpr (sizeof(Accumulator) < 8) {
      // 32 bits hold the 7 pending ones and 24 more: a wider field goes in
      // two pieces.
      if (n > 24) {
        PutBits(value >> 16, n - 16);
        value &= 0xFFFF;
        n = 16;
      }
    }
    PutBits(value, n);
  }

  // Merges the pending bits into the first bits of dst[BytePos()]. Once,
  // after the last Put.
  void Finish() {
    if (bits_ == 0) return;
    const auto mask = static_cast<uint8_t>(0xFF << (8 - bits_));
    const auto v = static_cast<uint8_t>(acc_ << (8 - bits_));
    dst_[bytes_] = static_cast<uint8_t>((dst_[bytes_] & ~mask) | (v & mask));
  }

  // The cursor: the next bit goes to bit BitPos() of dst[BytePos()].
  int32_t BytePos() const { return bytes_; }
  int32_t BitPos() const { return bits_; }

 private:
  // n bits that fit beside the pending ones.
  void PutBits(uint32_t value, int32_t n) {
    acc_ = acc_ << n | value;
    bits_ += n;
    while (bits_ >= 8) {
      bits_ -= 8;
      dst_[bytes_++] = static_cast<uint8_t>(acc_ >> bits_);
    }
  }

  uint8_t* dst_;
  int32_t bytes_;    // whole bytes stored
  Accumulator acc_;  // the pending bits are its low bits_ bits
  int32_t bits_;     // 0..7 between calls
};

// 64 bits where a register holds them; a 32-bit machine would shift a 64-bit
// value in two registers.
using MsbBitWriter = MsbBitWriterOf<std::conditional_t<sizeof(void*) >= 8, uint64_t, uint32_t>>;

}  // namespace kelp

#endif  // KELP_COMMON_MSB_BIT_WRITER_H
