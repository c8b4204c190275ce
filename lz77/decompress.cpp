// Decompress: tokens read until srclen bytes are produced; the output is its
// own window. See kelp/lz77.h for what a corrupt stream does.
//
// The stream is read straight from src at a bit position, and only the
// bytes that hold bits of the token being decoded are loaded: a literal
// token (9 bits) always spans exactly the byte of its flag and the next one,
// and the fields of a match are loaded once the length prefix has told how
// far the token reaches.
//
// The middle of the stream, where every token holds its first two bytes
// and every match fits, goes through one of two loops (decode_loops.h);
// each build uses the one that suits its registers.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <type_traits>
#include <utility>

#include <kelp/lz77.h>
#include "common/compiler.h"
#include "common/memory_access.h"
#include "lz77/decode_loops.h"
#include "lz77/match_copy.h"

namespace kelp::lz77 {
namespace {

// How the copies of the general decoder and the word loop go (see
// match_copy.h): as the build's middle loop does its own.
constexpr bool kOneInFlight = kBuildMiddleLoop == MiddleLoop::kFewRegisters;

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
  CopyMatch<kOneInFlight>(r.dst + r.i, r.dst + off, static_cast<size_t>(len));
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

// Out of line, for the rare match that a middle loop leaves to the general
// decoder: a long prefix, a length that may not fit.
KELP_NOINLINE bool DecodeMatchApart(TokenReader& r, uint32_t x, int32_t valid, int32_t width) {
  return DecodeMatch(r, x, valid, width);
}

// A middle loop takes a match the short way while its prefix has at most
// kMiddlePrefix one-bits (L <= 256): the prefix then ends within the token's
// first two bytes, and its fields, at most 7 + 16 bits, lie with the bits
// of their last byte after them in one 32-bit word. The loops stop
// kMiddleRoom bytes before the end, so that every such length fits.
constexpr uint32_t kMiddlePrefix = 7;
constexpr int32_t kMiddleRoom = int32_t{2} << kMiddlePrefix;

// For a prefix of n one-bits: the shortest length, 2^n + 1, and the mask
// of the n-bit field added to it. Loaded, not shifted into being: a shift
// by a register needs ecx on i686, which the loop's own shifts hold.
struct LengthBase {
  uint32_t base[kMiddlePrefix + 1];
  uint32_t mask[kMiddlePrefix + 1];
};
constexpr LengthBase kLengthBase = [] {
  LengthBase t{};
  for (uint32_t n = 0; n <= kMiddlePrefix; ++n) {
    t.base[n] = (1u << n) + 1;
    t.mask[n] = (1u << n) - 1;
  }
  return t;
}();

// Where a middle loop keeps its place in the stream: a bit position, one
// register, for a machine that has few ...
class BitPosition {
 public:
  BitPosition(const uint8_t* src, uint32_t pos) : src_(src), p_(pos) {}
  const uint8_t* Here() const { return src_ + (p_ >> 3); }
  uint32_t Bit() const { return p_ & 7; }
  // The byte that holds the bit k bits on, and the bits of it after that one.
  const uint8_t* ByteOf(uint32_t k) const { return src_ + ((p_ + k) >> 3); }
  uint32_t BitsAfter(uint32_t k) const { return ~(p_ + k) & 7; }
  void Skip(uint32_t k) { p_ += k; }
  uint32_t Pos() const { return p_; }

 private:
  const uint8_t* src_;
  uint32_t p_;
};

// ... or a byte pointer and a bit offset below 8 in it, which spares the
// shift to the byte on every load.
class BytePointer {
 public:
  BytePointer(const uint8_t* src, uint32_t pos) : src_(src), s_(src + (pos >> 3)), b_(pos & 7) {}
  const uint8_t* Here() const { return s_; }
  uint32_t Bit() const { return b_; }
  const uint8_t* ByteOf(uint32_t k) const { return s_ + ((b_ + k) >> 3); }
  uint32_t BitsAfter(uint32_t k) const { return ~(b_ + k) & 7; }
  void Skip(uint32_t k) {
    b_ += k;
    s_ += b_ >> 3;
    b_ &= 7;
  }
  uint32_t Pos() const { return static_cast<uint32_t>(s_ - src_) * 8 + b_; }

