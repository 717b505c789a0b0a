// A device's recordings through the login library against a simulated device: the search, the
// playback with its controls, captures and clips, and downloads that succeed, fail or are stopped.
#include "common/FileBytes.h"
#include "common/MediaFileFacts.h"
#include "common/SimDeviceProcess.h"
#include "common/SmallDisk.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "sdk/qmagraccess/QmAgrAccess.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

// Handed over at login and given back with each callback; both handlers below ignore calls that
// carry another value.
constexpr std::uint32_t kUser = 0xBEEF;
// Must stay the same day as recday in SetUp, or the searches find nothing.
const quint32 kDayStart = 1709596800;  // 2024-03-05 00:00:00 on the device's clock

// Collects what the library reports. The callback is a plain function without a context pointer,
// so it reaches its storage through a single static instance. That instance outlives each test,
// which is why SetUp empties the list.
struct Messages {
    std::mutex lock;
    std::vector<std::pair<long, std::uint32_t>> received;  // code, value
    // Readable without the lock. It is not reset between tests, so only the difference between two
    // readings means anything.
    std::atomic<int> count{0};

    static Messages& Instance() {
        static Messages messages;
        return messages;
    }
    // The value is the address of a 32-bit number, not the number itself. It is read during the
    // call, so the list holds plain copies and no pointers into the library's memory.
    static void OnMessage(long, long code, std::intptr_t value, std::uint32_t user) {
        if (user != kUser) return;
        std::lock_guard<std::mutex> guard(Instance().lock);
        Instance().received.emplace_back(code, *reinterpret_cast<const std::uint32_t*>(value));
        ++Instance().count;
    }
    // Returns a copy and leaves the list as it is, so a test can walk the result while further
    // messages arrive.
    std::vector<std::pair<long, std::uint32_t>> Take() {
        std::lock_guard<std::mutex> guard(lock);
        return received;
    }
    // Tells whether the code has come since SetUp cleared the list. It takes the lock through
    // Take, so a caller must not already hold it.
    bool Has(long code) {
        for (const auto& [c, v] : Take())
            if (c == code) return true;
        return false;
    }
};

// The playback's counterpart to Messages: only the newest frame time and a running count are kept,
// as atomics, because the test polls them while pictures arrive.
struct Pictures {
    static inline std::atomic<std::uint32_t> lastTime{0};
    static inline std::atomic<int> count{0};
    static void OnPicture(long, const unsigned char*, int, int, int, int, QM_FRAME_INFO* info, std::uint32_t user) {
        if (user != kUser) return;
        lastTime = info->frameTime;
        ++count;
    }
};

class DeviceRecordsLiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests depend on these settings: three recordings on channel 2, all on the day that
        // Search asks for.
        ASSERT_TRUE(sim.start({"name=nvr1,kind=nvr,channels=2,user=admin,password=s3cret,records=3x4,recday=2024-03-05"}))
            << qPrintable(sim.errorString());
        QM_NET_Startup();
        // A starting value for the whole fixture; the test with the dripping device lowers it to
        // 1.
        QM_NET_SetWaitTime(5, 0, 0);
        info = LoginRecord("s3cret");
        login = QM_NET_Login(&info);
        ASSERT_NE(login, 0);
        // The list still holds the previous test's messages, and an old end or failure code would
        // satisfy a wait at once.
        std::lock_guard<std::mutex> guard(Messages::Instance().lock);
        Messages::Instance().received.clear();
    }
    // Cleanup also ends the fixture's login, which the tests do not log out themselves. It runs
    // before the members are destroyed, so the simulated device is still there.
    void TearDown() override { QM_NET_Cleanup(); }

    // Searches and downloads use portB, the device's web port; port is a dummy. The callback and
    // user value set here are what route the library's messages to Messages.
    media::DeviceLoginInfo LoginRecord(const char* password) {
        media::DeviceLoginInfo record{};
        media::SetLoginField(record.address, "127.0.0.1");
        record.port = 1;
        record.channelCode = 10;  // channel 2
        media::SetLoginField(record.user, "admin");
        media::SetLoginField(record.password, password);
        record.flagB = 1;
        record.portB = sim.httpPort("nvr1");
        record.userValue = kUser;
        record.callback = &Messages::OnMessage;
        return record;
    }
    // Returns the number of files reported, or -1 when the search fails, and leaves the reason in
    // lastFailure. The number may exceed the capacity: the "many" mode reports 10000 for an array
    // of 200, so it must not be used as an index limit. The window runs from the day's first
    // second to its last, 86399 seconds later.
    int Search(std::uint16_t type, RecordFileResult* results, int capacity = 200) {
        RecordFileQuery query{};
        query.recordType = type;
        query.start = kDayStart;
        query.end = kDayStart + 86399;
        int count = -1;
        return QM_NET_SearchRecordFile(login, &info, query, results, capacity, &count, &lastFailure) ? count : -1;
    }
    // The device's own list, fetched past the library, so the tests have something independent to
    // compare the search with.
    QJsonArray DeviceFiles() { return QJsonDocument::fromJson(sim.get("nvr1", "/sim/records")).object()["files"].toArray(); }
    // Looks through the files of both channels and gives an empty object for an unknown name.
    QJsonObject DeviceFile(const char* name) {
        for (const QJsonValue& file : DeviceFiles())
            if (file["name"].toString() == QLatin1String(name)) return file.toObject();
        return {};
    }
    // The local array hides the fixture's member of the same name, which therefore stays
    // untouched. Tests that switch the device's mode call this first, while it still answers
    // normally.
    RecordFileResult FirstFile() {
        RecordFileResult results[200];
        EXPECT_EQ(Search(7, results), 3);
        return results[0];
    }

    SimDeviceProcess sim;
    TempDir temp;
    media::DeviceLoginInfo info{};
    long login = 0;
    QmSearchFailure lastFailure = QM_SEARCH_NONE;
    RecordFileResult results[200]{};
};

