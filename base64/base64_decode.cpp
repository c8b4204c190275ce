// Base64Decode: the per-character state machine of decode_step.h, with
// faster loops wherever they give the same result.
//
// At the start of a group (nPhase 0) with no "=" pending, whole groups of
// four data characters decode to three bytes exactly as four steps of the
// state machine would, and whitespace between groups changes nothing. So
// there the call takes whole groups in bulk, skipping whitespace between
// them: on a vector path its loops (whole lines of our text, then runs of
// blocks), on the portable path whole lines (eight groups a step where
// registers are 64 bits wide) and then runs of four groups a step, by the
// pair table; single groups after either. Everything else
// ("=", invalid bytes, a group split by whitespace or by the end of the
// call) goes one character at a time until the state machine is back at
// the start of a group with nothing pending.
#include <kelp/base64.h>
#include "common/memory_access.h"
#include "base64_alphabet.h"
#include "base64_char_class.h"
#include "base64_kernels.h"
#include "base64_pair_values.h"
#include "decode_step.h"

namespace kelp::base64 {
namespace {

// A run of whole groups: where it stands, and the last group it took
// (null: none yet), whose third character sets chBits.
struct GroupRun {
  const uint8_t* p;
  uint8_t* out;
  const uint8_t* lastGroup;
};

// What the last group's third character leaves in chBits: its low two
// bits, high (the fourth character's step leaves chBits alone).
inline uint32_t BitsAfterGroup(const uint8_t* group) {
  return (static_cast<uint32_t>(Base64CharClass[group[2]]) & 0x03) << 6;
}

// A group's three bytes (its 24-bit value, first byte highest).
inline void PutGroup(uint8_t* out, uint32_t group) {
  out[0] = static_cast<uint8_t>(group >> 16);
  out[1] = static_cast<uint8_t>(group >> 8);
  out[2] = static_cast<uint8_t>(group);
}

// Four groups' twelve bytes in three 4-byte stores, each word's highest byte
// first.
inline void PutFourGroups(uint8_t* out, uint32_t g0, uint32_t g1, uint32_t g2, uint32_t g3) {
  StoreBe32(out, g0 << 8 | g1 >> 16);
  StoreBe32(out + 4, g1 << 16 | g2 >> 8);
  StoreBe32(out + 8, g2 << 24 | g3);
}

// Whether a line of our text ends at p: CR LF.
inline bool IsLineBreak(const uint8_t* p) { return p[0] == '\r' && p[1] == '\n'; }

// The vector loops of the active path, or null.
struct VectorLoops {
  DecodeLinesFn lines;
  DecodeBlocksFn blocks;
};

// Whole lines of our text, then a run of clean blocks. The lines loop is
// called only where a line ends in CR LF, which a call that begins
// elsewhere in a line spares.
inline GroupRun DecodeVectorRuns(GroupRun r, const uint8_t* end, VectorLoops loops) {
  if (loops.lines != nullptr && end - r.p >= static_cast<ptrdiff_t>(kLineChars) && IsLineBreak(r.p + kLineWidth)) {
    size_t n = loops.lines(r.p, static_cast<size_t>(end - r.p), r.out);
    if (n != 0) {
      size_t partial = n % kLineChars;  // groups of a line that is not whole
      r.p += n;
      r.out += kLineBytes * (n / kLineChars) + partial / 4 * 3;
      r.lastGroup = partial != 0 ? r.p - 4 : r.p - 6;  // a line ends with its last group and CR LF
    }
  }
  if (loops.blocks != nullptr && end - r.p >= 16) {
    size_t n = loops.blocks(r.p, static_cast<size_t>(end - r.p), r.out);
    if (n != 0) {
      r.p += n;
      r.out += n / 4 * 3;
      r.lastGroup = r.p - 4;
    }
  }
  return r;
}

// Eight groups' 24 bytes in three 8-byte stores, each word's highest byte
// first.
inline void PutEightGroups(uint8_t* out, const uint32_t (&g)[8]) {
  StoreBe64(out, uint64_t{g[0]} << 40 | uint64_t{g[1]} << 16 | g[2] >> 8);
  StoreBe64(out + 8, uint64_t{g[2]} << 56 | uint64_t{g[3]} << 32 | uint64_t{g[4]} << 8 | g[5] >> 16);
  StoreBe64(out + 16, uint64_t{g[5]} << 48 | uint64_t{g[6]} << 24 | g[7]);
}

// Whether the machine's registers hold 64 bits: where they hold 32, the
// eight-group steps' 8-byte words cost more than they save.
constexpr bool kWideWords = sizeof(void*) >= 8;

// Eight groups (32 characters) at r.p, taken when all of them are clean;
// false, and nothing written, when any is not.
inline bool TakeEightGroups(GroupRun& r) {
  int32_t v[8];
  for (int i = 0; i < 8; ++i) v[i] = GroupOfPairs(PairValue(r.p + 4 * i), PairValue(r.p + 4 * i + 2));
  if ((v[0] | v[1] | v[2] | v[3] | v[4] | v[5] | v[6] | v[7]) < 0) return false;
  uint32_t g[8];
  for (int i = 0; i < 8; ++i) g[i] = static_cast<uint32_t>(v[i]);
  PutEightGroups(r.out, g);
  r.p += 32;
  r.out += 24;
  return true;
}

// Four groups (16 characters) a step while all of them are clean; the
// clean groups of the step that is not are left to DecodeSingleGroups
// (taking them here, by which of the four is not, costs more in calls
// that stop at a line break).
inline GroupRun DecodeGroupsByFour(GroupRun r, const uint8_t* end) {
  const uint8_t* p = r.p;
  uint8_t* out = r.out;
  while (end - p >= 16) {
    int32_t g0 = GroupOfPairs(PairValue(p), PairValue(p + 2));
    int32_t g1 = GroupOfPairs(PairValue(p + 4), PairValue(p + 6));
    int32_t g2 = GroupOfPairs(PairValue(p + 8), PairValue(p + 10));
    int32_t g3 = GroupOfPairs(PairValue(p + 12), PairValue(p + 14));
    if ((g0 | g1 | g2 | g3) < 0) break;
    PutFourGroups(out, static_cast<uint32_t>(g0), static_cast<uint32_t>(g1), static_cast<uint32_t>(g2),
                  static_cast<uint32_t>(g3));
    p += 16;
    out += 12;
  }
  if (p != r.p) r.lastGroup = p - 4;
  r.p = p;
  r.out = out;
  return r;
}

// Single groups while they are whole and clean.
inline GroupRun DecodeSingleGroups(GroupRun r, const uint8_t* end) {
  while (end - r.p >= 4) {
    int32_t g = GroupOfPairs(PairValue(r.p), PairValue(r.p + 2));
    if (g < 0) break;
    PutGroup(r.out, static_cast<uint32_t>(g));
    r.lastGroup = r.p;
    r.p += 4;
    r.out += 3;
  }
  return r;
}

// Whole lines of our text, 68 data characters and CR LF each, by groups
// as above; ends where a line holds a character other than data, its
// clean groups taken.
inline GroupRun DecodeLines(GroupRun r, const uint8_t* end) {
  constexpr ptrdiff_t kWidth = kLineWidth;
  while (end - r.p >= kWidth + 2 && IsLineBreak(r.p + kWidth)) {
    const uint8_t* lineEnd = r.p + kWidth;
    // A clean line is two steps of eight groups and one group; a line that
    // is not clean, or any line on a 32-bit machine, gives its clean groups
    // by four and singly.
    if (kWideWords && TakeEightGroups(r) && TakeEightGroups(r)) {
      r.lastGroup = r.p - 4;
      r = DecodeSingleGroups(r, lineEnd);
    } else {
      if (r.p != lineEnd - kWidth) r.lastGroup = r.p - 4;
      r = DecodeSingleGroups(DecodeGroupsByFour(r, lineEnd), lineEnd);
    }
    if (r.p != lineEnd) break;
    r.p += 2;
  }
  return r;
}

inline const uint8_t* SkipWhitespace(const uint8_t* p, const uint8_t* end) {
  while (p != end && Base64CharClass[*p] == CharClassWhitespace) ++p;
  return p;
}

// Whole groups from the start of a group with nothing pending, and the
// whitespace between them; stops at the first character that needs the
// state machine (or at the end).
GroupRun DecodeWholeGroups(const uint8_t* p, const uint8_t* end, uint8_t* out, VectorLoops loops) {
  GroupRun r{p, out, nullptr};
  for (;;) {
    if (loops.blocks != nullptr) {
      // What the vector loops leave is shorter than a block, or not clean.
      r = DecodeVectorRuns(r, end, loops);
    } else {
      r = DecodeGroupsByFour(DecodeLines(r, end), end);
    }
    r = DecodeSingleGroups(r, end);
    const uint8_t* from = r.p;
    r.p = SkipWhitespace(r.p, end);
    if (r.p == from) return r;
  }
}

// The text of a call with len > 0: whole groups in bulk wherever the state
// machine stands at a clean group start, the state machine elsewhere.
uint8_t* DecodeText(DecodeRegisters& r, const uint8_t* p, const uint8_t* end, uint8_t* out) {
  // Copies: stores through `out` may alias anything a reference points to.
  const Base64Kernels& kernels = ActiveBase64Kernels();
  const VectorLoops loops{kernels.decodeLines, kernels.decodeBlocks};
  for (;;) {
    if (AtCleanGroupStart(r)) {
      GroupRun run = DecodeWholeGroups(p, end, out, loops);
      p = run.p;
      out = run.out;
      if (run.lastGroup != nullptr) r.bits = BitsAfterGroup(run.lastGroup);
      if (p == end) return out;
    }
    do {
      out = DecodeCharacter(r, *p++, out);
    } while (p != end && !AtCleanGroupStart(r));
    if (p == end) return out;
  }
}

// The per-character path for the whole text.
uint8_t* DecodeTextByCharacter(DecodeRegisters& r, const uint8_t* p, const uint8_t* end, uint8_t* out) {
  for (; p != end; ++p) out = DecodeCharacter(r, *p, out);
  return out;
}

// A call around either way of decoding its text: the record in, the
// end-of-stream errors or the text, the record out.
template <uint8_t* (*decodeText)(DecodeRegisters&, const uint8_t*, const uint8_t*, uint8_t*)>
inline int32_t DecodeCall(const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state,
                          int32_t* errors) {
  if (len < 0) {  // refused: nothing is read or written
    *errors = 0;
    return 0;
  }
  DecodeRegisters r = LoadRegisters(*state);
  uint8_t* out = dst;
  if (len == 0) {
    r.errors = EndOfStreamErrors(r.phase, r.pad);
  } else {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(src);
    out = decodeText(r, p, p + len, dst);
  }
  StoreRegisters(r, state, errors);
  return static_cast<int32_t>(out - dst);
}

}  // namespace

int32_t Base64DecodeByCharacter(const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state,
                                int32_t* errors) {
  return DecodeCall<DecodeTextByCharacter>(src, len, dst, state, errors);
}

}  // namespace kelp::base64

int32_t Base64Decode(const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state, int32_t* errors) {
  return kelp::base64::DecodeCall<kelp::base64::DecodeText>(src, len, dst, state, errors);
}
