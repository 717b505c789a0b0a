// The history dialog's statements against a real configuration database: which rows each
// (kind, user level, host) case lists, the exclusive time bounds, and the host key taken and
// matched literally.
#include "foundation/DbAccess.h"
#include "foundation/DbTestFixture.h"
#include "localplay/LogQueryStatement.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Fills the Log and Alarm tables with a small fixed set of rows, so that each case can name the
// exact details it expects, in order. The details double as row names, since Details() reads back
// nothing else.
class LogQueryTest : public DbTest {
protected:
    // The base fixture goes first, because the inserts need its database. Both tables get their
    // rows in rising time order, so a list that comes back newest first is the reverse of the
    // order written here. User 1 and user 2 both own rows, which lets a case tell "own rows" from
    // all rows.
    void SetUp() override {
        DbTest::SetUp();
        // Operation log: (time, user, type, subtype, detail, user id)
        const struct {
            const char* time;
            // The two "live" rows differ only in "%" against "x". An unescaped pattern %50%_off%
            // would match both, because "%" can stand for the "x" and "_" for the underscore;
            // matched literally, the key 50%_off finds only the first.
            int type, subType, userId;
            const char* detail;
        } logRows[] = {
            {"2026-03-01 10:00:00", 1, 10001, 1, "start"},           // exactly at the start: out
            {"2026-03-01 10:30:00", 1, 10003, 1, "Added Gate (10.0.0.7_80)"},
            {"2026-03-01 10:40:00", 1, 10003, 2, "Added Yard (10.0.0.8_80)"},
            {"2026-03-01 11:00:00", 6, 60002, 2, "rec Gate( 10.0.0.7_80):a.avi"},
            {"2026-03-01 11:10:00", 6, 60003, 1, "shot Yard( 10.0.0.8_80)"},
            {"2026-03-01 11:20:00", 6, 60004, 1, "live 50%_off( 10.0.0.9_81)"},
            {"2026-03-01 11:30:00", 6, 60004, 1, "live 50x_off( 10.0.0.9_81)"},
            {"2026-03-01 11:40:00", 2, 2, 1, "sub-kind two"},
            {"2026-03-01 12:00:00", 1, 10002, 1, "end"},             // exactly at the end: out
        };
        for (const auto& r : logRows)
            ExecuteSQL(QStringLiteral("insert into Log (OperationTime, UserName, LogType, LogSubType, DETAIL, UserID)"
                                      " values (?, ?, ?, ?, ?, ?)"),
                       {QString::fromLatin1(r.time), QStringLiteral("u%1").arg(r.userId), r.type, r.subType,
                        QString::fromUtf8(r.detail), r.userId});
        // Alarm kinds are stored as text, unlike the integer kinds of Log. The last row has no
        // detail: it goes in as SQL NULL through an empty QVariant, not as an empty string, and
        // LIKE treats the two differently.
        const struct {
            const char* time;
            const char* type;
            int userId;
            const char* detail;
        } alarmRows[] = {
            {"2026-03-01 10:15:00", "40001", 1, "Gate(10.0.0.7_80)_ch01"},
            {"2026-03-01 10:20:00", "40001", 2, "Yard(10.0.0.8_80)_ch01"},
            {"2026-03-01 10:25:00", "40003", 1, "Gate(10.0.0.7_80)_ch02"},
            {"2026-03-01 10:26:00", "55555", 1, nullptr},
        };
        for (const auto& r : alarmRows)
            ExecuteSQL(QStringLiteral("insert into Alarm (AlarmTime, UserName, AlarmType, DETAIL, UserID) values (?, ?, ?, ?, ?)"),
                       {QString::fromLatin1(r.time), QStringLiteral("u%1").arg(r.userId), QString::fromLatin1(r.type),
                        r.detail ? QVariant(QString::fromLatin1(r.detail)) : QVariant(), r.userId});
    }

    // The details of the rows a request lists, in the order listed.
    QStringList Details(const LogQueryRequest& request) {
        const LogQueryStatement statement = BuildLogQuery(request);
        QStringList details;
        // Walks the recordset in the order the statement returns it, so comparing the lists checks
        // the sorting too. A NULL detail shows up as an empty string here, which is why some cases
        // expect "".
        for (Recordset rs = OpenRecordset(statement.sql, statement.params); !rs.IsEOF(); rs.MoveNext())
            details << VariantToString(rs.Field(QStringLiteral("DETAIL")));
        return details;
    }
};

