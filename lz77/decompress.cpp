// Decompress: tokens read until srclen bytes are produced; the output is its
// own window. See kelp/lz77.h for what a corrupt stream does.
//
// The stream is read straight from src at a bit position, and only the
// bytes that hold bits of the token being decoded are loaded: a literal
// token (9 bits) always spans exactly the byte of its flag and the next one,
// and the fields of a match are loaded once the length prefix has told how
// far the token reaches.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include <kelp/lz77.h>
#include "common/compiler.h"
#include "common/memory_access.h"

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

using kelp::LoadBe;

// The machine word in which ReadField loads a field.
using FieldWord = std::conditional_t<(sizeof(void*) >= 8), uint64_t, uint32_t>;
constexpr uint32_t kFieldWordBytes = sizeof(FieldWord);

// Bits pos .. pos+n-1 (n = 0..31) as an unsigned value, most significant
// first. Only bytes up to the one that holds the last of them are loaded:
// one machine word that ends there when the stream has that many and the
// word holds the field (the earlier bytes held bits already read), else
// exactly the bytes that hold the field. A 32-bit build loads four bytes,
// which hold every field of up to 25 bits; a 64-bit build loads eight.
inline uint32_t ReadField(const uint8_t* src, uint32_t pos, int32_t n) {
  if (n == 0) return 0;
  const uint32_t lastBit = pos + static_cast<uint32_t>(n) - 1;
  const uint32_t lastByte = lastBit >> 3;
  const uint32_t unused = 7 - (lastBit & 7);  // bits of the last byte after the field
  const uint32_t mask = ~uint32_t{0} >> (32 - n);
  // Eight bytes hold every field with the bits after it; four need a check.
  const bool wordHolds = kFieldWordBytes >= 8 || static_cast<uint32_t>(n) + unused <= 8 * kFieldWordBytes;
  if (lastByte >= kFieldWordBytes - 1 && wordHolds) [[likely]] {
    const auto word = LoadBe<FieldWord>(src + lastByte - (kFieldWordBytes - 1));
    return static_cast<uint32_t>(word >> unused) & mask;
  }
  const uint8_t* b = src + (pos >> 3);
  const uint8_t* const last = src + lastByte;
  uint64_t acc = *b;
  while (b != last) acc = acc << 8 | *++b;
  return static_cast<uint32_t>(acc >> unused) & mask;
}

// CeilLog2(i), the width of a match's position, for i >= 1.
inline int32_t PositionWidth(int32_t i) {
  return static_cast<int32_t>(std::bit_width(static_cast<uint32_t>(i - 1)));
}

// The decoder's place: the bit position p of the next token in the stream
// and the number i of bytes produced, which is where that token's bytes go.
struct TokenReader {
  uint8_t* const dst;
  const uint8_t* const src;
  const int32_t srclen;
  uint32_t p = 0;
  int32_t i = 0;
};

// Decodes the match token at r.p, whose first `valid` bits (the flag among
// them) are left-aligned in x with zeros below, with positions of `width`
// bits (r.i >= 1): copies it and moves r past it, or, at a breach of a
// limit, moves r.p past the bits read and returns false.
KELP_ALWAYS_INLINE inline bool DecodeMatch(TokenReader& r, uint32_t x, int32_t valid, int32_t width) {
  // Count the length prefix among the bits at hand (zeros below them stop
  // the count), then bit by bit while it runs on.
  const int32_t known = valid - 1;
  auto n = static_cast<int32_t>(std::countl_one(x << 1));
  uint32_t q;  // bit after the prefix's zero-bit
  if (n < known) [[likely]] {
    q = r.p + 2 + static_cast<uint32_t>(n);
  } else {
    n = known;
    q = r.p + 1 + static_cast<uint32_t>(known);
    while (n < kMaxLengthPrefix && BitAt(r.src, q) != 0) {
      ++n;
      ++q;
    }
    if (n >= kMaxLengthPrefix) {
      r.p = q;
      return false;
    }
    ++q;
  }
  const int32_t room = r.srclen - r.i;
  int32_t len;
  uint32_t off;
  if ((int32_t{2} << n) <= room) [[likely]] {  // every length with this prefix fits
    const uint32_t f = ReadField(r.src, q, n + width);
    len = static_cast<int32_t>((1u << n) + (f >> width) + 1);
    off = f & ((1u << width) - 1);
    q += static_cast<uint32_t>(n + width);
  } else {
    len = static_cast<int32_t>((1u << n) + ReadField(r.src, q, n) + 1);
    q += static_cast<uint32_t>(n);
    if (len > room) {
      r.p = q;
      return false;
    }
    off = ReadField(r.src, q, width);
    q += static_cast<uint32_t>(width);
  }
  r.p = q;
  if (off >= static_cast<uint32_t>(r.i)) return false;
  CopyMatch(r.dst, r.i, static_cast<int32_t>(off), len);
  r.i += len;
  return true;
}

