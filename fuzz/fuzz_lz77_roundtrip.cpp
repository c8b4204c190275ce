// Compress then Decompress on arbitrary input: the library's stream is the
// literal model's stream byte for byte along every search path (each search
// alone, a move from one to the other at a position the input chooses, the
// move the search's work decides, the bucket search alone on the plain
// walk as well, and the bucket search with deep tables taken at a position
// the input chooses, with a key length it chooses), it never passes
// dst[len + 5], and whenever compression pays the stream decodes back to
// the input exactly.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include <kelp/lz77.h>
#include "fuzz/fuzz_check.h"
#include "tests/lz77/literal_model.h"
#include "tests/lz77/search_paths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kelp::test::PathCodec codec;
  static kelp::test::LiteralLz77 model;
  if (size > static_cast<size_t>(_MAX_WINDOW_SIZE)) return 0;
  const auto len = static_cast<int32_t>(size);
  // Exactly len bytes of input and len + 6 of output on the heap, so that
  // AddressSanitizer sees any access beyond them.
  std::vector<uint8_t> src(data, data + size);
  std::vector<uint8_t> slow(size + 6, 0xA5);
  const int32_t m = model.Compress(src.data(), len, slow.data());

  // The move's position comes from the input's first two bytes.
  const int32_t chosen = size >= 2 ? (data[0] << 8 | data[1]) % (len + 1) : 0;
  // The bucket search alone once more on the plain walk.
  struct Path {
    int32_t switchAt;
    kelp::lz77::BucketWalkPath walk;
    int32_t deepAt = kelp::test::PathCodec::kDeepByWork;
  };
  const kelp::lz77::BucketWalkPath fastest = kelp::test::FastestWalk();
  const Path paths[] = {{kelp::test::PathCodec::kByWork, fastest},
                        {kelp::test::kNeverSwitch, fastest},
                        {0, fastest},
                        {chosen, fastest},
                        {kelp::test::kNeverSwitch, kelp::lz77::BucketWalkPath::kPlain},
                        {kelp::test::kNeverSwitch, fastest, chosen}};
  // The deep key's length from the input's third byte.
  constexpr int32_t kKeys[] = {5, 6, 8};
  const int32_t deepBytes = kKeys[size >= 3 ? data[2] % 3 : 0];
  for (const Path& path : paths) {
    const kelp::test::ForcedWalk walk(path.walk);
    std::vector<uint8_t> fast(size + 6, 0xA5);
    codec.SwitchAt(path.switchAt);
    codec.DeepAt(path.deepAt, deepBytes);
    const int32_t r = codec.Compress(src.data(), len, fast.data());
    FUZZ_CHECK_EQ(r, m);
    FUZZ_CHECK_EQ(fast, slow);
  }
  if (m == 0) return 0;
  FUZZ_CHECK(m >= 3 && m < len);

  std::vector<uint8_t> stream(slow.begin(), slow.begin() + m);
  std::vector<uint8_t> back(size);
  FUZZ_CHECK_EQ(codec.Decompress(back.data(), len, stream.data()), 1);
  FUZZ_CHECK_EQ(back, src);
  return 0;
}
