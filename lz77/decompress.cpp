// Decompress: tokens read until srclen bytes are produced; the output is its
// own window. See compress_lz77.h for what a corrupt stream does.
#include <bit>
#include <cstring>

#include "lz77/bit_reader.h"
#include "lz77/compress_lz77.h"

namespace {

// dst[i + j] = dst[off + j] for j = 0 .. L-1 in increasing j, off < i. When the
// source runs into the bytes being written, the last i - off bytes repeat:
// the copy grows a periodic run, each piece read wholly from bytes already
// final, so it never reads a byte before it has been written.
inline void CopyMatch(uint8_t* dst, int32_t i, int32_t off, int32_t len) {
  const int32_t dist = i - off;
  uint8_t* out = dst + i;
  const uint8_t* from = dst + off;
  if (dist >= len) {
    std::memcpy(out, from, static_cast<size_t>(len));
    return;
  }
  if (dist == 1) {
    std::memset(out, *from, static_cast<size_t>(len));
    return;
  }
  // dst[off .. i + done) is periodic with period dist and done is a multiple
  // of dist, so the next piece is a plain copy from dst + off.
  int32_t done = 0;
  while (done < len) {
    const int32_t avail = dist + done;
    const int32_t piece = avail < len - done ? avail : len - done;
    std::memcpy(out + done, from, static_cast<size_t>(piece));
    done += piece;
  }
}

// A length prefix of this many one-bits gives L > 65536: stop counting there.
constexpr int32_t kMaxLengthPrefix = 16;

}  // namespace

int32_t CCompressLZ77::Decompress(uint8_t* dst, int32_t srclen, const uint8_t* src) {
  nBytePos = 0;
  nBitPos = 0;
  pWndBase = dst;
  nWndSize = 0;
  if (srclen > _MAX_WINDOW_SIZE) return 0;

  kelp::lz77::BitReader in(src);
  int32_t i = 0;
  int32_t result = 1;
  while (i < srclen) {
    if (in.Read(1) == 0) {
      dst[i++] = static_cast<uint8_t>(in.Read(8));
      continue;
    }
    if (i == 0) {  // no byte before it: no width for the position
      result = 0;
      break;
    }
    const int32_t n = in.ReadOnes(kMaxLengthPrefix);
    if (n >= kMaxLengthPrefix) {
      result = 0;
      break;
    }
    const int32_t len = static_cast<int32_t>((1u << n) + in.Read(n) + 1);
    if (len > srclen - i) {
      result = 0;
      break;
    }
    // CeilLog2(i) bits for i >= 1.
    const auto width = static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(i - 1)));
    const auto off = static_cast<int32_t>(in.Read(width));
    if (off >= i) {
      result = 0;
      break;
    }
    CopyMatch(dst, i, off, len);
    i += len;
  }
  nWndSize = i;
  const int64_t bits = in.BitsRead();
  nBytePos = static_cast<int32_t>(bits / 8);
  nBitPos = static_cast<int32_t>(bits % 8);
  return result;
}