TEST_F(DeviceRecordsLiveTest, SearchListsTheChannelsFilesOfTheAskedKinds) {
    ASSERT_EQ(Search(7, results), 3);
    // Each entry is matched by name, not by position, so the order of the device's own list does
    // not matter.
    for (int i = 0; i < 3; ++i) {
        const QJsonObject file = DeviceFile(results[i].name);
        ASSERT_FALSE(file.isEmpty()) << results[i].name;
        EXPECT_EQ(file["ch"].toInt(), 2);
        EXPECT_EQ(results[i].start, static_cast<quint32>(file["start"].toInteger()));
        EXPECT_EQ(results[i].end, static_cast<quint32>(file["end"].toInteger()));
        EXPECT_EQ(results[i].size, static_cast<quint32>(file["size"].toInteger()));
        EXPECT_EQ(results[i].recordType, file["type"].toInt());
    }
    // The same recordings narrowed by kind: 7 found all three, 2 finds one of them.
    EXPECT_EQ(Search(2, results), 1) << "alarm files only";
    // The credentials went in the header, never in the request line.
    const QJsonArray requests = sim.requests("nvr1");
    // Without this the loop below would pass on an empty list and prove nothing.
    ASSERT_FALSE(requests.isEmpty());
    for (const QJsonValue& request : requests) {
        EXPECT_FALSE(request["request"].toString().contains("s3cret"));
        EXPECT_TRUE(request["authorized"].toBool());
    }
    // An unknown login handle fails the search. The count pointer may be null here, and the
    // failure reason may be left out.
    EXPECT_EQ(QM_NET_SearchRecordFile(login + 1000, &info, RecordFileQuery{}, results, 200, nullptr), 0);
}

