// The pair index, the match search and the compressor exactly as their
// rules read: node chains in creation order followed through wNext, every
// node measured byte by byte, one byte at a time. It is slow (a search walks
// whole chains) and serves as the model that the library's own search must
// equal bit for bit. It keeps the index in the object's own head table and
// node pool and writes its tokens one bit at a time (bit_writer.h).
#ifndef KELP_TESTS_LZ77_LITERAL_MODEL_H
#define KELP_TESTS_LZ77_LITERAL_MODEL_H

#include <cstdint>

#include <kelp/lz77.h>

namespace kelp::test {

class LiteralLz77 : public CCompressLZ77 {
 public:
  int32_t Compress(const uint8_t* src, int32_t len, uint8_t* dst) override;

  // Starts an index over `src` without compressing, for stepping through it
  // with FindMatch and InsertPairs.
  void Start(const uint8_t* src) {
    pWndBase = src;
    ResetIndex();
  }

  void ResetIndex();
  void InsertPairs(int32_t nCount);
  int32_t FindMatch(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t* nMatchPos,
                    int32_t* nMatchLen);
  int32_t MatchLength(const uint8_t* src, int32_t srclen, int32_t nSeekStart, int32_t offset);

  uint16_t Head(uint32_t key) const { return wPairHead[key]; }
  const PairNode& Node(uint32_t k) const { return pNodePool[k]; }
  uint32_t NodeCount() const { return nNodeCount; }
  int32_t WndSize() const { return nWndSize; }
};

}  // namespace kelp::test

#endif  // KELP_TESTS_LZ77_LITERAL_MODEL_H