// Builds a request that always comes from user 1 and always spans 10:00:00 to 12:00:00, the times
// of the first and last Log rows. At level 3 a case therefore lists user 1's rows only, while
// level 1 lists those of both users.
LogQueryRequest Request(int code, int level, bool host = false, const QString& key = QString()) {
    LogQueryRequest r;
    r.code = code;
    r.userLevel = level;
    r.userId = 1;
    r.start = QStringLiteral("2026-03-01 10:00:00");
    r.end = QStringLiteral("2026-03-01 12:00:00");
    // Kept apart from the key, because a chosen host with an empty key is not the same as no host.
    // The empty key gives the pattern %%, which matches every detail except NULL, so the 55555
    // alarm is listed without a host and drops out with one.
    r.hostChosen = host;
    r.hostKey = key;
    return r;
}

}  // namespace

TEST_F(LogQueryTest, EveryKindLevelAndHostCaseListsItsRowsNewestFirst) {
    const QString gate = QStringLiteral("10.0.0.7_80");
    // One request with the details it must list, newest first. An empty list means that no row may
    // match.
    struct Case {
        const char* what;
        LogQueryRequest request;
        QStringList details;
    } cases[] = {
        {"group 1, bounds exclusive", Request(1, 1), {"Added Yard (10.0.0.8_80)", "Added Gate (10.0.0.7_80)"}},
        {"group 1 ignores the host", Request(1, 1, true, gate), {"Added Yard (10.0.0.8_80)", "Added Gate (10.0.0.7_80)"}},
        {"group 1, own rows", Request(1, 3), {"Added Gate (10.0.0.7_80)"}},
        {"group 6, level 1", Request(6, 1),
         {"live 50x_off( 10.0.0.9_81)", "live 50%_off( 10.0.0.9_81)", "shot Yard( 10.0.0.8_80)",
          "rec Gate( 10.0.0.7_80):a.avi"}},
        {"group 6, own rows only", Request(6, 3),
         {"live 50x_off( 10.0.0.9_81)", "live 50%_off( 10.0.0.9_81)", "shot Yard( 10.0.0.8_80)"}},
        {"10003 with host, level 1", Request(10003, 1, true, gate), {"Added Gate (10.0.0.7_80)"}},
        {"10003 with host, other level: no host condition", Request(10003, 3, true, gate), {"Added Gate (10.0.0.7_80)"}},
        {"10003 other level sees own rows", Request(10003, 3), {"Added Gate (10.0.0.7_80)"}},
        {"60002 with host", Request(60002, 1, true, gate), {"rec Gate( 10.0.0.7_80):a.avi"}},
        {"60003 with another host", Request(60003, 1, true, gate), {}},
        {"60004 with a key holding % and _", Request(60004, 1, true, QStringLiteral("50%_off")),
         {"live 50%_off( 10.0.0.9_81)"}},
        {"a short key matches every detail", Request(60004, 1, true, QString()),
         {"live 50x_off( 10.0.0.9_81)", "live 50%_off( 10.0.0.9_81)"}},
        {"group item 2 reads LogSubType 2", Request(2, 1), {"sub-kind two"}},
        {"every alarm", Request(4, 1),
         {"", "Gate(10.0.0.7_80)_ch02", "Yard(10.0.0.8_80)_ch01", "Gate(10.0.0.7_80)_ch01"}},
        {"every alarm ignores the host", Request(4, 1, true, gate),
         {"", "Gate(10.0.0.7_80)_ch02", "Yard(10.0.0.8_80)_ch01", "Gate(10.0.0.7_80)_ch01"}},
        {"every alarm, own rows", Request(4, 3), {"", "Gate(10.0.0.7_80)_ch02", "Gate(10.0.0.7_80)_ch01"}},
        {"motion", Request(40001, 1), {"Yard(10.0.0.8_80)_ch01", "Gate(10.0.0.7_80)_ch01"}},
        {"motion at a host", Request(40001, 1, true, gate), {"Gate(10.0.0.7_80)_ch01"}},
        {"motion, own rows", Request(40001, 3), {"Gate(10.0.0.7_80)_ch01"}},
        {"an alarm type outside group 4 still reads alarms", Request(55555, 1), {""}},
        {"an alarm type with a host: a NULL detail never matches", Request(55555, 1, true, QString()), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Details(c.request), c.details);
    }
    // Some cases expect an empty list, which a failed statement could produce as well, so the
    // errors gathered by the fixture must also be empty.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(LogQueryTest, StatementsKeepTheirShapeAndBindEveryValue) {
    // The quote and the SQL in this key must reach the database only as a bound value. The
    // statement text holds nothing but placeholders, and the key appears unchanged between the two
    // "%" signs of the last parameter.
    LogQueryRequest hostile = Request(60002, 3, true, QStringLiteral("x' or 1=1 --"));
    const LogQueryStatement s = BuildLogQuery(hostile);
    EXPECT_EQ(s.sql, QStringLiteral("SELECT * FROM [Log] where UserID = ? and OperationTime > ? and OperationTime < ? and "
                                    "rowid <= ? and LogSubType = ? and DETAIL like ? escape '\\' order by OperationTime "
                                    "desc, rowid desc"));
    // The parameters follow the order of the placeholders. The request sets no row limit, so the
    // rowid bound is the largest 64-bit integer and excludes nothing.
    EXPECT_EQ(s.params, (QVariantList{1, hostile.start, hostile.end, std::numeric_limits<qint64>::max(), 60002,
                                      QStringLiteral("%x' or 1=1 --%")}));
    // No detail contains this text, so nothing is listed; if it had become part of the SQL, its
    // "or 1=1" could have let rows through.
    EXPECT_TRUE(Details(hostile).isEmpty());
    const LogQueryStatement alarm = BuildLogQuery(Request(40002, 1, true, QStringLiteral("a\\b")));
    EXPECT_EQ(alarm.sql, QStringLiteral("SELECT * FROM [Alarm] where AlarmTime > ? and AlarmTime < ? and rowid <= ? and "
                                        "AlarmType = ? and DETAIL like ? escape '\\' order by AlarmTime desc, rowid desc"));
    // Level 1 adds no UserID condition, so the kind sits at index 3, after start, end and the
    // rowid bound. It is bound as text, to match the column.
    EXPECT_EQ(alarm.params.at(3), QVariant(QStringLiteral("40002")));
    // The backslash is the escape character of the LIKE clause, so one in the key is doubled: a\b
    // becomes %a\\b%.
    EXPECT_EQ(alarm.params.at(4), QVariant(QStringLiteral("%a\\\\b%")));
    // Equal bounds find nothing.
    LogQueryRequest empty = Request(6, 1);
    // Both comparisons are strict, and no time is both later and earlier than the same moment.
    empty.end = empty.start;
    EXPECT_TRUE(Details(empty).isEmpty());
}

TEST(LogQueryHelpers, HostKeyIsTheTextInTheFirstParentheses) {
    const struct {
        const char* entry;
        bool found;
        const char* key;
    } keys[] = {
        {"Gate(198.51.100.7_80)", true, "198.51.100.7_80"},
        {"Gate(abc)", true, "abc"},
        {"Gate(ab)", false, "unchanged"},
        {"Gate", false, "unchanged"},
        {"Gate(10.0.0.1_80", false, "unchanged"},
        {"A(B)C(10.0.0.1_80)", true, "B)C(10.0.0.1_80"},  // the first "(" holds, as the entry is read
        {"\u05e9\u05e2\u05e8(10.0.0.1_80)", true, "10.0.0.1_80"},
    };
    for (const auto& k : keys) {
        // Set afresh for each entry, so that a refused entry can be seen to leave the caller's key
        // as it was.
        QString key = QStringLiteral("unchanged");
        EXPECT_EQ(ExtractHostKey(QString::fromUtf8(k.entry), key), k.found) << k.entry;
        EXPECT_EQ(key, QString::fromUtf8(k.key)) << k.entry;
    }
}
