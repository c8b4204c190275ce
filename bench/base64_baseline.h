// The portable Base64 loops as they stood before the vector paths: the peer
// against which the benchmarks measure the portable path's speed.
#ifndef KELP_BENCH_BASE64_BASELINE_H
#define KELP_BENCH_BASE64_BASELINE_H

#include <kelp/base64.h>

int32_t BaselineBase64Encode(const uint8_t* src, int32_t len, char* dst, Base64EncodeState* state);
int32_t BaselineBase64Decode(const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state,
                             int32_t* errors);

#endif  // KELP_BENCH_BASE64_BASELINE_H
