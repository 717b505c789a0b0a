#include "devices/TDiskServer.h"

#include "devices/DayFolderRemoval.h"
#include "devices/DisksSeen.h"
#include "devices/RecordFileRepair.h"
#include "devices/RecordDiskTexts.h"
#include "devices/RecordPathPart.h"
#include "devices/TLogServer.h"

#include "foundation/XmlDoc.h"
#include "foundation/global.h"
#include "platform/CodePage.h"
#include "platform/DeletedFilesHeld.h"
#include "platform/Drives.h"
#include "platform/FilesInUse.h"
#include "platform/Messages.h"
#include "platform/ProgramDir.h"
#include "platform/ProgramStart.h"
#include "platform/Trace.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <map>
#include <sys/stat.h>

namespace {

constexpr const char* kNormal = "Normal";
constexpr const char* kAlarm = "Alarm";
const QDateTime kNoOldestDay(QDate(2038, 1, 1), QTime(0, 0));

// The server whose check thread this is; long walks on it stop early when a stop is asked.
thread_local const TDiskServer* t_checkingServer = nullptr;

// Trace lines of the work running on this thread are collected here rather than written.
thread_local QStringList* t_heldTrace = nullptr;

template <class Work>
auto HoldingTrace(QStringList& lines, Work work) {
    QStringList* outer = t_heldTrace;
    t_heldTrace = &lines;
    auto result = work();
    t_heldTrace = outer;
    return result;
}

// Bytes that deleted files this program still holds open (a recording played back while the
// clean-up deleted its day) keep on the disk's file system: they are as good as free, and counting
// them so keeps the next pass from deleting another day for space already given up.
uint64_t HeldByDeletedFiles(QChar letter) {
    struct stat info {};
    const QString folder = DriveFolder(letter);
    if (folder.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &info) != 0) return 0;
    return BytesHeldByDeletedOpenFiles(info.st_dev);
}

// The file system's free bytes; -1 when unknown.
int64_t StatvfsFreeBytes(QChar letter) {
    const int64_t bytes = DriveFreeBytes(letter);
    if (bytes < 0) VTRACE("%d", errno);
    return bytes < 0 ? -1 : bytes;
}

uint64_t NothingHeld(QChar) { return 0; }

QString RecordRoot(QChar letter, const char* kindFolder) {
    return QStringLiteral("%1:\\VOV\\Record\\%2").arg(letter).arg(QLatin1String(kindFolder));
}

bool IsDeviceFolderName(const QString& name) { return name.contains('(') && name.contains(')'); }

// Whether a folder, followed through every link on its way, still lies in the drive's folder: a
// link in the record tree that leads out of it leads to what is not the server's to delete.
bool LiesInDriveFolder(QChar letter, const QString& nativeFolder) {
    QString drive = QFileInfo(DriveFolder(letter)).canonicalFilePath();
    const QString folder = QFileInfo(nativeFolder).canonicalFilePath();
    if (drive.isEmpty() || folder.isEmpty()) return false;
    if (!drive.endsWith('/')) drive += '/';  // a drive given as "/" ends in it already
    return (folder + '/').startsWith(drive);
}

// Sub-folder names of a folder ("." and ".." left out); empty when it does not exist.
QStringList SubFolders(const QString& nativeFolder) {
    return QDir(nativeFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                        QDir::Unsorted);
}

// The date a "X:\...\yyyy_mm_dd" day folder path stands for.
QDate DateOfDayPath(const QString& path) { return TDiskServer::DayFolderDate(path.mid(path.lastIndexOf('\\') + 1)); }

// Bytes a deletion of the folder would free: files being recorded stay.
uint64_t DeletableBytes(const QString& nativeFolder) {
    uint64_t bytes = 0;
    if (QFileInfo(nativeFolder).isSymLink()) return bytes;  // only the link goes
    QDirIterator it(nativeFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        if (!IsFileInUse(file)) bytes += static_cast<uint64_t>(std::max<qint64>(it.fileInfo().size(), 0));
    }
    return bytes;
}

}  // namespace

TDiskServer::TDiskServer()
    : m_freeBytes(StatvfsFreeBytes), m_heldBytes(HeldByDeletedFiles), m_clock([] { return QDateTime::currentDateTime(); }) {
    GetFixedDrives(m_fixedDrives);
}

TDiskServer::~TDiskServer() { StopDiskSrvr(); }

void TDiskServer::SetFreeSpaceFn(FreeSpaceFn fn) {
    m_heldBytes = fn ? NothingHeld : HeldByDeletedFiles;
    if (!fn) m_freeBytes = StatvfsFreeBytes;
    else m_freeBytes = [fn = std::move(fn)](QChar letter) { return int64_t(fn(letter) * 1048576u); };
}

void TDiskServer::SetHeldBytesFn(HeldBytesFn fn) { m_heldBytes = fn ? std::move(fn) : NothingHeld; }

