// A wavelet matrix over up to 65536 values of 16 bits: for any range of
// their indices, the largest value at most a bound, in 16 steps down and at
// most 15 more, whatever the values are. The match search keeps the
// candidates' positions in it in suffix order, so that of the candidates
// that share some number of bytes with the current position (one range of
// that order) it finds the newest that lies far enough back.
//
// Level k holds one bit per value, bit 15 - k, of the values in the order
// that the levels above left them: stably, those with a 0 in the level's bit
// first, then those with a 1. Each 64 bits carry the count of ones before
// them, so that a count of ones before any index takes one load and one
// population count.
#ifndef KELP_LZ77_POSITION_WAVELET_H
#define KELP_LZ77_POSITION_WAVELET_H

#include <cstdint>

namespace kelp::lz77 {

inline constexpr int32_t kWaveletLevels = 16;
inline constexpr int32_t kWaveletMostValues = 65536;

struct WaveletBlock {
  uint64_t bits;        // bit k: the value at index 64 * block + k
  uint32_t onesBefore;  // ones in the level before this block
  uint32_t unused;
};

// Set bits, by halves and bit tricks: a build for any x86 processor has no
// population count instruction, and the library call costs more.
inline uint32_t CountOnes(uint64_t x) {
  const auto half = [](uint32_t v) {
    v = v - (v >> 1 & 0x55555555u);
    v = (v & 0x33333333u) + (v >> 2 & 0x33333333u);
    return ((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u >> 24;
  };
  return half(static_cast<uint32_t>(x)) + half(static_cast<uint32_t>(x >> 32));
}

class PositionWavelet {
 public:
  // Lays out values[0 .. n - 1], n <= kWaveletMostValues; overwrites
  // values, and uses scratch[0 .. n - 1].
  void Build(uint16_t* values, int32_t n, uint16_t* scratch);

  // The largest of the values at indices first .. end - 1 that is at most
  // bound; -1 when there is none.
  int32_t LargestAtMost(uint32_t first, uint32_t end, uint32_t bound) const;

 private:
  static constexpr int32_t kStride = kWaveletMostValues / 64 + 1;  // one beyond the last value

  uint32_t OnesBefore(int32_t level, uint32_t index) const {
    const WaveletBlock& b = blocks_[level][index >> 6];
    const uint64_t below = (uint64_t{1} << (index & 63)) - 1;
    return b.onesBefore + CountOnes(b.bits & below);
  }

  WaveletBlock blocks_[kWaveletLevels][kStride];
  uint32_t zeros_[kWaveletLevels];  // values with a 0 in each level's bit
};

}  // namespace kelp::lz77

#endif  // KELP_LZ77_POSITION_WAVELET_H
