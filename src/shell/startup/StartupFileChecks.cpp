/*
 * Turns what start-up finds out about its files and folders into notices, each a text id with the
 * values for that text's placeholders. Some functions probe the file system themselves; the others
 * only wrap findings the caller passes in. An empty optional or vector means there is nothing to
 * tell. Building a notice looks up no sentence for it; StartupNoticeText does that later, so the
 * order of args must match %1, %2 and so on in the UI text. No state is shared between calls, and
 * only CheckRegistryFile writes to the disk, when it copies a registry file aside.
 */
#include "shell/startup/StartupFileChecks.h"

#include "foundation/TextTable.h"
#include "platform/AtomicFile.h"
#include "platform/PrivateFile.h"
#include "platform/RegistryFile.h"
#include "platform/Trace.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// UI texts of the notices.
// ui-text-ids: 12301 12302 12303 12304 12305 12306 12307 12309 12350 12351 12352 12353 12354 12355 12356
// ui-text-ids: 12357 12358 12359 12381 12382 12541 12546
constexpr int kDatabaseCannotOpen = 12301;
constexpr int kDatabaseReadOnly = 12302;
constexpr int kDatabaseCannotBuild = 12303;
constexpr int kKeyFileSetAside = 12304;
constexpr int kRegistryLineUnreadable = 12305;
constexpr int kRegistryReadOnly = 12306;
constexpr int kFolderBlockedByFile = 12307;
constexpr int kSettingsFileSetAside = 12309;
constexpr int kStagedDatabaseTaken = 12350;
constexpr int kStagedDatabaseTakenFirst = 12351;
constexpr int kStagedDatabaseRefused = 12352;
constexpr int kStagedDatabaseRefusedNoneInUse = 12353;
constexpr int kEmptyDatabaseSetAside = 12354;
constexpr int kDatabaseDiskFull = 12355;
constexpr int kFoldersNotWritable = 12356;
constexpr int kStagedSettingsRefused = 12357;
constexpr int kStagedImportNotCopied = 12358;
constexpr int kStagedImportInPart = 12359;
constexpr int kFileDamaged = 12381;
constexpr int kFileCutOff = 12382;
constexpr int kUnusableSettings = 12631;
constexpr int kSettingMissing = 12632;
constexpr int kSettingsMissing = 12741;
constexpr int kStagedFolderIsLink = 12541;
constexpr int kStagedMapIsLink = 12546;

// The system answers for path as it stands now, so a missing path and a read-only file system both
// give false.
bool CanWrite(const QString& path) { return ::access(QFile::encodeName(path).constData(), W_OK) == 0; }

}  // namespace

