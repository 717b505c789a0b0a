// SIGTERM, SIGINT and SIGHUP (logout, system shut-down, Ctrl+C) sent to the built program: it ends in its
// shut-down order without the exit question, at the login dialog and with the main frame running.
// A question would block the offscreen program, so a run that ends proves none was asked.
#include "common/ReadOnlyPath.h"
#include "e2e/ProgramProcessFixture.h"
#include "foundation/Database.h"
#include "foundation/DbAccess.h"

#include <QtCore/QDir>

namespace {

class SignalShutdownTest : public ProgramProcessFixture {
protected:
    int LogRows(int subtype) {
        EXPECT_TRUE(Database::Shared().Open(dir.file("SysConfig.mdb")));
        const int rows = GetRecordCount(QStringLiteral("SELECT * FROM [Log] where LogSubType = ?"), {subtype});
        Database::Shared().Close();
        return rows;
    }
};

}  // namespace

TEST_F(SignalShutdownTest, EndsAtTheLoginDialog) {
    for (int signalNumber : {SIGTERM, SIGINT}) {
        trace.clear();
        QProcess program;
        StartAndWaitFor(program, VANTREL_EXECUTABLE, "waiting for the operator to log in");
        SignalAndExpectAnOrderlyEnd(program, signalNumber);
        EXPECT_FALSE(trace.contains("main frame running"));
    }
    EXPECT_EQ(LogRows(10001), 0);  // no run was started
}

// SIGHUP: the terminal or the login session ended.
TEST_F(SignalShutdownTest, EndsTheRunningProgramWithItsServicesStopped) {
    int runs = 0;
    for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        trace.clear();
        QProcess program;
        StartAndWaitFor(program, LOGGED_IN_EXECUTABLE, "main frame running");
        SignalAndExpectAnOrderlyEnd(program, signalNumber);
        ++runs;
        EXPECT_TRUE(trace.contains("services stopped")) << trace.constData();
        // The end entry went through the log writer before it stopped: written, not lost.
        EXPECT_EQ(LogRows(10001), runs);
        EXPECT_EQ(LogRows(10002), runs);
    }
}

// A database that cannot be written is told at start, naming the file; the operator answers it
// and the program runs. A signal then ends it within five seconds: the layout save and the log
// writes of its end fail, and a box for any of them would hold the end (nobody answers it here).
TEST_F(SignalShutdownTest, EndsWithinFiveSecondsWithAReadOnlyDatabase) {
    {
        QProcess first;
        StartAndWaitFor(first, LOGGED_IN_EXECUTABLE, "main frame running");
        SignalAndExpectAnOrderlyEnd(first, SIGTERM);
    }
    const QByteArray before = ReadBytes(dir.file("SysConfig.mdb"));
    ReadOnlyPath readOnly(dir.file("SysConfig.mdb"));
    if (!readOnly.refused()) GTEST_SKIP() << "the database cannot be made read-only here";
    trace.clear();
    QProcess program;
    answerFirstMessage = true;
    StartAndWaitFor(program, LOGGED_IN_EXECUTABLE, "main frame running");
    const qsizetype answered = trace.indexOf("answered message box: ");
    ASSERT_GE(answered, 0) << trace.constData();
    EXPECT_TRUE(trace.mid(answered).split('\n').first().contains(dir.file("SysConfig.mdb").toUtf8())) << trace.constData();
    SignalAndExpectAnOrderlyEnd(program, SIGTERM, 5000);
    EXPECT_EQ(ReadBytes(dir.file("SysConfig.mdb")), before);
}

// A signal while a start-up notice waits for its OK ends the start within five seconds, before the
// login (with a second notice still to come) and after it (the record folders blocked): the notice
// goes, no later one shows, and the main frame never opens.
TEST_F(SignalShutdownTest, EndsWithinFiveSecondsDuringAStartupNotice) {
    {
        QProcess first;
        StartAndWaitFor(first, LOGGED_IN_EXECUTABLE, "main frame running");
        SignalAndExpectAnOrderlyEnd(first, SIGTERM);
    }
    const auto endDuringTheNotice = [this] {
        trace.clear();
        QProcess program;
        StartAndWaitFor(program, LOGGED_IN_EXECUTABLE, "start-up notice: ");
        SignalAndExpectAnOrderlyEnd(program, SIGTERM, 5000);
        EXPECT_EQ(trace.count("start-up notice: "), 1) << trace.constData();
        EXPECT_FALSE(trace.contains("main frame running")) << trace.constData();
    };
    {
        SCOPED_TRACE("before the login, the registry's notice with the database's to come");
        const bool registryExisted = QFile::exists(dir.file("Registry.ini"));
        const QByteArray registry = ReadBytes(dir.file("Registry.ini"));
        QFile broken(dir.file("Registry.ini"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("[Settings]\nnot a value line\n");
        broken.close();
        ReadOnlyPath readOnly(dir.file("SysConfig.mdb"));
        if (readOnly.refused()) endDuringTheNotice();
        if (!registryExisted) {
            ASSERT_TRUE(QFile::remove(dir.file("Registry.ini")));
        } else {
            ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
            broken.write(registry);
        }
    }
    {
        SCOPED_TRACE("after the login, a file where the record folders go");
        ASSERT_TRUE(QDir(dir.file("C/VOV")).removeRecursively());
        QFile blocker(dir.file("C/VOV"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.write("not a folder");
        blocker.close();
        endDuringTheNotice();
    }
}