TEST_F(DeviceRecordsLiveTest, MisbehavingDevicesGiveNoListOrOnlyTheSafeFiles) {
    // The count is what the search reports; kept is how many array entries are then inspected.
    // They differ for "many", where 10000 are reported but only 200 fit.
    struct ModeCase {
        const char* mode;
        int count;  // -1: the search fails
        int kept;
        QmSearchFailure failure;
    };
    const ModeCase cases[] = {{"garbage", -1, 0, QM_SEARCH_BAD_ANSWER},
                              {"longlines", -1, 0, QM_SEARCH_BAD_ANSWER},
                              {"many", 10000, 200, QM_SEARCH_NONE},
                              {"badnames", 3, 3, QM_SEARCH_NONE}};
    for (const ModeCase& c : cases) {
        // The mode stays set on the device until changed, so it must be put back to normal before
        // the cases after the loop. An answer starting with a brace shows that the device took it.
        ASSERT_EQ(sim.get("nvr1", QStringLiteral("/sim/records?mode=%1").arg(c.mode)).left(1), "{") << c.mode;
        // Wiped so that a name left by the previous mode cannot pass for one from this search.
        std::memset(results, 0, sizeof results);
        EXPECT_EQ(Search(7, results), c.count) << c.mode;
        EXPECT_EQ(lastFailure, c.failure) << c.mode;
        for (int i = 0; i < c.kept; ++i) {
            EXPECT_FALSE(QByteArray(results[i].name).contains('/')) << c.mode;
            EXPECT_NE(results[i].name[0], '\0') << c.mode;
        }
    }
    // Refused credentials and a web port nobody listens on each say why the list is missing.
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=normal").left(1), "{");
    // Each record differs from the working one in a single field, so the failure reason can be
    // traced to the password or to the port.
    media::DeviceLoginInfo wrongPassword = LoginRecord("wrong");
    media::DeviceLoginInfo deadPort = LoginRecord("s3cret");
    deadPort.portB = 1;
    for (media::DeviceLoginInfo* record : {&wrongPassword, &deadPort}) {
        const long other = QM_NET_Login(record);
        int count = 0;
        QmSearchFailure failure = QM_SEARCH_NONE;
        // The window spans the whole 32-bit range, so the dates cannot be why the list is missing.
        EXPECT_EQ(QM_NET_SearchRecordFile(other, record, RecordFileQuery{7, 7, {}, 0, 0xFFFFFFFF, {}}, results, 200,
                                          &count, &failure),
                  0);
        // The two must stay distinct: a dead port gives no answer at all, while a wrong password
        // gets an answer that refuses.
        EXPECT_EQ(failure, record == &deadPort ? QM_SEARCH_NO_ANSWER : QM_SEARCH_REFUSED);
        QM_NET_Logout(other);
    }
}

TEST_F(DeviceRecordsLiveTest, ADrippingDeviceIsGivenUpAfterTheWaitTime) {
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
    // The wait has to cover the whole answer. Bytes keep trickling in, so a wait that began again
    // with each piece could last the full 7 s and break the 3 s bound.
    QM_NET_SetWaitTime(1, 0, 0);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(Search(7, results), -1);
    EXPECT_LT(clock.elapsed(), 3000) << "the dripped answer takes over 7 s";
    EXPECT_EQ(lastFailure, QM_SEARCH_NO_ANSWER);
}

TEST_F(DeviceRecordsLiveTest, ADownloadEqualsTheDevicesBytesAndReportsItsProgress) {
    const RecordFileResult file = FirstFile();
    const QString target = temp.path() + "/copy.avi";
    const long download = QM_NET_DownloadRecordFileStart(login, &info, &file, target.toLocal8Bit().constData());
    ASSERT_NE(download, 0);
    // The end must be seen before the stop below, since stopping a running download discards its
    // file.
    ASSERT_TRUE(WaitFor([] { return Messages::Instance().Has(QM_MSG_DOWNLOAD_END); }));
    QM_NET_DownloadRecordFileStop(download);
    // The simulated device runs on this machine, so its original can be opened directly and
    // compared byte for byte.
    QFile copy(target), original(DeviceFile(file.name)["path"].toString());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == original.readAll());
    const auto messages = Messages::Instance().Take();
    std::uint32_t last = 0;
    // Starting from 0 with a strict comparison, a repeated or zero position fails as well as a
    // falling one. The last position must equal the file's size.
    for (const auto& [code, value] : messages) {
        if (code != QM_MSG_DOWNLOAD_POS) continue;
        EXPECT_GT(value, last) << "progress only grows";
        last = value;
    }
    EXPECT_EQ(last, file.size);
    // The end message comes last and carries the total size as its value.
    EXPECT_EQ(messages.back(), std::make_pair(QM_MSG_DOWNLOAD_END, file.size));
    EXPECT_FALSE(QFile::exists(target + ".part"));
}

// A file that took the target's name while the download ran is the operator's: the download
// fails rather than replace it, and leaves nothing of its own.
TEST_F(DeviceRecordsLiveTest, ADownloadNeverReplacesAFileThatTookItsName) {
    const RecordFileResult file = FirstFile();
    const QString target = temp.path() + "/taken.avi";
    // The name is taken before the start, so the download meets the operator's file whenever it
    // looks for it.
    ASSERT_TRUE(WriteFile(target, "the operator's"));
    const long download = QM_NET_DownloadRecordFileStart(login, &info, &file, target.toLocal8Bit().constData());
    ASSERT_NE(download, 0);
    ASSERT_TRUE(WaitFor([] { return Messages::Instance().Has(QM_MSG_DOWNLOAD_FAILED); }));
    QM_NET_DownloadRecordFileStop(download);
    EXPECT_FALSE(Messages::Instance().Has(QM_MSG_DOWNLOAD_END));
    EXPECT_EQ(ReadAll(target), "the operator's");
    // Listing the whole folder also catches a leftover part file, which checking the target alone
    // would miss.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{"taken.avi"});
}

