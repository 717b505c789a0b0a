/*
 * Walks a ZIP file's central directory record by record and refuses the archive when the structure
 * does not fit the file or a stored name holds a NUL. Both public functions wrap their source, a
 * file or a byte array, in a ReadAt and hand it to CheckNames, so the same checks run on either.
 * CheckNames asks ReadSpan where the directory lies, bounds that answer against the file size,
 * then reads the directory in one piece.
 */
#include "sdk/kaspo/ZipDirectory.h"

#include <QtCore/QFile>

#include <algorithm>
#include <cstdint>
#include <functional>

namespace kaspo {

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr qint64 kEndSize = 22;
constexpr qint64 kLocatorSize = 20;
constexpr qint64 kZip64EndSize = 56;
constexpr qint64 kEntryHeaderSize = 46;
constexpr qint64 kMaxComment = 0xFFFF;
constexpr std::uint64_t kMaxDirectoryBytes = 64 << 20;

// Reads `size` bytes at `at`; fewer when the file ends.
using ReadAt = std::function<QByteArray(qint64 at, qint64 size)>;

// Little-endian, so the loop starts at the last byte: 50 4B 05 06 gives 0x06054B50. The unsigned
// cast keeps bytes from 0x80 up from spreading sign bits. The caller must keep at + size inside
// the bytes.
std::uint64_t Number(const QByteArray& bytes, qint64 at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | std::uint8_t(bytes[int(at + i)]);
    return value;
}

bool Fail(QString* refusal, const char* why) {
    *refusal = QString::fromLatin1(why);
    return false;
}

struct DirectorySpan {
    std::uint64_t entries = 0, size = 0, offset = 0;
};

// The end record lies in the last 64 KiB + 22 bytes (its comment is at most 65,535 bytes); before
// it, for a large archive, the locator of the 64-bit end record.
bool ReadSpan(const ReadAt& read, qint64 fileSize, DirectorySpan* span) {
    // The locator's 20 bytes are included so that one read serves both records; a shorter file is
    // read from 0.
    const qint64 tailStart = std::max<qint64>(0, fileSize - kEndSize - kMaxComment - kLocatorSize);
    const QByteArray tail = read(tailStart, fileSize - tailStart);
    qint64 end = tail.size() - kEndSize;
    while (end >= 0 && Number(tail, end, 4) != kEndSignature) --end;
    if (end < 0) return false;
    *span = {Number(tail, end + 10, 2), Number(tail, end + 12, 4), Number(tail, end + 16, 4)};
    // One field with all bits set, such as 0xFFFF entries, is enough to need the 64-bit record.
    if (span->entries != 0xFFFF && span->size != 0xFFFFFFFF && span->offset != 0xFFFFFFFF) return true;
    if (end < kLocatorSize || Number(tail, end - kLocatorSize, 4) != kZip64LocatorSignature) return false;
    const std::uint64_t record = Number(tail, end - kLocatorSize + 8, 8);
    if (record > std::uint64_t(fileSize)) return false;
    const QByteArray zip64 = read(qint64(record), kZip64EndSize);
    if (zip64.size() < kZip64EndSize || Number(zip64, 0, 4) != kZip64EndSignature) return false;
    *span = {Number(zip64, 32, 8), Number(zip64, 40, 8), Number(zip64, 48, 8)};
    return true;
}

bool CheckNames(const ReadAt& read, qint64 fileSize, int maxEntries, QString* refusal) {
    DirectorySpan span;
    if (!ReadSpan(read, fileSize, &span)) return Fail(refusal, "not an archive");
    if (span.entries > std::uint64_t(maxEntries)) return Fail(refusal, "too many entries");
    // The offset is checked first so that the subtraction cannot wrap: in a 1000-byte file, offset
    // 900 leaves room for 100 bytes.
    if (span.size > kMaxDirectoryBytes || span.offset > std::uint64_t(fileSize) ||
        span.size > std::uint64_t(fileSize) - span.offset)
        return Fail(refusal, "a damaged archive directory");
    const QByteArray directory = read(qint64(span.offset), qint64(span.size));
    qint64 at = 0;
    for (std::uint64_t i = 0; i < span.entries; ++i) {
        if (at + kEntryHeaderSize > directory.size() || Number(directory, at, 4) != kEntrySignature)
            return Fail(refusal, "a damaged archive directory");
        const qint64 nameLength = qint64(Number(directory, at + 28, 2));
        // A record is 46 fixed bytes plus three variable parts: a 5-byte name with the other two
        // empty makes 51, and the next record starts there.
        const qint64 length =
            kEntryHeaderSize + nameLength + qint64(Number(directory, at + 30, 2)) + qint64(Number(directory, at + 32, 2));
        if (at + length > directory.size()) return Fail(refusal, "a damaged archive directory");
        if (directory.mid(at + kEntryHeaderSize, nameLength).contains('\0'))
            return Fail(refusal, "an entry name holds a NUL");
        at += length;
    }
    return true;
}

}  // namespace

bool CheckRawEntryNamesIn(const QByteArray& file, int maxEntries, QString* refusal) {
    return CheckNames([&file](qint64 at, qint64 size) { return file.mid(at, size); }, file.size(), maxEntries,
                      refusal);
}

bool CheckRawEntryNames(const QString& archivePath, int maxEntries, QString* refusal) {
    QFile file(archivePath);
    if (!file.open(QIODevice::ReadOnly)) return Fail(refusal, "the archive cannot be read");
    // A failed seek gives no bytes, which the length checks refuse like a file that ended early.
    const auto read = [&file](qint64 at, qint64 size) {
        return file.seek(at) ? file.read(size) : QByteArray();
    };
    return CheckNames(read, file.size(), maxEntries, refusal);
}

}  // namespace kaspo
