/*
 * Builds the texts of a file-list row from one entry, with times in the local zone and the type
 * and source words taken from the caller's lookup.
 */
#include "FileListRow.h"

#include <QtCore/QDateTime>

namespace quaylet {

namespace {

// Record types 5 and 2 have their own names; "both kinds" and every device file share one.
QString RecordTypeColumn(const nvr::RemoteFileEntry& entry, const std::function<QString(int)>& text) {
    int code = 0;
    if (entry.sourceKind == nvr::kAccessDevice || entry.recordType == 19) code = 10014;
    else if (entry.recordType == 5) code = 10012;
    else if (entry.recordType == 2) code = 10013;
    // Without a known type the column stays empty, and the source is not looked up either.
    if (code == 0) return {};
    const QString source = text(entry.sourceKind != nvr::kLocalFile ? 10099 : 10100);
    return text(code) + QLatin1Char('(') + source + QLatin1Char(')');
}

// fromSecsSinceEpoch yields local time unless told otherwise, so the row shows the operator's
// clock.
QString LocalTimeText(std::int64_t seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

// The texts are matched to columns by position alone, so a change of order here moves them in the
// list.
QStringList FileListRowTexts(const nvr::RemoteFileEntry& entry, const std::function<QString(int)>& text) {
    return {entry.displayName,
            QString::number(entry.channel),
            RecordTypeColumn(entry, text),
            LocalTimeText(entry.start),
            LocalTimeText(entry.end),
            nvr::SizeText(entry.size),
            entry.fileName,
            QString::number(entry.sourceCode),
            QString::number(entry.index)};
}

}  // namespace quaylet
