// The two loops that decode the middle of a stream, named so that a test can
// run either one on any machine. A build uses the one that suits its
// registers; both give the same bytes, result and cursor for every stream.
#ifndef KELP_LZ77_DECODE_LOOPS_H
#define KELP_LZ77_DECODE_LOOPS_H

#include <cstdint>

namespace kelp::lz77 {

enum class MiddleLoop {
  // A byte pointer and a bit offset in the stream; the pieces of a copy
  // loaded before they are stored: for 64-bit machines.
  kManyRegisters,
  // A bit position, one register; each piece of a copy stored before the
  // next is loaded: for 32-bit machines, whose seven registers hold little
  // more than the loop's place in the stream and in the output.
  kFewRegisters,
};

inline constexpr MiddleLoop kBuildMiddleLoop =
    sizeof(void*) >= 8 ? MiddleLoop::kManyRegisters : MiddleLoop::kFewRegisters;

// Where a decode stopped.
struct DecodeEnd {
  int32_t result;    // 1, or 0 at a match that breaks a limit
  int32_t produced;  // bytes written to dst
  uint32_t bitPos;   // stream bits read
};

// The tokens of Decompress(dst, srclen, src) for 1 <= srclen <= 65536, the
// middle of the stream decoded by `loop`.
DecodeEnd DecodeTokens(uint8_t* dst, int32_t srclen, const uint8_t* src, MiddleLoop loop);

}  // namespace kelp::lz77

#endif  // KELP_LZ77_DECODE_LOOPS_H
