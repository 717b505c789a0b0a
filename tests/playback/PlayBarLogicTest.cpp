// The play bar's arithmetic and the names of captures and clips, case by case.
#include "playback/CAboutDlg.h"
#include "playback/PlayBarLogic.h"
#include "playback/PlaybackFileNames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

using namespace quaylet;

TEST(PlayBarLogic, SpeedSliderSnapsToStepsAndShowsThemBack) {
    struct Case {
        int dropped, snapped, code, step;
    };
    for (const Case& c : {Case{44, 40, 16, 1}, Case{45, 50, 17, 2}, Case{0, 0, 6, -3}, Case{14, 10, 5, -2},
                          Case{26, 30, 1, 0}, Case{64, 60, 18, 3}, Case{66, 60, 18, 3}, Case{-4, 0, 6, -3}}) {
        EXPECT_EQ(SnapSpeedPosition(c.dropped), c.snapped) << c.dropped;
        EXPECT_EQ(SpeedCodeOfPosition(c.snapped), c.code) << c.dropped;
        EXPECT_EQ(SpeedStepOfCode(c.code), c.step) << c.dropped;
        // Selecting a window that plays at that step puts the slider back where it was dropped.
        EXPECT_EQ(SpeedPositionOfStep(c.step), c.snapped) << c.dropped;
    }
    EXPECT_EQ(SpeedStepOfCode(19), 4);
    for (auto [step, code] : {std::pair{0, 0}, {4, 4}, {-1, 10}, {-2, 11}, {-3, 12}})
        EXPECT_EQ(DeviceSpeedCodeOfStep(step), code) << step;
}

TEST(PlayBarLogic, StatesEnableTheirControls) {
    using E = PlayBarEnables;
    //                play   pause  stop  single capt  down  clip  speed sound
    const E idle{};
    const E playing{false, true, true, true, true, true, true, true, true};
    const E stopped{true, false, true, true, true, true, true, true, true};
    EXPECT_EQ(PlayBarStateEnables(kPlayBarIdle, false), idle);
    EXPECT_EQ(PlayBarStateEnables(kPlayBarPlaying, false), playing);
    EXPECT_EQ(PlayBarStateEnables(kPlayBarSingleFrame, false), stopped);
    EXPECT_EQ(PlayBarStateEnables(kPlayBarPaused, false), stopped);
    // Device search results take the clip away; an unknown state changes nothing.
    EXPECT_FALSE(PlayBarStateEnables(kPlayBarPlaying, true)->clip);
    EXPECT_FALSE(PlayBarStateEnables(kPlayBarPaused, true)->clip);
    EXPECT_FALSE(PlayBarStateEnables(1, false).has_value());
    EXPECT_FALSE(PlayBarStateEnables(5, false).has_value());
}

TEST(PlayBarLogic, TimeTexts) {
    EXPECT_EQ(PlayTimeText(125, 1800), QStringLiteral("02:05/30:00"));
    EXPECT_EQ(PlayTimeText(0, 0), QStringLiteral("00:00/00:00"));
    EXPECT_EQ(PlayTimeText(6000, 6001), QStringLiteral("100:00/100:01"));
    EXPECT_EQ(HoverTimeText(1350, 1800), QStringLiteral("22:30"));
    EXPECT_EQ(HoverTimeText(2000, 1800), QStringLiteral("30:00"));
    EXPECT_EQ(HoverTimeText(-5, 1800), QStringLiteral("00:00"));
}

TEST(PlayBarLogic, TimeLinePixelsAndPositions) {
    // 400 pixels wide, 10-pixel thumb, margins 2 and 2: the centre runs from 7 to 393.
    const MediaTrack t{400, 10, 2, 2, 0, 1800};
    EXPECT_EQ(MediaPixelOfPos(t, 0), 7);
    EXPECT_EQ(MediaPixelOfPos(t, 1800), 393);
    EXPECT_EQ(MediaPixelOfPos(t, 900), 200);
    EXPECT_EQ(MediaPosOfPixel(t, 7), 0);
    EXPECT_EQ(MediaPosOfPixel(t, 393), 1800);
    // Three quarters along the line is about 22:30 of a 30-minute file.
    const int p = MediaPosOfPixel(t, 7 + 386 * 3 / 4);
    EXPECT_NEAR(p, 1350, 3);
    const QString tip = HoverTimeText(p, 1800);
    EXPECT_TRUE(tip >= QStringLiteral("22:27") && tip <= QStringLiteral("22:33")) << qPrintable(tip);
    // Rounded, not cut: 1 second of 1800 on 386 pixels is nearer the start pixel.
    EXPECT_EQ(MediaPixelOfPos(t, 3), 8);
    // Clamping keeps the thumb on the line; an empty range never divides by zero.
    EXPECT_EQ(MediaClampPixel(t, 0), 7);
    EXPECT_EQ(MediaClampPixel(t, 1000), 393);
    EXPECT_EQ(MediaPosOfPixel(MediaTrack{400, 10, 2, 2, 0, 0}, 200), 0);
}

