// The MSB-first bit writer: a bit string into a byte buffer, bit 0 of a byte
// being its most significant bit.
//
// Bits gather in a 64-bit accumulator and go out a whole byte at a time; the
// bits before the starting cursor are read from the buffer first, so the
// bytes written are whole. Finish merges what is left into the next byte
// and keeps that byte's other bits: the bits outside the string keep their
// values, and no byte past the one that holds the last bit is touched.
#ifndef KELP_COMMON_MSB_BIT_WRITER_H
#define KELP_COMMON_MSB_BIT_WRITER_H

#include <cstdint>

namespace kelp {

class MsbBitWriter {
 public:
  // Writes from bit `bit` (0..7) of dst[byte] on.
  explicit MsbBitWriter(uint8_t* dst, int32_t byte = 0, int32_t bit = 0)
      : dst_(dst), bytes_(byte), acc_(bit != 0 ? dst[byte] >> (8 - bit) : 0), bits_(bit) {}

  // Appends value in n (0..32) bits, most significant first; value < 2^n.
  void Put(uint32_t value, int32_t n) {
    acc_ = acc_ << n | value;
    bits_ += n;
    while (bits_ >= 8) {
      bits_ -= 8;
      dst_[bytes_++] = static_cast<uint8_t>(acc_ >> bits_);
    }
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
  uint8_t* dst_;
  int32_t bytes_;  // whole bytes stored
  uint64_t acc_;   // the pending bits are its low bits_ bits
  int32_t bits_;   // 0..7 between calls
};

}  // namespace kelp

#endif  // KELP_COMMON_MSB_BIT_WRITER_H