TEST_F(DeviceRecordsLiveTest, ACutTransferFailsAndLeavesNoFile) {
    const RecordFileResult file = FirstFile();
    // Set only after the search, so the listing is intact and just the transfer is cut short.
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=cut").left(1), "{");
    const QString target = temp.path() + "/cut.avi";
    const long download = QM_NET_DownloadRecordFileStart(login, &info, &file, target.toLocal8Bit().constData());
    ASSERT_TRUE(WaitFor([] { return Messages::Instance().Has(QM_MSG_DOWNLOAD_FAILED); }));
    QM_NET_DownloadRecordFileStop(download);
    // A failure message carries the reason as its value, where an end message carries the size.
    EXPECT_EQ(Messages::Instance().Take().back(), std::make_pair(QM_MSG_DOWNLOAD_FAILED, std::uint32_t(QM_DOWNLOAD_CUT)));
    EXPECT_FALSE(Messages::Instance().Has(QM_MSG_DOWNLOAD_END));
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
}

// A disk that cannot hold the file: the download fails as a write failure, tells the disk's
// error, and leaves nothing, neither the target nor its part file.
TEST_F(DeviceRecordsLiveTest, ADownloadOnAFullDiskFailsAsTheDisksAndLeavesNoFile) {
    const RecordFileResult file = FirstFile();
    // Mounts 64 KiB over the temporary folder. As a local it is destroyed before the fixture's
    // folder, so the folder is no longer in use when it is removed.
    SmallDisk disk(temp.path(), "64k");
    if (!disk.mounted()) GTEST_SKIP() << "mounting a small file system needs root";
    // Guards the premise: a recording that fitted on the disk would download without an error.
    ASSERT_LT(64 * 1024, qint64(file.size));
    const QString target = temp.path() + "/full.avi";
    const long download = QM_NET_DownloadRecordFileStart(login, &info, &file, target.toLocal8Bit().constData());
    ASSERT_NE(download, 0);
    ASSERT_TRUE(WaitFor([] { return Messages::Instance().Has(QM_MSG_DOWNLOAD_FAILED); }));
    // Read before the stop, because the stop ends the handle. The message tells only the kind of
    // failure; the system's error number comes from this call.
    EXPECT_EQ(QM_NET_GetDownloadError(download), ENOSPC);
    QM_NET_DownloadRecordFileStop(download);
    EXPECT_EQ(Messages::Instance().Take().back(), std::make_pair(QM_MSG_DOWNLOAD_FAILED, std::uint32_t(QM_DOWNLOAD_WRITE)));
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files), QStringList{});
}

