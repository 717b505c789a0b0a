/*
 * Builds the paths for pictures, clips and downloads, and clears out partial downloads. A clip's
 * path comes from parsing the recording's own name and adding the playback position, with the
 * clock as fallback when parsing fails. Download names pass through the path-part cleaning before
 * their extension is settled. Only the leftover removal touches the disk; the other functions just
 * compute text, so the caller has to create the folders.
 */
#include "playback/PlaybackFileNames.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <algorithm>
#include <cstdio>

namespace quaylet {

QString CapturePicturePath(const QString& captureFolder, const QDateTime& now) {
    if (captureFolder.trimmed().isEmpty()) return QString();
    return captureFolder + QStringLiteral("/Playback/") + now.toString(QStringLiteral("yyyy_MM_dd")) + QLatin1Char('/') +
           now.toString(QStringLiteral("HH_mm_ss")) + QStringLiteral(".jpg");
}

namespace {

int LeadingNumber(const QString& part) {
    int value = 0;
    for (QChar c : part) {
        // isDigit also accepts digits of other scripts, which the subtraction below would turn
        // into wrong values, so only ASCII digits pass.
        if (!c.isDigit() || c.unicode() > '9') break;
        value = value * 10 + (c.unicode() - '0');
        // Stopping here keeps a long run of digits from overflowing the int.
        if (value > 100000) break;  // already far above 255
    }
    return value;
}

// The channel of a recorder's "CHnn" segment, when the name has one.
std::optional<int> RecorderChannel(const QString& name) {
    // CH must open the name or follow an underscore, and an underscore must follow its digits, so
    // letters inside a longer word do not match.
    static const QRegularExpression segment(QStringLiteral("(?:^|_)CH(\\d{1,3})(?=_)"));
    const QRegularExpressionMatch m = segment.match(name);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(1).toInt();
}

}  // namespace

bool IsClipNameAddress(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4 || text == QStringLiteral("255.255.255.255")) return false;
    for (const QString& part : parts)
        if (LeadingNumber(part) > 255) return false;
    return true;
}

std::optional<ParsedClipName> ParseClipName(const QString& path, const std::optional<QDate>& lastWriteDay) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return std::nullopt;
    QString name = path.mid(slash + 1);
    const int first = name.indexOf(QLatin1Char('_'));
    // Two underscores are required so that one is still left in rest after an address is cut off;
    // the channel text below ends at it.
    if (first < 0 || name.indexOf(QLatin1Char('_'), first + 1) < 0) return std::nullopt;

    ParsedClipName parsed;
    parsed.device = name.left(first);
    QString rest = name;
    if (IsClipNameAddress(parsed.device)) rest = name.mid(first + 1);
    if (const std::optional<int> channel = RecorderChannel(name)) {
        parsed.channel = *channel;
    } else {
        const QString channelText = rest.left(rest.indexOf(QLatin1Char('_')));
        // Only the last two characters count: "0103" gives channel 3. Text that is not a number
        // gives 0.
        if (channelText.size() == 4) parsed.channel = channelText.right(2).toInt();
    }

    if (!lastWriteDay || !lastWriteDay->isValid()) return std::nullopt;
    // The time is the name's last twelve characters, as long as "10_12_12.avi"; unread fields are 0.
    const QByteArray tail = name.right(12).toUtf8();
    int hour = 0, minute = 0, second = 0;
    // EOF comes back only when the text ends before the first number. Text that does not match
    // stops the scan and leaves the remaining fields at 0.
    if (std::sscanf(tail.constData(), "%d_%d_%d", &hour, &minute, &second) == EOF) return std::nullopt;
    if (hour < 0 || minute < 0 || second < 0 || hour > 24 || minute > 60 || second > 60) return std::nullopt;
    // Adding seconds to midnight lets the upper limits carry over: 24_00_00 becomes the next day's
    // midnight, which QTime could not hold. 10_12_12 adds 36732 seconds.
    parsed.start = QDateTime(*lastWriteDay, QTime(0, 0)).addSecs(hour * 3600 + minute * 60 + second);
    return parsed;
}

ClipTarget ClipTargetFor(const QString& clipFolder, const QString& recordingPath,
                         const std::optional<QDate>& lastWriteDay, int positionSeconds, const QDateTime& now) {
    ClipTarget target;
    if (clipFolder.trimmed().isEmpty()) return target;
    if (const std::optional<ParsedClipName> parsed = ParseClipName(recordingPath, lastWriteDay)) {
        // The day folder follows the clip's start, not the recording's: 20 seconds into a
        // recording from 23:59:50 falls in the next day's folder.
        const QDateTime t = parsed->start.addSecs(positionSeconds);
        target.folder = clipFolder + QStringLiteral("/Local/") + t.toString(QStringLiteral("yyyy_MM_dd"));
        target.path = target.folder + QLatin1Char('/') + parsed->device +
                      QString::asprintf("_CH%02d_%02d_%02d_%02d.avi", parsed->channel, t.time().hour(),
                                        t.time().minute(), t.time().second());
    } else {
        // The folder is made here too: a clip into a folder that is not there could never start.
        target.folder = clipFolder + QStringLiteral("/Local");
        target.path = target.folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyy-MM-dd_HH_mm_ss")) +
                      QStringLiteral(".avi");
    }
    return target;
}

QString SafePathPart(const QString& name) {
    QString part;
    for (const QChar c : name) part += (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) ? QLatin1Char('_') : c;
    // Runs after the separators are replaced: "../x" first becomes ".._x", then "__x".
    part.replace(QLatin1String(".."), QLatin1String("_"));
    return part.isEmpty() ? QStringLiteral("_") : part;
}

QString DownloadFileName(const QString& rowFileName, bool isDeviceFile) {
    const QLatin1String avi(".avi");
    // With no separator both searches give -1, so the cut starts at 0 and keeps the whole name.
    QString name = SafePathPart(rowFileName.mid(std::max(rowFileName.lastIndexOf('\\'), rowFileName.lastIndexOf('/')) + 1));
    if (!isDeviceFile && name.contains('.')) name.truncate(name.indexOf('.'));
    // The size test demands something before the extension, so a device file named just ".avi"
    // becomes ".avi.avi".
    const bool endsInAvi = name.size() > avi.size() && name.endsWith(avi, Qt::CaseInsensitive);
    return endsInAvi ? name : name + avi;
}

int RemoveDownloadLeftovers(const QString& folder) {
    int removed = 0;
    QStringList level{folder};
    // Each pass replaces level with its subfolders, so after three passes it holds only folders
    // exactly three levels down. Files higher up are never looked at, and skipping symbolic links
    // keeps the walk inside the given folder.
    for (int depth = 0; depth < 3; ++depth) {
        QStringList below;
        for (const QString& dir : level)
            for (const QFileInfo& child : QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks))
                below << child.filePath();
        level = below;
    }
    for (const QString& dir : level)
        for (const QFileInfo& part :
             QDir(dir).entryInfoList({QStringLiteral("*.avi.part")}, QDir::Files | QDir::NoSymLinks | QDir::Hidden))
            removed += QFile::remove(part.filePath()) ? 1 : 0;
    // A file that could not be deleted is not counted and does not stop the rest.
    return removed;
}

}  // namespace quaylet
