#pragma once
// A simulated device's recordings: made once at start (the maker is GStreamer's, given by the
// process), listed by GET /qm/records and served with ranges by GET /qm/record/<name>. The mode
// (/sim/records?mode=) makes the device misbehave the ways a client must survive.
#include <QtCore/QByteArray>
#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <functional>
#include <memory>
#include <mutex>

struct mg_connection;

// Writes an AVI of the given length to path; false with a message when it cannot.
using SimRecordMaker = std::function<bool(const QString& path, int seconds, QString& error)>;
void SetSimRecordMaker(SimRecordMaker maker);

enum class SimRecordMode {
    Normal,
    Slow,       // answers and files dripped in small pieces
    CutFile,    // a file's transfer stops halfway, after announcing its whole length
    Many,       // 10,000 results
    LongLines,  // a line over the client's limit
    Garbage,    // bytes that are no answer
    BadNames,   // names holding "/" or ".." beside good ones
};

struct SimRecordFile {
    QString name;
    int channel = 1;
    int type = 1;     // 1 timed, 2 alarm
    quint32 start = 0;  // device wall clock as if UTC
    quint32 end = 0;
    qint64 size = 0;
    QString path;
};

class SimRecords {
public:
    // Makes count files of seconds per channel on day; nothing when count is 0.
    bool Make(int channels, int count, int seconds, const QDate& day, QString& error);

    // The answer body of GET /qm/records (query: ch, type, start, end).
    QByteArray Answer(const QByteArray& query) const;
    // The whole reply to GET /qm/records, dripped in slow mode.
    void ServeAnswer(mg_connection* connection, const QByteArray& query) const;
    // GET /qm/record/<name> with an optional Range header; writes the whole reply.
    void ServeFile(mg_connection* connection, const QByteArray& name, const char* rangeHeader) const;
    // GET /sim/records[?mode=]: false for an unknown mode; json lists the files and the mode.
    bool Control(const QByteArray& modeName, QByteArray& json);

    SimRecordMode Mode() const;
    int DripDelayMs() const { return 150; }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<SimRecordFile> m_files;
    mutable std::mutex m_mutex;
    SimRecordMode m_mode = SimRecordMode::Normal;
};
