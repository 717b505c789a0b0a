/*
 * Joins phrases from g_EventTextTable, looked up by code, with the disk's name and, for a deleted
 * day, the path below the drive.
 */
#include "devices/RecordDiskTexts.h"

#include "foundation/EventTextTable.h"
#include "platform/Drives.h"

#include <QtCore/QStringList>

namespace {

QString TextOf(int code) {
    std::string text;
    // The result is not checked: if GetText leaves the text alone, the phrase is empty and the
    // rest still appears.
    g_EventTextTable.GetText(code, text);
    return QString::fromStdString(text);
}

}  // namespace

QString RecordDiskName(QChar letter) { return DriveRootWithFolder(QStringLiteral("%1:\\").arg(letter)); }

// event-text-ids: 60171
QString RecordDiskAbsentText(QChar letter) {
    return TextOf(kRecordDiskAbsentCode) + QLatin1Char(' ') + RecordDiskName(letter);
}

// event-text-ids: 60172 40005
QString RecordDiskWriteFailedText(QChar letter, bool full) {
    QString text = TextOf(kRecordDiskWriteFailedCode) + QLatin1Char(' ') + RecordDiskName(letter);
    if (full) text += QStringLiteral(": ") + TextOf(40005);
    return text;
}

// event-text-ids: 60173 60174
QString RecordDayDeletedText(DayDeletion why, const QString& dayPath) {
    // "X:\VOV\Record\<kind>\<device>\<day>": the disk as the operator knows it, then the rest.
    const QStringList parts = dayPath.split(QLatin1Char('\\'));
    // Drops the drive part, which RecordDiskName shows instead: "D:\VOV\Record" leaves
    // "VOV\Record".
    const QString below = parts.mid(1).join(QLatin1Char('\\'));
    const int code = why == DayDeletion::Expired ? kRecordDayExpiredCode : kRecordDayForRoomCode;
    // The first character is taken as the drive letter, so dayPath must not be empty.
    return TextOf(code) + QLatin1Char(' ') + RecordDiskName(dayPath.at(0)) + QStringLiteral("  ") + below;
}
