#pragma once
// What the history reader's and list's tests share: operation-log rows made in one statement, the
// search over March 2026 they read, and what that search lists when run at once.
#include "foundation/DbAccess.h"
#include "localplay/LogQueryStatement.h"

#include <QtCore/QStringList>

// count rows of user admin and type 6, i numbering them from 0; time, kind and detail are SQL
// expressions of i, whose ? take params in order.
inline bool InsertLogRows(int count, const QString& time, const QString& kind, const QString& detail,
                          QVariantList params = {}) {
    params.prepend(count);
    return ExecuteSQL(QStringLiteral("with recursive n(i) as (select 0 union all select i + 1 from n where i < ? - 1) "
                                     "insert into Log (OperationTime, UserName, LogType, LogSubType, DETAIL, UserID) "
                                     "select %1, 'admin', 6, %2, %3, 1 from n")
                          .arg(time, kind, detail),
                      params);
}

inline LogQueryStatement MarchQuery(int code) {
    LogQueryRequest request;
    request.code = code;
    request.start = QStringLiteral("2026-02-01 00:00:00");
    request.end = QStringLiteral("2026-04-01 00:00:00");
    return BuildLogQuery(request);
}

// The details of every row the statement lists, read at once.
inline QStringList DetailsAtOnce(const LogQueryStatement& statement) {
    QStringList details;
    for (Recordset rs = OpenRecordset(statement.sql, statement.params); !rs.IsEOF(); rs.MoveNext())
        details << VariantToString(rs.Field(QStringLiteral("DETAIL")));
    return details;
}