void TDiskServer::SetClock(LocalClock clock) {
    m_clock = clock ? std::move(clock) : LocalClock([] { return QDateTime::currentDateTime(); });
}

DiskServerOptions TDiskServer::Options() const {
    std::lock_guard lock(m_settingsLock);
    return m_options;
}

// The letters of the first N places of Disk, N being the number of fixed drives; empty places skipped.
std::vector<QChar> TDiskServer::ConfiguredDisks() const {
    std::lock_guard lock(m_settingsLock);
    std::vector<QChar> disks;
    const int places = std::min<int>(m_fixedDrives.size(), m_options.Disk.size());
    for (int i = 0; i < places; ++i)
        if (m_options.Disk[i] != QChar(0)) disks.push_back(m_options.Disk[i]);
    return disks;
}

QStringList TDiskServer::FixedDrives() const {
    std::lock_guard lock(m_settingsLock);
    return m_fixedDrives;
}

std::vector<QChar> TDiskServer::PresentDisks(DisksSeen& seen) const {
    std::vector<QChar> disks = ConfiguredDisks();
    std::erase_if(disks, [&seen](QChar letter) { return !seen.There(letter); });
    return disks;
}

std::vector<QChar> TDiskServer::PresentDisks() const {
    DisksSeen now;
    return PresentDisks(now);
}

std::vector<QChar> TDiskServer::RecordDisks(DisksSeen& seen) const {
    std::vector<QChar> disks = PresentDisks(seen);
    std::lock_guard lock(m_diskStateLock);
    std::erase_if(disks, [this](QChar letter) { return m_failedDisks.count(letter) != 0; });
    return disks;
}

std::vector<QChar> TDiskServer::RecordDisks() const {
    DisksSeen now;
    return RecordDisks(now);
}

void TDiskServer::TellAbsentDisks() {
    DisksSeen now;
    TellAbsentDisks(now);
}

void TDiskServer::TellAbsentDisks(DisksSeen& seen) {
    if (!m_target) return;  // told once there is someone to tell
    for (QChar letter : ConfiguredDisks()) {
        const bool present = seen.There(letter);
        bool tell = false;
        {
            std::lock_guard lock(m_diskStateLock);
            if (present && m_toldAbsent.erase(letter)) m_diskBack = true;
            if (!present) tell = m_toldAbsent.insert(letter).second;
        }
        if (!tell) continue;
        const QString root = DriveRootWithFolder(QStringLiteral("%1:\\").arg(letter));
        Trace(QStringLiteral("record disk not there, not used until its folder is back [%1]").arg(root));
        PostMsg(m_target, WM_DISK_ABSENT, letter.unicode(), 0);
    }
}

bool TDiskServer::NoteWriteFailure(QChar letter) {
    if (letter.isNull()) return false;
    std::lock_guard lock(m_diskStateLock);
    m_failedDisks.insert(letter);
    return m_toldFailed.insert(letter).second;
}

void TDiskServer::NoteFileWhole(const QString& nativePath) {
    const QChar letter = DriveLetterOf(nativePath);
    std::lock_guard lock(m_diskStateLock);
    m_toldFailed.erase(letter);
}

// A disk whose write failed takes files again once a pass finds it with room (a full disk that
// the clean-up or the operator cleared); a disk that fails again is marked again, and told again:
// the operator saw recordings go on there since.
void TDiskServer::ClearWriteFailuresWithRoom() {
    std::set<QChar> failed;
    {
        std::lock_guard lock(m_diskStateLock);
        failed = m_failedDisks;
    }
    const uint64_t reserve = static_cast<uint64_t>(std::max(Options().ResSize, 0));
    for (QChar letter : failed) {
        if (GetFreeSpaceMB(letter, reserve) <= reserve) continue;
        std::lock_guard lock(m_diskStateLock);
        m_failedDisks.erase(letter);
        m_toldFailed.erase(letter);
    }
}

// The disk server's own trace file, one per start, beside the debug trace.
void TDiskServer::Trace(const QString& text) { TraceLines({text}); }

// Held while a step runs (HoldingTrace); otherwise one append for the lines of one step: a record
// start's lines cost one open of the file, not one each.
void TDiskServer::TraceLines(const QStringList& lines) {
    if (t_heldTrace) {
        t_heldTrace->append(lines);
        return;
    }
    std::vector<std::string> entries;
    entries.reserve(lines.size());
    for (const QString& line : lines) {
        entries.push_back(WideToAnsi(line));
        VTRACE("%s", entries.back().c_str());
    }
    m_log.WriteLines(2, entries);
}

void TDiskServer::OpenTraceFile() {
    std::string base = "c:\\DiskServerLog";
    CreateDirectoryPath(base);
    m_log.SetMaxBytes(kTraceFileBytes);
    m_log.Open(base);
}