// Tokens while kWideWindow <= i <= limit, where every token holds the two
// bytes at its start, so they are loaded before the flag is known, and
// positions take Width bits: the width is a constant of the loop, so the
// next token's fields do not wait on this one's length, and the shifts and
// masks by it are immediates. Returns false at a breach.
template <int32_t Width>
bool DecodeWideAt(TokenReader& r, int32_t limit) {
  TokenReader t = r;  // in registers for the loop
  bool ok = true;
  do {
    const uint32_t sh = t.p & 7;
    const uint32_t x = kelp::LoadBe16(t.src + (t.p >> 3)) << (16 + sh);
    if (x < 0x8000'0000u) {
      t.dst[t.i++] = static_cast<uint8_t>(x >> 23);
      t.p += 9;
    } else if (!DecodeMatch(t, x, 16 - static_cast<int32_t>(sh), Width)) {
      ok = false;
      break;
    }
  } while (t.i <= limit);
  r.p = t.p;
  r.i = t.i;
  return ok;
}

// The widths of the wide part: from kWideWindow bytes produced to 65536.
constexpr int32_t kFirstWideWidth = std::bit_width(static_cast<uint32_t>(kWideWindow - 1));
constexpr int32_t kLastWideWidth = 16;
static_assert(std::bit_width(static_cast<uint32_t>(_MAX_WINDOW_SIZE - kShortRoom - 1)) <= kLastWideWidth);
using WideLoop = bool (*)(TokenReader&, int32_t);

template <int32_t... K>
constexpr std::array<WideLoop, sizeof...(K)> MakeWideLoops(std::integer_sequence<int32_t, K...>) {
  return {&DecodeWideAt<kFirstWideWidth + K>...};
}
constexpr std::array<WideLoop, kLastWideWidth - kFirstWideWidth + 1> kWideLoops =
    MakeWideLoops(std::make_integer_sequence<int32_t, kLastWideWidth - kFirstWideWidth + 1>{});

// Tokens while kWideWindow <= i <= wideEnd, each stretch of one position
// width by its own loop. Returns false at a breach.
bool DecodeWide(TokenReader& r, int32_t wideEnd) {
  while (r.i <= wideEnd) {
    const int32_t width = PositionWidth(r.i);
    const int32_t widthEnd = int32_t{1} << width;  // the largest i that takes `width` bits
    if (!kWideLoops[static_cast<size_t>(width - kFirstWideWidth)](r, std::min(widthEnd, wideEnd))) {
      return false;
    }
  }
  return true;
}

// One token near the ends, where a token may be shorter than 9 bits: the
// byte after the flag's is loaded only for a literal. Returns false at a
// breach.
bool DecodeNearEnd(TokenReader& r) {
  const uint8_t* s = r.src + (r.p >> 3);
  const uint32_t sh = r.p & 7;
  uint32_t x = static_cast<uint32_t>(s[0]) << (24 + sh);
  if (x >= 0x8000'0000u) {
    if (r.i == 0) {  // no byte before it: no width for the position
      r.p += 1;
      return false;
    }
    return DecodeMatch(r, x, 8 - static_cast<int32_t>(sh), PositionWidth(r.i));
  }
  x |= static_cast<uint32_t>(s[1]) << (16 + sh);
  r.dst[r.i++] = static_cast<uint8_t>(x >> 23);
  r.p += 9;
  return true;
}

}  // namespace

int32_t CCompressLZ77::Decompress(uint8_t* dst, int32_t srclen, const uint8_t* src) {
  nBytePos = 0;
  nBitPos = 0;
  pWndBase = dst;
  nWndSize = 0;
  if (srclen > _MAX_WINDOW_SIZE) return 0;
  if (srclen <= 0) return 1;

  TokenReader r{dst, src, srclen};
  const int32_t wideEnd = srclen - kShortRoom;  // last i with room for any short match
  bool ok = true;
  while (ok && r.i < srclen) {
    ok = r.i >= kWideWindow && r.i <= wideEnd ? DecodeWide(r, wideEnd) : DecodeNearEnd(r);
  }
  nWndSize = r.i;
  nBytePos = static_cast<int32_t>(r.p >> 3);
  nBitPos = static_cast<int32_t>(r.p & 7);
  return ok ? 1 : 0;
}
