/*
 * Passes whenever interface/kelp.h compiles here and the test program links.
 */
#include <gtest/gtest.h>
#include "interface/kelp.h"
TEST(Base64Placeholder, Builds) { SUCCEED(); }
