#pragma once
// The built program in a process of its own, on the test's own program folder (the shipped data
// files and the skin the build drew) and instance name, for the end-to-end tests that send it
// signals. Its trace goes to `trace`; a box nobody answers would block the offscreen program, so
// a run that ends in time proves none was asked.
#include "common/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <gtest/gtest.h>
#include <csignal>

class ProgramProcessFixture : public ::testing::Test {
protected:
#if defined(__SANITIZE_ADDRESS__)
    static constexpr int kReportGraceMs = 10000;
#else
    static constexpr int kReportGraceMs = 0;
#endif

    void SetUp() override {
        for (const char* name : {"LanTable.xml", "Table.xml", "SysConfig_ENU.sql", "Systemcfg.xml", "Verinfo.ini"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/") + name, dir.file(name))) << name;
        ASSERT_TRUE(QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), dir.file("Skin")));
    }

    // Starts the program and waits for the trace line that says it got as far as the test wants.
    void StartAndWaitFor(QProcess& program, const char* executable, const QByteArray& ready) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTREL_HOME"), dir.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VANTREL_TRACE"), QStringLiteral("1"));
        if (answerFirstMessage) env.insert(QStringLiteral("VANTREL_ANSWER_FIRST_MESSAGE"), QStringLiteral("1"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);  // the trace goes to stderr
        program.start(QString::fromLocal8Bit(executable), {QStringLiteral("--nosplash")});
        ASSERT_TRUE(program.waitForStarted(10000));
        while (!trace.contains(ready)) {
            ASSERT_TRUE(program.waitForReadyRead(60000)) << "never reached: " << ready.constData() << "\n"
                                                         << trace.constData();
            trace += program.readAll();
        }
    }

    void SignalAndExpectAnOrderlyEnd(QProcess& program, int signalNumber, int withinMs = 30000) {
        ASSERT_EQ(::kill(pid_t(program.processId()), signalNumber), 0);
        const bool ended = program.waitForFinished(withinMs);
        trace += program.readAll();
        // Still running at the limit, it may be writing a sanitizer report (a fault on the way
        // out): the kill would cut it off after its first lines. The run has failed either way.
        if (!ended && !program.waitForFinished(kReportGraceMs)) program.kill();
        ASSERT_TRUE(ended) << "still running after signal " << signalNumber << "\n" << trace.constData();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << trace.constData();
        EXPECT_EQ(program.exitCode(), 0);
    }

    static QByteArray ReadBytes(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempDir dir;
    TempDir runtime;
    QByteArray trace;
    bool answerFirstMessage = false;  // the program answers its first message box itself
};
