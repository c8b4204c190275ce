// The vector loops behind the codec's paths. Each consumes only what the
// portable rules would treat the same way in bulk: whole groups of input
// bytes for the encoder, and runs of alphabet characters at the start of a
// group for the decoder. Line breaks, held-over bytes, whitespace, "=",
// invalid characters and every count stay with the portable code.
#ifndef KELP_BASE64_BASE64_KERNELS_H
#define KELP_BASE64_BASE64_KERNELS_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "common/compiler.h"

namespace kelp::base64 {

// A full line of our text with the line break before it: CR LF and 68
// characters, from 51 input bytes.
inline constexpr size_t kLineBytes = 51;
inline constexpr size_t kLineChars = 70;

// Writes the characters of at most `groups` whole 3-byte groups from src,
// in the blocks the loop handles, reading no byte at or past src + readable
// (readable >= 3 * groups). Returns the number of groups written (4
// characters each, no line breaks).
using EncodeBlocksFn = size_t (*)(const uint8_t* src, size_t readable, size_t groups, char* out);

// Decodes the longest prefix of [src, src + len) made of whole blocks of
// alphabet characters only, reading nothing past src + len. Returns the
// characters consumed (a multiple of 4) and writes 3 bytes for each 4 of
// them, nothing more.
using DecodeBlocksFn = size_t (*)(const uint8_t* src, size_t len, uint8_t* out);

// Writes `lines` full lines, each CR LF and then the 68 characters of the
// next 51 bytes of src: the text that follows a full line. Reads exactly
// 51 * lines bytes.
using EncodeLinesFn = void (*)(const uint8_t* src, size_t lines, char* out);

// Decodes whole lines of our text at the start of a group: 68 alphabet
// characters and CR LF each, 51 bytes out. Stops at the first 70
// characters of [src, src + len) that are not such a line, where it may
// still take whole clean groups of that line's characters. Returns the
// characters consumed: 70 for each line, then a multiple of 4 below 68;
// writes 3 bytes for each 4 of those, nothing more.
using DecodeLinesFn = size_t (*)(const uint8_t* src, size_t len, uint8_t* out);

struct Base64Kernels {  // all null: the portable loops do everything
  EncodeBlocksFn encodeBlocks;
  EncodeLinesFn encodeLines;
  DecodeBlocksFn decodeBlocks;
  DecodeLinesFn decodeLines;
};

// The kernels of the active path, once chosen: a relaxed load of one
// pointer, cheap enough for every codec call.
extern std::atomic<const Base64Kernels*> g_activeBase64Kernels;
const Base64Kernels& ChooseBase64Kernels();
inline const Base64Kernels& ActiveBase64Kernels() {
  const Base64Kernels* k = g_activeBase64Kernels.load(std::memory_order_relaxed);
  return k != nullptr ? *k : ChooseBase64Kernels();
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KELP_BASE64_X86 1
size_t EncodeBlocksSsse3(const uint8_t* src, size_t readable, size_t groups, char* out);
void EncodeLinesSsse3(const uint8_t* src, size_t lines, char* out);
size_t DecodeBlocksSsse3(const uint8_t* src, size_t len, uint8_t* out);
size_t DecodeLinesSsse3(const uint8_t* src, size_t len, uint8_t* out);
size_t EncodeBlocksAvx2(const uint8_t* src, size_t readable, size_t groups, char* out);
void EncodeLinesAvx2(const uint8_t* src, size_t lines, char* out);
size_t DecodeBlocksAvx2(const uint8_t* src, size_t len, uint8_t* out);
size_t DecodeLinesAvx2(const uint8_t* src, size_t len, uint8_t* out);
#endif

}  // namespace kelp::base64

// The vector entry points realign a 32-bit Windows caller's stack, which
// may be aligned to 4 bytes only, before anything is spilled there.
#define KELP_BASE64_REALIGN_STACK KELP_REALIGN_STACK

#endif  // KELP_BASE64_BASE64_KERNELS_H
