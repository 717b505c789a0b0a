#include "foundation/global.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesRfc4648Vectors) {
    struct Case { std::string plain, coded; } cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"admin:12345", "YWRtaW46MTIzNDU="},
        {std::string("\x00\xff\xfe", 3), "AP/+"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.coded) << c.coded;
        EXPECT_EQ(Base64Decode(c.coded), c.plain) << c.coded;
    }
}

TEST(Base64, RoundTripsEveryByteValueAndLength) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes) << "length " << i;
        bytes += static_cast<char>(i * 7 + 3);
    }
}

TEST(Base64, DecodesLeniently) {
    // Without fill characters the short last group still yields its bytes.
    EXPECT_EQ(Base64Decode("Zm9vYg"), "foob");
    EXPECT_EQ(Base64Decode("Zm9vYmE"), "fooba");
    // A lone character cannot carry a byte.
    EXPECT_EQ(Base64Decode("Zm9vY"), "foo");
    // Characters outside the alphabet read as 255 and give garbage of bounded length.
    EXPECT_EQ(Base64Decode("!!!!").size(), 3u);
    EXPECT_EQ(Base64Decode(std::string(1000, '*')).size(), 750u);
}
