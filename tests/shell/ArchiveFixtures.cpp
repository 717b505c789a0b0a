#include "shell/ArchiveFixtures.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <zip.h>

#include <algorithm>

bool WriteArchive(const QString& path, const std::vector<ArchiveEntry>& entries) {
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    bool ok = true;
    for (const ArchiveEntry& entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        zip_int64_t index = -1;
        if (entry.folder) {
            index = zip_dir_add(archive, name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // libzip keeps the buffer until the archive is written: hand it a copy it frees.
            void* copy = malloc(size_t(entry.data.size()) + 1);
            memcpy(copy, entry.data.constData(), size_t(entry.data.size()));
            zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(entry.data.size()), 1);
            index = zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0) zip_source_free(source);
        }
        if (index < 0) {
            ok = false;
            break;
        }
        if (entry.stored) zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
        if (entry.unixMode)
            zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, entry.unixMode << 16);
    }
    if (!ok || zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

namespace {

// Bits go into deflate's stream from the lowest bit of each byte up; a Huffman code goes in from
// its first (highest) bit, a number from its lowest.
unsigned Reversed(unsigned code, int length) {
    unsigned reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1) << (length - 1 - i);
    return reversed;
}

class BitWriter {
public:
    explicit BitWriter(qsizetype expectedBytes) { m_bytes.reserve(expectedBytes); }
    void Code(unsigned code, int length) { Number(Reversed(code, length), length); }
    void Number(unsigned value, int length) {
        m_pending |= quint64(value) << m_used;
        for (m_used += length; m_used >= 8; m_used -= 8) {
            m_bytes.append(char(m_pending & 0xFF));
            m_pending >>= 8;
        }
    }
    // The last `period` bytes again, `times` times: right only when the bits still pending are
    // those that were pending when that period began.
    void RepeatLastBytes(qsizetype period, quint32 times) {
        const QByteArray last = m_bytes.right(period);
        for (quint32 i = 0; i < times; ++i) m_bytes.append(last);
    }
    QByteArray Finish() {
        if (m_used) m_bytes.append(char(m_pending & 0xFF));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    quint64 m_pending = 0;
    int m_used = 0;
};

// One block with the fixed codes: a zero, then copies of 258 bytes from one back, then the rest.
QByteArray DeflatedZeros(quint32 size) {
    BitWriter out(qsizetype(size / 258 * 13 / 8 + 64));
    out.Number(1, 1);   // the last block
    out.Number(1, 2);   // with the fixed codes
    out.Code(0x30, 8);  // the literal 0
    quint32 left = size - 1;
    // Length 258 (code 11000101) and distance 1 (code 00000) as one 13-bit number.
    const unsigned copy = Reversed(0xC5, 8);
    // Eight copies are 104 bits, 13 whole bytes: from the second eight on they repeat byte for byte.
    const quint32 copies = left / 258;
    const quint32 periods = copies / 8;
    const quint32 written = std::min<quint32>(periods, 2) * 8;
    for (quint32 i = 0; i < written; ++i) out.Number(copy, 13);
    if (periods > 2) out.RepeatLastBytes(13, periods - 2);
    for (quint32 i = periods * 8; i < copies; ++i) out.Number(copy, 13);
    left -= copies * 258;
    for (; left > 0; --left) out.Code(0x30, 8);
    out.Code(0, 7);  // end of block
    return out.Finish();
}

void Put16(QByteArray& bytes, quint16 value) { bytes.append(char(value & 0xFF)).append(char(value >> 8)); }
void Put32(QByteArray& bytes, quint32 value) {
    Put16(bytes, quint16(value & 0xFFFF));
    Put16(bytes, quint16(value >> 16));
}

}  // namespace

bool WriteZerosArchive(const QString& path, const QString& name, quint32 size) {
    const QByteArray data = DeflatedZeros(size);
    const QByteArray entryName = name.toUtf8();
    const auto header = [&](bool central) {
        QByteArray h;
        Put32(h, central ? 0x02014b50 : 0x04034b50);
        if (central) Put16(h, 0x031E);  // made on Unix
        Put16(h, 20);                   // version needed
        Put16(h, 0);                    // flags
        Put16(h, 8);                    // deflated
        Put16(h, 0);                    // time
        Put16(h, 0x21);                 // date: 1980-01-01
        Put32(h, 0);                    // checksum
        Put32(h, quint32(data.size()));
        Put32(h, size);
        Put16(h, quint16(entryName.size()));
        Put16(h, 0);  // extra field
        if (central) {
            Put16(h, 0);                   // comment
            Put16(h, 0);                   // disk
            Put16(h, 0);                   // internal attributes
            Put32(h, quint32(0100600) << 16);  // a regular file
            Put32(h, 0);                   // its local header's offset
        }
        return h + entryName;
    };
    QByteArray archive = header(false) + data;
    const quint32 directoryOffset = quint32(archive.size());
    const QByteArray directory = header(true);
    archive += directory;
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, 1);
    Put16(archive, 1);
    Put32(archive, quint32(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, 0);
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(archive) == archive.size();
}

bool PatchFile(const QString& path, const QByteArray& from, const QByteArray& to) {
    QFile file(path);
    if (from.size() != to.size() || !file.open(QIODevice::ReadWrite)) return false;
    QByteArray bytes = file.readAll();
    if (!bytes.contains(from)) return false;
    bytes.replace(from, to);
    file.seek(0);
    return file.write(bytes) == bytes.size();
}

QStringList UnzipListing(const QString& archivePath) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archivePath});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

QByteArray UnzipEntry(const QString& archivePath, const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archivePath, name});
    unzip.waitForFinished(30000);
    return unzip.readAllStandardOutput();
}
