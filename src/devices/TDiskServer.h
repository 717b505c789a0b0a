#pragma once
// The disk server: decides on which record disk and under which folder the next recording
// goes, checks the record disks every 10 seconds, tells the main frame to stop recording or
// deletes the oldest days when no disk has room, and removes recordings older than the days
// to keep. Every deletion runs on its own check thread, never on the caller's (the UI). Today's
// recordings are never deleted to make room, and a clean-up that would take more than half of
// the recorded days is not begun: recording stops instead. Folders of the record tree:
//   <disk>:\VOV\Record\{Normal|Alarm}\<name>(<address>_<port>)\<yyyy_mm_dd>\<files>
#include "devices/RecordDiskTexts.h"
#include "devices/TDiskServerOptions.h"
#include "foundation/Log.h"

#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

class DisksSeen;
class QObject;

class TDiskServer {
public:
    // Free MB of a drive letter as its file system counts it; 0 when unknown. Tests inject their own disks.
    using FreeSpaceFn = std::function<uint64_t(QChar letter)>;
    // Bytes that deleted files this program still holds open keep on a drive: as good as free, but
    // counting them walks every open descriptor, so they are counted only where they can change a
    // decision.
    using HeldBytesFn = std::function<uint64_t(QChar letter)>;
    using LocalClock = std::function<QDateTime()>;

    static constexpr uint64_t kRelocateHeadroomMB = 2700;
    static constexpr int kCheckIntervalMs = 10000;
    // wParam of WM_DISK_STOP_RECORD: 1 the settings say stop when full; 2 deleting old
    // recordings cannot bring back the reserve.
    static constexpr int kStopDiskFull = 1;
    static constexpr int kStopReserveUnmet = 2;
    // The trace file's bound; the one earlier part kept beside it takes as much again.
    static constexpr std::uint64_t kTraceFileBytes = 1u << 20;

    TDiskServer();
    ~TDiskServer();
    TDiskServer(const TDiskServer&) = delete;
    TDiskServer& operator=(const TDiskServer&) = delete;

    // The main frame: receives WM_DISK_STOP_RECORD and WM_DISK_RESTART_RECORD. Set before the start.
    void SetTargetWindow(QObject* target) { m_target = target; }
    // An injected free space comes with nothing held unless SetHeldBytesFn says otherwise; none
    // (an empty fn) restores the kernel's free space and the held bytes of this process.
    void SetFreeSpaceFn(FreeSpaceFn fn);
    void SetHeldBytesFn(HeldBytesFn fn);
    void SetClock(LocalClock clock);
    // Tests shorten the 10 s between passes of the check thread.
    void SetCheckInterval(int ms) { m_checkIntervalMs = ms; }

    int StartDiskSrvr();
    // Stops the check thread and waits for it; a running clean-up stops at its next entry.
    int StopDiskSrvr();

    // changed 0: the settings read at start-up; 1: the settings page saved them.
    void OnRecordOptionsChanged(const DiskServerOptions& options, int changed);

    // The device folder on the current record disk, "X:\VOV\Record\Normal\name(address_port)"
    // (Alarm for any kind other than 1), without a final "\"; empty when no disk has room.
    // With "delete oldest" set, a full disk wakes the check thread to make room; this call
    // deletes nothing and the caller tries again later.
    QString AllocRecordPath(const QString& name, const QString& address, int port, int kind);

    // A record file on the disk could not be written: the disk takes no new file until a check
    // pass finds it with room again. True the first time in an episode, which the caller tells;
    // the episode ends when a file on the disk is written whole (NoteFileWhole).
    bool NoteWriteFailure(QChar letter);
    void NoteFileWhole(const QString& nativePath);
    // Record disks whose folder is missing or whose disk is not mounted are left out, and the main
    // frame is told each once (WM_DISK_ABSENT, wParam the letter) until its folder is back. Without
    // `seen`, the disks are looked at now.
    void TellAbsentDisks();
    void TellAbsentDisks(DisksSeen& seen);

    // The recorder registers every file it writes until it is closed; clean-up never deletes one.
    // (The same marks as MarkFileInUse, taking paths in either the "X:\..." or the native form.)
    void RegisterRecordingFile(const QString& path);
    void UnregisterRecordingFile(const QString& path);

    QChar CurrentRecordDisk() const { return QChar(m_currentDisk.load()); }

    // One pass of the check thread: pending deletions, expired days, disk room.
    void RunCheckPass();
    // Record files left without their index and sizes by a crash or a lost disk, last written
    // before this start of the program: repaired in place of the originals. The check thread runs it
    // once after its first pass, so a full disk is cleared before any repair copy is made, and
    // serves a record start's call for room between two files.
    void RepairCutRecordings();
    // The reserve of the record disks in bytes: what a repair copy must leave free.
    uint64_t ReserveBytes() const;

