#pragma once
// Reads the rows of a history statement in batches from the event loop, so a year of rows
// keeps the window usable while they are listed. Between batches the database is free for
// the program's writers. UI thread only.
#include "localplay/LogQueryStatement.h"
#include "localplay/LogRowModel.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <functional>
#include <map>
#include <memory>

class DbStatement;

class LogRowReader : public QObject {
    Q_OBJECT
public:
    static constexpr int kBatchRows = 2000;

    explicit LogRowReader(QObject* parent = nullptr);
    ~LogRowReader() override;

    // Each batch of rows as it is read.
    std::function<void(std::vector<LogRow>&& rows)> onRows;
    // The end: the number of rows read, and the database's message when reading failed.
    std::function<void(int rows, const QString& error)> onDone;

    // Prepares the statement; false with the database's message when it cannot run.
    bool Start(const LogQueryStatement& statement, QString* error);
    void Stop();
    bool IsReading() const { return m_statement != nullptr; }
    // Reads until the end at once (tests and benchmarks).
    void ReadToEnd();

private:
    void ReadBatch();
    QString KindText(int code);

    std::unique_ptr<DbStatement> m_statement;
    int m_timeAt = -1, m_userAt = -1, m_kindAt = -1, m_detailAt = -1;
    int m_rows = 0;
    QTimer m_timer;
    std::map<int, QString> m_kindTexts;
};
