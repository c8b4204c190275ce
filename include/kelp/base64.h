// Streaming Base64 (RFC 4648 alphabet, "=" padding) over caller-owned records.
//
// The encoder writes lines of 68 characters separated by CR LF, never a line
// break at the very end. The decoder skips whitespace, drops and counts
// invalid characters, and counts padding faults; it never fails.
//
// Both take len = 0 as end of stream. The end-of-stream call does not reset
// the record: zero the record before every new stream.
#ifndef KELP_BASE64_H
#define KELP_BASE64_H

#include <cstddef>
#include <cstdint>

extern "C" {

// 8 bytes, little-endian fields; the layout crosses the library boundary.
struct Base64EncodeState {
  uint8_t chPending[3];  // held-over input bytes, the first nPending meaningful
  uint8_t reserved;      // never read or written
  int16_t nPending;      // 0, 1 or 2
  int16_t nLineLen;      // characters on the current line, 0..68, multiple of 4
};

// 16 bytes, little-endian fields; the layout crosses the library boundary.
struct Base64DecodeState {
  int16_t nPhase;        // data characters of the current group so far, 0..3
  uint8_t reserved0[2];  // never read or written
  int32_t nErrorTotal;   // errors of all calls of the stream
  int32_t nPadCount;     // "=" seen since the last data character
  uint8_t chBits;        // high bits of the next output byte
  uint8_t reserved1[3];  // never read or written
};

// The most bytes one Base64Encode call takes, 1,564,595,226: whatever the
// record holds, the characters of such a call fit the int32 result (at
// worst 4 a group and a CR LF before every 17th group, the first included).
inline constexpr int32_t Base64EncodeMaxLen = 1564595226;

// Encodes len bytes (len = 0 ends the stream). Returns the characters written
// to dst, CR LF included. dst must hold 2 * len + 6 characters. A call with
// len < 0 or len > Base64EncodeMaxLen returns 0 and reads and writes nothing,
// the record included.
int32_t Base64Encode(const uint8_t* src, int32_t len, char* dst, Base64EncodeState* state);

// Decodes len characters (len = 0 ends the stream). Returns the bytes written
// to dst, at most ceil(3 * len / 4); stores this call's error count through
// errors and adds it to state->nErrorTotal. The counts (the call's,
// nErrorTotal and nPadCount) stop at INT32_MAX rather than wrap. A call with
// len < 0 returns 0, stores 0 through errors and changes nothing else.
int32_t Base64Decode(const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state,
                     int32_t* errors);

}  // extern "C"

static_assert(sizeof(Base64EncodeState) == 8);
static_assert(offsetof(Base64EncodeState, chPending) == 0);
static_assert(offsetof(Base64EncodeState, nPending) == 4);
static_assert(offsetof(Base64EncodeState, nLineLen) == 6);

static_assert(sizeof(Base64DecodeState) == 16);
static_assert(offsetof(Base64DecodeState, nPhase) == 0);
static_assert(offsetof(Base64DecodeState, nErrorTotal) == 4);
static_assert(offsetof(Base64DecodeState, nPadCount) == 8);
static_assert(offsetof(Base64DecodeState, chBits) == 12);

#endif  // KELP_BASE64_H
