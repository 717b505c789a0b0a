#include "devices/TSearchFile.h"

#include "devices/RecordFileRepair.h"
#include "devices/TDiskServer.h"
#include "foundation/global.h"
#include "sdk/media/AviHeader.h"
#include "platform/Drives.h"
#include "platform/Messages.h"
#include "platform/ProgramStart.h"
#include "platform/Trace.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>

namespace {

constexpr int kDriveUnits = 64;
// "_CHnn_hh_mm_ss.avi": the "_" before "CH" and the 17 characters of the fixed ending.
constexpr int kEndingLength = 17;

enum class EntryKind { Folder, File, Other };

// The search object whose thread this is, so a callback may cancel its own search.
thread_local const TSearchFile* t_searchingObject = nullptr;

// Lists a folder with readdir: the record tree can hold hundreds of thousands of files,
// and only names and kinds are needed until a file matches.
template <class Visit>
void ListFolder(const QString& folder, const std::atomic<bool>& cancel, Visit visit) {
    const QByteArray path = QFile::encodeName(folder);
    DIR* dir = opendir(path.constData());
    if (!dir) return;
    while (!cancel.load(std::memory_order_relaxed)) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
        EntryKind kind = EntryKind::Other;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat st {};
            if (fstatat(dirfd(dir), name, &st, 0) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR) kind = EntryKind::Folder;
        else if (type == DT_REG) kind = EntryKind::File;
        if (!visit(QFile::decodeName(name), kind)) break;
    }
    closedir(dir);
}

// The text between the first "(" and the first ")" at least minGap characters after it.
QString Parenthesised(const QString& folder, int minGap) {
    const int open = folder.indexOf('(');
    if (open < 0) return {};
    const int close = folder.indexOf(')', open + minGap);
    if (close < 0) return {};
    return folder.mid(open + 1, close - open - 1);
}

// An address alone or an address, "_" and a port: what the device folders hold.
bool IsAddressText(const QString& text) {
    if (CheckIPv4Address(text) == 0) return true;
    static const QRegularExpression withPort(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+_\\d+$"));
    if (!withPort.match(text).hasMatch()) return false;
    return CheckIPv4Address(text.left(text.indexOf('_'))) == 0;
}

bool MatchesByName(const QString& folder, const QString& text, bool exact) {
    const int open = folder.indexOf('(');
    if (open < 0) return false;
    const QString name = folder.left(open).toLower();
    const QString wanted = text.toLower();
    return exact ? name == wanted : name.contains(wanted);
}

bool MatchesByAddress(const QString& folder, const QString& text, bool exact) {
    if (folder.indexOf('(') < 0) return false;
    const QString inner = Parenthesised(folder, 4);
    if (inner.isEmpty()) return false;
    const int underscore = text.indexOf('_');
    const QString address = underscore < 0 ? QString() : text.left(underscore);
    if (exact) return inner == text || (!address.isEmpty() && inner == address);
    // An empty address would be "contained" in every folder; it matches nothing.
    return inner.contains(text) || (!address.isEmpty() && inner.contains(address));
}

// Seconds since 1970 UTC of the file's birth; -1 where the file system keeps none.
int64_t BirthTime(const QByteArray& path) {
    struct statx sx {};
    if (statx(AT_FDCWD, path.constData(), 0, STATX_BTIME, &sx) == 0 && (sx.stx_mask & STATX_BTIME))
        return sx.stx_btime.tv_sec;
    return -1;
}

}  // namespace

TSearchFile::TSearchFile() { PrepareTraceFile(); }

TSearchFile::~TSearchFile() { CancelSearch(); }

// Each search object gets a trace file of its own in today's folder of the trace log.
void TSearchFile::PrepareTraceFile() {
    const QDateTime now = QDateTime::currentDateTime();
    const QString folder = ToNativePath(QStringLiteral("C:\\VOV_LOG\\") + now.toString(QStringLiteral("yyyy-MM-dd")));
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    m_traceFile = folder + '/' + now.toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".txt");
    QFile file(m_traceFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.close();
}

void TSearchFile::SetSearchCB(SearchFileCB callback, quintptr user) {
    VTRACE("SetSearchCB ThreadID = %d", static_cast<int>(gettid()));
    m_callback = callback;
    m_user = user;
}

int TSearchFile::DoSearch(const SearchCondition* condition) {
    if (!condition) return -1;
    CancelSearch();
    m_condition = *condition;
    m_cancel = false;
    m_running = true;
    try {
        m_thread = std::thread(&TSearchFile::SearchThreadFunc, this);
    } catch (const std::system_error& e) {
        VTRACE("TSearchFile::DoSearch error %d", e.code().value());
        m_running = false;
        return -1;
    }
    return 0;
}

void TSearchFile::CancelSearch() {
    // From inside the callback the thread cannot wait for itself; it stops at its next check.
    if (t_searchingObject == this) {
        m_cancel = true;
        return;
    }
    if (!m_thread.joinable()) return;
    m_cancel = true;
    m_thread.join();
}

