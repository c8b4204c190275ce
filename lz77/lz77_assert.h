// The codec's one internal invariant check. It stays in every build type:
// a broken invariant would mean a wrong stream, so it stops the process
// with "Lz77: assertion failed: <condition>" on standard error.
#ifndef KELP_LZ77_LZ77_ASSERT_H
#define KELP_LZ77_LZ77_ASSERT_H

[[noreturn]] void Lz77AssertFailed(const char* condition);

#define LZ77_ASSERT(condition) ((condition) ? static_cast<void>(0) : Lz77AssertFailed(#condition))

#endif  // KELP_LZ77_LZ77_ASSERT_H
