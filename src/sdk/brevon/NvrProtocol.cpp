/*
 * Converts the record protocol's messages between structs and fixed byte layouts, and derives
 * names, sizes, lengths and percentages from their fields. Numbers are little-endian and sit at
 * explicit offsets, so struct padding and host byte order play no part. Encoders of fixed records
 * start from a zero-filled buffer and write only the known fields. Their decoders return nullopt
 * when the input is too short and ignore bytes past the fixed size. EncodeMessage puts the message
 * header in front of a finished body.
 */
#include "sdk/brevon/NvrProtocol.h"

#include "sdk/brevon/NvrWireTime.h"

#include <cstring>

namespace nvr {
namespace {

void PutU32(QByteArray& out, int offset, std::uint32_t value) {
    // Lowest byte first: 0x12345678 is stored as 78 56 34 12. The buffer must already reach offset
    // + 4.
    for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
void PutU16(QByteArray& out, int offset, std::uint16_t value) {
    out[offset] = static_cast<char>(value & 0xFF);
    out[offset + 1] = static_cast<char>(value >> 8);
}
void PutI64(QByteArray& out, int offset, std::int64_t value) {
    // Going through unsigned keeps the bits of a negative value intact; the low half is written
    // first.
    const auto bits = static_cast<std::uint64_t>(value);
    PutU32(out, offset, static_cast<std::uint32_t>(bits));
    PutU32(out, offset + 4, static_cast<std::uint32_t>(bits >> 32));
}
std::uint32_t U32(Bytes in, int offset) {
    // Each byte is widened before its shift, since 0x80 or more shifted by 24 as an int would
    // reach the sign bit. The size is not checked here, so a decoder has to check it before
    // calling.
    return std::uint32_t(in[offset]) | std::uint32_t(in[offset + 1]) << 8 |
           std::uint32_t(in[offset + 2]) << 16 | std::uint32_t(in[offset + 3]) << 24;
}
std::uint16_t U16(Bytes in, int offset) {
    return static_cast<std::uint16_t>(in[offset] | in[offset + 1] << 8);
}
std::int64_t I64(Bytes in, int offset) {
    return static_cast<std::int64_t>(std::uint64_t(U32(in, offset)) | std::uint64_t(U32(in, offset + 4)) << 32);
}

// Writes at most maxChars UTF-16 units and always leaves the terminator inside the field.
void PutUtf16(QByteArray& out, int offset, int fieldBytes, const QString& text) {
    // A 40-byte field takes 19 characters. The terminator is never written: it is there because
    // the encoders zero the buffer first.
    const int maxChars = fieldBytes / 2 - 1;
    const int count = std::min<int>(text.size(), maxChars);
    for (int i = 0; i < count; ++i) PutU16(out, offset + 2 * i, text.at(i).unicode());
}
// Reads up to the first NUL, or to the field's end when the sender left none.
QString Utf16Field(Bytes in, int offset, int fieldBytes) {
    QString text;
    // Testing i + 1 keeps the whole unit inside the field, so an odd byte at the end is not read.
    for (int i = 0; i + 1 < fieldBytes; i += 2) {
        const std::uint16_t unit = U16(in, offset + i);
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    return text;
}

QString FieldsText(const SYSTEMTIME& t) {
    return QString::asprintf("%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                             t.wSecond);
}

}  // namespace

std::array<std::uint8_t, kHeaderSize> EncodeHeader(const MsgHeader& header) {
    std::array<std::uint8_t, kHeaderSize> out{};
    for (int i = 0; i < 4; ++i) {
        out[i] = static_cast<std::uint8_t>(header.length >> (8 * i));
        out[4 + i] = static_cast<std::uint8_t>(header.command >> (8 * i));
    }
    return out;
}

std::optional<MsgHeader> DecodeHeader(Bytes bytes) {
    if (bytes.size() < kHeaderSize) return std::nullopt;
    return MsgHeader{U32(bytes, 0), U32(bytes, 4)};
}

QByteArray EncodeMessage(std::uint32_t command, const QByteArray& body) {
    // The length in the header counts the body alone, without the header itself.
    const auto header = EncodeHeader({static_cast<std::uint32_t>(body.size()), command});
    QByteArray out(reinterpret_cast<const char*>(header.data()), kHeaderSize);
    out.append(body);
    return out;
}

QString SearchDayText(int year, int month, int day) {
    // The values 2024, 3 and 7 give 2024_03_07.
    return QString::asprintf("%04d_%02d_%02d", year, month, day);
}

QByteArray EncodeSearchRequest(const SearchRequest& request) {
    QByteArray out(kSearchRequestSize, '\0');
    PutU32(out, 0, 2);
    PutU32(out, 516, request.recordType);
    PutU32(out, 520, request.channel);
    PutUtf16(out, 524, 40, request.day);
    PutU32(out, 824, 0xFFFFFFFFu);
    PutU32(out, 828, request.textLength);
    return out;
}

std::optional<SearchRequest> DecodeSearchRequest(Bytes bytes) {
    if (bytes.size() < kSearchRequestSize) return std::nullopt;
    // Reads back only the four fields that a SearchRequest holds; the constants written at offsets
    // 0 and 824 are not compared.
    return SearchRequest{U32(bytes, 516), U32(bytes, 520), Utf16Field(bytes, 524, 40), U32(bytes, 828)};
}

QByteArray EncodeLinuxSearchRequest(const LinuxSearchRequest& request) {
    QByteArray out(kLinuxSearchRequestSize, '\0');
    PutU32(out, 0, request.dayStart);
    PutU32(out, 4, request.dayEnd);
    PutU32(out, 8, request.channel);
    PutU32(out, 12, request.recordType);
    PutU32(out, 16, request.fifth);
    return out;
}

std::optional<LinuxSearchRequest> DecodeLinuxSearchRequest(Bytes bytes) {
    if (bytes.size() < kLinuxSearchRequestSize) return std::nullopt;
    return LinuxSearchRequest{U32(bytes, 0), U32(bytes, 4), U32(bytes, 8), U32(bytes, 12), U32(bytes, 16)};
}

QByteArray EncodeLinuxFileRecord(const LinuxFileRecord& record) {
    QByteArray out(kLinuxFileRecordSize, '\0');
    PutU16(out, 0, record.name1);
    PutU16(out, 2, record.name2);
    PutU16(out, 4, record.recordType);
    // Bytes 6 and 7 stay zero, so the 32-bit fields begin at a multiple of four.
    PutU32(out, 8, record.start);
    PutU32(out, 12, record.end);
    PutU32(out, 16, record.name3);
    PutU32(out, 20, record.name4);
    PutU32(out, 24, record.spanFirst);
    PutU32(out, 28, record.spanLast);
    return out;
}

std::optional<LinuxFileRecord> DecodeLinuxFileRecord(Bytes bytes) {
    if (bytes.size() < kLinuxFileRecordSize) return std::nullopt;
    LinuxFileRecord r;
    r.name1 = U16(bytes, 0);
    r.name2 = U16(bytes, 2);
    r.recordType = U16(bytes, 4);
    r.start = U32(bytes, 8);
    r.end = U32(bytes, 12);
    r.name3 = U32(bytes, 16);
    r.name4 = U32(bytes, 20);
    r.spanFirst = U32(bytes, 24);
    r.spanLast = U32(bytes, 28);
    return r;
}

std::vector<LinuxFileRecord> DecodeLinuxBatch(Bytes bytes) {
    std::vector<LinuxFileRecord> records;
    records.reserve(bytes.size() / kLinuxFileRecordSize);
    // Takes whole records only: two and a half records give two, and the rest is dropped. Each
    // slice has the full record size, which is why the decoder's result can be dereferenced
    // without a test.
    for (size_t at = 0; at + kLinuxFileRecordSize <= bytes.size(); at += kLinuxFileRecordSize)
        records.push_back(*DecodeLinuxFileRecord(bytes.subspan(at, kLinuxFileRecordSize)));
    return records;
}

QString LinuxFileName(const LinuxFileRecord& record) {
    // The last two numbers are printed as signed, so a name3 of 0xFFFFFFFF appears as -1.
    return QString::asprintf("%d_%d_%d_%d.h264", int(record.name1), int(record.name2),
                             static_cast<int>(record.name3), static_cast<int>(record.name4));
}

std::uint32_t LinuxFileSize(const LinuxFileRecord& record) {
    // A span from 1000 to 5000 gives 4000. A reversed one gives 0, because the unsigned difference
    // would wrap round to a huge size.
    return record.spanLast >= record.spanFirst ? record.spanLast - record.spanFirst : 0;
}

QByteArray EncodeFileEntry(const RemoteFileEntry& entry) {
    QByteArray out(kFileEntrySize, '\0');
    PutUtf16(out, 0, 776, entry.displayName);
    PutUtf16(out, 776, 520, entry.fileName);
    PutU32(out, 1296, entry.sourceCode);
    PutU32(out, 1300, entry.recordType);
    PutU32(out, 1304, entry.sourceKind);
    PutU32(out, 1308, entry.channel);
    PutI64(out, 1312, entry.start);
    PutI64(out, 1320, entry.end);
    PutU32(out, 1328, entry.size);
    // Bytes 1332 to 1335, between the size and the index, stay zero.
    PutU32(out, 1336, entry.index);
    return out;
}

std::optional<RemoteFileEntry> DecodeFileEntry(Bytes bytes) {
    if (bytes.size() < kFileEntrySize) return std::nullopt;
    RemoteFileEntry e;
    e.displayName = Utf16Field(bytes, 0, 776);
    e.fileName = Utf16Field(bytes, 776, 520);
    e.sourceCode = U32(bytes, 1296);
    e.recordType = U32(bytes, 1300);
    e.sourceKind = U32(bytes, 1304);
    e.channel = U32(bytes, 1308);
    e.start = I64(bytes, 1312);
    e.end = I64(bytes, 1320);
    e.size = U32(bytes, 1328);
    e.index = U32(bytes, 1336);
    return e;
}

std::optional<RemoteFileEntry> DecodePcSearchReply(Bytes bytes) {
    auto entry = DecodeFileEntry(bytes);
    // Replaces whatever kind the sender put at offset 1304, so later code can rely on it to tell
    // the two NVR types apart.
    if (entry) entry->sourceKind = kPcNvr;
    return entry;
}

// Builds the same entry type that a PC reply gives, so both can go through one handler. The
// channel comes from the caller because the record carries none.
RemoteFileEntry EntryFromLinuxRecord(const LinuxFileRecord& record, std::uint32_t channel) {
    const SYSTEMTIME start = FieldsOfWireTime(record.start);
    const SYSTEMTIME end = FieldsOfWireTime(record.end);
    RemoteFileEntry e;
    // A recording from 08:00:00 to 09:30:00 on 7 March 2024 is shown as
    // 20240307080000_20240307093000.
    e.displayName = FieldsText(start) + "_" + FieldsText(end);
    e.fileName = LinuxFileName(record);
    e.recordType = record.recordType;
    e.sourceKind = kLinuxNvr;
    e.channel = channel;
    e.start = LocalTimeToSeconds(start);
    e.end = LocalTimeToSeconds(end);
    e.size = LinuxFileSize(record);
    return e;
}

// Dividing by a double keeps the fraction: 1572864 bytes give 1.5 MB.
QString SizeText(std::uint32_t size) { return QString::asprintf("%.1f MB", size / 1048576.0); }

QByteArray EncodeFileInfo(const FileInfo& info) {
    QByteArray out(kFileInfoSize, '\0');
    // The order of this array is the order on the wire, four bytes per field, so moving an element
    // changes the format.
    const std::uint32_t fields[] = {info.first,     info.fileSize, info.paramA, info.paramB, info.frameRate,
                                    info.paramC,    info.width,    info.height, info.last};
    for (int i = 0; i < 9; ++i) PutU32(out, 4 * i, fields[i]);
    return out;
}

std::optional<FileInfo> DecodeFileInfo(Bytes bytes) {
    if (bytes.size() < kFileInfoSize) return std::nullopt;
    // The struct is filled by position, so the order of its members must match these offsets.
    return FileInfo{U32(bytes, 0),  U32(bytes, 4),  U32(bytes, 8),  U32(bytes, 12), U32(bytes, 16),
                    U32(bytes, 20), U32(bytes, 24), U32(bytes, 28), U32(bytes, 32)};
}

// The rate counts frames per 1000 seconds, so 25000 means 25 a second. The fallback also keeps
// FileLengthSeconds from dividing by zero.
static std::uint32_t FrameRateOrDefault(const FileInfo& info) { return info.frameRate ? info.frameRate : 25000; }

std::uint32_t FileLengthSeconds(const FileInfo& info, bool pcNvr) {
    if (!pcNvr) return info.last;
    // For a PC NVR last is a frame number: 1500 at a rate of 25000 gives 60 seconds. The product
    // needs 64 bits, since a last above 4294967 times 1000 no longer fits in 32.
    return static_cast<std::uint32_t>(std::uint64_t(info.last) * 1000 / FrameRateOrDefault(info));
}

bool SeekInsideFile(const FileInfo& info, bool pcNvr, std::uint32_t positionSeconds) {
    if (!pcNvr) return positionSeconds <= info.last;
    // The reverse of FileLengthSeconds: 60 seconds at a rate of 25000 is frame 1500, still inside
    // a file whose last is 1500.
    const std::uint64_t frame = std::uint64_t(FrameRateOrDefault(info)) * positionSeconds / 1000;
    return frame <= info.last;
}

QByteArray EncodeOpenName(const QString& fileName, bool pcNvr) {
    if (!pcNvr) return fileName.toUtf8();
    // No terminator is added, so only the length of the body tells where the name ends.
    QByteArray out(fileName.size() * 2, '\0');
    for (int i = 0; i < fileName.size(); ++i) PutU16(out, 2 * i, fileName.at(i).unicode());
    return out;
}

QString DecodeOpenName(Bytes bytes, bool pcNvr) {
    if (!pcNvr) return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Clearing the lowest bit rounds an odd size down, so 7 bytes are read as three units.
    return Utf16Field(bytes, 0, static_cast<int>(bytes.size() & ~size_t(1)));
}

QByteArray EncodeDownloadRequest(const DownloadRequest& request) {
    QByteArray out(kDownloadRequestSize, '\0');
    PutU32(out, 0, 2);
    PutUtf16(out, 4, 512, request.name.left(kDownloadNameChars));
    return out;
}

std::optional<DownloadRequest> DecodeDownloadRequest(Bytes bytes) {
    if (bytes.size() < kDownloadRequestSize) return std::nullopt;
    return DownloadRequest{Utf16Field(bytes, 4, 512)};
}

QString DownloadName(const QString& entryFileName) {
    // Without a backslash lastIndexOf gives -1, so the copy starts at 0 and keeps the whole name.
    QString name = entryFileName.mid(entryFileName.lastIndexOf('\\') + 1);
    // The cut is at the first dot, not the last: rec\cam1.v2.mp4 becomes cam1.h264.
    const int dot = name.indexOf('.');
    if (dot >= 0) name.truncate(dot);
    return (name + ".h264").left(kDownloadNameChars);
}

QByteArray EncodeFrameHeader(const FrameHeader& header) {
    QByteArray out(kFrameHeaderSize, '\0');
    PutU32(out, 0, header.kind);
    PutU32(out, 4, header.length);
    PutU32(out, 8, header.keyFrame);
    PutU32(out, 12, header.number);
    PutU32(out, 16, static_cast<std::uint32_t>(header.time));
    return out;
}

std::optional<FrameHeader> DecodeFrameHeader(Bytes bytes) {
    if (bytes.size() < kFrameHeaderSize) return std::nullopt;
    // The time is the one signed field; the cast brings back a negative value that
    // EncodeFrameHeader stored as unsigned.
    return FrameHeader{U32(bytes, 0), U32(bytes, 4), U32(bytes, 8), U32(bytes, 12),
                       static_cast<std::int32_t>(U32(bytes, 16))};
}

QByteArray EncodeSeekBody(std::uint32_t positionSeconds) {
    QByteArray out(kSeekBodySize, '\0');
    PutU32(out, 0, positionSeconds);
    return out;
}

std::optional<std::uint32_t> DecodeSeekBody(Bytes bytes) {
    if (bytes.size() < kSeekBodySize) return std::nullopt;
    return U32(bytes, 0);
}

QByteArray StartBody() { return QByteArray(kStartBodySize, '\0'); }

int DownloadPercent(std::uint64_t received, std::uint32_t fileSize) {
    if (fileSize == 0) return 0;
    // Rounds down, so 979 of 1000 gives 97. The result passes 100 when more arrives than fileSize,
    // and a caller that shows it has to cap it.
    return static_cast<int>(received * 100 / fileSize);
}

bool DownloadCompleteAtBreak(std::uint64_t received, std::uint32_t fileSize) {
    // An unknown size of 0 never counts as complete. Because the percentage is rounded down, 98
    // must be fully reached.
    return fileSize != 0 && DownloadPercent(received, fileSize) >= 98;
}

}  // namespace nvr
