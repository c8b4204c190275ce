// The compressor: a greedy single pass. At each position the longest earlier
// match that the pair index offers becomes a match token, otherwise the byte
// becomes a literal token; the call gives up with 0 as soon as the stream
// holds as many whole bytes as the input.
//
// All tokens go through one bit writer rather than a PutCode call per field
// (each of which sets up a writer at the cursor and finishes it): each byte
// is stored once its 8 bits are known, and the last, partial byte is merged
// into dst under a mask, so dst ends up with exactly the bytes that PutCode
// would leave (the bits after the last token keep dst's value, and no byte
// past the last token's is touched). The bit cursor is set to where PutCode
// would have left it.
//
// Of the pair index the search reads only the newest node of the current
// pair that the window holds, and of that only its position. Which node
// that is depends on the input alone, so BuildIndex finds it for every
// position (pairReach, triple_tables.h) and Compress writes no nodes and
// enters no pairs: one load per search from a table read in order. The
// chains stay as ResetIndex left them.
#include <bit>

#include <kelp/lz77.h>
#include "common/msb_bit_writer.h"
#include "length_code.h"
#include "triple_tables.h"

namespace kelp::lz77 {
namespace {

// The search at `next` starts with a load at a place that depends on the
// bytes there (the bucket's floor): asked for before the token is written,
// it arrives while that work is done.
inline void PrefetchSearch(const uint8_t* src, int32_t len, int32_t next, const TripleTables& t) {
  if (next + 3 > len) return;
  __builtin_prefetch(&t.Floor(TripleBucket(src, next)));
}

}  // namespace
}  // namespace kelp::lz77

int32_t CCompressLZ77::Compress(const uint8_t* src, int32_t len, uint8_t* dst) {
  using namespace kelp::lz77;
  nBytePos = 0;
  nBitPos = 0;
  if (len > _MAX_WINDOW_SIZE) return -1;
  pWndBase = src;
  ResetIndex();
  if (len <= 0) return 0;  // before any arithmetic on len (INT32_MIN - 1)
  BuildIndex(len);

  const TripleTables tables(pTripleTables);
  kelp::MsbBitWriter out(dst);
  int32_t i = 0;
  int32_t result = 0;
  while (i < len) {
    if (out.BytePos() >= len) break;  // result 0
    // What FindMatch and InsertPairs do, with each position's newest pair
    // node read from pairReach in place of the chains.
    nWndSize = i;
    int32_t nMatchPos = 0;
    int32_t nMatchLen = 0;
    if (i < len - 1) {
      const uint32_t newest = tables.PairReach(i);
      if (newest != 0) nMatchLen = FindLonger(src, len, i, static_cast<int32_t>(newest) - 1, &nMatchPos);
    }
    if (nMatchLen != 0) {
      PrefetchSearch(src, len, i + nMatchLen, tables);
      // Flag 1 and the length code, then the position in CeilLog2(i) bits.
      const LengthCode code = MakeLengthCode(static_cast<uint32_t>(nMatchLen));
      out.Put(1u << code.width | code.bits, code.width + 1);
      out.Put(static_cast<uint32_t>(nMatchPos), std::bit_width(static_cast<uint32_t>(i - 1)));
      i += nMatchLen;
    } else {
      PrefetchSearch(src, len, i + 1, tables);
      out.Put(src[i], 9);  // flag 0, then the byte
      i += 1;
    }
  }
  nWndSize = i;
  out.Finish();
  nBytePos = out.BytePos();
  nBitPos = out.BitPos();
  if (i >= len) {
    const int32_t size = nBytePos + (nBitPos != 0 ? 1 : 0);
    result = size < len ? size : 0;
  }
  return result;
}
