/*
 * Builds the datagram with which a simulated device answers a LAN search, in one of three fixed
 * layouts. EncodeLanReply picks the layout by the answer's form; each starts as a zero-filled
 * buffer, and the Put helpers write texts and numbers into it at the protocol's offsets, so bytes
 * nobody writes stay zero. The helpers do not check the buffer's end: offset plus width must fit
 * the size the layout allocates.
 */
#include "SimLanReply.h"

#include "config/LanSearchProtocol.h"
#include "foundation/Des.h"

#include <cstring>

using namespace lansearch::offsets;

namespace {

// Text longer than width is cut at a byte, not a character, and then has no zero behind it within
// the field.
void PutText(QByteArray& bytes, int offset, int width, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    std::memcpy(bytes.data() + offset, utf8.constData(), std::min<qsizetype>(utf8.size(), width));
}

// Most significant byte first: 80 becomes 00 00 00 50.
void PutNet(QByteArray& bytes, int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = char(value >> (24 - 8 * i));
}

// Least significant byte first: 500 becomes F4 01 00 00.
void PutHost(QByteArray& bytes, int offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = char(value >> (8 * i));
}

QString MacText(const QByteArray& mac) { return QString::fromLatin1(mac.toHex(':').toUpper()); }

QByteArray FormA(const SimLanAnswer& a) {
    QByteArray b(316, '\0');
    PutText(b, 0, 12, QStringLiteral("searching.."));
    b[12] = 1;
    PutText(b, kAKind, 10, a.kind);
    std::memcpy(b.data() + kAMac, a.mac.constData(), std::min<qsizetype>(a.mac.size(), 6));
    PutText(b, kAAddress, 30, a.address);
    PutText(b, kAName, 64, a.name);
    PutHost(b, kAModel, a.modelCode);
    PutNet(b, kAHttpPort, a.httpPort);
    PutNet(b, kADevicePort, a.devicePort);
    PutNet(b, kABackPort, a.backPort);
    b[kAChannels] = char(a.channels);
    return b;
}

QByteArray FormB(const SimLanAnswer& a) {
    QByteArray b(212, '\0');
    PutText(b, 0, 12, QStringLiteral("search....."));
    b[12] = 1;
    PutText(b, kBKind, 10, a.kind);
    std::memcpy(b.data() + kBMac, a.mac.constData(), std::min<qsizetype>(a.mac.size(), 6));
    PutText(b, kBAddress, 30, a.address);
    PutText(b, kBName, 64, a.name);
    PutNet(b, kBHttpPort, a.httpPort);
    PutNet(b, kBDevicePort, a.devicePort);
    b[kBChannels] = char(a.channels);
    b[kBModelFlag] = char(a.modelFlag);
    PutNet(b, kBBackPort, a.backPort);
    return b;
}

QByteArray FormC(const SimLanAnswer& a) {
    QByteArray b(544, '\0');
    PutText(b, 0, 12, QStringLiteral("searching.."));
    b[12] = 11;
    PutText(b, kCAddress, kCMac - kCAddress, a.address);
    // The width is the distance to the next field, so a long text cannot run into its neighbour.
    PutText(b, kCMac, kCName - kCMac, MacText(a.mac));
    PutText(b, kCName, kCHttpPort - kCName, a.name);
    PutNet(b, kCHttpPort, a.httpPort);
    PutNet(b, kCDevicePort, a.devicePort);
    b[kCChannels] = char(a.channels);
    PutHost(b, kCClass, a.deviceClass);
    // The block's meaning is the device's own; it carries the MAC text, enciphered under the fixed key.
    QByteArray plain(kCBlockSize, '\0');
    PutText(plain, 0, kCBlockSize, MacText(a.mac));
    const auto* key = reinterpret_cast<const uint8_t*>(lansearch::kBlockKey);
    // DES takes 8 bytes at a time, so the block size must stay a multiple of 8. The 17 characters
    // of a MAC text reach into the third block; the zeros after them are enciphered too.
    for (int i = 0; i < kCBlockSize; i += 8)
        DesBlock(reinterpret_cast<const uint8_t*>(plain.constData() + i), key,
                 reinterpret_cast<uint8_t*>(b.data() + kCBlock + i), DES_ENCRYPT);
    return b;
}

}  // namespace

QByteArray EncodeLanReply(const SimLanAnswer& answer) {
    switch (answer.form) {
    case 'B': return FormB(answer);
    case 'C': return FormC(answer);
    default: return FormA(answer);
    }
}
