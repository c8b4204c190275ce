// Base64 decoding with SSSE3: 16 alphabet characters -> 12 bytes a step,
// and whole lines of our text. Only these functions are compiled for SSSE3.
#include "base64_kernels.h"

#if defined(KELP_BASE64_X86)
#define KELP_BASE64_TARGET KELP_TARGET("ssse3")
#include "decode_steps_128.h"

namespace kelp::base64 {

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeBlocksSsse3(const uint8_t* src, size_t len,
                                                                      uint8_t* out) {
  size_t done = 0;
  for (; len - done >= 16 && DecodeStep128(src + done, out); done += 16) out += 12;
  return done;
}

KELP_BASE64_REALIGN_STACK KELP_BASE64_TARGET size_t DecodeLinesSsse3(const uint8_t* src, size_t len,
                                                                     uint8_t* out) {
  const uint8_t* const start = src;
  // Where a line stops being clean: the characters taken, its clean groups
  // up to `taken` included.
  auto stop = [&](size_t taken) { return static_cast<size_t>(src - start) + taken; };
  for (; len >= kLineChars && IsLineBreak(src + 68); src += kLineChars, len -= kLineChars, out += kLineBytes) {
    // Characters 0-31 and 36-67 in four steps, each checked and decoded in
    // one pass, and the group between them by the scalar tables (which run
    // beside the vector steps). A step is stored as 16 bytes only once the
    // next one is known clean (its last 4 bytes are the next one's to
    // rewrite); before a character outside the alphabet, exactly its 12.
    const uint32_t mid = Group(src + 32);
    __m128i in = Load128(src), sums = ClassSums(in, HiNibbles(in));
    if (!AllInAlphabet(sums)) break;
    __m128i done = DecodeValues(in, sums);
    in = Load128(src + 16), sums = ClassSums(in, HiNibbles(in));
    if (!AllInAlphabet(sums)) {
      Store12(out, done);
      return stop(16);
    }
    Store16(out, done);
    done = DecodeValues(in, sums);
    if (mid & kNotData) {
      Store12(out + 12, done);
      return stop(32);
    }
    // The 16 bytes at 12 reach the first byte of characters 36-51's.
    in = Load128(src + 36), sums = ClassSums(in, HiNibbles(in));
    if (!AllInAlphabet(sums)) {
      Store12(out + 12, done);
      Put3(out + 24, mid);
      return stop(36);
    }
    Store16(out + 12, done);
    StoreLe32(out + 24, mid);  // its fourth byte is rewritten next
    done = DecodeValues(in, sums);
    in = Load128(src + 52), sums = ClassSums(in, HiNibbles(in));
    if (!AllInAlphabet(sums)) {
      Store12(out + 27, done);
      return stop(52);
    }
    Store16(out + 27, done);
    Store12(out + 39, DecodeValues(in, sums));
  }
  return static_cast<size_t>(src - start);
}

}  // namespace kelp::base64
#endif