TEST(PlayBarLogic, ReleaseWherePressedSeeksNowhere) {
    const MediaTrack t{400, 10, 2, 2, 0, 100};
    // A press on the thumb keeps the grip; the move step then finds nothing to change.
    const int at = MediaPixelOfPos(t, 50);
    EXPECT_EQ(MediaGrabOffset(t, 50, at + 3), 3);
    EXPECT_FALSE(MediaMoveTarget(t, 50, at + 3, 3).has_value());
    // A press beside the thumb brings it under the mouse: the drag sets that position, and a
    // release at the same place then asks for nothing more.
    EXPECT_EQ(MediaGrabOffset(t, 50, at + 100), 0);
    const std::optional<int> dragged = MediaMoveTarget(t, 50, at + 100, 0);
    ASSERT_TRUE(dragged.has_value());
    EXPECT_FALSE(MediaMoveTarget(t, *dragged, at + 100, 0).has_value());
}

TEST(PlayBarLogic, ControlsStandWhereTheBarPutsThem) {
    const PlayBarLayout l = LayOutPlayBar(QRect(0, 0, 1000, 65), {QSize(25, 25), QSize(100, 30), QSize(80, 30)});
    EXPECT_EQ(l.timeLine, QRect(0, 3, 1000, 15));
    EXPECT_EQ(l.rightGroup[0], QRect(810, 23, 25, 25));
    EXPECT_EQ(l.rightGroup[5].left(), 810 + 5 * 30);
    // Centred between y 23 and 65: (42 - 25) / 2 = 8.
    EXPECT_EQ(l.foldList, QRect(10, 31, 25, 25));
    EXPECT_EQ(l.sound.left(), 65);
    EXPECT_EQ(l.soundSlider, QRect(95, 29, 80, 30));
    EXPECT_EQ(l.playRow[0], QRect(205, 29, 25, 25));
    EXPECT_EQ(l.playRow[5].left(), 205 + 5 * 25);
    EXPECT_EQ(l.speedSlider, QRect(355, 26, 100, 30));
    EXPECT_EQ(l.timeText, QRect(QPoint(470, 39), QPoint(554, 50)));
}

// Every control of a layout, the time text included; the hidden download button keeps its place too.
std::vector<QRect> PlayBarControls(const PlayBarLayout& l) {
    std::vector<QRect> all{l.timeLine, l.foldList, l.sound, l.soundSlider, l.speedSlider, l.timeText, l.singleFrame};
    all.insert(all.end(), std::begin(l.rightGroup), std::end(l.rightGroup));
    all.insert(all.end(), std::begin(l.playRow), std::end(l.playRow));
    return all;
}

TEST(PlayBarLogic, NoControlsOverlapAtAnyWindowWidth) {
    const PlayBarSizes sizes{QSize(25, 25), QSize(100, 30), QSize(80, 30)};
    const PlayBarLayout roomy = LayOutPlayBar(QRect(0, 0, 1000, 65), sizes);
    // The player view is the window less 299 px with the query panel shown, less 2 without.
    for (int window = 800; window <= 1920; ++window) {
        for (int panel : {299, 2}) {
            const int width = window - panel;
            const PlayBarLayout l = LayOutPlayBar(QRect(0, 0, width, 65), sizes);
            const std::vector<QRect> controls = PlayBarControls(l);
            for (size_t i = 0; i < controls.size(); ++i) {
                EXPECT_TRUE(QRect(0, 0, width, l.height).contains(controls[i])) << width << " control " << i;
                for (size_t j = i + 1; j < controls.size(); ++j)
                    ASSERT_FALSE(controls[i].intersects(controls[j])) << width << ": " << i << " and " << j;
            }
            if (width >= 799) {
                // Where the bar fits its controls in its own look, nothing moves but the right group.
                EXPECT_EQ(l.height, 65);
                EXPECT_EQ(l.rightGroup[0], roomy.rightGroup[0].translated(width - 1000, 0)) << width;
                for (size_t i = 1; i < 7; ++i) EXPECT_EQ(controls[i], PlayBarControls(roomy)[i]) << width;
            }
        }
    }
}

TEST(PlayBarLogic, NarrowBarsTightenThenTakeASecondRow) {
    const PlayBarSizes sizes{QSize(25, 25), QSize(100, 30), QSize(100, 30)};
    struct Case {
        int width;
        int height;
        int rightGroupTop;
        int timeTextTop;
        int rightMargin;
    };
    const Case cases[] = {
        {800, 65, 23, 39, 15},  // roomy: single frame ends where the right group starts
        {725, 65, 23, 39, 5},   // a 1024 screen with the query panel: tighter gaps, one row
        {700, 95, 65, 39, 15},  // the right group below, in the roomy gaps again
        {520, 95, 65, 75, 5},   // 800 with the panel: the time text and single frame below as well
    };
    for (const Case& c : cases) {
        const PlayBarLayout l = LayOutPlayBar(QRect(0, 0, c.width, 65), sizes);
        EXPECT_EQ(l.height, c.height) << c.width;
        EXPECT_EQ(l.rightGroup[0].top(), c.rightGroupTop) << c.width;
        EXPECT_EQ(l.timeText.top(), c.timeTextTop) << c.width;
        EXPECT_EQ(l.rightGroup[5].x() + 25, c.width - c.rightMargin) << c.width;
    }
}