// In one pass, so a "%2" inside a file name put in for %1 stays as it is.
QString StartupNoticeText(const StartupNotice& notice) {
    const QString text = GetLangText(notice.textId);
    QString filled;
    for (int i = 0; i < text.size(); ++i) {
        // A placeholder is "%" and one digit, so "%12" is %1 followed by a "2". A "%" at the end,
        // "%0", or a number beyond args stays in the text as written. With args {"a%2", "b"},
        // "%1-%2" becomes "a%2-b".
        const int number = text[i] == '%' && i + 1 < text.size() ? text[i + 1].digitValue() : -1;
        if (number >= 1 && number <= notice.args.size()) {
            filled += notice.args[number - 1];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

int FirstUnreadableIniLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    bool inSection = false;
    for (int i = 0; i < lines.size(); ++i) {
        // A fresh decoder for each line keeps a bad byte in one line from counting against the
        // next, so the number returned is that of the line at fault.
        QStringDecoder utf8(QStringDecoder::Utf8);
        // The decoding happens in this conversion to QString, so hasError() below has to be asked
        // after it.
        const QString line = utf8(lines[i]);
        const RegistryLine kind = ClassifyRegistryLine(line, inSection);
        if (utf8.hasError() || kind == RegistryLine::Skipped) return i + 1;
        if (kind == RegistryLine::Section) inSection = true;
    }
    return 0;
}

std::optional<StartupNotice> CheckRegistryFile(const QString& path) {
    QFile file(path);
    if (!file.exists()) return std::nullopt;
    const int line = file.open(QIODevice::ReadOnly) ? FirstUnreadableIniLine(file.readAll()) : 0;
    file.close();
    // An unreadable line comes before a refused write: a file with both problems gives only the
    // notice about the line.
    if (line > 0) {
        const QString copy = DatedSiblingName(path);
        if (!CopyFilePrivately(path, copy)) VTRACE("%s not copied to %s", qUtf8Printable(path), qUtf8Printable(copy));
        return StartupNotice{kRegistryLineUnreadable, {path, QString::number(line), copy}};
    }
    // The folder is tested as well as the file, because making or renaming a file beside it needs
    // write permission on the folder itself.
    if (!CanWrite(path) || !IsWritableFolder(QFileInfo(path).absolutePath()))
        return StartupNotice{kRegistryReadOnly, {path}};
    return std::nullopt;
}

StartupNotice DatabaseBuildFailed(const QString& path, const QString& script, const QStringList& reasons) {
    return {kDatabaseCannotBuild, {path, script, reasons.join(QStringLiteral("; "))}};
}

StartupNotice DatabaseOpenFailed(const QString& path, const QString& reason) {
    return {kDatabaseCannotOpen, {path, reason}};
}

StartupNotice DatabaseReadOnly(const QString& path) { return {kDatabaseReadOnly, {path}}; }

std::optional<StartupNotice> FolderBlockedByFile(const QString& folder) {
    // Walks from the folder up towards the root and stops at the first part that exists. If "/a/b"
    // is a file, "/a/b/c" does not exist, so the next step finds "/a/b" and names it. Once a
    // directory is reached nothing above it can be a file, so the walk ends with no notice.
    for (QString part = QDir::cleanPath(folder); !part.isEmpty() && part != QLatin1String("/");
         part = QFileInfo(part).path()) {
        const QFileInfo info(part);
        if (info.exists() && !info.isDir()) return StartupNotice{kFolderBlockedByFile, {folder, part}};
        if (info.isDir()) break;
    }
    return std::nullopt;
}

QString UnreadableFileReason(TXmlDoc::Flaw flaw, const QString& systemReason) {
    // With no default case, a compiler that checks enum switches can point here when a new Flaw is
    // added.
    switch (flaw) {
    case TXmlDoc::Flaw::CutOff:
        return GetLangText(kFileCutOff);
    case TXmlDoc::Flaw::Damaged:
        return GetLangText(kFileDamaged);
    case TXmlDoc::Flaw::None:
    case TXmlDoc::Flaw::NotRead:
        break;
    }
    return systemReason;
}

StartupNotice KeyFileSetAside(const QString& path, const QString& reason, const QString& aside) {
    return {kKeyFileSetAside, {path, reason, aside}};
}

StartupNotice SettingsFileSetAside(const QString& path, const QString& reason, const QString& aside) {
    return {kSettingsFileSetAside, {path, reason, aside}};
}

// ui-text-ids: 12631 12632
std::optional<StartupNotice> UnusableSettingsNotice(const QString& path, const std::vector<UnusableSetting>& items) {
    if (items.empty()) return std::nullopt;
    QStringList named;
    for (const UnusableSetting& item : items) {
        // A line of the file at most, so one wild value cannot fill the screen.
        const QString shown = item.missing ? GetLangText(kSettingMissing)
                                           : QStringLiteral("\"%1\"").arg(item.text.left(40));
        // The two-argument arg() fills both places in one pass, so a "%2" in the file's own text
        // is not replaced. SwitchTime holding abc is shown as SwitchTime "abc".
        named << QStringLiteral("%1 %2").arg(item.element, shown);
    }
    return StartupNotice{kUnusableSettings, {path, named.join(QStringLiteral(", "))}};
}

// ui-text-ids: 12741
std::optional<StartupNotice> MissingSettingsNotice(const QString& path, const QStringList& items) {
    if (items.isEmpty()) return std::nullopt;
    return StartupNotice{kSettingsMissing, {path, items.join(QStringLiteral(", "))}};
}

// The directory test is needed because a plain writable file would pass CanWrite too.
bool IsWritableFolder(const QString& folder) { return QFileInfo(folder).isDir() && CanWrite(folder); }

std::optional<StartupNotice> StagedDatabaseNotice(const StagedFileOutcome& database) {
    const QString& previous = database.previousKeptAs;
    switch (database.outcome) {
    case StagedFileOutcome::Outcome::Taken:
        // An empty previousKeptAs means no working database was there before, so the text without
        // a dated copy is chosen.
        if (previous.isEmpty()) return StartupNotice{kStagedDatabaseTakenFirst, {database.stagedPath}};
        return StartupNotice{kStagedDatabaseTaken, {database.stagedPath, previous}};
    case StagedFileOutcome::Outcome::Refused:
        if (database.keptAs.isEmpty()) break;  // it stays staged with the rest, for the next start
        // Here too an empty previous means there was no working database; the notice then names
        // only the refused file and where it is kept.
        if (previous.isEmpty())
            return StartupNotice{kStagedDatabaseRefusedNoneInUse, {database.stagedPath, database.refusal, database.keptAs}};
        return StartupNotice{kStagedDatabaseRefused, {database.stagedPath, database.refusal, database.keptAs, previous}};
    case StagedFileOutcome::Outcome::None:
        break;
    }
    return std::nullopt;
}

std::vector<StartupNotice> StagedImportNotices(StagedImportResult result, const StagedImportReport& report,
                                               const QString& programDir) {
    std::vector<StartupNotice> notices;
    // The name is appended directly, so programDir must end with a slash.
    const QString staging = programDir + QStringLiteral("SystempConfig");
    if (result == StagedImportResult::CopyFailed)
        notices.push_back({kStagedImportNotCopied, {staging, report.failedPath, programDir}});
    if (result == StagedImportResult::MoveFailed)
        notices.push_back({kStagedImportInPart, {staging, report.failedPath, programDir}});
    // The same field carries either link, and result tells them apart: with LinkRefused it is the
    // staging folder itself, with any other result its "Map". This is tested apart from the
    // failures above, so a refused "Map" and a failed copy can both be reported.
    if (!report.refusedLink.isEmpty())
        notices.push_back({result == StagedImportResult::LinkRefused ? kStagedFolderIsLink : kStagedMapIsLink,
                           {report.refusedLink}});
    const StagedFileOutcome& settings = report.settings;
    // A settings file that was taken gives no notice, unlike a database. A refused one with no
    // keptAs is passed over too.
    if (settings.outcome == StagedFileOutcome::Outcome::Refused && !settings.keptAs.isEmpty())
        notices.push_back({kStagedSettingsRefused, {settings.stagedPath, settings.refusal, settings.keptAs}});
    if (const std::optional<StartupNotice> database = StagedDatabaseNotice(report.database)) notices.push_back(*database);
    return notices;
}

StartupNotice EmptyDatabaseSetAside(const QString& path, const QString& aside) {
    return {kEmptyDatabaseSetAside, {path, aside}};
}

std::optional<StartupNotice> DiskFullUnder(const QString& path) {
    struct statvfs disk {};
    // The folder is asked, not the file, so path itself need not exist. When the system gives no
    // answer, no full disk is claimed.
    if (::statvfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &disk) != 0) return std::nullopt;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize; both are widened
    // first so the product cannot overflow 32 bits. With 4096-byte blocks, 255 free make 1044480
    // bytes and give a notice, while 256 make exactly 1048576 and do not.
    const qint64 free = qint64(disk.f_bavail) * qint64(disk.f_frsize);
    if (free >= kRoomToOpenDatabase) return std::nullopt;
    return StartupNotice{kDatabaseDiskFull, {path, QString::number(free)}};
}

std::optional<StartupNotice> FoldersNotWritable(const QStringList& folders) {
    if (folders.isEmpty()) return std::nullopt;
    return StartupNotice{kFoldersNotWritable, {folders.join(QStringLiteral(", "))}};
}
