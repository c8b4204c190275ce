// Integer logarithms and the byte-wise bit copy that every stream field is
// built from. Bit 0 of a byte is its most significant bit.
#include <bit>

#include <kelp/lz77.h>
#include "common/memory_access.h"

// The smallest k with 2^k >= n, and the largest k with 2^k <= n: the values
// of doubling a power of two until it reaches n, taken from the bit width so
// that no argument up to 2^31 - 1 can overflow.
int32_t CCompressLZ77::CeilLog2(int32_t n) {
  if (n <= 0) return -1;
  return static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(n) - 1));
}

int32_t CCompressLZ77::FloorLog2(int32_t n) {
  if (n <= 0) return -1;
  return static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(n))) - 1;
}

void CCompressLZ77::MoveBitPos(int32_t& nByte, int32_t& nBit, int32_t nBits) {
  const int32_t t = nBit + nBits;
  nByte += t / 8;
  nBit = t % 8;
}

bool CCompressLZ77::TestBit(uint8_t value, int32_t nBit) {
  return (value & (1u << (7 - nBit))) != 0;
}

// Reversing the value's bytes reverses its memory image in either byte order.
void CCompressLZ77::SwapByteOrder(uint32_t& word) { word = kelp::ByteSwap32(word); }

namespace {
// Shifts done in 8 bits: a shift by 8 or more gives 0.
constexpr uint8_t Shl8(uint32_t v, int32_t s) {
  return s >= 8 ? 0 : static_cast<uint8_t>(v << s);
}
constexpr uint8_t Shr8(uint32_t v, int32_t s) {
  return s >= 8 ? 0 : static_cast<uint8_t>((v & 0xFFu) >> s);
}
}  // namespace

void CCompressLZ77::CopyBitsInByte(uint8_t* pDst, int32_t nDstBit, const uint8_t* pSrc,
                                   int32_t nSrcBit, int32_t nBits) {
  uint8_t v = Shr8(Shl8(*pSrc, nSrcBit), 8 - nBits);
  v = Shl8(v, 8 - nBits - nDstBit);
  *pDst = static_cast<uint8_t>(*pDst | v);
  *pDst = static_cast<uint8_t>(*pDst & (v | Shl8(0xFF, 8 - nDstBit) | Shr8(0xFF, nDstBit + nBits)));
}

void CCompressLZ77::CopyBits(uint8_t* pDst, int32_t nDstBit, const uint8_t* pSrc, int32_t nSrcBit,
                             int32_t nBits) {
  int32_t k = 0, s = 0, sb = nSrcBit;
  while (nBits > 0) {
    const int32_t db = k == 0 ? nDstBit : 0;
    const int32_t d = nBits < 8 - db ? nBits : 8 - db;
    const int32_t e = d < 8 - sb ? d : 8 - sb;
    CopyBitsInByte(pDst + k, db, pSrc + s, sb, e);
    if (e < d) {
      ++s;
      CopyBitsInByte(pDst + k, db + e, pSrc + s, 0, d - e);
      sb = d - e;
    } else {
      sb += e;
      if (sb == 8) {
        ++s;
        sb = 0;
      }
    }
    nBits -= d;
    ++k;
  }
}
