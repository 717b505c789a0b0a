/*
 * Makes the recordings of a simulated device and serves them over HTTP. Make fills m_files from a
 * single clip, Answer lists the files that match a query, ServeFile sends one of them, and Control
 * switches the mode that distorts listings and transfers. The mutex covers the mode alone, so Make
 * has to be finished before requests are served. The clip comes from a maker function, which must
 * be set before Make is asked for any files.
 */
#include "SimRecords.h"

#include <civetweb.h>

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <chrono>
#include <thread>

namespace {

// Created at first use, so SetSimRecordMaker works however early it is called. It stays empty
// until then, which Make checks.
SimRecordMaker& Maker() {
    static SimRecordMaker maker;
    return maker;
}

constexpr int kManyResults = 10000;
constexpr int kDripBytes = 4;
constexpr qint64 kFilePiece = 64 * 1024;
constexpr qint64 kSlowFilePiece = 16 * 1024;

// Control looks modes up here by name, and ModeName turns them back for its answer.
const std::pair<const char*, SimRecordMode> kModes[] = {
    {"normal", SimRecordMode::Normal},     {"slow", SimRecordMode::Slow},
    {"cut", SimRecordMode::CutFile},       {"many", SimRecordMode::Many},
    {"longlines", SimRecordMode::LongLines}, {"garbage", SimRecordMode::Garbage},
    {"badnames", SimRecordMode::BadNames},
};

const char* ModeName(SimRecordMode mode) {
    for (const auto& [name, value] : kModes)
        if (value == mode) return name;
    return "normal";
}

// A variable that is missing, too long for the buffer or not an unsigned number counts as not
// given: "ch=abc" yields the fallback.
quint32 Variable(const QByteArray& query, const char* name, quint32 fallback) {
    char value[32] = {};
    if (mg_get_var(query.constData(), static_cast<size_t>(query.size()), name, value, sizeof value) < 0) return fallback;
    bool ok = false;
    const quint32 number = QByteArray(value).toUInt(&ok);
    return ok ? number : fallback;
}

// One line of a listing, such as "a.avi 1 100 159 5000": name, type, start, end and size.
QByteArray Line(const QByteArray& name, int type, quint32 start, quint32 end, qint64 size) {
    return name + ' ' + QByteArray::number(type) + ' ' + QByteArray::number(start) + ' ' + QByteArray::number(end) +
           ' ' + QByteArray::number(size) + '\n';
}

// The first line announces how many lines follow, so lines must be complete before this is called.
QByteArray Listing(const QList<QByteArray>& lines) {
    QByteArray body = "records " + QByteArray::number(lines.size()) + '\n';
    for (const QByteArray& line : lines) body += line;
    return body;
}

// Range "bytes=a-" or "bytes=a-b" within size; false for anything else.
bool ParseRange(const char* header, qint64 size, qint64& first, qint64& last) {
    const QByteArray text(header);
    if (!text.startsWith("bytes=") || text.contains(',')) return false;
    // "bytes=-500" has an empty first part, which does not read as a number, and is refused.
    const QList<QByteArray> ends = text.mid(6).split('-');
    bool ok = ends.size() == 2;
    first = ok ? ends[0].toLongLong(&ok) : 0;
    if (!ok) return false;
    // Of 1000 bytes, "bytes=100-" gives 100 to 999, and "bytes=0-5000" is cut to 0 to 999. An
    // empty file has no valid range, as last becomes -1.
    last = ends[1].isEmpty() ? size - 1 : ends[1].toLongLong(&ok);
    if (!ok) return false;
    last = std::min(last, size - 1);
    return first >= 0 && first <= last;
}

bool WriteAll(mg_connection* connection, const char* data, qint64 size) {
    // A short write counts as failure; the callers then give up the transfer.
    return mg_write(connection, data, static_cast<size_t>(size)) == static_cast<int>(size);
}

}  // namespace

void SetSimRecordMaker(SimRecordMaker maker) { Maker() = std::move(maker); }

