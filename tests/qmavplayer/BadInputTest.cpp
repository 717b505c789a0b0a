// Files no recorder should have written, and a file cut anywhere: opening
// refuses them cleanly, or they play to their last good picture and end.
#include "PlayerHarness.h"
#include "common/LoopbackPorts.h"
#include "common/WaitFor.h"

#include <QtCore/QFile>
#include <random>

namespace {

// Creates or truncates the file. A failed ASSERT here leaves only this helper, so the calling test
// still runs on. The file closes when the function returns, so the bytes are out before the player
// opens the path.
void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Least significant byte first, the order RIFF sizes and header fields use: 65535 becomes ff ff 00
// 00.
QByteArray Le32(quint32 value) {
    QByteArray bytes(4, 0);
    for (int i = 0; i < 4; ++i) bytes[i] = char((value >> (8 * i)) & 0xff);
    return bytes;
}

// One second of 8 kHz A-law and nothing else.
QByteArray SoundOnlyWave() {
    const QByteArray samples(8000, char(0xd5));
    // The format block is 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes, one byte per sample, so 8000 samples a
    // second are also 8000 bytes a second.
    QByteArray format = QByteArray::fromHex("0600") + QByteArray::fromHex("0100") + Le32(8000) + Le32(8000) +
                        QByteArray::fromHex("0100") + QByteArray::fromHex("0800");
    // A RIFF size counts only what follows it. The body is 4 for WAVE, 8 + 16 for the format and 8
    // + 8000 for the samples, 8036 in all.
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
        // A refusal is a pass here, provided the port number stays 0.
        if (QM_OpenRecFile(path.toUtf8().constData(), &port) != 0) {
            EXPECT_EQ(port, 0);
            return;
        }
        ports.push_back(port);
        QM_SetMSGCallBack(port, &MessageLog::Callback, &log);
        // Step 4 is sixteen times normal speed, so each 500 ms of the clock covers eight seconds
        // of recording.
        QM_SetSpeed(port, 4);
        QM_Play(port, &surface);
        // The clock moves only when the test moves it, so the condition itself pushes it on at
        // each poll until the end message arrives.
        EXPECT_TRUE(WaitFor([&] {
            clock->advanceMs(500);
            return log.count(QM_MSG_FILE_END) == 1;
        }));
        // The log is a local, and the port stays open after this helper returns: the callback must
        // be gone before the log is.
        QM_SetMSGCallBack(port, nullptr, nullptr);
    }
};

