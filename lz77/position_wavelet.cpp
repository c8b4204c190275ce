#include "position_wavelet.h"

#include <algorithm>

namespace kelp::lz77 {

// Each level keeps the values shifted left by its number, so that the bit
// it lays out is always the top one and every shift is by a constant: the
// bits above it are in the levels before and no longer needed.
void PositionWavelet::Build(uint16_t* values, int32_t n, uint16_t* scratch) {
  uint16_t* from = values;
  uint16_t* to = scratch;
  uint32_t ones = 0;  // values with a 1 in the top bit
  for (int32_t k = 0; k < n; ++k) ones += from[k] >> 15;
  for (int32_t level = 0; level < kWaveletLevels; ++level) {
    const uint32_t zeros = static_cast<uint32_t>(n) - ones;
    zeros_[level] = zeros;
    WaveletBlock* out = blocks_[level];
    // A value with a 1 goes to zeros + (ones so far), one with a 0 to
    // k - (ones so far): chosen by a mask, not a branch, as the bits are as
    // good as random.
    uint32_t onesSoFar = 0;
    uint32_t onesNext = 0;  // in the next level's bit
    for (int32_t base = 0; base < n; base += 64) {
      const int32_t count = std::min(64, n - base);
      uint64_t bits = 0;
      out[base >> 6].onesBefore = onesSoFar;
      for (int32_t k = 0; k < count; ++k) {
        const uint32_t x = from[base + k];
        const uint32_t bit = x >> 15;
        bits = bits >> 1 | static_cast<uint64_t>(bit) << 63;
        const uint32_t zerosAt = static_cast<uint32_t>(base + k) - onesSoFar;
        const uint32_t onesAt = zeros + onesSoFar;
        to[zerosAt + ((onesAt - zerosAt) & (0u - bit))] = static_cast<uint16_t>(x << 1);
        onesSoFar += bit;
        onesNext += x >> 14 & 1;
      }
      out[base >> 6].bits = count == 64 ? bits : bits >> (64 - count);
    }
    // The block after the last value, for counts up to the end.
    if (n % 64 == 0) out[n >> 6] = {0, onesSoFar, 0};
    ones = onesNext;
    std::swap(from, to);
  }
}

int32_t PositionWavelet::LargestAtMost(uint32_t first, uint32_t end, uint32_t bound) const {
  // Down the bound's own bits as far as some value shares them, noting the
  // deepest level where values with a 0 instead of the bound's 1 remain:
  // if the bound itself is not there, the answer is the largest of those.
  int32_t fallbackLevel = -1;
  uint32_t fallbackFirst = 0;
  uint32_t fallbackEnd = 0;
  uint32_t fallbackPrefix = 0;
  uint32_t prefix = 0;
  for (int32_t level = 0; level < kWaveletLevels; ++level) {
    const int shift = 15 - level;
    const uint32_t onesFirst = OnesBefore(level, first);
    const uint32_t onesEnd = OnesBefore(level, end);
    const uint32_t zerosFirst = first - onesFirst;
    const uint32_t zerosEnd = end - onesEnd;
    if ((bound >> shift & 1) != 0) {
      if (zerosEnd > zerosFirst) {
        fallbackLevel = level;
        fallbackFirst = zerosFirst;
        fallbackEnd = zerosEnd;
        fallbackPrefix = prefix;
      }
      first = zeros_[level] + onesFirst;
      end = zeros_[level] + onesEnd;
      prefix |= 1u << shift;
    } else {
      first = zerosFirst;
      end = zerosEnd;
    }
    if (first == end) break;
  }
  if (first != end) return static_cast<int32_t>(bound);
  if (fallbackLevel < 0) return -1;
  // The largest value below the bound's prefix: take the 1 wherever a value has it.
  first = fallbackFirst;
  end = fallbackEnd;
  prefix = fallbackPrefix;
  for (int32_t level = fallbackLevel + 1; level < kWaveletLevels; ++level) {
    const int shift = 15 - level;
    const uint32_t onesFirst = OnesBefore(level, first);
    const uint32_t onesEnd = OnesBefore(level, end);
    if (onesEnd > onesFirst) {
      first = zeros_[level] + onesFirst;
      end = zeros_[level] + onesEnd;
      prefix |= 1u << shift;
    } else {
      first -= onesFirst;
      end -= onesEnd;
    }
  }
  return static_cast<int32_t>(prefix);
}

}  // namespace kelp::lz77