 private:
  const uint8_t* src_;
  const uint8_t* s_;
  uint32_t b_;
};

// Tokens while kWideWindow <= i <= limit <= srclen - kMiddleRoom, with
// r.p >= 16 (the two bytes before a token's first byte are in the stream),
// positions of Width bits. Every load ends at a byte of the token being
// read: the first, of 32 bits, at its second byte; for a match with a short
// prefix, the one word that holds both fields, at its last byte. Returns
// false at a breach.
template <int32_t Width, MiddleLoop kLoop>
bool DecodeMiddleAt(TokenReader& r, int32_t limit) {
  static_assert(Width >= 7 && Width <= 16);
  constexpr bool kFew = kLoop == MiddleLoop::kFewRegisters;
  using Cursor = std::conditional_t<kFew, BitPosition, BytePointer>;
  uint8_t* const dst = r.dst;
  Cursor c(r.src, r.p);
  uint8_t* o = dst + r.i;
  uint8_t* const oLimit = dst + limit;
  bool ok = true;
  do {
    // The token's first 16 - Bit() bits, the bits before them shifted out.
    const uint32_t x = kelp::LoadBe32(c.Here() - 2) << (16 + c.Bit());
    if (x < 0x8000'0000u) {
      *o++ = static_cast<uint8_t>(x >> 23);
      c.Skip(9);
      continue;
    }
    const auto n = static_cast<uint32_t>(std::countl_one(x << 1));
    if (n > kMiddlePrefix) [[unlikely]] {
      TokenReader t{dst, r.src, r.srclen, c.Pos(), static_cast<int32_t>(o - dst)};
      ok = DecodeMatchApart(t, x, 16 - static_cast<int32_t>(c.Bit()), Width);
      c = Cursor(r.src, t.p);
      o = dst + t.i;
      if (!ok) break;
      continue;
    }
    // k: the token's last bit, counted from its first. The word that ends
    // with its byte holds the two fields, n + Width bits, at its bottom.
    const uint32_t k = 2 * n + 1 + static_cast<uint32_t>(Width);
    const uint32_t f = kelp::LoadBe32(c.ByteOf(k) - 3) >> c.BitsAfter(k);
    const uint32_t len = kLengthBase.base[n] + ((f >> Width) & kLengthBase.mask[n]);
    const uint32_t off = f & ((1u << Width) - 1);
    c.Skip(k + 1);
    if (off >= static_cast<uint32_t>(o - dst)) {
      ok = false;
      break;
    }
    CopyMatch<kFew>(o, dst + off, len);
    o += len;
  } while (o <= oLimit);
  r.p = c.Pos();
  r.i = static_cast<int32_t>(o - dst);
  return ok;
}

// The widths of the wide part: from kWideWindow bytes produced to 65536.
constexpr int32_t kFirstWideWidth = std::bit_width(static_cast<uint32_t>(kWideWindow - 1));
constexpr int32_t kLastWideWidth = 16;
static_assert(std::bit_width(static_cast<uint32_t>(_MAX_WINDOW_SIZE - kShortRoom - 1)) <= kLastWideWidth);
constexpr size_t kWideWidths = kLastWideWidth - kFirstWideWidth + 1;
using WideLoop = bool (*)(TokenReader&, int32_t);
using WideLoops = std::array<WideLoop, kWideWidths>;

template <template <int32_t> class Loop, int32_t... K>
constexpr WideLoops MakeWideLoops(std::integer_sequence<int32_t, K...>) {
  return {&Loop<kFirstWideWidth + K>::Run...};
}
template <int32_t Width>
struct WordLoop {
  static bool Run(TokenReader& r, int32_t limit) { return DecodeWideAt<Width>(r, limit); }
};
template <MiddleLoop kLoop>
struct Middle {
  template <int32_t Width>
  struct Loop {
    static bool Run(TokenReader& r, int32_t limit) { return DecodeMiddleAt<Width, kLoop>(r, limit); }
  };
};
constexpr auto kWidths = std::make_integer_sequence<int32_t, kWideWidths>{};
constexpr WideLoops kWordLoops = MakeWideLoops<WordLoop>(kWidths);
constexpr WideLoops kManyRegisterLoops = MakeWideLoops<Middle<MiddleLoop::kManyRegisters>::Loop>(kWidths);
constexpr WideLoops kFewRegisterLoops = MakeWideLoops<Middle<MiddleLoop::kFewRegisters>::Loop>(kWidths);

// Tokens while kWideWindow <= i <= wideEnd, each stretch of one position
// width by its own loop. Returns false at a breach.
bool DecodeWide(TokenReader& r, int32_t wideEnd, const WideLoops& loops) {
  while (r.i <= wideEnd) {
    const int32_t width = PositionWidth(r.i);
    const int32_t widthEnd = int32_t{1} << width;  // the largest i that takes `width` bits
    if (!loops[static_cast<size_t>(width - kFirstWideWidth)](r, std::min(widthEnd, wideEnd))) {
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

DecodeEnd DecodeTokens(uint8_t* dst, int32_t srclen, const uint8_t* src, MiddleLoop loop) {
  TokenReader r{dst, src, srclen};
  const int32_t wideEnd = srclen - kShortRoom;  // last i with room for any short match
  const int32_t middleEnd = srclen - kMiddleRoom;
  const WideLoops& middle = loop == MiddleLoop::kFewRegisters ? kFewRegisterLoops : kManyRegisterLoops;
  bool ok = true;
  while (ok && r.i < srclen) {
    if (r.i >= kWideWindow && r.i <= middleEnd && r.p >= 16) {
      ok = DecodeWide(r, middleEnd, middle);
    } else if (r.i >= kWideWindow && r.i <= wideEnd) {
      ok = DecodeWide(r, wideEnd, kWordLoops);
    } else {
      ok = DecodeNearEnd(r);
    }
  }
  return {ok ? 1 : 0, r.i, r.p};
}

}  // namespace kelp::lz77

int32_t CCompressLZ77::Decompress(uint8_t* dst, int32_t srclen, const uint8_t* src) {
  using namespace kelp::lz77;
  nBytePos = 0;
  nBitPos = 0;
  pWndBase = dst;
  nWndSize = 0;
  if (srclen > _MAX_WINDOW_SIZE) return 0;
  if (srclen <= 0) return 1;

  const DecodeEnd end = DecodeTokens(dst, srclen, src, kBuildMiddleLoop);
  nWndSize = end.produced;
  nBytePos = static_cast<int32_t>(end.bitPos >> 3);
  nBitPos = static_cast<int32_t>(end.bitPos & 7);
  return end.result;
}
