// Base64Encode: 3 input bytes -> 4 characters, CR LF before a group when
// the line already holds exactly 68 characters.
//
// Whole runs of groups between line breaks are written with a table of
// character pairs indexed by 12 bits, two lookups per group, each pair
// stored as it is looked up. When the active path has vector loops, whole
// lines behind a break, and runs of four groups, go to them. The
// line-break test is kept exact for any nLineLen the record holds: a break
// falls before the group at which nLineLen, counting up by 4 in its 16-bit
// field, equals 68; a value that never gets there (one not a multiple of 4)
// never breaks.
#include <array>

#include <kelp/base64.h>
#include "common/compiler.h"
#include "common/memory_access.h"
#include "base64_alphabet.h"
#include "base64_kernels.h"
#include "base64_pairs.h"

namespace kelp::base64 {
namespace {

// The four characters of a 24-bit group: two pairs stored as they are
// looked up, with no shifting them together.
// (A pair holds its first character in the low byte.)
inline void PutPairs(char* out, uint32_t g) {
  StoreLe16(out, kBase64Pairs[g >> 12]);
  StoreLe16(out + 2, kBase64Pairs[g & 0xFFF]);
}

// One group: 3 bytes -> 4 characters.
inline char* PutGroup(char* out, const uint8_t* src) {
  PutPairs(out, static_cast<uint32_t>(LoadBeBytes<3>(src)));
  return out + 4;
}

// n groups from src, no line breaks: four groups (12 bytes -> 16
// characters) a step, then two, then one.
inline char* PutGroups(char* out, const uint8_t* src, uint32_t n) {
  for (; n >= 4; n -= 4, src += 12, out += 16) {
    uint64_t hi = LoadBeBytes<8>(src);
    uint32_t lo = static_cast<uint32_t>(LoadBeBytes<4>(src + 8));
    uint32_t g0 = static_cast<uint32_t>(hi >> 40);
    uint32_t g1 = static_cast<uint32_t>(hi >> 16) & 0xFFFFFF;
    uint32_t g2 = (static_cast<uint32_t>(hi & 0xFFFF) << 8) | (lo >> 24);
    uint32_t g3 = lo & 0xFFFFFF;
    PutPairs(out, g0);
    PutPairs(out + 4, g1);
    PutPairs(out + 8, g2);
    PutPairs(out + 12, g3);
  }
  if (n >= 2) {
    uint64_t v = LoadBeBytes<6>(src);
    PutPairs(out, static_cast<uint32_t>(v >> 24));
    PutPairs(out + 4, static_cast<uint32_t>(v) & 0xFFFFFF);
    n -= 2;
    src += 6;
    out += 8;
  }
  if (n != 0) out = PutGroup(out, src);
  return out;
}

// Whole lines, each CR LF and then the 68 characters of the next 51 bytes:
// the text that follows a full line.
KELP_NOINLINE char* PutLines(char* out, const uint8_t* src, size_t lines) {
  for (; lines != 0; --lines, src += kLineBytes) {
    out[0] = '\r';
    out[1] = '\n';
    out = PutGroups(out + 2, src, kGroupsPerLine);
  }
  return out;
}

constexpr uint32_t kNever = UINT32_MAX;

// The output line as the record describes it.
class LineWriter {
 public:
  LineWriter(char* out, int16_t lineLen, const Base64Kernels& kernels)
      : out_(out), line_(static_cast<uint16_t>(lineLen)), kernels_(kernels) {
    uint16_t distance = static_cast<uint16_t>(kLineWidth - line_);
    room_ = (distance % 4 == 0) ? distance / 4u : kNever;
  }

  // Writes n groups from src, each preceded by CR LF when its line is full.
  void Groups(const uint8_t* src, uint32_t n) {
    while (n != 0) {
      if (room_ == 0 && n >= kGroupsPerLine) {
        // Whole lines, each behind its line break; the line is full again
        // after them.
        size_t lines = n / kGroupsPerLine;
        if (kernels_.encodeLines != nullptr) {
          kernels_.encodeLines(src, lines, out_);
          out_ += kLineChars * lines;
        } else {
          out_ = PutLines(out_, src, lines);
        }
        src += kLineBytes * lines;
        n -= static_cast<uint32_t>(kGroupsPerLine * lines);
        continue;
      }
      if (room_ == 0) {
        out_[0] = '\r';
        out_[1] = '\n';
        out_ += 2;
        line_ = 0;
        room_ = kGroupsPerLine;
      }
      uint32_t run = n < room_ ? n : room_;
      uint32_t vector = 0;
      if (kernels_.encodeBlocks != nullptr && run >= 4) {
        vector = static_cast<uint32_t>(kernels_.encodeBlocks(src, 3 * size_t{n}, run, out_));
      }
      out_ = PutGroups(out_ + 4 * vector, src + 3 * vector, run - vector);
      src += 3 * run;
      n -= run;
      if (room_ != kNever) room_ -= run;
      line_ = static_cast<uint16_t>(line_ + 4u * run);
    }
  }

