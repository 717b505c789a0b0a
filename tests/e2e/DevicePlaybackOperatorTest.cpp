// An operator plays back a device's own recordings from the remote playback window of the shipped
// program: picks a channel of the maker's NVR in the query panel, the record type from its list,
// searches, double-clicks a row, clicks the time line, steps a single frame and plays on, and
// downloads the row from its menu, against the simulated NVR, whose recordings draw their own
// running clock into the picture.
#include "common/MediaFileFacts.h"
#include "common/SimDeviceProcess.h"
#include "common/UiBlockProbe.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/PlaybackWindowSteps.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <optional>

using namespace playback_steps;

namespace {

// The maker's NVR "Yard NVR" (area "Site") with channels "Gate" and "Yard", its recordings on
// the web port httpPort.
FirstStartDevice MakersNvr(int httpPort) {
    FirstStartDevice nvr{QStringLiteral("Site"),
                         {{"ServerName", "Yard NVR"}, {"DevIP", "127.0.0.1"}, {"DevPort", httpPort}, {"HttpPort", httpPort},
                          {"nType", 16}, {"DevModel", 2}, {"ChannelNum", 2}, {"LoginName", "admin"}, {"LoginPsw", "s3cret"}},
                         {}};
    for (const auto& [no, name] : {std::pair{1, "Gate"}, std::pair{2, "Yard"}})
        nvr.channels.push_back({{"ChNo", no}, {"ChName", QString::fromLatin1(name)}, {"ChnLinkType", 1},
                                {"ProtocolType", 1}, {"StreamType", 1}});
    return nvr;
}

// Far below the slow device's answer (about 4 s), far above a busy machine's hiccup.
constexpr qint64 kLongestWaitMs = 1500;

class DevicePlaybackOperatorTest : public ShownProgramFixture {
protected:
    // The simulated NVR: per channel four recordings of a minute today, at 00:00 and 12:00 timed,
    // at 06:00 and 18:00 on alarm; the program with it in its tree and its shipped settings.
    void StartWithTheNvr() {
        ASSERT_TRUE(sim.start({"name=nvr1,kind=nvr,channels=2,user=admin,password=s3cret,records=4x60"}))
            << sim.errorString().toStdString();
        AppSeams seams = Seams();
        EnterAtFirstRegistration(seams, MakersNvr(sim.httpPort("nvr1")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
        StartShown(std::move(seams));
        ASSERT_TRUE(view);
    }

    SimDeviceProcess sim;
};

}  // namespace

TEST_F(DevicePlaybackOperatorTest, SearchPlaySeekStepAndDownloadADeviceRecording) {
    StartWithTheNvr();
    ASSERT_FALSE(HasFatalFailure());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

    InPlaybackWindow(view, [&](PlaybackWindow& hands) {
        // The device answers slowly: the window goes on answering the operator meanwhile.
        ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=slow").left(1), "{");
        std::optional<UiBlockProbe> watch(std::in_place);
        hands.search(QStringLiteral("Yard"), 2, QStringLiteral("Timed recordings"));
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_LT(watch->LongestGapMs(), kLongestWaitMs) << "the search held the window";
        EXPECT_EQ(hands.rows->topLevelItem(0)->text(6), QStringLiteral("ch2_%1_000000.avi").arg(today));
        EXPECT_EQ(hands.rows->topLevelItem(1)->text(6), QStringLiteral("ch2_%1_120000.avi").arg(today));
        EXPECT_TRUE(hands.rows->topLevelItem(1)->text(3).endsWith(QStringLiteral(" 12:00:00")))
            << hands.rows->topLevelItem(1)->text(3).toStdString();
        Save(hands.window, QStringLiteral("device_operator_list"));

        watch.emplace();
        hands.play(0, QStringLiteral("Device recording 0"));
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_LT(watch->LongestGapMs(), kLongestWaitMs) << "opening the recording held the window";
        watch.reset();
        ASSERT_EQ(sim.get("nvr1", "/sim/records?mode=normal").left(1), "{");
        ASSERT_TRUE(WaitFor([&] { return hands.drawnSecond() >= 0; }, 10000));
        EXPECT_LT(hands.drawnSecond(), 20) << "plays from its start";

        // The time line at half the minute: the picture shows the recording's second 30 on.
        hands.moveTimeLine(0.5);
        EXPECT_TRUE(WaitFor([&] { return hands.drawnSecond() >= 28 && hands.drawnSecond() < 40; }, 5000))
            << "the picture shows second " << hands.drawnSecond();
        EXPECT_TRUE(WaitFor([&] { return SecondsOf(hands.timeText()) >= 28; }, 5000)) << hands.timeText().toStdString();
        Save(hands.window, QStringLiteral("device_operator_playing"));

        // Every control of the play bar can be reached with the query panel shown, on this
        // 800-pixel screen and on a 1024 x 768 one (play is off while the recording plays, clip for
        // a device's recordings).
        const auto everyBarControlReachable = [&](const char* screen) {
            for (const char* id : {"1006", "1057", "1058", "1060", "1061", "1062", "1063", "1066", "1067",
                                   "1068", "1069", "1070", "1083", "1085", "1088"}) {
                auto* control = hands.window->findChild<QWidget*>(QString::fromLatin1(id));
                EXPECT_EQ(Operator::WhyUnreachable(control).toStdString(), "") << screen << " " << id;
            }
        };
        everyBarControlReachable("800 x 600");
        hands.window->resize(1024, 768);  // as the window system sizes it on a 1024 x 768 screen
        QApplication::processEvents();
        everyBarControlReachable("1024 x 768");
        Save(hands.window, QStringLiteral("device_operator_1024"));

        // Single frame holds the picture; Play goes on with the same recording from there.
        ASSERT_TRUE(Operator::Click(hands.button("1061")));
        WaitFor([] { return false; }, 300);
        const int held = hands.drawnSecond();
        EXPECT_GE(held, 28);
        WaitFor([] { return false; }, 1500);
        EXPECT_EQ(hands.drawnSecond(), held) << "single frame holds the picture";
        hands.window->resize(900, 700);  // laid out again while stepping: the bar stays as it was
        QApplication::processEvents();
        ASSERT_TRUE(Operator::Click(hands.button("1059")));
        EXPECT_TRUE(WaitFor([&] { return hands.drawnSecond() > held; }, 5000)) << "shows " << hands.drawnSecond();
        EXPECT_GE(hands.drawnSecond(), held) << "the same recording plays on";
        EXPECT_TRUE(hands.player->findChild<QLabel*>()->text().endsWith(QStringLiteral("Device recording 0")));

        // The second row downloaded from its menu: the whole minute in an AVI that reads back.
        QString file;
        hands.download(1, dir.path(), file);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_TRUE(file.contains(QStringLiteral("/Yard NVR/CH2/")) && file.endsWith(QStringLiteral("/ch2_%1_120000.avi").arg(today)))
            << file.toStdString();
        const MediaFileFacts facts = ReadMediaFile(file);
        EXPECT_TRUE(facts.opened);
        EXPECT_EQ(facts.videoPackets, 600);
    });
}
