// The byte cursor and writer: nothing is read past the end, and what the writer
// appends reads back.
#include "ByteReader.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, NeverReadsPastTheEnd) {
    std::string bytes = "\x01\x02\x03\x04\x05";
    TByteReader r(bytes);
    EXPECT_EQ(r.U32At(0), 0x04030201u);
    EXPECT_EQ(r.U32At(1), 0x05040302u);
    EXPECT_EQ(r.U32At(2), 0u);  // one byte short
    EXPECT_EQ(r.U16At(4), 0u);
    EXPECT_EQ(r.U8At(5), 0u);
    EXPECT_EQ(r.U32At(size_t(-2)), 0u);  // offset overflow
    EXPECT_EQ(r.F32At(100), 0.0f);

    uint32_t v = 0;
    ASSERT_TRUE(r.ReadU32(v));
    EXPECT_EQ(r.Pos(), 4u);
    uint16_t w = 0;
    EXPECT_FALSE(r.ReadU16(w));
    EXPECT_EQ(r.Pos(), 4u);  // a failed read consumes nothing
    std::string_view s;
    EXPECT_FALSE(r.ReadCString(s));
    EXPECT_FALSE(r.Skip(2));
    EXPECT_TRUE(r.Skip(1));
    EXPECT_TRUE(r.AtEnd());
}

TEST(ByteReader, WriterRoundTrip) {
    std::string out;
    TByteWriter(out).U8(7).U16(0xBEEF).U32(0xDEADBEEF).F32(-2.5f).CString("ab");
    ASSERT_EQ(out.size(), 1u + 2 + 4 + 4 + 3);
    TByteReader r(out);
    uint8_t a;
    uint16_t b;
    uint32_t c;
    float d;
    std::string_view e;
    ASSERT_TRUE(r.ReadU8(a) && r.ReadU16(b) && r.ReadU32(c) && r.ReadF32(d) && r.ReadCString(e));
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 0xBEEF);
    EXPECT_EQ(c, 0xDEADBEEFu);
    EXPECT_EQ(d, -2.5f);
    EXPECT_EQ(e, "ab");
    EXPECT_TRUE(r.AtEnd());
}

}  // namespace
