// Files no recorder should have written, and a file cut anywhere: opening
// refuses them cleanly, or they play to their last good picture and end.
#include "PlayerHarness.h"
#include "common/WaitFor.h"

#include <QtCore/QFile>
#include <random>

namespace {

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Le32(quint32 value) {
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

// One second of 8 kHz A-law and nothing else.
QByteArray SoundOnlyWave() {
    const QByteArray samples(8000, char(0xd5));
    QByteArray format = QByteArray::fromHex("0600") + QByteArray::fromHex("0100") + Le32(8000) + Le32(8000) +
                        QByteArray::fromHex("0100") + QByteArray::fromHex("0800");
    QByteArray body = "WAVE" + QByteArray("fmt ") + Le32(quint32(format.size())) + format + "data" +
                      Le32(quint32(samples.size())) + samples;
    return "RIFF" + Le32(quint32(body.size())) + body;
}

class BadInputTest : public PlayerTest {
protected:
    // Opened files must play through to the end message.
    void playsToTheEndIfOpened(const QString& path, const char* what) {
        SCOPED_TRACE(what);
        MessageLog log;
        int port = 0;
        if (QM_OpenRecFile(path.toUtf8().constData(), &port) != 0) {
            EXPECT_EQ(port, 0);
            return;
        }
        ports.push_back(port);
        QM_SetMSGCallBack(port, &MessageLog::Callback, &log);
        QM_SetSpeed(port, 4);
        QM_Play(port, &surface);
        EXPECT_TRUE(WaitFor([&] {
            clock->advanceMs(500);
            return log.count(QM_MSG_FILE_END) == 1;
        }));
        QM_SetMSGCallBack(port, nullptr, nullptr);
    }
};

TEST_F(BadInputTest, BrokenFilesAreRefusedOrPlayToTheirEnd) {
    TempDir dir;
    WriteBytes(dir.file("empty.avi"), {});
    std::mt19937 random(11);
    QByteArray noise(65536, 0);
    for (char& byte : noise) byte = char(random());
    WriteBytes(dir.file("noise.avi"), noise);
    WriteBytes(dir.file("sound.wav"), SoundOnlyWave());
    for (const char* name : {"empty.avi", "noise.avi", "sound.wav", "missing.avi"}) {
        int port = 7;
        EXPECT_NE(QM_OpenRecFile(dir.file(name).toUtf8().constData(), &port), 0) << name;
        EXPECT_EQ(port, 0);
    }
    EXPECT_NE(QM_OpenRecFile(nullptr, nullptr), 0);

    // A picture size no camera has: refused before anything is reserved for it.
    fixtures::Recording huge;
    huge.pictures = 25;
    const QString hugePath = dir.file("huge.avi");
    ASSERT_TRUE(fixtures::WriteAvi(hugePath, huge));
    QFile file(hugePath);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray head = file.read(1024);
    const int strf = head.indexOf("strf");
    ASSERT_GT(strf, 0);
    file.seek(strf + 12);
    file.write(Le32(65535) + Le32(65535));
    file.close();
    playsToTheEndIfOpened(hugePath, "65535 x 65535 in the header");

    QFile whole(Fixtures().recording);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (int tenth = 1; tenth < 10; ++tenth) {
        const QString cut = dir.file(QString("cut%1.avi").arg(tenth));
        WriteBytes(cut, bytes.left(bytes.size() * tenth / 10));
        playsToTheEndIfOpened(cut, qPrintable(cut));
    }
}

}  // namespace