TEST_F(DeviceRecordsLiveTest, AStoppedDownloadLeavesNoFileAndCallsNoMore) {
    const RecordFileResult file = FirstFile();
    // Slows the transfer so that it is still running when the stop comes.
    ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
    const QString target = temp.path() + "/stopped.avi";
    const long download = QM_NET_DownloadRecordFileStart(login, &info, &file, target.toLocal8Bit().constData());
    // A first position proves that data is flowing, so the stop interrupts a real transfer and not
    // one yet to begin.
    ASSERT_TRUE(WaitFor([] { return Messages::Instance().Has(QM_MSG_DOWNLOAD_POS); }));
    EXPECT_EQ(QM_NET_DownloadRecordFileStop(download), 1);
    // Sampled only once the stop has returned; from then on the count must not move, which the 400
    // ms pause gives late callbacks a chance to break.
    const int after = Messages::Instance().count;
    QThread::msleep(400);
    EXPECT_EQ(Messages::Instance().count, after);
    EXPECT_TRUE(QDir(temp.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(QM_NET_DownloadRecordFileStop(download), 0) << "a handle ends once";
}

TEST_F(DeviceRecordsLiveTest, PlaybackPlaysPausesSeeksChangesSpeedCapturesAndClips) {
    const RecordFileResult file = FirstFile();
    const long play = QM_NET_PlayBackStart(login, &info, &file, 0);
    // A playback that cannot start gives -1, unlike a download, which gives 0.
    ASSERT_NE(play, -1);
    ASSERT_EQ(QM_NET_SetDecodeCallBack(play, &Pictures::OnPicture), 1);
    ASSERT_TRUE(WaitFor([] { return Pictures::count > 3; }));

    ASSERT_EQ(QM_NET_PlayBackPause(play, 0), 1);
    // Lets pictures already on their way arrive before the count is sampled; otherwise one of them
    // would look like play going on during the pause.
    QThread::msleep(300);
    const int pausedCount = Pictures::count;
    QThread::msleep(400);
    EXPECT_EQ(Pictures::count, pausedCount) << "no pictures while paused";
    ASSERT_EQ(QM_NET_PlayBackPause(play, 1), 1);

    // The seek counts in seconds and the frame time in milliseconds, so 2 is awaited as 2000 or
    // more.
    ASSERT_EQ(QM_NET_PlayBackSeek(play, 2), 1);
    EXPECT_TRUE(WaitFor([] { return Pictures::lastTime >= 2000; }, 5000)) << "the frame time follows the seek";
    // A negative position is accepted and lands at the beginning. The last frame time was at least
    // 2000, so a value under 1500 can only come from pictures after this seek.
    ASSERT_EQ(QM_NET_PlayBackSeek(play, -10), 1);
    EXPECT_TRUE(WaitFor([] { return Pictures::lastTime < 1500; }, 5000)) << "back to the start";

    // The argument is a code from a set, not any number in a range: 5 is refused though it lies
    // between the accepted 2 and 11.
    EXPECT_EQ(QM_NET_PlayBackSpeed(play, 2), 1);
    EXPECT_EQ(QM_NET_PlayBackSpeed(play, 11), 1);
    EXPECT_EQ(QM_NET_PlayBackSpeed(play, 0), 1);
    EXPECT_EQ(QM_NET_PlayBackSpeed(play, 5), 0);
    EXPECT_EQ(QM_NET_PlayBackSpeed(play, 13), 0);

    const QString picture = temp.path() + "/shot.jpg";
    std::atomic<int> captured{0};  // 1 written, -1 failed; told on the library's thread
    // The return value says only that the capture was accepted. Whether the picture was written is
    // known when the callback runs, so the file is opened after that.
    ASSERT_EQ(QM_NET_PlayBackCapture(play, picture.toLocal8Bit().constData(),
                                      [&captured](bool written, int) { captured = written ? 1 : -1; }),
              1);
    ASSERT_TRUE(WaitFor([&] { return captured != 0; }));
    EXPECT_EQ(captured, 1);
    QFile shot(picture);
    ASSERT_TRUE(shot.open(QIODevice::ReadOnly));
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_TRUE(shot.read(2) == QByteArray("\xFF\xD8", 2)) << "a JPEG";

    const QString clip = temp.path() + "/clip.avi";
    ASSERT_EQ(QM_NET_ClientStartRecord(play, clip.toLocal8Bit().constData(), 0), 1);
    // Time for the running playback to put pictures into the clip. The clip is stopped before it
    // is read, so its packets are counted in a finished file.
    QThread::msleep(1200);
    ASSERT_EQ(QM_NET_ClientStopRecord(play), 1);
    EXPECT_GT(VideoPacketsIn(clip), 0);
    QM_NET_ClientPlayAudio(play);  // a machine without a sound device refuses; either way it must not stop the play
    // Stopping the sound succeeds even when starting it was refused.
    EXPECT_EQ(QM_NET_ClientStopAudio(play), 1);

    EXPECT_EQ(QM_NET_PlayBackStop(play), 1);
    EXPECT_EQ(QM_NET_PlayBackStop(play), 0);
    // Once playback has stopped, its handle is dead for the other calls too.
    EXPECT_EQ(QM_NET_ClientCapturePicture(play, picture.toLocal8Bit().constData(), 0), 0);
}

TEST_F(DeviceRecordsLiveTest, UnsafeOrUnknownFilesDoNotStart) {
    RecordFileResult file{};
    // A name that climbs out of its folder is refused by playback and download alike, each with
    // its own failure value.
    std::strcpy(file.name, "../secret.avi");
    EXPECT_EQ(QM_NET_PlayBackStart(login, &info, &file, 0), -1);
    EXPECT_EQ(QM_NET_DownloadRecordFileStart(login, &info, &file, (temp.path() + "/x.avi").toLocal8Bit().constData()), 0);
    // This name is well formed but the device has no such file; the start itself reports that,
    // with no message to wait for.
    std::strcpy(file.name, "missing.avi");
    EXPECT_EQ(QM_NET_PlayBackStart(login, &info, &file, 0), -1);
}

}  // namespace
