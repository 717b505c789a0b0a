/*
 * Composes the history search as one SQL text with placeholders and a parameter list in the same
 * order. The kind code picks the table and its columns first, then the conditions are added one by
 * one, each appending its value as it adds its placeholder. That pairing has to be kept when a
 * condition is inserted, and the positions of the range parameters are recorded for callers that
 * rebind them. ExtractHostKey cuts a host key out of a list entry.
 */
#include "localplay/LogQueryStatement.h"

#include <limits>


namespace {

// These codes stand for whole groups and are matched on LogType; other operation codes are matched
// on LogSubType.
bool IsLogGroup(int code) { return code == 1 || code == 6; }
bool IsHostFilteredLogCode(int code, int userLevel) {
    if (code == 10003) return userLevel == 1;  // every user's configuration changes only
    return code == 60002 || code == 60003 || code == 60004;
}

// LIKE wildcards in a key taken from device names and addresses match themselves only.
QString LiteralLikePattern(const QString& key) {
    QString escaped = key;
    // Backslashes must be doubled first, or those added for % and _ would be doubled too. The key
    // "10_5" ends up as "%10\_5%".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    escaped.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

}  // namespace

bool IsAlarmKindCode(int code) { return code == 4 || (code >= 40001 && code <= 60000); }

LogQueryStatement BuildLogQuery(const LogQueryRequest& r) {
    LogQueryStatement s;
    s.alarmTable = IsAlarmKindCode(r.code);
    s.timeColumn = s.alarmTable ? QStringLiteral("AlarmTime") : QStringLiteral("OperationTime");
    s.kindColumn = s.alarmTable ? QStringLiteral("AlarmType") : QStringLiteral("LogSubType");
    s.table = s.alarmTable ? QStringLiteral("Alarm") : QStringLiteral("Log");
    const QString table = QLatin1Char('[') + s.table + QLatin1Char(']');
    QString where;
    if (r.userLevel != 1) {
        where += QStringLiteral("UserID = ? and ");
        s.params << r.userId;
    }
    where += s.timeColumn + QStringLiteral(" > ? and ") + s.timeColumn + QStringLiteral(" < ? and rowid <= ?");
    // 0 for level 1 and 1 for other levels, whose user number is bound ahead of the range.
    s.startParam = int(s.params.size());
    s.endParam = s.startParam + 1;
    s.lastRowParam = s.startParam + 2;
    s.params << r.start << r.end << std::numeric_limits<qint64>::max();
    bool hostFiltered = false;
    if (s.alarmTable) {
        // Code 4 lists alarms of every type, and a chosen host does not narrow it.
        if (r.code != 4) {
            where += QStringLiteral(" and AlarmType = ?");
            s.params << QString::number(r.code);  // the alarm type is stored as text
            hostFiltered = r.hostChosen;
        }
    } else if (IsLogGroup(r.code)) {
        where += QStringLiteral(" and LogType = ?");
        s.params << r.code;
    } else {
        where += QStringLiteral(" and LogSubType = ?");
        s.params << r.code;
        hostFiltered = r.hostChosen && IsHostFilteredLogCode(r.code, r.userLevel);
    }
    if (hostFiltered) {
        where += QStringLiteral(" and DETAIL like ? escape '\\'");
        s.params << LiteralLikePattern(r.hostKey);
    }
    s.sql = QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" where ") + where + QStringLiteral(" order by ") +
            s.timeColumn + QStringLiteral(" desc, rowid desc");
    return s;
}

bool ExtractHostKey(const QString& entry, QString& key) {
    const int open = entry.indexOf(QLatin1Char('('));
    if (open < 0) return false;
    // Starting four characters on lets a closing bracket inside a short name pass: "Cam(a)b)"
    // gives "a)b". An entry such as "Cam(a)" yields no key.
    const int close = entry.indexOf(QLatin1Char(')'), open + 4);
    if (close < 0) return false;
    key = entry.mid(open + 1, close - open - 1);
    return true;
}
