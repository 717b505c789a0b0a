#pragma once
// The history dialog's statements: which table a kind code reads, and the one statement for a
// code, the operator's level and number, the time range and an optional host key. Every value
// is bound; the host key matches literally inside DETAIL.
#include "foundation/Database.h"
#include "foundation/global.h"  // ListColumn, ParseListColumns

#include <QtCore/QString>

struct LogQueryRequest {
    int code = 0;
    int userLevel = 1;  // 1 sees every user's rows, any other level only its own
    int userId = 0;
    QString start;  // "YYYY-MM-DD HH:MM:SS", exclusive
    QString end;    // exclusive
    bool hostChosen = false;
    QString hostKey;  // may be empty: then every row with a DETAIL matches
};

struct LogQueryStatement {
    bool alarmTable = false;
    QString sql;
    DbParams params;
    QString timeColumn;  // OperationTime or AlarmTime
    QString kindColumn;  // LogSubType or AlarmType
    QString table;       // Log or Alarm
    // Where the range's start and end stand in params: a reader may run the statement over a part
    // of the range at a time, newest first, with its own bounds there (both exclusive).
    int startParam = -1;
    int endParam = -1;
    // The last row id a reading lists (every row by default): rows written after a search began
    // stay out of its list, so reading a part of it again gives the same rows. Rows of one time
    // are listed newest row first.
    int lastRowParam = -1;
};

// 4 and 40001..60000 read the alarm table, every other code the operation log.
bool IsAlarmKindCode(int code);
LogQueryStatement BuildLogQuery(const LogQueryRequest& request);

// "name(address_port)": the text between the first "(" and the first ")" at least four characters
// after it; false (key untouched) when there is none.
bool ExtractHostKey(const QString& entry, QString& key);
