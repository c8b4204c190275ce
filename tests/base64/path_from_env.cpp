// Runs a whole test program on the Base64 path named by KELP_BASE64_PATH
// ("portable", "ssse3", "avx2"); unset, the codec chooses as it does for
// everyone. A path this processor lacks skips every test, and an unknown
// name fails them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base64/base64_path.h"

namespace {

class PathFromEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* name = std::getenv("KELP_BASE64_PATH");
    if (name == nullptr || *name == '\0') return;
    for (int p = 0; p < kelp::base64::kBase64PathCount; ++p) {
      auto path = static_cast<kelp::base64::Base64Path>(p);
      if (std::string(name) != kelp::base64::Base64PathName(path)) continue;
      if (!kelp::base64::Base64ForcePath(path)) GTEST_SKIP() << "this processor lacks the " << name << " path";
      return;
    }
    FAIL() << "KELP_BASE64_PATH names no path: " << name;
  }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new PathFromEnvironment);

}  // namespace
