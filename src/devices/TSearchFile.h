#pragma once
// Finds the recordings this program wrote to its own record disks: for one device (by name
// or address), one day, one record kind and optionally one channel, it walks the record tree
//   <drive>:\VOV\Record\{Normal|Alarm}\<name>(<address>_<port>)\<yyyy_mm_dd>\<prefix>_CHnn_hh_mm_ss.avi
// on each listed drive, on a thread of its own, and hands every matching file to a callback.
#include <QtCore/QString>
#include <atomic>
#include <cstdint>
#include <thread>

class QObject;

enum RecordKind : int { RECORD_NORMAL = 1, RECORD_ALARM = 2 };

// The criteria of one local record search; the local playback fills it.
struct SearchCondition {
    int MatchMode = 0;     // 0 by device name, 1 by device address ("addr" or "addr_port")
    QString SearchText;    // empty: every device folder whose parenthesised text is an address
    int RecordKind = RECORD_NORMAL;
    int Channel = 0;       // 0 every channel
    QString Day;           // day folder name, "yyyy_mm_dd"
    QString Drives;        // drive letters, one per unit (first 64 read); a 0 unit is skipped
    int ExactMatch = 1;
    int WindowIndex = -1;  // handed back in both messages and in every result
    QObject* Window = nullptr;  // receives WM_RECSEARCH_BEGIN / WM_RECSEARCH_END; null sends none
};

// One found file; valid only during the callback.
struct SearchFileResult {
    QString FileName;   // name and extension
    QString Prefix;     // the name without its "_CHnn_hh_mm_ss.avi" ending
    QString FullPath;   // native path of the file
    int RecordKind = 0;
    int64_t StartTime = 0;  // creation time, seconds since 1970 UTC (see RecordStartTime)
    int64_t EndTime = 0;    // last-write time, the same form
    uint32_t Size = 0;      // low 32 bits of the size
    int WindowIndex = -1;
};

using SearchFileCB = void (*)(const SearchFileResult* result, quintptr user);

class TSearchFile {
public:
    // A file this small is listed only when its header counts a picture: a recorder that reserves
    // index room holds nothing to play below it, but this program's recorder reserves none, so
    // a recording of a few seconds (an alarm's, or one a power cut ended) is smaller and whole.
    static constexpr int64_t kMinReportedSize = 526337;

    TSearchFile();
    // Cancels a running search and waits for its thread.
    virtual ~TSearchFile();
    TSearchFile(const TSearchFile&) = delete;
    TSearchFile& operator=(const TSearchFile&) = delete;

    // Copies the condition and starts the search thread (a running search is cancelled first).
    // 0 started, -1 the thread could not be created.
    virtual int DoSearch(const SearchCondition* condition);
    // Files are reported only when both the callback and the user value are set.
    virtual void SetSearchCB(SearchFileCB callback, quintptr user);
    // Stops a running search after the entry it is on and waits for the thread; WM_RECSEARCH_END
    // is still posted. The callback must not wait for the UI thread, which may be the one waiting here.
    virtual void CancelSearch();

    bool IsRunning() const { return m_running.load(); }

    // Whether a device folder name belongs to the device the condition asks for.
    static bool DeviceFolderMatches(const QString& folder, int matchMode, const QString& text, bool exact);
    // The start of a recording in seconds since 1970 UTC: the file's birth time (-1 unknown),
    // unless that is unknown or later than its last write - a repaired or copied file is born
    // after it was recorded - when the day folder and the name's "hh_mm_ss" (local time, as
    // the recorder names its files) tell it. -1 when neither does.
    static int64_t RecordStartTime(int64_t birthTime, int64_t lastWrite, const QString& dayFolder, const QString& name);
    // Whether a file name has the recorder's form; gives its channel and prefix.
    static bool ParseRecordFileName(const QString& name, int* channel, QString* prefix);

private:
    void SearchThreadFunc();
    void SearchRoot(const QString& root);
    void SearchDayFolder(const QString& folder);
    void ReportFile(const QString& folder, const QString& name, int channel, const QString& prefix);
    bool Cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
    void PrepareTraceFile();

    SearchFileCB m_callback = nullptr;
    quintptr m_user = 0;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
    SearchCondition m_condition;
    std::thread m_thread;
    QString m_traceFile;
};
