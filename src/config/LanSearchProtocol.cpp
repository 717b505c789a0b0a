/*
 * Builds the search requests and turns received datagrams into list rows and device settings. A
 * datagram first goes through RecognizeDatagram, which settles its form and brings it to that
 * form's fixed size. ReplyToRow then reads the fields at their offsets and drops replies whose
 * address text does not pass. DeriveDevice works from the row alone, so kind, ports and channel
 * count are parsed back from the row's texts. Apart from the address pattern, which is built once,
 * nothing is kept between calls.
 */
#include "config/LanSearchProtocol.h"

#include "foundation/Des.h"

#include <QtCore/QRegularExpression>
#include <cstring>

namespace lansearch {
namespace {

// Both search texts have eleven characters, so with their NUL they fill bytes 0 to 11 and the form
// byte follows at 12.
constexpr char kSearchingText[] = "searching..";
constexpr char kOldSearchText[] = "search.....";
constexpr char kRequestKey[] = "b4c1a7f1b6b1";
constexpr int kFormByte = 12;
constexpr uint8_t kRequestFormByte = 2, kNewRequestFormByte = 10;
constexpr uint8_t kReplyFormByte = 1, kNewReplyFormByte = 11;

// The NUL itself is not written here: it is left over from BuildRequest's zero fill, so the field
// must be zero beforehand.
void PutText(QByteArray& bytes, int offset, int width, const QByteArray& text) {
    // Always leaves at least one NUL inside the field.
    std::memcpy(bytes.data() + offset, text.constData(), std::min<qsizetype>(text.size(), width - 1));
}

// The text of a field up to its NUL or its end, whichever comes first.
QString FieldText(const QByteArray& bytes, int offset, int width) {
    // The search for the NUL stops at width, so a field filled to its last byte gives exactly
    // width bytes and never runs into the next one.
    const char* start = bytes.constData() + offset;
    const void* nul = std::memchr(start, 0, width);
    const int length = nul ? static_cast<int>(static_cast<const char*>(nul) - start) : width;
    return QString::fromUtf8(start, length);
}

// Most significant byte first, whatever the machine's own order: 00 00 00 50 (hex) gives 80.
uint32_t NetU32(const QByteArray& bytes, int offset) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + offset);
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Least significant byte first, the reverse of NetU32: C8 00 00 00 (hex) gives 200. The model code
// of form A and the class of form C are stored this way, the ports are not.
uint32_t HostU32(const QByteArray& bytes, int offset) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + offset);
    return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

// Ports are shown as the signed decimal of the 32-bit field, so a field with its top bit set
// shows negative (and is refused by the add step).
QString SignedDecimal(uint32_t value) { return QString::number(static_cast<int32_t>(value)); }

// A device reporting 0 channels is shown with 1, which also keeps it above the lower bound in
// DeriveDevice. The byte is read unsigned, so 200 stays 200.
QString ChannelCount(const QByteArray& bytes, int offset) {
    const auto count = static_cast<uint8_t>(bytes.at(offset));
    return QString::number(count == 0 ? 1 : count);
}

QString MacFromBytes(const QByteArray& bytes, int offset) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + offset);
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", p[0], p[1], p[2], p[3], p[4], p[5]);
}

// Twelve bytes take in the NUL after the eleven characters, so a longer text with the same
// beginning does not match.
bool BeginsWithText(const uint8_t* data, const char* text) { return std::memcmp(data, text, 12) == 0; }

void DecipherBlock(QByteArray& bytes) {
    using namespace offsets;
    auto* block = reinterpret_cast<uint8_t*>(bytes.data() + kCBlock);
    // Deciphers into a separate buffer, so the input is not overwritten while it is being read.
    // The 32 bytes at 512 end exactly at form C's size of 544.
    uint8_t plain[kCBlockSize];
    DesDecryptBuffer(plain, block, reinterpret_cast<const uint8_t*>(kBlockKey), kCBlockSize);
    std::memcpy(block, plain, kCBlockSize);
}