TEST_F(BadInputTest, BrokenFilesAreRefusedOrPlayToTheirEnd) {
    TempDir dir;
    WriteBytes(dir.file("empty.avi"), {});
    // A fixed seed gives the same noise on every run, so a failure can be repeated.
    std::mt19937 random(11);
    QByteArray noise(65536, 0);
    for (char& byte : noise) byte = char(random());
    WriteBytes(dir.file("noise.avi"), noise);
    WriteBytes(dir.file("sound.wav"), SoundOnlyWave());
    for (const char* name : {"empty.avi", "noise.avi", "sound.wav", "missing.avi"}) {
        // Starts at a number that is not 0, so the check below proves the refused open itself
        // cleared it.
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
    // From the tag, 4 bytes of name, 4 of chunk size and 4 of the picture header's own size come
    // first; width and height follow at 12 and 16.
    file.seek(strf + 12);
    file.write(Le32(65535) + Le32(65535));
    file.close();
    playsToTheEndIfOpened(hugePath, "65535 x 65535 in the header");

    QFile whole(Fixtures().recording);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    for (int tenth = 1; tenth < 10; ++tenth) {
        const QString cut = dir.file(QString("cut%1.avi").arg(tenth));
        // Multiplies before dividing, so the cut falls near its tenth: 1005 bytes at tenth 3 keep
        // 301.
        WriteBytes(cut, bytes.left(bytes.size() * tenth / 10));
        playsToTheEndIfOpened(cut, qPrintable(cut));
    }
}

// The header's frame count is rewritten in place; the rest of the file stays as it was.
QByteArray WithHeaderLength(const QByteArray& file, quint32 frames) {
    QByteArray changed = file;
    const int vids = changed.indexOf("vids");
    // The length field lies 32 bytes after the stream type in an AVI stream header. Four bytes
    // replace four, so no later offset moves; without a video stream the copy comes back
    // unchanged.
    if (vids >= 0) changed.replace(vids + 32, 4, Le32(frames));
    return changed;
}

// Every video chunk's payload overwritten: chunks and index stand, no picture decodes.
QByteArray WithoutPictures(const QByteArray& file) {
    QByteArray changed = file;
    const int movi = changed.indexOf("movi");
    for (int at = changed.indexOf("00dc", movi); at > 0 && at + 8 < changed.size(); at = changed.indexOf("00dc", at + 8)) {
        // The casts to uchar matter: a plain char of 0x80 may be negative and would fill the upper
        // bytes of the size with ones.
        const quint32 size = quint32(uchar(changed[at + 4])) | quint32(uchar(changed[at + 5])) << 8 |
                             quint32(uchar(changed[at + 6])) << 16 | quint32(uchar(changed[at + 7])) << 24;
        // Summed in 64 bits so that a huge size cannot wrap round, and a chunk that reaches past
        // the end stops the loop before it writes out of range.
        if (qint64(at) + 8 + size > changed.size()) break;
        for (quint32 i = 0; i < size; ++i) changed[at + 8 + int(i)] = char(0xff);
    }
    return changed;
}

// Three false frame counts must all give the ten seconds really recorded, which shows that the
// length does not rest on the header's claim alone.
TEST_F(BadInputTest, AHeaderThatOverclaimsIsNotBelievedAndAFileWithoutPicturesIsRefused) {
    TempDir dir;
    QFile whole(Fixtures().recording);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    struct Case {
        const char* name;
        QByteArray file;
        int seconds;  // -1: refused
    };
    const Case cases[] = {
        {"claims 0xFFFFFFFF frames", WithHeaderLength(bytes, 0xFFFFFFFFu), 10},
        {"claims more frames than its bytes hold", WithHeaderLength(bytes, quint32(bytes.size())), 10},
        {"claims no frame", WithHeaderLength(bytes, 0), 10},
        {"holds no decodable picture", WithoutPictures(bytes), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.file(QString(c.name).replace(' ', '_') + ".avi");
        WriteBytes(path, c.file);
        int port = 0;
        const int opened = QM_OpenRecFile(path.toUtf8().constData(), &port);
        if (c.seconds < 0) {
            EXPECT_NE(opened, 0);
            continue;
        }
        ASSERT_EQ(opened, 0);
        ports.push_back(port);
        int seconds = -1;
        EXPECT_EQ(QM_GetFileTotalTime(port, &seconds), 0);
        EXPECT_EQ(seconds, c.seconds);
    }
}

}  // namespace


// A local name is a file, whatever it looks like: the player never fetches what a name (or a
// playlist in a file) points at.
TEST_F(BadInputTest, ALocalNameIsNeverFetchedAsAUrl) {
    TempDir dir;
    ListeningPort lure;
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(lure.port()) + "/x.avi";
    WriteBytes(dir.file("list.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nhttp://127.0.0.1:" +
                                          QByteArray::number(lure.port()) + "/x.ts\n#EXT-X-ENDLIST\n");
    // Two names look like addresses; the third is a real local playlist whose entry points at the
    // listening port.
    for (const QByteArray& name : {url, "tcp://127.0.0.1:" + QByteArray::number(lure.port()),
                                   QFile::encodeName(dir.file("list.m3u8"))}) {
        SCOPED_TRACE(name.constData());
        int port = 0;
        EXPECT_NE(QM_OpenRecFile(name.constData(), &port), 0);
        if (port) ports.push_back(port);
        // A refused open could still have connected first, so the port itself is asked.
        EXPECT_FALSE(lure.wasCalled());
    }
}