  char* Out() const { return out_; }
  int16_t LineLen() const { return static_cast<int16_t>(line_); }

 private:
  char* out_;
  uint16_t line_;  // nLineLen, with the wrap of its 16-bit field
  uint32_t room_;  // groups before nLineLen equals 68, or kNever
  const Base64Kernels kernels_;  // the active path's loops (a copy: stores through out_ may alias)
};

// No vector loops: the portable path's calls are built with these, so
// that they test for none of them.
constexpr Base64Kernels kNoKernels{nullptr, nullptr, nullptr, nullptr};

// A call of 0 <= len <= Base64EncodeMaxLen with the given loops, made
// into one function per kind of path below.
KELP_ALWAYS_INLINE inline int32_t EncodeCall(const uint8_t* src, int32_t len, char* dst,
                                             Base64EncodeState* state, const Base64Kernels& kernels) {
  // A record that was not zeroed may hold any count; keep the copies below
  // inside chPending whatever it holds.
  int32_t pending = state->nPending;
  if (pending < 0) pending = 0;
  if (pending > 2) pending = 2;
  LineWriter line(dst, state->nLineLen, kernels);

  if (len == 0) {
    if (pending == 0) return 0;
    // The padded last group; the held-over bytes stay in the record.
    state->chPending[2] = 0;
    if (pending == 1) state->chPending[1] = 0;
    const uint8_t group[3] = {state->chPending[0], state->chPending[1], state->chPending[2]};
    line.Groups(group, 1);
    char* end = line.Out();
    end[-1] = '=';
    if (pending == 1) end[-2] = '=';
    state->nLineLen = line.LineLen();
    return static_cast<int32_t>(end - dst);
  }

  const uint8_t* p = src;
  uint32_t left = static_cast<uint32_t>(len);
  if (pending != 0 && left >= 3u - pending) {
    uint32_t take = 3u - pending;
    for (uint32_t i = 0; i < take; ++i) state->chPending[pending + i] = p[i];
    const uint8_t group[3] = {state->chPending[0], state->chPending[1], state->chPending[2]};
    line.Groups(group, 1);
    p += take;
    left -= take;
    pending = 0;
  }
  uint32_t groups = left / 3;
  line.Groups(p, groups);
  p += 3 * groups;
  uint32_t rest = left - 3 * groups;
  for (uint32_t i = 0; i < rest; ++i) state->chPending[pending + i] = p[i];

  state->nPending = static_cast<int16_t>(pending + rest);
  state->nLineLen = line.LineLen();
  return static_cast<int32_t>(line.Out() - dst);
}

// The vector paths' call. It takes Base64Encode's arguments as they came,
// so that Base64Encode reaches it with a jump (a 32-bit caller's stack
// serves it too), and reads the kernels once more.
KELP_NOINLINE int32_t EncodeWithVectorLoops(const uint8_t* src, int32_t len, char* dst, Base64EncodeState* state) {
  return EncodeCall(src, len, dst, state, ActiveBase64Kernels());
}

// The portable path's call, whose loops test for no vector loops. Where
// pointers are 64 bits wide it is a function of its own too, so that
// Base64Encode saves no registers before either jump (the vector paths'
// 100-byte calls measured 5-7% faster so); in 32-bit builds it is inlined
// into Base64Encode, which measured 2-3% faster there.
constexpr bool kPortableCallOutOfLine = sizeof(void*) >= 8;
[[maybe_unused]] KELP_NOINLINE int32_t EncodePortable(const uint8_t* src, int32_t len, char* dst,
                                                      Base64EncodeState* state) {
  return EncodeCall(src, len, dst, state, kNoKernels);
}

}  // namespace
}  // namespace kelp::base64

int32_t Base64Encode(const uint8_t* src, int32_t len, char* dst, Base64EncodeState* state) {
  using namespace kelp::base64;
  // Refused before anything is read or written, the record included: a
  // negative length, and one whose characters might not fit the result.
  if (len < 0 || len > Base64EncodeMaxLen) return 0;
  // The path tested once per call rather than once per run of groups,
  // which in 100-byte calls cost the portable path about 7%.
  const Base64Kernels& kernels = ActiveBase64Kernels();
  if (kernels.encodeBlocks != nullptr || kernels.encodeLines != nullptr) {
    return EncodeWithVectorLoops(src, len, dst, state);
  }
  if constexpr (kPortableCallOutOfLine) {
    return EncodePortable(src, len, dst, state);
  } else {
    return EncodeCall(src, len, dst, state, kNoKernels);
  }
}
