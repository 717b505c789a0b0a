#pragma once
// The NVR record server's wire format: every message is an 8-byte header {body length, command}
// and a body of little-endian fields at fixed offsets. Each record is read and written here as a
// pure function over bytes (never a packed struct), so both the client and our own record server
// share one codec and every reader checks its length before it touches a field.
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nvr {

using Bytes = std::span<const std::uint8_t>;

enum Command : std::uint32_t {
    kPcSearch = 99,
    kPcSearchFound = 102,
    kPcSearchEnd = 103,
    kCancelSearch = 87,
    kLinuxSearch = 0x10063,
    kLinuxSearchBatch = 0x10066,
    kLinuxSearchEnd = 0x10067,
    kOpenFile = 357,
    kOpenAnswer = 4453,
    kStartSending = 869,
    kStartAnswer = 4965,
    kSeek = 613,
    kSeekDone = 4709,
    kSeekAnswer = 5221,
    kStopSending = 1381,
    kStreamEnd = 5477,
    kDownload = 0x10064,
    kFrame = 768,
};

constexpr int kHeaderSize = 8;
constexpr int kSearchRequestSize = 840;
constexpr int kLinuxSearchRequestSize = 20;
constexpr int kLinuxFileRecordSize = 32;
constexpr int kFileEntrySize = 1340;
constexpr int kFileInfoSize = 68;
constexpr int kDownloadRequestSize = 516;
constexpr int kFrameHeaderSize = 32;
constexpr int kSeekBodySize = 16;
constexpr int kStartBodySize = 16;
// The largest frame a download accepts; a playing stream accepts up to its 4 MB buffer.
constexpr std::uint32_t kMaxDownloadFrame = 512000;
constexpr std::uint32_t kMaxStreamFrame = 4u * 1024 * 1024;
// A frame of this kind carries no data.
constexpr std::uint32_t kFrameKindEmpty = 2;

// Source kinds of a file-list entry.
enum SourceKind : std::uint32_t { kLocalFile = 0, kPcNvr = 1, kLinuxNvr = 2, kAccessDevice = 3 };
constexpr std::uint32_t kDeviceFileSource = 100010;

struct MsgHeader {
    std::uint32_t length = 0;
    std::uint32_t command = 0;
    bool operator==(const MsgHeader&) const = default;
};
std::array<std::uint8_t, kHeaderSize> EncodeHeader(const MsgHeader& header);
std::optional<MsgHeader> DecodeHeader(Bytes bytes);
// A header followed by its body, as one buffer for one send.
QByteArray EncodeMessage(std::uint32_t command, const QByteArray& body);

// Command 99's body. The day is "%04d_%02d_%02d"; the client sends no text after the body.
struct SearchRequest {
    std::uint32_t recordType = 19;
    std::uint32_t channel = 1;
    QString day;
    std::uint32_t textLength = 0;  // bytes of UTF-16 text that follow the body
    bool operator==(const SearchRequest&) const = default;
};
QByteArray EncodeSearchRequest(const SearchRequest& request);
std::optional<SearchRequest> DecodeSearchRequest(Bytes bytes);
QString SearchDayText(int year, int month, int day);

// Command 0x10063's body; times are wire times (see WireTimeFromLocal).
struct LinuxSearchRequest {
    std::uint32_t dayStart = 0;
    std::uint32_t dayEnd = 0;
    std::uint32_t channel = 1;
    std::uint32_t recordType = 19;
    std::uint32_t fifth = 0;  // no meaning the client defines; we always send 0
    bool operator==(const LinuxSearchRequest&) const = default;
};
QByteArray EncodeLinuxSearchRequest(const LinuxSearchRequest& request);
std::optional<LinuxSearchRequest> DecodeLinuxSearchRequest(Bytes bytes);

struct LinuxFileRecord {
    std::uint16_t name1 = 0;
    std::uint16_t name2 = 0;
    std::uint16_t recordType = 0;
    std::uint32_t start = 0;  // wire time
    std::uint32_t end = 0;
    std::uint32_t name3 = 0;
    std::uint32_t name4 = 0;
    std::uint32_t spanFirst = 0;
    std::uint32_t spanLast = 0;
    bool operator==(const LinuxFileRecord&) const = default;
};
QByteArray EncodeLinuxFileRecord(const LinuxFileRecord& record);
std::optional<LinuxFileRecord> DecodeLinuxFileRecord(Bytes bytes);
// Every whole 32-byte record of a batch body; a shorter remainder is ignored.
std::vector<LinuxFileRecord> DecodeLinuxBatch(Bytes bytes);
QString LinuxFileName(const LinuxFileRecord& record);  // "%d_%d_%d_%d.h264"
// The size the record announces; a span that runs backwards is an empty file, not 4 GB.
std::uint32_t LinuxFileSize(const LinuxFileRecord& record);

// One file of the playback file list, and the body of reply 102.
struct RemoteFileEntry {
    QString displayName;  // at most 387 characters on the wire
    QString fileName;     // at most 259 characters on the wire
    std::uint32_t sourceCode = 0;
    std::uint32_t recordType = 0;
    std::uint32_t sourceKind = kLocalFile;
    std::uint32_t channel = 0;
    std::int64_t start = 0;  // seconds since 1970 UTC
    std::int64_t end = 0;
    std::uint32_t size = 0;
    std::uint32_t index = 0;
    bool operator==(const RemoteFileEntry&) const = default;
};
constexpr int kDisplayNameChars = 387;
constexpr int kFileNameChars = 259;
QByteArray EncodeFileEntry(const RemoteFileEntry& entry);
std::optional<RemoteFileEntry> DecodeFileEntry(Bytes bytes);
// What the client lists for a reply 102: whatever kind the server wrote, it is a PC NVR file.
std::optional<RemoteFileEntry> DecodePcSearchReply(Bytes bytes);
// The list entry of a Linux NVR record for the channel the search asked for.
RemoteFileEntry EntryFromLinuxRecord(const LinuxFileRecord& record, std::uint32_t channel);
QString SizeText(std::uint32_t size);  // "%.1f MB"

struct FileInfo {
    std::uint32_t first = 0;
    std::uint32_t fileSize = 0;
    std::uint32_t paramA = 0;
    std::uint32_t paramB = 0;
    std::uint32_t frameRate = 0;  // thousandths of a frame per second
    std::uint32_t paramC = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t last = 0;  // PC NVR: last frame number; Linux NVR: length in seconds
    bool operator==(const FileInfo&) const = default;
};
QByteArray EncodeFileInfo(const FileInfo& info);
std::optional<FileInfo> DecodeFileInfo(Bytes bytes);
// The file's length in seconds as the play bar shows it.
std::uint32_t FileLengthSeconds(const FileInfo& info, bool pcNvr);
// Whether a seek to that many seconds from the start stays inside the file: a PC NVR file
// counts frames, a Linux one seconds.
bool SeekInsideFile(const FileInfo& info, bool pcNvr, std::uint32_t positionSeconds);

// The open request's name: UTF-16 for a PC NVR, the 8-bit code page for a Linux one.
QByteArray EncodeOpenName(const QString& fileName, bool pcNvr);
QString DecodeOpenName(Bytes bytes, bool pcNvr);

struct DownloadRequest {
    QString name;  // at most 255 characters on the wire
    bool operator==(const DownloadRequest&) const = default;
};
constexpr int kDownloadNameChars = 255;
QByteArray EncodeDownloadRequest(const DownloadRequest& request);
std::optional<DownloadRequest> DecodeDownloadRequest(Bytes bytes);
// The name a download asks for: no folder, nothing from the first ".", then ".h264".
QString DownloadName(const QString& entryFileName);

struct FrameHeader {
    std::uint32_t kind = 0;
    std::uint32_t length = 0;
    std::uint32_t keyFrame = 0;
    std::uint32_t number = 0;
    std::int32_t time = 0;  // ms for a PC NVR, seconds for a Linux NVR
    bool operator==(const FrameHeader&) const = default;
};
QByteArray EncodeFrameHeader(const FrameHeader& header);
std::optional<FrameHeader> DecodeFrameHeader(Bytes bytes);

QByteArray EncodeSeekBody(std::uint32_t positionSeconds);
std::optional<std::uint32_t> DecodeSeekBody(Bytes bytes);
QByteArray StartBody();  // 16 zero bytes

// Download progress in whole percent, and whether a broken download still counts as complete.
int DownloadPercent(std::uint64_t received, std::uint32_t fileSize);
bool DownloadCompleteAtBreak(std::uint64_t received, std::uint32_t fileSize);


inline Bytes AsBytes(const QByteArray& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.constData()), static_cast<size_t>(data.size())};
}

}  // namespace nvr
