// A fuzz target for the replay driver's own test: each kind of check, made
// to fail by one kind of input (see replay_driver_test.sh).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Holds for every input when signed and unsigned compare by value.
  FUZZ_CHECK_LE(-static_cast<int64_t>(size), 0u);
  FUZZ_CHECK(text != "fail");
  if (text.starts_with("size:")) FUZZ_CHECK_EQ(size, 8);
  if (text.starts_with("bytes:")) FUZZ_CHECK_EQ(text, std::string_view("bytes:abc"));
  return 0;
}