TEST(PlaybackFileNames, ClipsAreNamedLikeTheirRecording) {
    const QDate day(2026, 3, 4);
    const QDateTime now(QDate(2026, 5, 6), QTime(7, 8, 9));
    const QString clip = QStringLiteral("/clips");
    struct Case {
        const char* recording;
        std::optional<QDate> lastWrite;
        int position;
        const char* expected;
    };
    const Case cases[] = {
        {"/rec/192.168.1.20_CH03_10_15_30.avi", day, 125, "/clips/Local/2026_03_04/192.168.1.20_CH03_10_17_35.avi"},
        // Unread time fields count as 0.
        {"/rec/192.168.1.20_CH03_ab.avi", day, 125, "/clips/Local/2026_03_04/192.168.1.20_CH03_00_02_05.avi"},
        // The recorder's own names: the port is no channel; a clip past midnight is in the next day.
        {"/rec/192.168.1.20_8000_CH05_23_59_50.avi", day, 20, "/clips/Local/2026_03_05/192.168.1.20_CH05_00_00_10.avi"},
        // Not an address: the 4-character text after it is no channel either.
        {"/rec/cam1_ab12_01_02_03.avi", day, 0, "/clips/Local/2026_03_04/cam1_CH00_01_02_03.avi"},
        {"/rec/255.255.255.255_CH07_01_00_00.avi", day, 0, "/clips/Local/2026_03_04/255.255.255.255_CH07_01_00_00.avi"},
        // No parse: the clock names the clip.
        {"/rec/clip.avi", day, 5, "/clips/Local/2026-05-06_07_08_09.avi"},
        {"/rec/_.avi", day, 5, "/clips/Local/2026-05-06_07_08_09.avi"},
        {"/rec/192.168.1.20_CH03_10_61_30.avi", day, 5, "/clips/Local/2026-05-06_07_08_09.avi"},
        {"/rec/192.168.1.20_CH03_10_15_30.avi", std::nullopt, 5, "/clips/Local/2026-05-06_07_08_09.avi"},
        {"192.168.1.20_CH03_10_15_30.avi", day, 5, "/clips/Local/2026-05-06_07_08_09.avi"},
    };
    for (const Case& c : cases) {
        const ClipTarget target = ClipTargetFor(clip, QString::fromUtf8(c.recording), c.lastWrite, c.position, now);
        EXPECT_EQ(target.path, QString::fromUtf8(c.expected)) << c.recording;
        EXPECT_TRUE(target.path.startsWith(target.folder + QLatin1Char('/'))) << c.recording;
    }
}

TEST(PlaybackFileNames, AddressesAndPictures) {
    for (auto [text, is] : {std::pair{"192.168.1.20", true}, {"0.0.0.0", true}, {"a.b.c.d", true},
                            {"10.0.0.256", false}, {"255.255.255.255", false}, {"1.2.3", false}, {"1.2.3.4.5", false}})
        EXPECT_EQ(IsClipNameAddress(QString::fromLatin1(text)), is) << text;
    EXPECT_EQ(CapturePicturePath(QStringLiteral("/cap"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("/cap/Playback/2026_01_02/03_04_05.jpg"));
}

TEST(PlaybackFileNames, DownloadsEndInOneAvi) {
    struct Case {
        const char* row;
        bool deviceFile;
        const char* expected;
    };
    const Case cases[] = {
        // A device names its recordings with the extension already on.
        {"ch2_20240305_000000.avi", true, "ch2_20240305_000000.avi"},
        {"CH2_000000.AVI", true, "CH2_000000.AVI"},
        {"ch2.Avi", true, "ch2.Avi"},
        {"ch2_000000", true, "ch2_000000.avi"},
        {"ch2.000000.mp4", true, "ch2.000000.mp4.avi"},
        {"clip.avi.part", true, "clip.avi.part.avi"},
        {".avi", true, ".avi.avi"},
        {"rec/../x.avi", true, "x.avi"},
        {"..\\x\\..avi", true, "_avi.avi"},
        // An NVR file keeps the text before its first dot, whatever its extension.
        {"D:\\record\\ch01_10_00_00.h264", false, "ch01_10_00_00.avi"},
        {"ch01.avi", false, "ch01.avi"},
        {"2_0_0_10.AVI.h264", false, "2_0_0_10.avi"},
        // Names a recorder tells apart stay apart: the file system takes ":" as it is.
        {"cam:1.h264", false, "cam:1.avi"},
        {"cam_1.h264", false, "cam_1.avi"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadFileName(QString::fromUtf8(c.row), c.deviceFile), QString::fromUtf8(c.expected)) << c.row;
}

TEST(AboutBox, ProgramVersionInFourParts) {
    for (auto [in, out] : {std::pair{"1.2.3.4", "1.2.3.4"}, {"1.2", "1.2.0.0"}, {"", ""}, {"1.x", ""},
                           {"1.2.3.4.5", ""}})
        EXPECT_EQ(FourPartVersion(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}
