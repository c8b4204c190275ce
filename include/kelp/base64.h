/* Streaming Base64 (RFC 4648 alphabet, "=" padding) over caller-owned records.
 *
 * The encoder writes lines of 68 characters separated by CR LF, never a line
 * break at the very end. The decoder skips whitespace, drops and counts
 * invalid characters, and counts padding faults; it never fails.
 *
 * Both take len = 0 as end of stream. The end-of-stream call does not reset
 * the record: zero the record before every new stream.
 *
 * C (C99 and later) and C++. */
#ifndef KELP_BASE64_H
#define KELP_BASE64_H

#include <stddef.h>
#include <stdint.h>

/* Layout checks at compile time, in every language mode that can say them. */
#ifndef KELP_LAYOUT_CHECK
#if defined(__cplusplus)
#define KELP_LAYOUT_CHECK(condition) static_assert(condition, #condition)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define KELP_LAYOUT_CHECK(condition) _Static_assert(condition, #condition)
#elif defined(__GNUC__)
#define KELP_LAYOUT_CHECK(condition) __extension__ _Static_assert(condition, #condition)
#else
#define KELP_LAYOUT_CHECK(condition)
#endif
#endif

/* What libkelp.so exports; everything else in it is hidden. */
#ifndef KELP_API
#if defined(__GNUC__) && !defined(_WIN32)
#define KELP_API __attribute__((visibility("default")))
#else
#define KELP_API
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The records, also declared by kelp/kelp32.h: whichever comes first defines them. */
#ifndef KELP_BASE64_RECORDS
#define KELP_BASE64_RECORDS

/* 8 bytes, little-endian fields; the layout crosses the library boundary. */
typedef struct Base64EncodeState {
  uint8_t chPending[3]; /* held-over input bytes, the first nPending meaningful */
  uint8_t reserved;     /* never read or written */
  int16_t nPending;     /* 0, 1 or 2 */
  int16_t nLineLen;     /* characters on the current line, 0..68, multiple of 4 */
} Base64EncodeState;

/* 16 bytes, little-endian fields; the layout crosses the library boundary. */
typedef struct Base64DecodeState {
  int16_t nPhase;        /* data characters of the current group so far, 0..3 */
  uint8_t reserved0[2];  /* never read or written */
  int32_t nErrorTotal;   /* errors of all calls of the stream */
  int32_t nPadCount;     /* "=" seen since the last data character */
  uint8_t chBits;        /* high bits of the next output byte */
  uint8_t reserved1[3];  /* never read or written */
} Base64DecodeState;

KELP_LAYOUT_CHECK(sizeof(Base64EncodeState) == 8);
KELP_LAYOUT_CHECK(offsetof(Base64EncodeState, chPending) == 0);
KELP_LAYOUT_CHECK(offsetof(Base64EncodeState, nPending) == 4);
KELP_LAYOUT_CHECK(offsetof(Base64EncodeState, nLineLen) == 6);

KELP_LAYOUT_CHECK(sizeof(Base64DecodeState) == 16);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, nPhase) == 0);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, nErrorTotal) == 4);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, nPadCount) == 8);
KELP_LAYOUT_CHECK(offsetof(Base64DecodeState, chBits) == 12);

#endif /* KELP_BASE64_RECORDS */

/* The most bytes one Base64Encode call takes, 1,564,595,226: whatever the
 * record holds, the characters of such a call fit the int32 result (at
 * worst 4 a group and a CR LF before every 17th group, the first included). */
#define KELP_BASE64_ENCODE_MAX_LEN 1564595226

/* Encodes len bytes (len = 0 ends the stream). Returns the characters written
 * to dst, CR LF included. dst must hold 2 * len + 6 characters. A call with
 * len < 0 or len > KELP_BASE64_ENCODE_MAX_LEN returns 0 and reads and writes
 * nothing, the record included. */
KELP_API int32_t Base64Encode(const uint8_t* src, int32_t len, char* dst,
                              Base64EncodeState* state);

/* Decodes len characters (len = 0 ends the stream). Returns the bytes written
 * to dst, at most ceil(3 * len / 4); stores this call's error count through
 * errors and adds it to state->nErrorTotal. The counts (the call's,
 * nErrorTotal and nPadCount) stop at INT32_MAX rather than wrap. A call with
 * len < 0 returns 0, stores 0 through errors and changes nothing else. */
KELP_API int32_t Base64Decode(const char* src, int32_t len, uint8_t* dst,
                              Base64DecodeState* state, int32_t* errors);

#ifdef __cplusplus
} /* extern "C" */

// The same limit, as the C++ code names it.
inline constexpr int32_t Base64EncodeMaxLen = KELP_BASE64_ENCODE_MAX_LEN;
#endif

#endif /* KELP_BASE64_H */
