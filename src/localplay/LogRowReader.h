#pragma once
// Reads the rows of a history statement from the event loop a slice of its time range at a time,
// newest first. A slice spans at most a number of the table's rows by the time index, sized by how
// long the last one took, so a rare kind among millions of rows never holds the UI thread or the
// database for long; a tick reads slices until its time is spent. Between slices the database is
// free for the program's writers. Reading pauses once the rows asked for are read (those shown and
// a window beyond) and goes on as the list scrolls. Each slice is handed on with its bounds, so a
// part of it can be read again later by its place in the slice (the list keeps only a window of
// rows). The rows are those as they stood when reading began. UI thread only.
#include "localplay/LogQueryStatement.h"
#include "localplay/LogRowModel.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <functional>
#include <map>
#include <optional>

class LogRowReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kWindowRows = 2000;  // read beyond the rows asked for
    struct Pace {
        int tickMs = 20;          // of the UI thread per tick, at least one slice
        int sliceMs = 10;         // what a slice's statements should take
        int leastSliceRows = 500;
        int mostSliceRows = 50000;
    };

    explicit LogRowReader(QObject* parent = nullptr);
    ~LogRowReader() override;

    // Each slice's rows as they are read, newest first, with the slice's bounds.
    std::function<void(std::vector<LogRow>&& rows, const LogSliceBounds& slice)> onRows;
    // The end: the number of rows read, and the database's message when reading failed.
    std::function<void(int rows, const QString& error)> onDone;

    // Prepares the statement; false with the database's message when it cannot run.
    bool Start(const LogQueryStatement& statement, QString* error);
    void Stop();
    // Until the last row is read, paused or not.
    bool IsReading() const { return m_reading; }
    // Asks for rows up to that count in all (the list scrolled to its end); reading goes on.
    void WantRows(int rows);
    // Reads until the end at once (tests and benchmarks).
    void ReadToEnd();
    // Tests and benchmarks set their own pace; a slice size fixed when least and most are equal.
    void SetPace(const Pace& pace) { m_pace = pace; }
    // One tick's work: slices until its time is spent, the rows asked for are read, or the end.
    void ReadSome();
    // Reads again count rows from offset on of a slice handed on by onRows, while the statement
    // of the last Start stands; false with the database's message when it cannot.
    bool ReadRows(const LogSliceBounds& slice, int offset, int count, std::vector<LogRow>* rows, QString* error);

private:
    // Reads the next slice into rows; false with error when a statement failed.
    bool ReadSlice(std::vector<LogRow>& rows, LogSliceBounds* slice, QString* error);
    // Steps the statement with those bounds into rows. Lock held.
    bool ReadStatement(const QString& sql, const DbParams& params, std::vector<LogRow>& rows, QString* error);
    // The exclusive lower bound of the next slice: the time of the row a slice's size below the
    // top, or the range's start when fewer rows remain. Lock held.
    std::optional<QString> SliceFloor(QString* error);
    std::optional<QString> QueryTime(const QString& sql, const DbParams& params, QString* error);
    void Finish(const QString& error);
    QString KindText(int code);

    LogQueryStatement m_statement;
    Pace m_pace;
    QString m_start;  // the range's exclusive start
    QString m_top;    // the next slice's exclusive top
    int m_sliceRows = 0;
    bool m_reading = false;
    int m_rows = 0;    // read so far
    int m_wanted = 0;  // read until this many, then pause
    int m_timeAt = -1, m_userAt = -1, m_kindAt = -1, m_detailAt = -1;
    QTimer m_timer;
    std::map<int, QString> m_kindTexts;
};
