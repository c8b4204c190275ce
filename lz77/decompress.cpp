// Decompress: tokens read until srclen bytes are produced; the output is its
// own window. See kelp/lz77.h for what a corrupt stream does.
//
// The stream is read straight from src at a bit position, and only the
// bytes that hold bits of the token being decoded are loaded: a literal
// token (9 bits) always spans exactly the byte of its flag and the next one,
// and the fields of a match are loaded once the length prefix has told how
// far the token reaches.
#include <bit>
#include <cstring>

#include <kelp/lz77.h>
#include "common/compiler.h"

namespace {

// Copies len (2..16) bytes between ranges that do not overlap, with pieces
// that together cover exactly the len bytes: up to 8 bytes, four two-byte
// pieces at offsets that the length clamps (no branch on the length), else
// two eight-byte pieces.
inline void CopyShort(uint8_t* out, const uint8_t* from, int32_t len) {
  const auto n = static_cast<size_t>(len);
  if (n <= 8) {
    const size_t last = n - 2;
    const size_t at[4] = {0, last < 2 ? last : 2, last < 4 ? last : 4, last};
    uint16_t v[4];
    for (int k = 0; k < 4; ++k) std::memcpy(&v[k], from + at[k], 2);
    for (int k = 0; k < 4; ++k) std::memcpy(out + at[k], &v[k], 2);
  } else {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(out, &a, 8);
    std::memcpy(out + n - 8, &b, 8);
  }
}

// dst[i + j] = dst[off + j] for j = 0 .. L-1 in increasing j, off < i. When the
// source runs into the bytes being written, the last i - off bytes repeat:
// the copy grows a periodic run, each piece read wholly from bytes already
// final, so it never reads a byte before it has been written.
inline void CopyMatch(uint8_t* dst, int32_t i, int32_t off, int32_t len) {
  const int32_t dist = i - off;
  uint8_t* out = dst + i;
  const uint8_t* from = dst + off;
  if (dist >= len) {
    if (len <= 16) {
      CopyShort(out, from, len);
    } else {
      std::memcpy(out, from, static_cast<size_t>(len));
    }
    return;
  }
  if (dist == 1) {
    std::memset(out, *from, static_cast<size_t>(len));
    return;
  }
  if (len <= 16) {
    for (int32_t j = 0; j < len; ++j) out[j] = from[j];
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

// From this many bytes produced on, a position takes at least 7 bits, so a
// match token is at least 9 bits long unless it breaks the length limit with
// a short prefix, and that needs fewer than kShortRoom bytes left to fill
// (a prefix of n <= 3 one-bits gives L <= 16). Between the two every token
// holds the first 9 bits at its start, so the two bytes that hold them can
// be loaded before the flag is known.
constexpr int32_t kWideWindow = 65;
constexpr int32_t kShortRoom = 16;

// The stream's bit at pos, 0 or 1.
inline uint32_t BitAt(const uint8_t* src, uint32_t pos) {
  return (static_cast<uint32_t>(src[pos >> 3]) >> (7 - (pos & 7))) & 1u;
}

// Bits pos .. pos+n-1 (n = 0..32) as an unsigned value, most significant
// first. Only bytes up to the one that holds the last of them are loaded:
// the eight that end there when the stream has that many (the earlier ones
// held bits already read), else exactly the bytes that hold the field.
inline uint32_t ReadField(const uint8_t* src, uint32_t pos, int32_t n) {
  if (n == 0) return 0;
  const uint32_t lastBit = pos + static_cast<uint32_t>(n) - 1;
  const uint32_t lastByte = lastBit >> 3;
  const uint32_t unused = 7 - (lastBit & 7);  // bits of the last byte after the field
  const uint64_t mask = (uint64_t{1} << n) - 1;
  uint64_t acc;
  if (lastByte >= 7) [[likely]] {
    uint8_t b[8];
    std::memcpy(b, src + lastByte - 7, 8);
    acc = 0;
    for (int k = 0; k < 8; ++k) acc = acc << 8 | b[k];
  } else {
    const uint8_t* b = src + (pos >> 3);
    const uint8_t* const last = src + lastByte;
    acc = *b;
    while (b != last) acc = acc << 8 | *++b;
  }
  return static_cast<uint32_t>((acc >> unused) & mask);
}

}  // namespace

int32_t CCompressLZ77::Decompress(uint8_t* dst, int32_t srclen, const uint8_t* src) {
  nBytePos = 0;
  nBitPos = 0;
  pWndBase = dst;
  nWndSize = 0;
  if (srclen > _MAX_WINDOW_SIZE) return 0;
  if (srclen <= 0) return 1;

  uint32_t p = 0;  // bit position of the next token
  int32_t i = 0;
  int32_t result = 1;

  // Decodes the match token at p, whose first `valid` bits (the flag among
  // them) are left-aligned in x with zeros below: copies it and moves p and i
  // past it, or, at a breach of a limit, moves p past the bits read and
  // returns false.
  auto match = [&](uint32_t x, int32_t valid) KELP_ALWAYS_INLINE -> bool {
    if (i == 0) {  // no byte before it: no width for the position
      p += 1;
      return false;
    }
    // Count the length prefix among the bits at hand (zeros below them stop
    // the count), then bit by bit while it runs on.
    const int32_t known = valid - 1;
    auto n = static_cast<int32_t>(std::countl_one(x << 1));
    uint32_t q;  // bit after the prefix's zero-bit
    if (n < known) [[likely]] {
      q = p + 2 + static_cast<uint32_t>(n);
    } else {
      n = known;
      q = p + 1 + static_cast<uint32_t>(known);
      while (n < kMaxLengthPrefix && BitAt(src, q) != 0) {
        ++n;
        ++q;
      }
      if (n >= kMaxLengthPrefix) {
        p = q;
        return false;
      }
      ++q;
    }
    // CeilLog2(i) bits for i >= 1.
    const auto width = static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(i - 1)));
    const int32_t room = srclen - i;
    int32_t len;
    uint32_t off;
    if ((int32_t{2} << n) <= room) [[likely]] {  // every length with this prefix fits
      const uint32_t f = ReadField(src, q, n + width);
      len = static_cast<int32_t>((1u << n) + (f >> width) + 1);
      off = f & ((1u << width) - 1);
      q += static_cast<uint32_t>(n + width);
    } else {
      len = static_cast<int32_t>((1u << n) + ReadField(src, q, n) + 1);
      q += static_cast<uint32_t>(n);
      if (len > room) {
        p = q;
        return false;
      }
      off = ReadField(src, q, width);
      q += static_cast<uint32_t>(width);
    }
    p = q;
    if (off >= static_cast<uint32_t>(i)) return false;
    CopyMatch(dst, i, static_cast<int32_t>(off), len);
    i += len;
    return true;
  };

