// The decoder's rules one character at a time: the state machine that
// every faster loop of Base64Decode must agree with, and a whole call made
// of nothing else (Base64DecodeByCharacter), against which tests and fuzz
// targets check the fast paths.
#ifndef KELP_BASE64_DECODE_STEP_H
#define KELP_BASE64_DECODE_STEP_H

#include <cstdint>

#include <kelp/base64.h>
#include "base64_char_class.h"

namespace kelp::base64 {

// The record's fields as a call works on them. pad starts at most
// INT32_MAX (a record that was not zeroed may hold a negative count, taken
// as none) and each character adds at most 1 to pad + errors, so neither
// wraps within a call; both saturate when stored.
struct DecodeRegisters {
  int32_t phase;
  uint32_t pad;
  uint32_t bits;
  uint32_t errors;  // this call's
};

inline DecodeRegisters LoadRegisters(const Base64DecodeState& state) {
  return {state.nPhase, state.nPadCount > 0 ? static_cast<uint32_t>(state.nPadCount) : 0u, state.chBits, 0u};
}

// A count as the record and the result hold it: INT32_MAX once it gets there.
inline int32_t Saturated(uint64_t count) {
  return count < INT32_MAX ? static_cast<int32_t>(count) : INT32_MAX;
}

// Ends a call: the fields back into the record, the call's errors into the
// running total and through `errors`.
inline void StoreRegisters(const DecodeRegisters& r, Base64DecodeState* state, int32_t* errors) {
  state->nPhase = static_cast<int16_t>(r.phase);
  state->nPadCount = Saturated(r.pad);
  state->chBits = static_cast<uint8_t>(r.bits);
  // A total below 0 (a record that was not zeroed) counts as none.
  const uint64_t total = state->nErrorTotal > 0 ? static_cast<uint64_t>(state->nErrorTotal) : 0;
  state->nErrorTotal = Saturated(total + r.errors);
  *errors = Saturated(r.errors);
}

// Errors of an end-of-stream call, by the phase the stream stopped in
// (pad is at most INT32_MAX, so none of these wraps).
inline uint32_t EndOfStreamErrors(int32_t phase, uint32_t pad) {
  switch (phase) {
    case 0: return pad;
    case 1: return pad + 1;
    case 2: return pad >= 2 ? pad - 2 : 2 - pad;
    case 3: return pad >= 1 ? pad - 1 : 1 - pad;
    default: return 0;  // a record that was not zeroed
  }
}

// One character: writes at most one byte at out; returns out past it.
inline uint8_t* DecodeCharacter(DecodeRegisters& r, uint8_t c, uint8_t* out) {
  const int32_t k = Base64CharClass[c];
  if (k >= 0) {
    r.errors += r.pad;  // every "=" followed by more data is misplaced
    r.pad = 0;
    const uint32_t v = static_cast<uint32_t>(k);
    switch (r.phase) {
      case 0:
        r.bits = v << 2;
        r.phase = 1;
        break;
      case 1:
        *out++ = static_cast<uint8_t>(r.bits | (v >> 4));
        r.bits = (v & 0x0F) << 4;
        r.phase = 2;
        break;
      case 2:
        *out++ = static_cast<uint8_t>(r.bits | (v >> 2));
        r.bits = (v & 0x03) << 6;
        r.phase = 3;
        break;
      case 3:
        *out++ = static_cast<uint8_t>(r.bits | v);
        r.phase = 0;
        break;
      default:  // a record that was not zeroed: no step applies
        break;
    }
  } else if (k == CharClassPad) {
    ++r.pad;
  } else if (k == CharClassInvalid) {
    ++r.errors;
  }
  // CharClassWhitespace: skipped
  return out;
}

// Whether the fast loops may take over: the start of a group, no "=" pending.
inline bool AtCleanGroupStart(const DecodeRegisters& r) { return r.phase == 0 && r.pad == 0; }

// Base64Decode by DecodeCharacter alone, for every character of the call.
int32_t Base64DecodeByCharacter(const char* src, int32_t len, uint8_t* dst, Base64DecodeState* state,
                                int32_t* errors);

}  // namespace kelp::base64

#endif  // KELP_BASE64_DECODE_STEP_H