Row RowOfFormA(const QByteArray& b) {
    using namespace offsets;
    Row row;
    row.model = ModelName(HostU32(b, kAModel));
    // The widths are written as end minus start: the name takes bytes 94 to 156, 63 in all.
    row.name = FieldText(b, kAName, 157 - kAName);
    row.address = FieldText(b, kAAddress, 59 - kAAddress);
    row.httpPort = SignedDecimal(NetU32(b, kAHttpPort));
    row.devicePort = SignedDecimal(NetU32(b, kADevicePort));
    row.mac = MacFromBytes(b, kAMac);
    row.channels = ChannelCount(b, kAChannels);
    // Form A carries no flag of its own, so the model name stands in; it is never "1", and
    // DeriveDevice then decides by the model's beginning.
    row.modelFlag = row.model;
    row.backPort = SignedDecimal(NetU32(b, kABackPort));
    return row;
}

Row RowOfFormB(const QByteArray& b) {
    using namespace offsets;
    Row row;
    row.model = FieldText(b, kBKind, 22 - kBKind);
    row.name = FieldText(b, kBName, 153 - kBName);
    row.address = FieldText(b, kBAddress, 89 - kBAddress);
    row.httpPort = SignedDecimal(NetU32(b, kBHttpPort));
    row.devicePort = SignedDecimal(NetU32(b, kBDevicePort));
    row.mac = MacFromBytes(b, kBMac);
    row.channels = ChannelCount(b, kBChannels);
    row.modelFlag = QString::number(static_cast<uint8_t>(b.at(kBModelFlag)));
    row.backPort = SignedDecimal(NetU32(b, kBBackPort));
    return row;
}

std::optional<Row> RowOfFormC(const QByteArray& b) {
    using namespace offsets;
    // The class is checked before anything else is read, because DeriveDevice can give a kind to
    // these three values only.
    const auto deviceClass = static_cast<int32_t>(HostU32(b, kCClass));
    if (deviceClass != kPrivateCamera && deviceClass != kPrivateNvr && deviceClass != kPrivateDvr)
        return std::nullopt;
    Row row;
    row.model = QStringLiteral("PRIVATE_NEW");
    // The texts end at the next field: a device that sends no NUL cannot make the row read on.
    row.address = FieldText(b, kCAddress, kCMac - kCAddress);
    row.mac = FieldText(b, kCMac, kCName - kCMac);
    row.name = FieldText(b, kCName, kCHttpPort - kCName);
    // Both port columns show the device port, as the device's own HTTP port field is not used.
    row.devicePort = SignedDecimal(NetU32(b, kCDevicePort));
    row.httpPort = row.devicePort;
    row.channels = ChannelCount(b, kCChannels);
    row.modelFlag = QStringLiteral("0");
    row.backPort = QStringLiteral("5000");
    // All three classes share one model text, so this value is all that tells camera, NVR and DVR
    // apart later.
    row.userValue = deviceClass;
    return row;
}

// Model table: five families, each with a five-character beginning of its own.
struct Family {
    // Both ends belong to the range.
    uint32_t first, last;
    const char* catchAll;
};
// The ranges do not overlap, so their order does not matter. Codes between them, such as 10 to 99,
// belong to no family.
constexpr Family kFamilies[] = {
    {0, 9, "VCAMS"}, {100, 199, "VCAML"}, {200, 249, "VNREC"}, {250, 299, "VDREC"}, {300, 499, "VCAMD"}};
struct NamedModel {
    uint32_t code;
    const char* name;
};
constexpr NamedModel kNamedModels[] = {
    {0, "VCAMS-1100"},   {1, "VCAMS-1200"},   {100, "VCAML-2100"}, {101, "VCAML-2110"}, {102, "VCAML-2200"},
    {103, "VCAML-2110"}, {200, "VNREC-0400"}, {201, "VNREC-0800"}, {202, "VNREC-1600"}, {203, "VNREC-3200"},
    {250, "VDREC-0400"}, {251, "VDREC-0800"}, {252, "VDREC-1600"}, {253, "VDREC-3200"}, {300, "VCAMD-3100"},
    {301, "VCAMD-3200"}, {302, "VCAMD-3300"}, {303, "VCAMD-3400"}, {304, "VCAMD-3500"}, {500, "PRIVATE_IPC"}};
