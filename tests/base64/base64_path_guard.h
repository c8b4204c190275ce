// Running test code on one Base64 path: ForcedPath switches to it for a
// scope; KELP_BASE64_PATH names the path a whole test program runs on.
#ifndef KELP_TESTS_BASE64_BASE64_PATH_GUARD_H
#define KELP_TESTS_BASE64_BASE64_PATH_GUARD_H

#include <gtest/gtest.h>

#include "base64/base64_path.h"

namespace kelp::test {

class ForcedPath {
 public:
  explicit ForcedPath(base64::Base64Path path) : before_(base64::Base64ActivePath()) {
    EXPECT_TRUE(base64::Base64ForcePath(path)) << base64::Base64PathName(path) << " is not available";
  }
  ~ForcedPath() { base64::Base64ForcePath(before_); }
  ForcedPath(const ForcedPath&) = delete;
  ForcedPath& operator=(const ForcedPath&) = delete;

 private:
  base64::Base64Path before_;
};

}  // namespace kelp::test

#endif  // KELP_TESTS_BASE64_BASE64_PATH_GUARD_H