// A refusal repeats every few seconds while the disks stay full (each channel's record start is
// retried): its lines are written the first time and again only once the state has changed.
void TDiskServer::TraceUnlessRepeated(QString& lastState, const QString& state, const QStringList& lines) {
    {
        std::lock_guard lock(m_traceStateLock);
        const bool repeated = !state.isEmpty() && state == lastState;
        lastState = state;
        if (repeated) return;
    }
    TraceLines(lines);
}

// ---- start and stop ----

int TDiskServer::StartDiskSrvr() {
    OpenTraceFile();
    Trace(QStringLiteral("TDiskServer启动磁盘管理线程...\n"));
    TellAbsentDisks();
    if (m_checkThread.joinable()) return 1;
    // The drive map of this start: the server outlives a program closed and started again in one
    // process (the end-to-end tests), and Drives.ini may have changed in between.
    {
        std::lock_guard lock(m_settingsLock);
        GetFixedDrives(m_fixedDrives);
    }
    m_stopRequested = false;
    try {
        m_checkThread = std::thread(&TDiskServer::CheckThreadFunc, this);
    } catch (const std::system_error& e) {
        Trace(QStringLiteral("TDiskServer::StartDiskSrvr error %1\n").arg(e.code().value()));
    }
    return 1;
}

int TDiskServer::StopDiskSrvr() {
    {
        std::lock_guard lock(m_wakeLock);
        m_stopRequested = true;
    }
    m_wake.notify_all();
    if (m_checkThread.joinable()) m_checkThread.join();
    return 1;
}

bool TDiskServer::Aborted() const {
    return t_checkingServer == this && m_stopRequested.load();
}

void TDiskServer::CheckThreadFunc() {
    t_checkingServer = this;
    bool repairsDone = false;
    for (;;) {
        {
            std::unique_lock lock(m_wakeLock);
            m_wake.wait_for(lock, std::chrono::milliseconds(m_checkIntervalMs),
                            [this] { return m_stopRequested.load() || m_cleanupWanted.load(); });
            if (m_stopRequested) {
                VTRACE("ProcDiskCheck exit!!!!!!!!\r\n");
                return;
            }
            m_cleanupWanted = false;
        }
        RunCheckPass();
        if (!repairsDone) {
            repairsDone = true;
            RepairCutRecordings();
        }
    }
}

// A record start found no room: the check thread makes it now rather than at its next pass,
// once per change of the disk state.
void TDiskServer::RequestCleanup() {
    if (m_earlyPassSpent.exchange(true)) return;
    {
        std::lock_guard lock(m_wakeLock);
        m_cleanupWanted = true;
    }
    m_wake.notify_all();
}

QDate TDiskServer::Today() const { return m_clock().date(); }

void TDiskServer::RunCheckPass() {
    TellAbsentDisks();
    ClearWriteFailuresWithRoom();
    RetryPendingDeletions();
    if (Aborted()) return;
    CleanupExpired(1);
    if (Aborted()) return;
    CleanupExpired(2);
    if (Aborted()) return;
    const FullDiskState state = MeetFullDisk();
    // A deleted day is progress each time; otherwise only a new state lets a refused start wake
    // the thread early again.
    if (state != m_lastPassState || state == FullDiskState::DayDeleted) m_earlyPassSpent = false;
    m_lastPassState = state;
}

TDiskServer::FullDiskState TDiskServer::MeetFullDisk() {
    QStringList lines;
    if (HoldingTrace(lines, [this] { return AnyDiskHasRoom(); })) {
        TraceUnlessRepeated(m_lastFullPass, QString(), lines);
        m_reserveUnmet = false;
        if (RoomForARecording()) m_stopTold = false;
        return FullDiskState::Room;
    }
    // No record disk is there: nothing to delete on, and the recordings have nowhere to go.
    const bool noDiskThere = !ConfiguredDisks().empty() && PresentDisks().empty();
    const int procDiskFull = noDiskThere ? 0 : Options().ProcDiskFull;
    lines << QStringLiteral("!!!!!!!!!!!!!!!!!!!!!!!!!!!!线程检查到磁盘满了，将根据配置进行下一步操作!!!!!!!!!!!!!!!!!!!!1")
          << (procDiskFull == 0
                  ? QStringLiteral("!!!!!!!!!!!!!!!!!!!!!!!!!!!!配置为停止录像文件，将通知停止所有录像!!!!!!!!!!!!!!!!!!!!1")
                  : QStringLiteral("!!!!!!!!!!!!!!!!!!!!!!!!!!!!配置为删除最早录像文件，线程将进行删除最早文件操作!!!!!!!!!!!!!!!!!!!!1"));
    TraceUnlessRepeated(m_lastFullPass, QString::number(procDiskFull), lines);
    if (procDiskFull == 0) {
        TellRecordingToStop(kStopDiskFull);
        return FullDiskState::StopTold;
    }
    if (DeleteOldestDay()) {
        m_reserveUnmet = false;
        return FullDiskState::DayDeleted;
    }
    if (Aborted() || m_reserveUnmet) return FullDiskState::NothingToDelete;  // told once until room comes back
    m_reserveUnmet = true;
    Trace(QStringLiteral("删除最早录像也无法腾出预留空间，通知停止所有录像"));
    TellRecordingToStop(kStopReserveUnmet);
    return FullDiskState::NothingToDelete;
}