constexpr const char* kCameraPrefixes[] = {"VCAMS", "VCAML", "VCAMD"};
constexpr char kCamera2Prefix[] = "VCAML";
constexpr char kNvrPrefix[] = "VNREC";
constexpr char kDvrPrefix[] = "VDREC";

// Port 0 passes; "-1", from a field with all bits set, does not. The number is stored even when
// the answer is false.
bool PortInRange(const QString& text, int& port) {
    bool ok = false;
    port = text.toInt(&ok);
    return ok && port >= 0 && port <= 65535;
}

}  // namespace

QString DottedAddress(uint32_t address) {
    return QString::asprintf("%u.%u.%u.%u", address >> 24, (address >> 16) & 0xff, (address >> 8) & 0xff,
                             address & 0xff);
}

QByteArray BuildRequest(RequestForm form, uint32_t localAddress) {
    // The zero fill supplies the NUL after each text and the value of every byte not set below.
    QByteArray bytes(kRequestSize[int(form)], '\0');
    const QByteArray address = DottedAddress(localAddress).toLatin1();
    switch (form) {
    case RequestForm::A:
        PutText(bytes, 0, 12, kSearchingText);
        bytes[kFormByte] = char(kRequestFormByte);
        PutText(bytes, 13, 16, address);
        break;
    case RequestForm::B:
        PutText(bytes, 0, 12, kOldSearchText);
        bytes[kFormByte] = char(kRequestFormByte);
        PutText(bytes, 13, 48, address);
        break;
    case RequestForm::C:
        PutText(bytes, 0, 12, kSearchingText);
        bytes[kFormByte] = char(kNewRequestFormByte);
        // A dotted address has at most 15 characters, so it fits with its NUL into bytes 16 to 31,
        // right before the key at 32.
        PutText(bytes, 16, 16, address);
        PutText(bytes, 32, 18, kRequestKey);
        break;
    }
    return bytes;
}

std::optional<Reply> RecognizeDatagram(const uint8_t* data, std::size_t length) {
    // Must come before the copy, which would otherwise run past the buffer.
    if (length > std::size_t(kReceiveBufferSize)) return std::nullopt;
    // A short datagram reads as if the rest of the receive buffer were zero.
    uint8_t buffer[kReceiveBufferSize] = {};
    // An empty datagram may come with a null pointer, which memcpy must not be given even for 0
    // bytes.
    if (length) std::memcpy(buffer, data, length);
    std::optional<ReplyForm> form;
    // The size decides first: a datagram of 544 bytes can only be form C, even if it begins with a
    // search text. The other forms may have any other length and are told apart by their text.
    if (length == std::size_t(kReplySize[int(ReplyForm::C)])) {
        if (buffer[kFormByte] == kNewReplyFormByte) form = ReplyForm::C;
    } else if (buffer[kFormByte] == kReplyFormByte) {
        if (BeginsWithText(buffer, kSearchingText)) form = ReplyForm::A;
        else if (BeginsWithText(buffer, kOldSearchText)) form = ReplyForm::B;
    }
    if (!form) return std::nullopt;
    // Cuts or pads to the form's size: a form A datagram of 100 bytes becomes 316, the last 216 of
    // them zero.
    Reply reply{*form, QByteArray(reinterpret_cast<const char*>(buffer), kReplySize[int(*form)])};
    if (*form == ReplyForm::C) DecipherBlock(reply.bytes);
    return reply;
}

