// An alarm sound is a file a plan or a device row names: only a regular file is played (from a
// private copy), anything else is told once and skipped, and the program's exit never waits on it.
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "shell/alarms/QtAlarmSoundPlayer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtMultimedia/QSoundEffect>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
const QString kShippedSound = QStringLiteral(VANTREL_SOURCE_DIR "/data/Sound/alarm3.wav");
}  // namespace

TEST(AlarmSoundFileTest, OnlyARegularFileIsPlayedAndAnythingElseIsToldOnce) {
    TempDir dir;
    const QString fifo = dir.file("plan.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(dir.file("folder.wav")));
    ASSERT_TRUE(QFile::link(kShippedSound, dir.file("link.wav")));
    struct Case {
        QString file;
        bool plays;
    } cases[] = {
        {kShippedSound, true},           {dir.file("link.wav"), true}, {fifo, false},
        {dir.file("folder.wav"), false}, {"/dev/zero", false},         {dir.file("missing.wav"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        std::vector<std::pair<QString, QString>> told;
        QtAlarmSoundPlayer player([&](const QString& file, const QString& why) { told.emplace_back(file, why); });
        for (int alarm = 0; alarm < 2; ++alarm) {  // the same alarm again
            player.Play(c.file.toStdString());
            QCoreApplication::processEvents();
        }
        if (c.plays) {
            ASSERT_TRUE(player.Effect());
            const QString played = player.Effect()->source().toLocalFile();
            EXPECT_NE(played, c.file);  // a copy of the program's own
            QFile copy(played), original(kShippedSound);
            ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
            EXPECT_EQ(copy.readAll(), original.readAll());
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_FALSE(player.Effect());
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].first, c.file);
            EXPECT_FALSE(told[0].second.isEmpty());
        }
    }
}

// A FIFO named as the sound: the process that rang it ends at once, with no writer ever coming.
TEST(AlarmSoundFileTest, AFifoAsTheSoundNeverHoldsTheExit) {
    TempDir dir;
    const QString fifo = dir.file("plan.wav");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess program;
    program.start(QStringLiteral(PLAY_ALARM_SOUND), {fifo});
    ASSERT_TRUE(program.waitForStarted());
    const bool ended = program.waitForFinished(10000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the exit waited on the FIFO";
    EXPECT_EQ(program.exitCode(), 0);
}