  const int32_t wideEnd = srclen - kShortRoom;  // last i with room for any short match
  while (i < srclen) {
    if (i >= kWideWindow && i <= wideEnd) {
      // Every token here holds the two bytes at its start.
      do {
        const uint8_t* s = src + (p >> 3);
        const uint32_t sh = p & 7;
        const uint32_t x =
            (static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16) << sh;
        if (x < 0x8000'0000u) {
          dst[i++] = static_cast<uint8_t>(x >> 23);
          p += 9;
        } else if (!match(x, 16 - static_cast<int32_t>(sh))) {
          result = 0;
          goto done;
        }
      } while (i <= wideEnd);
      continue;
    }
    // Near the ends a token may be shorter than 9 bits: the byte after the
    // flag's is loaded only for a literal.
    const uint8_t* s = src + (p >> 3);
    const uint32_t sh = p & 7;
    uint32_t x = static_cast<uint32_t>(s[0]) << (24 + sh);
    if (x < 0x8000'0000u) {
      x |= static_cast<uint32_t>(s[1]) << (16 + sh);
      dst[i++] = static_cast<uint8_t>(x >> 23);
      p += 9;
    } else if (!match(x, 8 - static_cast<int32_t>(sh))) {
      result = 0;
      break;
    }
  }
done:
  nWndSize = i;
  nBytePos = static_cast<int32_t>(p >> 3);
  nBitPos = static_cast<int32_t>(p & 7);
  return result;
}
