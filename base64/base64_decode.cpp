// Base64Decode: a per-character state machine over Base64CharClass, with a
// fast path for the common case.
//
// At the start of a group (nPhase 0) with no "=" pending, four data
// characters in a row decode to three bytes exactly as four steps of the
// state machine would: one lookup per character in tables that hold the
// 6-bit value already shifted into place, and a flag bit for every byte that
// is not a data character. Whitespace between groups is skipped there too.
// Everything else ("=", invalid bytes, a group split by whitespace or by the
// end of the call) takes the per-character path, which carries on until the
// fast path applies again.
#include <array>

#include <kelp/base64.h>
#include "common/memory_access.h"
#include "base64_char_class.h"
#include "base64_group_tables.h"
#include "base64_kernels.h"

namespace kelp::base64 {
namespace {

// The bytes of two groups, the low byte first.
inline void Put6(uint8_t* out, uint32_t x, uint32_t y) { StoreLeBytes<6>(out, x | (uint64_t{y} << 24)); }

// What the third character's step leaves in chBits: its low two bits, high.
inline uint32_t BitsAfter(uint32_t group) { return (group >> 16) & 0xC0; }

// The same from the group's third character itself.
inline uint32_t ThirdCharBits(uint8_t c) { return (static_cast<uint32_t>(Base64CharClass[c]) & 0x03) << 6; }

// Errors of an end-of-stream call, by the phase the stream stopped in
// (pad is at most INT32_MAX, so none of these wraps).
uint32_t EndOfStreamErrors(int32_t phase, uint32_t pad) {
  switch (phase) {
    case 0: return pad;
    case 1: return pad + 1;
    case 2: return pad >= 2 ? pad - 2 : 2 - pad;
    case 3: return pad >= 1 ? pad - 1 : 1 - pad;
    default: return 0;  // a record that was not zeroed
  }
}

// A count as the record and the result hold it: INT32_MAX once it gets there.
inline int32_t Saturated(uint64_t count) {
  return count < INT32_MAX ? static_cast<int32_t>(count) : INT32_MAX;
}

}  // namespace
}  // namespace kelp::base64

int32_t Base64Decode(const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state,
                     int32_t* errors) {
  using namespace kelp::base64;
  if (len < 0) {  // refused: nothing is read or written
    *errors = 0;
    return 0;
  }
  // pad starts at most INT32_MAX (a record that was not zeroed may hold a
  // negative count, taken as none) and each character adds at most 1 to
  // pad + err, so neither wraps within a call; both saturate when stored.
  int32_t phase = state->nPhase;
  uint32_t pad = state->nPadCount > 0 ? static_cast<uint32_t>(state->nPadCount) : 0;
  uint32_t bits = state->chBits;
  uint32_t err = 0;
  uint8_t* out = dst;

  if (len == 0) {
    err = EndOfStreamErrors(phase, pad);
  } else {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
    const uint8_t* const end = p + len;
    // A copy: stores through `out` may alias anything a reference points to.
    const Base64Kernels kernels = ActiveBase64Kernels();
    for (;;) {
      if (phase == 0 && pad == 0) {
        // The vector loops: whole lines of our text, then clean runs. Each
        // leaves chBits as its last group's third character does.
        auto vectorRuns = [&] {
          if (kernels.decodeLines != nullptr && end - p >= static_cast<ptrdiff_t>(kLineChars)) {
            size_t lines = kernels.decodeLines(p, static_cast<size_t>(end - p), out);
            if (lines != 0) {
              p += kLineChars * lines;
              out += kLineBytes * lines;
              bits = ThirdCharBits(p[-4]);
            }
          }
          if (kernels.decodeBlocks != nullptr && end - p >= 16) {
            size_t n = kernels.decodeBlocks(p, static_cast<size_t>(end - p), out);
            if (n != 0) {
              p += n;
              out += n / 4 * 3;
              bits = ThirdCharBits(p[-2]);
            }
          }
        };
        vectorRuns();
        // Two groups a step while eight characters are left. When the
        // second group holds a non-data character, the first is still
        // taken; whitespace between groups (a line break) is skipped here,
        // which is all the per-character path would do with it.
        while (end - p >= 8) {
          uint32_t x = Group(p);
          uint32_t y = Group(p + 4);
          if (((x | y) & kNotData) == 0) {
            Put6(out, x, y);
            out += 6;
            p += 8;
            bits = BitsAfter(y);
            continue;
          }
          if ((x & kNotData) == 0) {
            Put3(out, x);
            out += 3;
            p += 4;
            bits = BitsAfter(x);
          }
          const uint8_t* from = p;
          while (p != end && Base64CharClass[*p] == CharClassWhitespace) ++p;
          if (p == from) break;
          vectorRuns();
        }
        while (end - p >= 4) {
          uint32_t x = Group(p);
          if (x & kNotData) break;
          Put3(out, x);
          out += 3;
          p += 4;
          bits = BitsAfter(x);
        }
      }
      if (p == end) break;

      int32_t k = Base64CharClass[*p++];
      if (k >= 0) {
        err += pad;  // every "=" followed by more data is misplaced
        pad = 0;
        uint32_t v = static_cast<uint32_t>(k);
        switch (phase) {
          case 0:
            bits = v << 2;
            phase = 1;
            break;
          case 1:
            *out++ = static_cast<uint8_t>(bits | (v >> 4));
            bits = (v & 0x0F) << 4;
            phase = 2;
            break;
          case 2:
            *out++ = static_cast<uint8_t>(bits | (v >> 2));
            bits = (v & 0x03) << 6;
            phase = 3;
            break;
          case 3:
            *out++ = static_cast<uint8_t>(bits | v);
            phase = 0;
            break;
          default:  // a record that was not zeroed: no step applies
            break;
        }
      } else if (k == CharClassPad) {
        ++pad;
      } else if (k == CharClassInvalid) {
        ++err;
      }
      // CharClassWhitespace: skipped
    }
  }

  state->nPhase = static_cast<int16_t>(phase);
  state->nPadCount = Saturated(pad);
  state->chBits = static_cast<uint8_t>(bits);
  // A total below 0 (a record that was not zeroed) counts as none.
  const uint64_t total = state->nErrorTotal > 0 ? static_cast<uint64_t>(state->nErrorTotal) : 0;
  state->nErrorTotal = Saturated(total + err);
  *errors = Saturated(err);
  return static_cast<int32_t>(out - dst);
}
