/*
 * Checks the DES routines from single blocks up to buffers. Known key, plain and cipher triples
 * fix the result of DesBlock in both directions; the buffer test then uses DesBlock to make its
 * input and expects DesDecryptBuffer to undo it. Output buffers are pre-filled with a marker byte
 * where the point is which bytes must stay untouched.
 */
#include "foundation/Des.h"

#include <QtCore/QByteArray>
#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) { return QByteArray::fromHex(text); }
// The pointer refers to the array's own storage, so the array must outlive its use; a temporary
// lasts until the end of the full call expression.
const uint8_t* bytes(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }
QByteArray run(const QByteArray& in, const QByteArray& key, int mode) {
    QByteArray out(8, '\0');
    DesBlock(bytes(in), bytes(key), reinterpret_cast<uint8_t*>(out.data()), mode);
    return out;
}
}  // namespace

TEST(Des, KnownAnswerVectorsInBothModes) {
    // FIPS 46 worked example, the NBS validation vectors (SP 800-17 tables A.1 to A.4) and
    // two long-known published pairs.
    struct Case { const char* key; const char* plain; const char* cipher; } cases[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
        {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
        {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
        {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(hex(c.plain), hex(c.key), DES_ENCRYPT), hex(c.cipher)) << c.key << " " << c.plain;
        EXPECT_EQ(run(hex(c.cipher), hex(c.key), DES_DECRYPT), hex(c.plain)) << c.key << " " << c.cipher;
    }
}

TEST(Des, ParityBitsOfTheKeyAreIgnored) {
    const QByteArray plain = hex("0123456789ABCDEF");
    // The two keys differ only in the lowest bit of some bytes, 13 against 12 and 57 against 56
    // for example. DES does not use that bit, so both must give the same cipher block.
    EXPECT_EQ(run(plain, hex("133457799BBCDFF1"), DES_ENCRYPT), run(plain, hex("123456789ABCDEF0"), DES_ENCRYPT));
    // Eight ASCII digits, the form of key the LAN search uses.
    const QByteArray digits("20140309");
    EXPECT_EQ(run(run(plain, digits, DES_ENCRYPT), digits, DES_DECRYPT), plain);
}

TEST(Des, BufferDecryptsWholeAndPartialBlocksWithinItsLength) {
    const QByteArray key("87654321");
    QByteArray plain(40, '\0');
    // Neighbouring blocks differ by 104 in each byte, modulo 256, so all five blocks are distinct
    // and one written to the wrong place would be noticed.
    for (int i = 0; i < 40; ++i) plain[i] = char(i * 13 + 1);
    QByteArray cipher(40, '\0');
    for (int b = 0; b < 5; ++b)
        DesBlock(bytes(plain) + 8 * b, bytes(key), reinterpret_cast<uint8_t*>(cipher.data()) + 8 * b, DES_ENCRYPT);

    QByteArray out(48, '\x5a');
    // The cipher text holds a fifth block and the output has room for it, so only the length of 32
    // stops the decryption there.
    DesDecryptBuffer(reinterpret_cast<uint8_t*>(out.data()), bytes(cipher), bytes(key), 32);
    EXPECT_EQ(out.left(32), plain.left(32));
    EXPECT_EQ(out.mid(32), QByteArray(16, '\x5a'));  // exactly four blocks

    // 33 bytes: the fifth block is started but only its first byte is written.
    QByteArray shortIn = cipher.left(32) + hex("00");
    out.fill('\x5a');
    DesDecryptBuffer(reinterpret_cast<uint8_t*>(out.data()), bytes(shortIn), bytes(key), 33);
    EXPECT_EQ(out.left(32), plain.left(32));
    // This check and the next cover bytes 33 to 47, which lie past the requested length.
    EXPECT_EQ(out.mid(34), QByteArray(14, '\x5a'));
    EXPECT_EQ(out[33], '\x5a');

    out.fill('\x5a');
    // A null key, a zero length and a negative length must each write nothing; one comparison
    // after the three calls covers them all.
    DesDecryptBuffer(reinterpret_cast<uint8_t*>(out.data()), bytes(cipher), nullptr, 32);
    DesDecryptBuffer(reinterpret_cast<uint8_t*>(out.data()), bytes(cipher), bytes(key), 0);
    DesDecryptBuffer(reinterpret_cast<uint8_t*>(out.data()), bytes(cipher), bytes(key), -8);
    EXPECT_EQ(out, QByteArray(48, '\x5a'));
}

TEST(Des, NullKeyLeavesOutputUntouchedAndXor) {
    QByteArray out(8, '\x11');
    DesBlock(bytes(hex("0123456789ABCDEF")), nullptr, reinterpret_cast<uint8_t*>(out.data()), DES_ENCRYPT);
    EXPECT_EQ(out, QByteArray(8, '\x11'));
    uint8_t a[3] = {0xf0, 0x0f, 0xff};
    const uint8_t b[3] = {0xff, 0xff, 0x0f};
    // The length is 2 although both arrays hold three bytes. Had the third been included, it would
    // be ff xor 0f = f0 instead of ff.
    DesXorBytes(a, b, 2);
    EXPECT_EQ(a[0], 0x0f);
    EXPECT_EQ(a[1], 0xf0);
    EXPECT_EQ(a[2], 0xff);
}
