// A reader of the stream's bits, most significant first, over a 64-bit
// word that is refilled one byte at a time and only when the bits asked for
// are not yet in it: a byte is read only once a field needs one of its bits,
// so the reader never runs ahead of the token it decodes.
#ifndef KELP_LZ77_BIT_READER_H
#define KELP_LZ77_BIT_READER_H

#include <bit>
#include <cstdint>

namespace kelp::lz77 {

class BitReader {
 public:
  explicit BitReader(const uint8_t* src) : src_(src) {}

  // The next nBits (0..32) bits as an unsigned value.
  uint32_t Read(int32_t nBits) {
    if (nBits == 0) return 0;
    Need(nBits);
    const auto v = static_cast<uint32_t>(word_ >> (64 - nBits));
    Drop(nBits);
    return v;
  }

  // Counts one-bits up to the first zero-bit and consumes both. Stops
  // early, having consumed `limit` one-bits, if that many come in a row;
  // returns the count either way (limit <= 32).
  int32_t ReadOnes(int32_t limit) {
    int32_t n = 0;
    for (;;) {
      if (count_ == 0) Load();
      // Bits below the valid ones are 0, so the run stops inside them.
      const int32_t k = std::countl_one(word_);
      if (n + k >= limit) {
        Drop(limit - n);
        return limit;
      }
      n += k;
      if (k < count_) {
        Drop(k + 1);
        return n;
      }
      Drop(k);
    }
  }

  // Bits consumed so far.
  int64_t BitsRead() const { return 8 * (src_ - start_) - count_; }

 private:
  void Load() {
    word_ |= uint64_t{*src_++} << (56 - count_);
    count_ += 8;
  }
  void Need(int32_t nBits) {
    while (count_ < nBits) Load();
  }
  void Drop(int32_t nBits) {
    word_ = nBits >= 64 ? 0 : word_ << nBits;
    count_ -= nBits;
  }

  const uint8_t* src_;
  const uint8_t* start_ = src_;
  uint64_t word_ = 0;   // the next count_ bits, left-aligned; zeros below
  int32_t count_ = 0;
};

}  // namespace kelp::lz77

#endif  // KELP_LZ77_BIT_READER_H
