#pragma once
// The LAN device search on the wire: the three request datagrams the client broadcasts, how a
// received datagram is recognised as one of the three reply forms, the result row a reply becomes
// and what the add step derives from a row. Pure functions, so every byte and edge is a table test.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace lansearch {

constexpr quint16 kSearchPort = 6789;
constexpr int kReceiveBufferSize = 1024;

// Request forms, in the order a search sends them.
enum class RequestForm { A = 0, B = 1, C = 2 };
constexpr int kRequestSize[3] = {180, 256, 114};
// The request of one form for the sending interface's address (first octet most significant).
QByteArray BuildRequest(RequestForm form, uint32_t localAddress);
// "a.b.c.d" of an address held first octet most significant.
QString DottedAddress(uint32_t address);

// Reply forms; the number is also the queue and the message's lParam.
enum class ReplyForm { A = 0, B = 1, C = 2 };
constexpr int kReplySize[3] = {316, 212, 544};
constexpr int kPrivateCamera = 500, kPrivateNvr = 700, kPrivateDvr = 800;

// A recognised reply: exactly its form's size; bytes past the datagram's end read as zero and the
// enciphered block of form C is deciphered.
struct Reply {
    ReplyForm form;
    QByteArray bytes;
};
// The reply a datagram is, or none. A datagram longer than the receive buffer is none (it arrived
// cut short).
std::optional<Reply> RecognizeDatagram(const uint8_t* data, std::size_t length);

// Byte offsets the simulated responder shares with the client, so both read one layout.
namespace offsets {
// form A
constexpr int kAKind = 13, kAMac = 23, kAAddress = 30, kAName = 94, kAModel = 224, kAHttpPort = 228,
              kADevicePort = 232, kABackPort = 244, kAChannels = 249;
// form B
constexpr int kBKind = 13, kBMac = 23, kBAddress = 60, kBName = 90, kBHttpPort = 156, kBDevicePort = 160,
              kBChannels = 164, kBModelFlag = 167, kBBackPort = 208;
// form C, its three texts bounded by the next field
constexpr int kCAddress = 24, kCMac = 104, kCName = 144, kCHttpPort = 240, kCDevicePort = 244, kCChannels = 296,
              kCClass = 300, kCBlock = 512, kCBlockSize = 32;
}  // namespace offsets
// The fixed key of form C's block.
inline constexpr char kBlockKey[9] = "57905790";

constexpr int kAddressColumn = 3, kDevicePortColumn = 5;
// One result row: columns 1..9 (column 0, the row number, is the list's) and the user value.
struct Row {
    QString model, name, address, httpPort, devicePort, mac, channels, modelFlag, backPort;
    int userValue = 0;
};
// The row of a reply, or none: a form C class other than 500, 700 or 800, or an address text that
// is not dotted IPv4 (it would become a device name and a path).
std::optional<Row> ReplyToRow(const Reply& reply);
QStringList RowColumns(const Row& row, int number);

// The model name of a form A model code; empty outside every family.
QString ModelName(uint32_t code);

// What the add step writes for a row. addable is false when the kind cannot be derived or a port
// or the channel count is out of range; such rows are skipped before anything is written.
struct DerivedDevice {
    bool addable = false;
    QString nType, name, devModel;
    int devicePort = 0, httpPort = 0, backPort = 0, channels = 0;
};
DerivedDevice DeriveDevice(const Row& row);

// Strict dotted IPv4 text: four decimal octets 0..255, no blanks, no leading "+".
bool IsDottedIPv4(const QString& text);

}  // namespace lansearch