bool SimRecords::Make(int channels, int count, int seconds, const QDate& day, QString& error) {
    // Nothing asked for is a success, and needs neither the maker nor a directory.
    if (count <= 0) return true;
    if (!Maker()) {
        error = QStringLiteral("recordings need the GStreamer maker");
        return false;
    }
    // The directory is removed together with this object, and the clip and all its links with it.
    m_dir = std::make_unique<QTemporaryDir>();
    const QString model = m_dir->filePath(QStringLiteral("model.avi"));
    if (!m_dir->isValid() || !Maker()(model, seconds, error)) return false;
    const qint64 size = QFileInfo(model).size();
    // Midnight in UTC, so start times and file names do not depend on the machine's time zone.
    const quint32 dayStart = static_cast<quint32>(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    // Four files a day start 21600 seconds apart: 00:00, 06:00, 12:00 and 18:00.
    const int spacing = 86400 / count;
    for (int channel = 1; channel <= channels; ++channel) {
        for (int i = 0; i < count; ++i) {
            SimRecordFile file;
            file.channel = channel;
            // The types are bits, which Answer tests against the query's mask.
            file.type = i % 2 == 0 ? 1 : 2;
            file.start = dayStart + static_cast<quint32>(i * spacing);
            // The end is the last second covered, not the one after it: 60 seconds from 0 end at
            // 59.
            file.end = file.start + static_cast<quint32>(seconds) - 1;
            file.name = QStringLiteral("ch%1_%2.avi")
                            .arg(channel)
                            .arg(QDateTime::fromSecsSinceEpoch(file.start, Qt::UTC)
                                     .toString(QStringLiteral("yyyyMMdd_HHmmss")));
            file.path = m_dir->filePath(file.name);
            file.size = size;
            // Every file shows the same pictures: link rather than copy, so big spreads start fast.
            if (!QFile::link(model, file.path) && !QFile::copy(model, file.path)) {
                error = QStringLiteral("cannot place %1").arg(file.path);
                return false;
            }
            m_files.append(file);
        }
    }
    return true;
}

SimRecordMode SimRecords::Mode() const {
    std::lock_guard lock(m_mutex);
    return m_mode;
}

QByteArray SimRecords::Answer(const QByteArray& query) const {
    const quint32 channel = Variable(query, "ch", 0);
    // The fallback 7 has the bits of both types set and so lists every file of the channel.
    const quint32 typeMask = Variable(query, "type", 7);
    const quint32 start = Variable(query, "start", 0);
    const quint32 end = Variable(query, "end", 0xFFFFFFFFu);
    QList<QByteArray> lines;
    for (const SimRecordFile& file : m_files) {
        if (static_cast<quint32>(file.channel) != channel || !(typeMask & static_cast<quint32>(file.type))) continue;
        // Any overlap is enough, and both ends count: a recording from 100 to 159 is listed for
        // start=159 but not for start=160.
        if (file.end < start || file.start > end) continue;
        lines.append(Line(file.name.toLatin1(), file.type, file.start, file.end, file.size));
    }
    switch (Mode()) {
    case SimRecordMode::Many: {
        // The real files give way to 10000 invented ones, which ServeFile does not know.
        lines.clear();
        for (int i = 0; i < kManyResults; ++i)
            lines.append(Line("many_" + QByteArray::number(i) + ".avi", 1, start + i, start + i + 1, 1000));
        break;
    }
    case SimRecordMode::LongLines: lines.append(Line(QByteArray(600, 'L'), 1, start, start + 1, 1)); break;
    // The length is passed because the text begins with a zero byte, where a plain C string would
    // end. The line count that Listing puts first is left out.
    case SimRecordMode::Garbage: return QByteArray("\x00\xff\x13garbage\n\n records x\n", 22);
    case SimRecordMode::BadNames:
        // Names with directory parts come ahead of the real ones; they are not in m_files, so
        // asking for them gives 404.
        lines.prepend(Line("../../etc/passwd", 1, start, start + 1, 10));
        lines.prepend(Line("sub/dir.avi", 1, start, start + 1, 10));
        break;
    default: break;
    }
    return Listing(lines);
}

void SimRecords::ServeAnswer(mg_connection* connection, const QByteArray& query) const {
    const QByteArray body = Answer(query);
    // The full length is announced in slow mode too, so the client knows how much is still to
    // come.
    mg_printf(connection, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %lld\r\nConnection: close\r\n\r\n",
              static_cast<long long>(body.size()));
    if (Mode() != SimRecordMode::Slow) {
        WriteAll(connection, body.constData(), body.size());
        return;
    }
    // Four bytes, then a pause: a 40-byte body takes ten of them. A failed write means the client
    // has gone and ends the loop.
    for (qsizetype at = 0; at < body.size(); at += kDripBytes) {
        if (!WriteAll(connection, body.constData() + at, std::min<qsizetype>(kDripBytes, body.size() - at))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(DripDelayMs()));
    }
}

// The requested name is only compared with the known names and never becomes part of a path; the
// path opened is the one Make stored.
void SimRecords::ServeFile(mg_connection* connection, const QByteArray& name, const char* rangeHeader) const {
    const SimRecordFile* found = nullptr;
    for (const SimRecordFile& file : m_files)
        if (file.name.toLatin1() == name) found = &file;
    QFile file(found ? found->path : QString());
    if (!found || !file.open(QIODevice::ReadOnly)) {
        mg_printf(connection, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        return;
    }
    const qint64 size = file.size();
    // Without a range header these values cover the whole file; an empty file gives a length of 0.
    qint64 first = 0, last = size - 1;
    const bool ranged = rangeHeader && ParseRange(rangeHeader, size, first, last);
    // A range that ParseRange cannot read is answered like one outside the file, not by sending
    // the whole file.
    if (rangeHeader && !ranged) {
        mg_printf(connection, "HTTP/1.1 416 Range Not Satisfiable\r\nContent-Range: bytes */%lld\r\n"
                              "Content-Length: 0\r\nConnection: close\r\n\r\n", static_cast<long long>(size));
        return;
    }
    // Both ends are included: bytes 0 to 99 are 100 bytes.
    const qint64 length = last - first + 1;
    if (ranged)
        mg_printf(connection, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes %lld-%lld/%lld\r\n",
                  static_cast<long long>(first), static_cast<long long>(last), static_cast<long long>(size));
    else
        mg_printf(connection, "HTTP/1.1 200 OK\r\n");
    mg_printf(connection, "Content-Type: video/x-msvideo\r\nAccept-Ranges: bytes\r\nContent-Length: %lld\r\n"
                          "Connection: close\r\n\r\n", static_cast<long long>(length));
    // Read once, so a mode set during a transfer does not change it midway.
    const SimRecordMode mode = Mode();
    // The header has already announced the full length: of 1000 bytes, CutFile sends 500 and then
    // stops.
    const qint64 toSend = mode == SimRecordMode::CutFile ? length / 2 : length;
    file.seek(first);
    for (qint64 sent = 0; sent < toSend;) {
        const qint64 pieceBytes = mode == SimRecordMode::Slow ? kSlowFilePiece : kFilePiece;
        const QByteArray piece = file.read(std::min(pieceBytes, toSend - sent));
        // An empty piece means the file ended early or could not be read; without this check the
        // loop would never finish.
        if (piece.isEmpty() || !WriteAll(connection, piece.constData(), piece.size())) return;
        sent += piece.size();
        if (mode == SimRecordMode::Slow) std::this_thread::sleep_for(std::chrono::milliseconds(DripDelayMs()));
    }
}

// An empty name changes nothing and only reports. An unknown one returns false and leaves both the
// mode and json as they were.
bool SimRecords::Control(const QByteArray& modeName, QByteArray& json) {
    if (!modeName.isEmpty()) {
        bool known = false;
        for (const auto& [name, value] : kModes) {
            if (modeName != name) continue;
            // Held for this turn of the loop only: Mode() below takes the same mutex, which cannot
            // be locked twice by one thread.
            std::lock_guard lock(m_mutex);
            m_mode = value;
            known = true;
        }
        if (!known) return false;
    }
    QJsonArray files;
    for (const SimRecordFile& file : m_files)
        files.append(QJsonObject{{QStringLiteral("name"), file.name},
                                 {QStringLiteral("ch"), file.channel},
                                 {QStringLiteral("type"), file.type},
                                 {QStringLiteral("start"), static_cast<qint64>(file.start)},
                                 {QStringLiteral("end"), static_cast<qint64>(file.end)},
                                 {QStringLiteral("size"), file.size},
                                 {QStringLiteral("path"), file.path}});
    json = QJsonDocument(QJsonObject{{QStringLiteral("mode"), QString::fromLatin1(ModeName(Mode()))},
                                     {QStringLiteral("files"), files}})
               .toJson(QJsonDocument::Compact);
    return true;
}
