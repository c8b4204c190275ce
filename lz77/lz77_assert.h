// The codec's internal invariant check, a debug check: in debug builds and in
// every sanitizer build (the AddressSanitizer/UndefinedBehaviorSanitizer and
// ThreadSanitizer test builds, the fuzz build) a broken invariant stops the
// process with "Lz77: assertion failed: <condition>" on standard error; in
// release builds, the DLL's among them, the condition is compiled but never
// evaluated. KELP_LZ77_CHECKS turns it on in any build.
//
// Why not in release: the one check, in MatchLength, says that a measured
// match stays inside the input and the window. That holds by construction:
// EqualRun stops at its limit in each of its loops, and both callers measure
// only with at least 3 bytes of input left and a window that reaches past the
// best length so far (at least 2). It bounds no write: a longer length would
// change the stream and make InsertPairs read past the input, which the
// differential tests and the fuzz round trips see (they compare the stream
// with the literal model's byte for byte, on heap buffers of exact size,
// under AddressSanitizer, with this check on). So a release build, inside a
// host's process, has no reason to end that process over it.
#ifndef KELP_LZ77_LZ77_ASSERT_H
#define KELP_LZ77_LZ77_ASSERT_H

[[noreturn]] void Lz77AssertFailed(const char* condition);

#if !defined(NDEBUG) || defined(KELP_LZ77_CHECKS) || defined(__SANITIZE_ADDRESS__) || \
    defined(__SANITIZE_THREAD__)
#define KELP_LZ77_CHECKS_ON 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(undefined_behavior_sanitizer)
#define KELP_LZ77_CHECKS_ON 1
#endif
#endif

#ifdef KELP_LZ77_CHECKS_ON
#define LZ77_ASSERT(condition) ((condition) ? static_cast<void>(0) : Lz77AssertFailed(#condition))
#else
#define LZ77_ASSERT(condition) static_cast<void>(sizeof((condition) ? 1 : 0))
#endif

#endif  // KELP_LZ77_LZ77_ASSERT_H
