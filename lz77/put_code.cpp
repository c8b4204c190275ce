// PutCode: one field of the stream at the object's bit cursor.
//
// The field is merged into the buffer one destination byte at a time, each
// byte under a mask of exactly the field's bits, so the bytes it touches keep
// every other bit and no byte beyond them is read or written. This gives the
// same bits as swapping the value's bytes and copying them with CopyBits,
// without the per-byte loop over two source bytes.
#include <kelp/lz77.h>
#include "length_code.h"

namespace kelp::lz77 {
namespace {

// Writes the low nBits (0..32) bits of value at bit nBit (0..7) of *p,
// most significant first.
inline void PutField(uint8_t* p, int32_t nBit, uint32_t value, int32_t nBits) {
  if (nBits <= 0) return;
  const int32_t end = nBit + nBits;  // 1..39 bits from the start of p[0]
  const uint64_t fieldMask = (~uint64_t{0} >> (64 - nBits)) << (64 - end);
  const uint64_t field = (uint64_t{value} << (64 - nBits)) >> nBit;
  const int32_t bytes = (end + 7) / 8;
  for (int32_t k = 0; k < bytes; ++k) {
    const int32_t shift = 56 - 8 * k;
    const auto m = static_cast<uint8_t>(fieldMask >> shift);
    const auto v = static_cast<uint8_t>(field >> shift);
    p[k] = static_cast<uint8_t>((p[k] & ~m) | (v & m));
  }
}

}  // namespace
}  // namespace kelp::lz77

void CCompressLZ77::PutCode(uint8_t* pDst, uint32_t nValue, int32_t nBits, int32_t bLengthCode) {
  using namespace kelp::lz77;
  if (bLengthCode == 0) {
    PutField(pDst + nBytePos, nBitPos, nValue, nBits);
    MoveBitPos(nBytePos, nBitPos, nBits);
    return;
  }
  // Length code of L = nValue. For the codec's lengths (2..65536) the whole
  // code, 2n + 1 <= 31 bits, is one field; a length of 1 or less writes a
  // lone zero-bit, and longer ones (n > 15) are kept exact all the same.
  const uint32_t q = nValue - 1;
  const int32_t n = FloorLog2(static_cast<int32_t>(q));
  if (n <= 0) {
    PutField(pDst + nBytePos, nBitPos, 0, 1);
    MoveBitPos(nBytePos, nBitPos, 1);
    return;
  }
  if (n > 15) {
    PutField(pDst + nBytePos, nBitPos, ~uint32_t{0} << 1, n + 1);
    MoveBitPos(nBytePos, nBitPos, n + 1);
    PutField(pDst + nBytePos, nBitPos, q - (1u << n), n);
    MoveBitPos(nBytePos, nBitPos, n);
    return;
  }
  const LengthCode code = MakeLengthCode(nValue);
  PutField(pDst + nBytePos, nBitPos, code.bits, code.width);
  MoveBitPos(nBytePos, nBitPos, code.width);
}
