// PutCode: one field of the stream at the object's bit cursor.
//
// The field goes through the bit writer, started at the cursor (it takes the
// bits before the cursor from the buffer) and finished after the field, so
// the bytes it touches keep every other bit and no byte beyond them is read
// or written. This gives the same bits as swapping the value's bytes and
// copying them with CopyBits, without the per-bit work of the copy.
#include <kelp/lz77.h>
#include "common/msb_bit_writer.h"
#include "length_code.h"

namespace {

// Writes the low nBits (0..32) bits of value at bit nBit (0..7) of *p,
// most significant first.
inline void PutField(uint8_t* p, int32_t nBit, uint32_t value, int32_t nBits) {
  if (nBits <= 0) return;
  kelp::MsbBitWriter out(p, 0, nBit);
  out.Put(value & (~uint32_t{0} >> (32 - nBits)), nBits);
  out.Finish();
}

}  // namespace

void CCompressLZ77::PutCode(uint8_t* pDst, uint32_t nValue, int32_t nBits, int32_t bLengthCode) {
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
  const Lz77LengthCode code = MakeLz77LengthCode(nValue);
  PutField(pDst + nBytePos, nBitPos, code.bits, code.width);
  MoveBitPos(nBytePos, nBitPos, code.width);
}
