#pragma once
// The alarm log: one row of table Alarm for every alarm acted on, and the daily purge of old
// Alarm and Log rows. Values always go in as bound parameters, so a device name holding a
// quote is stored as it is.
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <optional>

struct _tagALARM_UINT;
class CIDevice;

// Where the alarm came from, for the log: "<device name>(<address>_<port>)_ch<NN>" of the
// channel's device.
QString AlarmLogSource(CIDevice& channel);

// Queues the Alarm row for the log writer, which writes it beside the UI thread: the current local
// time, the logged-in user, the alarm kind and the source of the channel (empty when the registry
// does not know it), all taken now. False when the database is read-only (nothing queued, as the
// start told) or no record could be had. A row the database refuses is reported by whoever writes it.
// A reader that must see the row first calls LogServer().Flush().
bool InsertAlarmLog(const _tagALARM_UINT& alarm);

// "YYYY-MM-DD HH:MM:SS" of the local time `days` calendar days of 24 hours before nowSeconds;
// none when that is before year 1, older than any row can be.
std::optional<QString> PurgeCutoffText(int64_t nowSeconds, int days);

// The purge's statement for one table: its parameters are the cut-off twice and the batch's rows.
// It finds the rows through the index on the time column (a test checks its query plan).
QString PurgeStatement(const QString& table, const QString& column);

// How a purge deletes: at most `batchRows` rows per statement, so the database's lock is held for
// one batch at a time and the UI thread's own statements wait for at most that long. `afterBatch`
// runs between two batches; it returns false to stop the purge there (the rest goes next time).
// With `statementMs` above 0 the batches are sized by time instead, up to `batchRows`: each next
// one from how long the last took, so a statement holds the lock about that long on a busy machine too.
struct PurgeBatches {
    static constexpr int kDefaultRows = 5000;
    int batchRows = kDefaultRows;
    std::function<bool()> afterBatch;
    int statementMs = 0;
};

// The rows of the next batch when `rows` took `tookMs` and a statement should take about
// `targetMs`: at most twice the last, at least kLeastPurgeRows, at most `most`.
constexpr int kLeastPurgeRows = 50;
int NextPurgeBatchRows(int rows, int64_t tookMs, int targetMs, int most);

// Deletes Alarm rows older than alarmDays and Log rows older than logDays before nowSeconds;
// a number of days of 0 or less keeps that table's rows for ever. A read-only database is left alone.
void PurgeOldRecords(int alarmDays, int logDays, int64_t nowSeconds, const PurgeBatches& batches = {});
