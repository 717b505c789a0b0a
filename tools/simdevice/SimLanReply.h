#pragma once
// The LAN search replies a simulated device sends, byte for byte as a real device lays them out.
// Tests craft replies with it too, so the client's reader meets the same bytes the responder sends.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>

struct SimLanAnswer {
    char form = 'A';                         // 'A', 'B' or 'C'
    QString kind = QStringLiteral("IPCAMERA");  // forms A and B
    QByteArray mac = QByteArray::fromHex("0012A1B2C3D4");
    QString address = QStringLiteral("127.0.0.1");
    QString name = QStringLiteral("dev1");
    uint32_t modelCode = 0;                  // form A
    uint32_t httpPort = 80, devicePort = 0, backPort = 0;
    uint8_t channels = 1;
    uint8_t modelFlag = 0;                   // form B
    uint32_t deviceClass = 500;              // form C
};

// The reply datagram: 316 (A), 212 (B) or 544 (C) bytes; form C's last 32 bytes enciphered.
QByteArray EncodeLanReply(const SimLanAnswer& answer);
