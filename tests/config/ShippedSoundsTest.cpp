// Every sound the program proposes or plays by itself ships beside it, under the exact name the
// program uses (the file system tells "sound" from "Sound"), and is a wave file a player reads.
#include "config/PropertyPageRules.h"
#include "platform/ProgramDir.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

TEST(ShippedSounds, EverySoundTheProgramNamesShipsAsAWaveFile) {
    const QString offline = DefaultOfflineSoundFile().mid(GetProgramDir().size());
    EXPECT_EQ(offline, "Sound/alarm2.wav");
    // The plans' default and the browse buttons' proposal, the off-line default, the disk alarm.
    for (const QString& name : {QStringLiteral("Sound/Alarm1.wav"), offline, QStringLiteral("Sound/alarm3.wav")}) {
        for (const QString& folder : {QStringLiteral(VANTREL_SOURCE_DIR "/data/"), QStringLiteral(VANTREL_BINARY_DIR "/")}) {
            QFile file(folder + name);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << (folder + name).toStdString();
            const QByteArray head = file.read(44);
            EXPECT_TRUE(head.startsWith("RIFF") && head.mid(8, 8) == "WAVEfmt ") << name.toStdString();
            EXPECT_GT(file.size(), 44 + 1000) << name.toStdString();
        }
    }
}