// The main frame raises a disk alarm for each stop it is told: while the disks stay full, every
// pass and every retried record start meets the same episode, which is told once.
void TDiskServer::TellRecordingToStop(int why) {
    if (m_stopTold.exchange(true)) return;
    PostMsg(m_target, WM_DISK_STOP_RECORD, why, 0);
}

// What a record start would find: room on the current disk, or a disk to move to.
bool TDiskServer::RoomForARecording() const {
    const uint64_t reserve = static_cast<uint64_t>(std::max(Options().ResSize, 0));
    const QChar current = CurrentRecordDisk();
    for (QChar disk : RecordDisks()) {
        const uint64_t need = disk == current ? reserve : reserve + kRelocateHeadroomMB;
        if (GetFreeSpaceMB(disk, need) > need) return true;
    }
    return false;
}

// ---- settings and the record disk ----

void TDiskServer::OnRecordOptionsChanged(const DiskServerOptions& options, int changed) {
    std::lock_guard lock(m_settingsLock);
    const QChar current = CurrentRecordDisk();
    if (changed == 0) {
        // The start-up's settings: Drives.ini is read by now, and its letters are the fixed drives;
        // what earlier runs met on the disks is nothing to this one.
        GetFixedDrives(m_fixedDrives);
        {
            std::lock_guard diskState(m_diskStateLock);
            m_failedDisks.clear();
            m_toldFailed.clear();
            m_toldAbsent.clear();
        }
        m_options = options;
        DisksSeen seen;
        m_currentDisk = ChooseRecordDisk(seen).unicode();
        return;
    }
    bool keep = false;
    const int places = std::min<int>(m_fixedDrives.size(), options.Disk.size());
    for (int i = 0; i < places; ++i)
        if (options.Disk[i] >= QChar('C') && options.Disk[i] == current) keep = true;
    keep = keep && options.ResSize == m_options.ResSize;
    m_options = options;
    if (keep) {
        Trace(QStringLiteral("选项配置没有修改当前正在录像的磁盘[%1]信息，无需切换磁盘").arg(current));
        return;
    }
    DisksSeen seen;
    const QChar chosen = ChooseRecordDisk(seen);
    m_currentDisk = chosen.unicode();
    Trace(QStringLiteral("选项修改了录像参数信息，需切换磁盘"));
    if (chosen != current) PostMsg(m_target, WM_DISK_RESTART_RECORD, 0, 0);
}

// A record start asks this of the current disk each time, on the UI thread: while the file system
// alone has room, the held bytes (a walk of thousands of descriptors under a flood) cannot change
// the answer and are not counted.
uint64_t TDiskServer::GetFreeSpaceMB(QChar letter, uint64_t enoughMB) const {
    const int64_t bytes = m_freeBytes(letter);
    if (bytes < 0) return 0;  // unknown
    const uint64_t freeMB = uint64_t(bytes) / 1048576u;
    if (freeMB > enoughMB) return freeMB;
    return (uint64_t(bytes) + m_heldBytes(letter)) / 1048576u;
}

QChar TDiskServer::ChooseRecordDisk(DisksSeen& seen) {
    std::lock_guard lock(m_settingsLock);
    QChar best('D');
    uint64_t bestFree = 0;
    for (QChar disk : RecordDisks(seen)) {
        const uint64_t free = GetFreeSpaceMB(disk);
        if (free > bestFree) {
            best = disk;
            bestFree = free;
        }
    }
    return best;
}

bool TDiskServer::CheckDiskSpace(const QString& root, double reserveMB) {
    DisksSeen now;
    return CheckDiskSpace(root, reserveMB, now);
}

bool TDiskServer::CheckDiskSpace(const QString& root, double reserveMB, DisksSeen& seen) {
    if (root.isEmpty()) return false;
    const auto disks = RecordDisks(seen);
    if (std::find(disks.begin(), disks.end(), root[0]) == disks.end()) {
        Trace(QStringLiteral("检测磁盘空间，发现要查找的磁盘不可用【%1】").arg(root));
        return false;
    }
    const uint64_t free = GetFreeSpaceMB(root[0], reserveMB > 0 ? static_cast<uint64_t>(reserveMB) : 0);
    if (static_cast<double>(free) > reserveMB) {
        Trace(QStringLiteral("检查的磁盘【%1】剩余空间为[%2], 预留空间为【%3】").arg(root).arg(free).arg(reserveMB));
        return true;
    }
    Trace(QStringLiteral("检测到磁盘剩余空间不够,剩余空间[%1],预分配空间为【%2】 预留空间为[%3]")
              .arg(free).arg(kRelocateHeadroomMB).arg(reserveMB));
    return false;
}