std::optional<Row> ReplyToRow(const Reply& reply) {
    // The row functions read at fixed offsets without checks of their own, so a Reply filled
    // elsewhere with the wrong size has to stop here.
    if (reply.bytes.size() != kReplySize[int(reply.form)]) return std::nullopt;
    std::optional<Row> row;
    switch (reply.form) {
    case ReplyForm::A: row = RowOfFormA(reply.bytes); break;
    case ReplyForm::B: row = RowOfFormB(reply.bytes); break;
    case ReplyForm::C: row = RowOfFormC(reply.bytes); break;
    }
    if (row && !IsDottedIPv4(row->address)) return std::nullopt;
    return row;
}

QStringList RowColumns(const Row& row, int number) {
    // The order is the list's column order; kAddressColumn (3) and kDevicePortColumn (5) depend on
    // it.
    return {QString::number(number), row.model,    row.name,     row.address,  row.httpPort,
            row.devicePort,          row.mac,      row.channels, row.modelFlag, row.backPort};
}

// Exact names go before families: 100 gives "VCAML-2100", while 104 has no name and gives the bare
// "VCAML". Code 500 is found by name although it lies outside every family.
QString ModelName(uint32_t code) {
    for (const NamedModel& model : kNamedModels)
        if (model.code == code) return QString::fromLatin1(model.name);
    for (const Family& family : kFamilies)
        if (code >= family.first && code <= family.last) return QString::fromLatin1(family.catchAll);
    return {};
}

// Each octet must fit one of four alternatives, so 256 is refused, and so is a leading zero as in
// "01".
bool IsDottedIPv4(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$"));
    return pattern.match(text).hasMatch();
}

DerivedDevice DeriveDevice(const Row& row) {
    DerivedDevice device;
    const QString& model = row.model;
    auto setKind = [&](const char* nType, const char* prefix) {
        device.nType = QString::fromLatin1(nType);
        // The three-argument form of arg replaces all places in one pass, so a percent sign in a
        // value is not taken for another place.
        device.name = QStringLiteral("%1_%2_%3").arg(QString::fromLatin1(prefix), row.address, row.devicePort);
    };
    bool camera = false;
    for (const char* prefix : kCameraPrefixes) camera = camera || model.startsWith(QLatin1String(prefix));
    if (camera) setKind("4", "IPC");
    else if (model.startsWith(QLatin1String(kNvrPrefix))) setKind("1", "NVR");
    else if (model.startsWith(QLatin1String(kDvrPrefix))) setKind("16", "DVR");
    else if (model == QLatin1String("IPCAMERA")) setKind("4", "IPC");
    else if (model == QLatin1String("QM_NVR") || model == QLatin1String("NVR")) setKind("1", "NVR");

    const bool isPrivate = model.startsWith(QLatin1String("PRIVATE"));
    // The order counts: flag "1", which form B can send, wins over the recorder's beginning. Form
    // C rows carry flag "0" and so reach the class tests below, which also set the kind the first
    // chain left empty.
    if (model.startsWith(QLatin1String(kCamera2Prefix)) || row.modelFlag == QLatin1String("1"))
        device.devModel = QStringLiteral("1");
    else if (model.startsWith(QLatin1String(kDvrPrefix))) device.devModel = QStringLiteral("2");
    else if (isPrivate && row.userValue == kPrivateCamera) device.devModel = QStringLiteral("3"), setKind("4", "IPC");
    else if (isPrivate && row.userValue == kPrivateNvr) device.devModel = QStringLiteral("3"), setKind("1", "NVR");
    else if (isPrivate && row.userValue == kPrivateDvr) device.devModel = QStringLiteral("3"), setKind("16", "DVR");
    else device.devModel = QStringLiteral("0");

    bool channelsOk = false;
    device.channels = row.channels.toInt(&channelsOk);
    // The tests stop at the first failure and leave later ports at 0, so the ports are complete
    // only when addable is true.
    device.addable = !device.nType.isEmpty() && channelsOk && device.channels >= 1 &&
                     PortInRange(row.devicePort, device.devicePort) && PortInRange(row.httpPort, device.httpPort) &&
                     PortInRange(row.backPort, device.backPort);
    return device;
}

}  // namespace lansearch