    // Steps of the check and the clean-up, public for their tests.
    // Free MB, what deleted files still hold counted in. Where only "more than enoughMB or not"
    // matters, the held bytes are counted only when the file system's free space alone does not
    // clear enoughMB.
    uint64_t GetFreeSpaceMB(QChar letter, uint64_t enoughMB = std::numeric_limits<uint64_t>::max()) const;
    // The steps of a record start take the start's look at the disks (DisksSeen); without it, they look now.
    bool CheckDiskSpace(const QString& root, double reserveMB);
    bool CheckDiskSpace(const QString& root, double reserveMB, DisksSeen& seen);
    bool AnyDiskHasRoom();
    QChar ChooseRecordDisk(DisksSeen& seen);
    bool RelocateRecordDisk(DisksSeen& seen);
    void CleanupExpired(int kind);
    void DeleteExpiredDays(const QString& deviceFolder, int daysToKeep);
    // Deletes the oldest days of normal recordings on every record disk, as many as a record
    // disk needs to have more than the reserve free (usually one), never today's or a later
    // day and never more than half of the recorded days. False, deleting nothing, when that
    // cannot bring back the reserve.
    bool DeleteOldestDay();
    void DeleteDayEverywhere(const QString& dayName);
    // Deletes one day folder and writes the day's log row, saying why it went.
    void DeleteDayFolder(const QString& folder, DayDeletion why = DayDeletion::ForRoom);
    bool RemoveFromRetryList(const QString& folder);
    QStringList PendingDeletions() const;

    // The date a day folder's name stands for ("yyyy_mm_dd"); invalid for any other name.
    static QDate DayFolderDate(const QString& name);
    // "DeleteInfo.xml" beside the program.
    static QString DeleteInfoPath();

private:
    struct RecordedDay;
    std::vector<RecordedDay> RecordedDays();
    QDate Today() const;
    // Whether a recording file is being written on the disk.
    bool RecordsOn(QChar disk) const;
    void RequestCleanup();
    // What a check pass found and did about full disks.
    enum class FullDiskState { Room, StopTold, DayDeleted, NothingToDelete };
    FullDiskState MeetFullDisk();
    // Posts WM_DISK_STOP_RECORD once per episode of full disks.
    void TellRecordingToStop(int why);
    bool RoomForARecording() const;
    // The letters of the settings' first N places, N being the number of fixed drives.
    std::vector<QChar> ConfiguredDisks() const;
    // Those whose folder is there: the clean-up's disks.
    std::vector<QChar> PresentDisks() const;
    std::vector<QChar> PresentDisks(DisksSeen& seen) const;
    // Those that take a new file: there, and no write failed on them since they last had room.
    std::vector<QChar> RecordDisks() const;
    std::vector<QChar> RecordDisks(DisksSeen& seen) const;
    QStringList FixedDrives() const;
    // The record disk is chosen again as at the start when the current one takes no file (not
    // there, or a write failed on it) or a disk told as not there is back.
    void ChooseAgainWhenDisksChanged(DisksSeen& seen);
    void MakeRecordFolder(const QString& folder);
    void ClearWriteFailuresWithRoom();
    DiskServerOptions Options() const;
    void CheckThreadFunc();
    void RetryPendingDeletions();
    bool Aborted() const;
    void AddPending(const QString& folder);
    // deleted: recordings of the day went (all, or all but files being recorded).
    void LogDayDeleted(const QString& folder, DayDeletion why, bool deleted);
    void WriteDeleteInfo();
    void Trace(const QString& text);
    void TraceLines(const QStringList& lines);
    void TraceUnlessRepeated(QString& lastState, const QString& state, const QStringList& lines);
    QString AllocRecordPathTraced(const QString& name, const QString& address, int port, int kind, DisksSeen& seen);
    void RepairRecording(const QString& nativePath);
    void RemoveRepairLeftovers(const QString& nativeDeviceFolder);
    void OpenTraceFile();
    template <class Visit>
    void ForEachDeviceFolder(QChar letter, const char* kindFolder, Visit visit);

    QStringList m_fixedDrives;  // "C:\" ...: listed at construction and with the start-up's settings
    mutable std::recursive_mutex m_settingsLock;
    DiskServerOptions m_options;
    std::atomic<char16_t> m_currentDisk{0};
    QObject* m_target = nullptr;
    std::function<int64_t(QChar letter)> m_freeBytes;  // as the file system counts them; -1 unknown
    HeldBytesFn m_heldBytes;
    LocalClock m_clock;

    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_cleanupWanted{false};
    // A refused start wakes the check thread early once; the next may again only after a pass saw
    // the disk state move (room found, a day deleted). Until then the regular check is enough: a
    // disk that nothing can clear would otherwise be walked whole at every refused start.
    std::atomic<bool> m_earlyPassSpent{false};
    FullDiskState m_lastPassState = FullDiskState::Room;  // check thread
    bool m_reserveUnmet = false;  // check thread: the stop for an unmet reserve was posted
    // The stop was told in this episode of full disks; cleared once a record start or a check
    // pass finds room to record.
    std::atomic<bool> m_stopTold{false};
    int m_checkIntervalMs = kCheckIntervalMs;
    std::thread m_checkThread;

    mutable std::mutex m_diskStateLock;
    std::set<QChar> m_failedDisks;  // a write failed on them; no new file until they have room
    std::set<QChar> m_toldFailed;   // their write failure was told; until a file there is whole or they have room
    std::set<QChar> m_toldAbsent;   // told as not there; until their folder is back
    std::atomic<bool> m_diskBack{false};  // a disk told as not there is back: choose again

    mutable std::recursive_mutex m_pendingLock;
    QSet<QString> m_loggedDays;  // pending days whose log row is written
    QStringList m_pending;  // day folders in the "X:\..." form, in the order they were added

    TLog m_log;  // trace file, opened anew at every start
    std::mutex m_traceStateLock;
    QString m_lastRefusal;   // state of the last record path refusal traced; empty after a success
    QString m_lastFullPass;  // state of the last full-disk check pass traced; empty once a disk has room

};

// The program's one disk server.
TDiskServer& DiskServer();