void TSearchFile::SearchThreadFunc() {
    t_searchingObject = this;
    VTRACE("SearchThreadFunc ThreadID = %d", static_cast<int>(gettid()));
    // Posted rather than sent: a thread that waited for the UI thread could deadlock against an
    // owner that waits for this thread in CancelSearch. It still arrives before the END message.
    if (m_condition.Window) PostMsg(m_condition.Window, WM_RECSEARCH_BEGIN, m_condition.WindowIndex, 0);
    const char* kindFolder = m_condition.RecordKind == RECORD_NORMAL  ? "Normal"
                             : m_condition.RecordKind == RECORD_ALARM ? "Alarm"
                                                                      : nullptr;
    const int units = std::min<int>(kDriveUnits, m_condition.Drives.size());
    for (int i = 0; kindFolder && i < units && !Cancelled(); ++i) {
        const QChar letter = m_condition.Drives[i];
        if (letter.unicode() < 'C' || letter.unicode() > 'Z') continue;  // 0 units and lower case
        const QString root = ToNativePath(QStringLiteral("%1:\\VOV\\Record\\%2").arg(letter).arg(QLatin1String(kindFolder)));
        if (!root.isEmpty()) SearchRoot(root);
    }
    if (m_condition.Window) PostMsg(m_condition.Window, WM_RECSEARCH_END, m_condition.WindowIndex, 0);
    m_cancel = false;
    m_running = false;
}

void TSearchFile::SearchRoot(const QString& root) {
    ListFolder(root, m_cancel, [&](const QString& name, EntryKind kind) {
        if (kind == EntryKind::Folder &&
            DeviceFolderMatches(name, m_condition.MatchMode, m_condition.SearchText, m_condition.ExactMatch != 0))
            SearchDayFolder(root + '/' + name + '/' + m_condition.Day);
        return true;
    });
}

void TSearchFile::SearchDayFolder(const QString& folder) {
    // The day names one folder below the device folder, never a path elsewhere.
    const QString& day = m_condition.Day;
    if (day.isEmpty() || day.contains('/') || day.contains('\\') || day == "." || day == "..") return;
    ListFolder(folder, m_cancel, [&](const QString& name, EntryKind kind) {
        if (kind != EntryKind::File) return true;
        int channel = 0;
        QString prefix;
        if (!ParseRecordFileName(name, &channel, &prefix)) return true;
        if (m_condition.Channel != 0 && m_condition.Channel != channel) return true;
        ReportFile(folder, name, channel, prefix);
        return !Cancelled();
    });
}

namespace {

// Whether a record file's header counts at least one picture: the recorder keeps that count in
// its file from the first second on, and a repair writes it into a file cut short.
bool HeaderCountsAPicture(const QString& path) {
    media::AviVideoHeader header;
    return media::ReadAviVideoHeaderFromFile(QFile::encodeName(path).toStdString(), header) && header.length > 0;
}

}  // namespace

void TSearchFile::ReportFile(const QString& folder, const QString& name, int, const QString& prefix) {
    const QString fullPath = folder + '/' + name;
    // A file cut short by a crash of an earlier run gets its length and index before it is listed.
    // The copy this may make leaves the record disk its reserve, and a new search, a cancel or
    // the searcher's end (all on the UI thread, waiting for this one) stops it.
    media::AviRepairOptions repair;
    repair.keepFreeBytes = DiskServer().ReserveBytes();
    repair.cancelled = [this] { return Cancelled(); };
    RepairRecordFileLeftCut(fullPath, ProgramStartTime(), repair);
    const QByteArray path = QFile::encodeName(fullPath);
    struct stat st {};
    if (stat(path.constData(), &st) != 0) return;
    if (st.st_size < kMinReportedSize && !HeaderCountsAPicture(fullPath)) return;
    if (Cancelled() || !m_callback || !m_user) return;
    SearchFileResult result;
    result.FileName = name;
    result.Prefix = prefix;
    result.FullPath = fullPath;
    result.RecordKind = m_condition.RecordKind;
    result.EndTime = st.st_mtim.tv_sec;
    result.StartTime = RecordStartTime(BirthTime(path), result.EndTime, m_condition.Day, name);
    result.Size = static_cast<uint32_t>(st.st_size);
    result.WindowIndex = m_condition.WindowIndex;
    if (result.StartTime < 0) return;
    m_callback(&result, m_user);
}

int64_t TSearchFile::RecordStartTime(int64_t birthTime, int64_t lastWrite, const QString& dayFolder,
                                     const QString& name) {
    if (birthTime >= 0 && birthTime <= lastWrite) return birthTime;
    const QDate day = QDate::fromString(dayFolder, QStringLiteral("yyyy_MM_dd"));
    const QTime time = QTime::fromString(name.right(12).left(8), QStringLiteral("hh_mm_ss"));
    if (!day.isValid() || !time.isValid()) return birthTime;
    return QDateTime(day, time).toSecsSinceEpoch();
}

bool TSearchFile::DeviceFolderMatches(const QString& folder, int matchMode, const QString& text, bool exact) {
    if (!text.isEmpty() && matchMode == 0) return MatchesByName(folder, text, exact);
    if (!text.isEmpty() && matchMode == 1) return MatchesByAddress(folder, text, exact);
    const QString inner = Parenthesised(folder, 1);
    return !inner.isEmpty() && IsAddressText(inner);
}

// The recorder names its files "<address>_<port>_CHnn_hh_mm_ss.avi"; the address holds dots,
// so the extension is what follows the last dot.
bool TSearchFile::ParseRecordFileName(const QString& name, int* channel, QString* prefix) {
    if (name.size() <= kEndingLength || name[name.size() - kEndingLength - 1] != '_') return false;
    static const QRegularExpression ending(QStringLiteral("^CH(\\d\\d)_(\\d\\d)_(\\d\\d)_(\\d\\d)\\.avi$"));
    const auto match = ending.match(QStringView(name).right(kEndingLength));
    if (!match.hasMatch()) return false;
    if (channel) *channel = match.captured(1).toInt();
    if (prefix) *prefix = name.left(name.size() - kEndingLength - 1);
    return true;
}
