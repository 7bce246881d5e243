/*
 * Pins how SmartFloatToStr formats a small number.
 */
#include "misc.h"
#include <gtest/gtest.h>
// Fixed notation, no exponent; two trailing zeros stay after the 5.
TEST(Misc, Smoke) { EXPECT_EQ(SmartFloatToStr(0.00005), "0.0000500"); }
