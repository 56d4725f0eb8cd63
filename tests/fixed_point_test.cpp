// Fixed-point products and quotients, and their limits.
#include <gtest/gtest.h>

#include "base/fixed.h"

namespace {

TEST(fixed_point, products_quotients_and_their_limits) {
    EXPECT_EQ(fixed_mul(3 << 16, 5 << 16), 15 << 16);
    EXPECT_EQ(fixed_mul(-1, 1), -1);  // rounds toward minus infinity
    EXPECT_EQ(fixed_div(1 << 16, 2 << 16), 1 << 15);
    EXPECT_EQ(fixed_div(-7, 2 << 16), -3);  // truncates toward zero
    EXPECT_EQ(fixed_div(1 << 30, 1), INT32_MAX);
    EXPECT_EQ(fixed_div(-(1 << 30), 1), INT32_MIN);
    EXPECT_EQ(fixed_div(5, 0), INT32_MAX);
    EXPECT_EQ(fixed_div(-5, 0), INT32_MIN);
    EXPECT_EQ(fixed_div(0, 0), 0);
}

}  // namespace
