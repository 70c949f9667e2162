/*
 * Unit tests of the packet helpers, each fed known bytes with the expected answer worked out by
 * hand. They cover the seven-bit checksum and sealing, the split of numbers into seven-bit pairs,
 * and packing bit 7 of each byte into a leading byte. They also cover reading a signed
 * little-endian 16-bit value and parsing version texts the way sscanf counts fields.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "Framing.h"

namespace {

TEST(Framing, ChecksumIsTheSumModulo128)
{
    const unsigned char heartbeat[] = {0x87};
    // 0x87 is 135, and 135 modulo 128 = 7.
    EXPECT_EQ(Framing::Checksum(heartbeat, 1), 0x07);

    unsigned char setTime[10] = {0x83, 0x13, 0x05, 0x1F, 0x0C, 0x1E, 0x00, 0x64, 0x03};
    // Seal writes the checksum into the last byte: the nine bytes sum to 331, and 331 - 256 = 75 =
    // 0x4B.
    ASSERT_TRUE(Framing::Seal(setTime, 10));
    EXPECT_EQ(setTime[9], 0x4B);
}

TEST(Framing, SealNeedsRoomForCodeAndChecksum)
{
    unsigned char packet[2] = {0x99, 0x55};
    EXPECT_FALSE(Framing::Seal(packet, 1));
    EXPECT_FALSE(Framing::Seal(packet, 0));
    // A failed seal leaves the buffer untouched.
    EXPECT_EQ(packet[1], 0x55);
}

TEST(Framing, PairsAreLowSevenBitsFirst)
{
    unsigned char bytes[2];
    // 528 = 4 * 128 + 16, so the low byte is 0x10 and the high one 0x04; 16383 is the largest
    // pair, 127 * 128 + 127.
    Framing::PutPair(bytes, 528);
    EXPECT_EQ(bytes[0], 0x10);
    EXPECT_EQ(bytes[1], 0x04);
    EXPECT_EQ(Framing::Pair(bytes), 528);
    Framing::PutPair(bytes, 16383);
    EXPECT_EQ(Framing::Pair(bytes), 16383);
}

TEST(Framing, HighBitsByteCarriesBitSevenOfTheFollowingBytes)
{
    const unsigned char full[7] = {0x80, 0x01, 0xFF, 0x7F, 0x18, 0xFC, 0x00};
    unsigned char group[8];
    Framing::PackHighBits(full, 7, group);
    // Bytes 0, 2 and 5 have bit 7 set, giving bits 0, 2 and 5 of the leading byte.
    EXPECT_EQ(group[0], 0x01 | 0x04 | 0x20);
    for (int k = 1; k < 8; ++k)
        EXPECT_LT(group[k], 0x80);

    unsigned char back[7];
    Framing::UnpackHighBits(group, 7, back);
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(back[k], full[k]) << k;
    // 0x18 then 0xFC is 0xFC18, and 64536 - 65536 = -1000.
    EXPECT_EQ(Framing::SignedLe16(back + 4), -1000);
}

TEST(Framing, VersionTextsParseAsScanfDoes)
{
    struct Case {
        const char* text;
        int result;
        int a, b, c;
    };
    const Case cases[] = {
        {"1.4.0", 3, 1, 4, 0},
        {"1.3", 2, 1, 3, 0},
        {"", EOF, 0, 0, 0},
        {"V1.0", 0, 0, 0, 0},
    };
    for (const Case& test : cases) {
        // Seeded with -7, so fields the text lacks must come back as 0.
        int a = -7, b = -7, c = -7;
        EXPECT_EQ(Framing::ParseVersion(test.text, &a, &b, &c), test.result) << test.text;
        EXPECT_EQ(a * 100 + b * 10 + c, test.a * 100 + test.b * 10 + test.c) << test.text;
    }
}

} // namespace
