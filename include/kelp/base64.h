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

#include "kelp_base.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Base64EncodeState and Base64DecodeState: see kelp/kelp_base.h. */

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