bool TDiskServer::AnyDiskHasRoom() {
    const uint64_t reserve = static_cast<uint64_t>(std::max(Options().ResSize, 0));
    for (QChar disk : PresentDisks()) {
        const uint64_t free = GetFreeSpaceMB(disk, reserve);
        if (free == 0) {
            Trace(QStringLiteral("获取磁盘空间大小失败"));
            continue;
        }
        if (free > reserve) return true;
    }
    return false;
}

QString TDiskServer::AllocRecordPath(const QString& name, const QString& address, int port, int kind) {
    QStringList lines;
    DisksSeen seen;  // this start's look at the disks, handed down its steps
    const QString path = HoldingTrace(lines, [&] { return AllocRecordPathTraced(name, address, port, kind, seen); });
    const DiskServerOptions options = Options();
    const QString refusal = path.isEmpty() ? QStringLiteral("%1 %2 %3")
                                                 .arg(CurrentRecordDisk())
                                                 .arg(options.ProcDiskFull)
                                                 .arg(options.ResSize)
                                           : QString();
    TraceUnlessRepeated(m_lastRefusal, refusal, lines);
    if (!path.isEmpty()) m_stopTold = false;  // the disks had room: a later fill is a new episode
    return path;
}

QString TDiskServer::AllocRecordPathTraced(const QString& name, const QString& address, int port, int kind,
                                           DisksSeen& seen) {
    TellAbsentDisks(seen);
    ChooseAgainWhenDisksChanged(seen);
    // A relocation succeeds only onto a disk with room, so the loop ends at the second turn.
    for (;;) {
        const QChar disk = CurrentRecordDisk();
        const QString root = QStringLiteral("%1:\\").arg(disk);
        Trace(QStringLiteral("第一步：分配录像磁盘路径，先检查当前录像磁盘空间[%1]").arg(root));
        if (CheckDiskSpace(root, Options().ResSize, seen)) {
            // One pass: a "%1" inside a name stays text.
            const QString path = QStringLiteral("%1VOV\\Record\\%2\\%3(%4_%5)")
                                     .arg(root, QLatin1String(kind == 1 ? kNormal : kAlarm), RecordPathPart(name),
                                          RecordPathPart(address), QString::number(port));
            Trace(QStringLiteral("磁盘剩余空间可以分配录像空间 录像路径为【%1】").arg(path));
            // A folder that cannot be made is traced, and the recorder's file then fails to be
            // created: told as a recording that could not start, not as a full disk.
            MakeRecordFolder(path);
            return path;
        }
        Trace(QStringLiteral("第二步：当前录像的磁盘已经满了[%1:], 需要重新定位磁盘").arg(disk));
        if (!RelocateRecordDisk(seen)) {
            Trace(QStringLiteral("分配路径失败, 检查磁盘是不是满了且处理方式为停止录像，或者是磁盘预留空间设置存在问题"));
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The device's record folder is made here, in the step that found its disk there, and nowhere
// else: the recorder makes only the day's folder inside it, later and beside. A disk unmounted
// or moved away in between takes the folder with it, and the recording fails rather than
// writing under the disk's empty place. An existing folder is only looked at: a stalled disk
// holds a look less often than a make, which waits for the disk to take writes.
void TDiskServer::MakeRecordFolder(const QString& folder) {
    const QString native = ToNativePath(folder);
    if (native.isEmpty() || QFileInfo(native).isDir() || QDir().mkpath(native)) return;
    Trace(QStringLiteral("record folder cannot be made [%1]").arg(folder));
}

void TDiskServer::ChooseAgainWhenDisksChanged(DisksSeen& seen) {
    const QChar current = CurrentRecordDisk();
    const std::vector<QChar> disks = RecordDisks(seen);
    const bool currentTakesFiles = std::find(disks.begin(), disks.end(), current) != disks.end();
    const bool diskBack = m_diskBack.exchange(false);
    if (disks.empty() || (currentTakesFiles && !diskBack)) return;
    const QChar chosen = ChooseRecordDisk(seen);
    if (std::find(disks.begin(), disks.end(), chosen) == disks.end()) return;
    m_currentDisk = chosen.unicode();
    if (RecordsOn(current)) PostMsg(m_target, WM_DISK_RESTART_RECORD, 0, 0);
    Trace(QStringLiteral("record disks changed, recording goes from [%1:] to [%2:]").arg(current).arg(chosen));
}

bool TDiskServer::RecordsOn(QChar disk) const {
    const QString recordRoot = ToNativePath(QStringLiteral("%1:\\VOV\\Record").arg(disk));
    return !recordRoot.isEmpty() && AnyFileInUseUnder(recordRoot);
}

bool TDiskServer::RelocateRecordDisk(DisksSeen& seen) {
    const DiskServerOptions options = Options();
    const uint64_t need = static_cast<uint64_t>(std::max(options.ResSize, 0)) + kRelocateHeadroomMB;
    const QChar current = CurrentRecordDisk();
    for (QChar disk : RecordDisks(seen)) {
        if (disk == current) continue;
        const uint64_t free = GetFreeSpaceMB(disk, need);
        if (free > need) {
            m_currentDisk = disk.unicode();
            // Only recordings on the disk left behind need new files; a recording being
            // started (the first allocation) simply begins on the new disk.
            if (RecordsOn(current)) PostMsg(m_target, WM_DISK_RESTART_RECORD, 0, 0);
            Trace(QStringLiteral("重定位录像磁盘成功~~~~切换录像磁盘[%1:], 剩余空间为【%2】 ").arg(disk).arg(free));
            return true;
        }
    }
    if (options.ProcDiskFull == 0) {
        Trace(QStringLiteral("磁盘满了通知停止所有录像"));
        TellRecordingToStop(kStopDiskFull);
        return false;
    }
    // Deleting is the check thread's: this runs on the UI thread, which must not wait for it.
    Trace(QStringLiteral("磁盘满将进行最早文件删除"));
    RequestCleanup();
    return false;
}

// ---- clean-up ----

QDate TDiskServer::DayFolderDate(const QString& name) {
    if (name.size() != 10) return {};
    bool okYear = false, okMonth = false, okDay = false;
    const int year = name.mid(0, 4).toInt(&okYear);
    const int month = name.mid(5, 2).toInt(&okMonth);
    const int day = name.mid(8, 2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay) return {};
    return QDate(year, month, day);
}

template <class Visit>
void TDiskServer::ForEachDeviceFolder(QChar letter, const char* kindFolder, Visit visit) {
    const QString root = RecordRoot(letter, kindFolder);
    const QString nativeRoot = ToNativePath(root);
    if (nativeRoot.isEmpty()) return;
    for (const QString& device : SubFolders(nativeRoot)) {
        if (Aborted()) return;
        if (IsDeviceFolderName(device) && LiesInDriveFolder(letter, nativeRoot + '/' + device))
            visit(root + '\\' + device);
    }
}

void TDiskServer::CleanupExpired(int kind) {
    const char* kindFolder = kind == 1 ? kNormal : kind == 2 ? kAlarm : nullptr;
    if (!kindFolder) return;
    const auto daysToKeep = [kind](const DiskServerOptions& options) {
        return kind == 1 ? options.NormalRecSaved : options.AlarmRecSaved;
    };
    // Days outside what the settings page allows come from a value that could not be used:
    // every recording of that kind is kept until the operator corrects it.
    if (!DiskServerOptions::UsableDaysToKeep(daysToKeep(Options()))) return;
    for (const QString& drive : FixedDrives()) {
        // A disk not mounted leaves its mount point, and whatever lies in it belongs to another disk.
        if (!DriveFolderPresent(drive[0])) continue;
        ForEachDeviceFolder(drive[0], kindFolder, [&](const QString& deviceFolder) {
            const int days = daysToKeep(Options());
            if (DiskServerOptions::UsableDaysToKeep(days)) DeleteExpiredDays(deviceFolder, days);
        });
        if (Aborted()) return;
    }
}

void TDiskServer::DeleteExpiredDays(const QString& deviceFolder, int daysToKeep) {
    const QDateTime now = m_clock();
    const QDate today = now.date();
    const QString native = ToNativePath(deviceFolder);
    if (native.isEmpty()) return;
    const QStringList days = SubFolders(native);
    for (const QString& day : days) {
        if (Aborted()) return;
        const QDate date = DayFolderDate(day);
        if (!date.isValid() || date.year() < 2000 || date >= today) continue;
        const qint64 elapsedMs = QDateTime(date, QTime(0, 0)).msecsTo(now);
        if (elapsedMs <= 0) continue;
        const qint64 wholeDays = (elapsedMs + 500) / (86400 * 1000LL);
        if (wholeDays > daysToKeep) DeleteDayFolder(deviceFolder + '\\' + day, DayDeletion::Expired);
    }
    if (days.isEmpty() && QDir().rmdir(native)) VTRACE("删除文件夹[%s]\n", deviceFolder.toUtf8().constData());
}

struct TDiskServer::RecordedDay {
    QDate date;
    QString name;
    std::map<QChar, uint64_t> bytesByDisk;  // what deleting it frees on each record disk
};

// The day folders of normal recordings on the record disks, oldest first. A pending day met
// on the way is deleted again (unless it is today's or later) and counts no more.
std::vector<TDiskServer::RecordedDay> TDiskServer::RecordedDays() {
    const QDate today = Today();
    std::map<QDate, RecordedDay> days;
    for (QChar disk : PresentDisks()) {
        ForEachDeviceFolder(disk, kNormal, [&](const QString& deviceFolder) {
            for (const QString& day : SubFolders(ToNativePath(deviceFolder))) {
                const QString path = deviceFolder + '\\' + day;
                const QDate date = DayFolderDate(day);
                if (RemoveFromRetryList(path)) {
                    if (date.isValid() && date < today && QFileInfo::exists(ToNativePath(path))) DeleteDayFolder(path);
                    continue;
                }
                if (!date.isValid() || QDateTime(date, QTime(0, 0)) >= kNoOldestDay) continue;
                RecordedDay& entry = days[date];
                entry.date = date;
                entry.name = day;
                if (date < today) entry.bytesByDisk[disk] += DeletableBytes(ToNativePath(path));
            }
        });
        if (Aborted()) return {};
    }
    std::vector<RecordedDay> list;
    for (auto& [date, day] : days) list.push_back(std::move(day));
    return list;
}

bool TDiskServer::DeleteOldestDay() {
    const std::vector<RecordedDay> days = RecordedDays();
    if (Aborted()) return false;
    const QDate today = Today();
    const uint64_t reserve = static_cast<uint64_t>(std::max(Options().ResSize, 0));
    // A full disk is met one day at a time; a clean-up that needs more than half of what was
    // recorded is a disk filled by something else, and deleting would only lose evidence.
    const size_t limit = days.size() / 2;
    std::map<QChar, uint64_t> freeBytes;
    for (QChar disk : PresentDisks()) freeBytes[disk] = GetFreeSpaceMB(disk) * 1048576u;
    size_t planned = 0;
    bool enough = false;
    while (!enough && planned < limit && days[planned].date < today) {
        for (const auto& [disk, bytes] : days[planned].bytesByDisk) freeBytes[disk] += bytes;
        ++planned;
        for (const auto& [disk, bytes] : freeBytes)
            if (bytes / 1048576u > reserve) enough = true;
    }
    if (!enough) {
        Trace(QStringLiteral("没有查找到最早视频录像目录]"));
        return false;
    }
    for (size_t i = 0; i < planned && !Aborted(); ++i) {
        Trace(QStringLiteral("查找到最早视频录像目录[%1]").arg(days[i].name));
        Trace(QStringLiteral("查找与最早视频录像目录相同日期的目录件[%1]").arg(days[i].name));
        DeleteDayEverywhere(days[i].name);
    }
    return true;
}

void TDiskServer::DeleteDayEverywhere(const QString& dayName) {
    const QDate date = DayFolderDate(dayName);
    if (!date.isValid() || date >= Today()) return;  // today's recordings are never made room with
    for (QChar disk : PresentDisks()) {
        ForEachDeviceFolder(disk, kNormal, [&](const QString& deviceFolder) {
            const QString path = deviceFolder + '\\' + dayName;
            if (!QFileInfo(ToNativePath(path)).isDir()) return;
            RemoveFromRetryList(path);
            Trace(QStringLiteral("清除录像同一天录像文件[%1]\n").arg(path));
            DeleteDayFolder(path);
        });
    }
}

void TDiskServer::DeleteDayFolder(const QString& folder, DayDeletion why) {
    const QString native = ToNativePath(folder);
    if (native.isEmpty()) return;
    // Checked as it is deleted, through the folders themselves: what a camera folder turned into
    // since the day was listed (a link out of the disk) cannot lead the delete elsewhere.
    const QString drive = DriveFolder(folder[0]);
    switch (RemoveDayFolder(drive, native.mid(drive.size()))) {
    case DayFolderRemoval::Removed:
        RemoveFromRetryList(folder);
        LogDayDeleted(folder, why, true);
        return;
    case DayFolderRemoval::Missing:
        RemoveFromRetryList(folder);
        LogDayDeleted(folder, why, false);
        return;
    case DayFolderRemoval::OutsideDrive:
        Trace(QStringLiteral("not deleted, it leads out of the record disk: [%1]").arg(folder));
        RemoveFromRetryList(folder);
        LogDayDeleted(folder, why, false);
        return;
    case DayFolderRemoval::Kept:
        // Files being recorded stay, and so does their folder: it is retried on later passes. The
        // rest of its recordings went now, and the log says so now.
        AddPending(folder);
        LogDayDeleted(folder, why, true);
        Trace(QStringLiteral("文件夹[%1]没有被完成删除干净,加入队列进行下一次删除").arg(folder));
        return;
    }
}

// One log row per deleted day, however many passes its last files took: a day kept for files
// being recorded is logged when its other recordings go, and not again when the folder follows.
void TDiskServer::LogDayDeleted(const QString& folder, DayDeletion why, bool deleted) {
    {
        std::lock_guard lock(m_pendingLock);
        const bool logged = m_loggedDays.remove(folder);
        if (deleted && m_pending.contains(folder)) m_loggedDays.insert(folder);  // its last files go unlogged
        if (!deleted || logged) return;
    }
    const int code = why == DayDeletion::Expired ? kRecordDayExpiredCode : kRecordDayForRoomCode;
    LogServer().WriteLog(LOG_TYPE_DEVICE, code, RecordDayDeletedText(why, folder));
}

// ---- record files cut short ----

void TDiskServer::RepairCutRecordings() {
    for (const QString& drive : FixedDrives()) {
        for (const char* kind : {kNormal, kAlarm}) {
            ForEachDeviceFolder(drive[0], kind, [&](const QString& deviceFolder) {
                RemoveRepairLeftovers(ToNativePath(deviceFolder));
                QDirIterator it(ToNativePath(deviceFolder), {QStringLiteral("*.avi")}, QDir::Files,
                                QDirIterator::Subdirectories);
                while (it.hasNext() && !Aborted()) {
                    RepairRecording(it.next());
                    // A record start that found no room waits for the check, not for every repair.
                    if (m_cleanupWanted.exchange(false)) RunCheckPass();
                }
            });
        }
        if (Aborted()) return;
    }
}

// A repair copy an earlier run left unfinished (it ended during the copy) holds nothing the
// recording does not; each has a name of its own, so none is ever reused.
void TDiskServer::RemoveRepairLeftovers(const QString& nativeDeviceFolder) {
    QDirIterator it(nativeDeviceFolder, {QStringLiteral("*.avi.repair*")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext() && !Aborted()) {
        const QString file = it.next();
        if (it.fileInfo().lastModified() < ProgramStartTime() && QFile::remove(file))
            Trace(QStringLiteral("Unfinished repair copy removed [%1]").arg(file));
    }
}

uint64_t TDiskServer::ReserveBytes() const { return uint64_t(std::max(Options().ResSize, 0)) * 1048576u; }

void TDiskServer::RepairRecording(const QString& nativePath) {
    media::AviRepairOptions options;
    options.keepFreeBytes = ReserveBytes();
    options.cancelled = [this] { return m_stopRequested.load(); };  // the program is closing
    switch (RepairRecordFileLeftCut(nativePath, ProgramStartTime(), options)) {
    case media::AviRepairResult::Repaired:
        Trace(QStringLiteral("Record file cut short repaired [%1]").arg(nativePath));
        break;
    case media::AviRepairResult::HeldNothing:
        Trace(QStringLiteral("Record file cut before its first picture removed [%1]").arg(nativePath));
        break;
    case media::AviRepairResult::AlreadyWhole:
    case media::AviRepairResult::Cancelled:
        break;
    default:
        Trace(QStringLiteral("Record file cut short could not be repaired [%1]").arg(nativePath));
    }
}

// ---- files being recorded ----

void TDiskServer::RegisterRecordingFile(const QString& path) {
    const QString native = ToNativePath(path);
    if (!native.isEmpty()) MarkFileInUse(native);
}

void TDiskServer::UnregisterRecordingFile(const QString& path) {
    const QString native = ToNativePath(path);
    if (!native.isEmpty()) ReleaseFileInUse(native);
}

// ---- pending deletions and "DeleteInfo.xml" ----

void TDiskServer::AddPending(const QString& folder) {
    std::lock_guard lock(m_pendingLock);
    if (m_pending.contains(folder)) return;
    m_pending.append(folder);
    WriteDeleteInfo();
}

bool TDiskServer::RemoveFromRetryList(const QString& folder) {
    std::lock_guard lock(m_pendingLock);
    if (!m_pending.removeOne(folder)) return false;
    WriteDeleteInfo();
    return true;
}

QStringList TDiskServer::PendingDeletions() const {
    std::lock_guard lock(m_pendingLock);
    return m_pending;
}

// A deletion that failed is tried again on every pass until it succeeds or the folder is gone.
// A day that has not yet ended is never one to delete: it leaves the list.
void TDiskServer::RetryPendingDeletions() {
    const QDate today = Today();
    for (const QString& folder : PendingDeletions()) {
        if (Aborted()) return;
        const QDate date = DateOfDayPath(folder);
        if (!QFileInfo::exists(ToNativePath(folder)) || (date.isValid() && date >= today)) RemoveFromRetryList(folder);
        else DeleteDayFolder(folder);
    }
}

QString TDiskServer::DeleteInfoPath() { return GetProgramDir() + QStringLiteral("DeleteInfo.xml"); }

// Called with the pending lock held.
void TDiskServer::WriteDeleteInfo() {
    TXmlDoc doc;
    doc.SetDocText("<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<DeleteInfo></DeleteInfo>");
    if (!doc.FindElement("DeleteInfo")) return;
    doc.EnterElement();
    for (const QString& path : m_pending)
        if (!path.isEmpty()) doc.AddElement("Dir", WideToAnsi(path), 0);
    doc.SaveFile(QFile::encodeName(DeleteInfoPath()).toStdString());
}

TDiskServer& DiskServer() {
    static TDiskServer server;
    return server;
}
