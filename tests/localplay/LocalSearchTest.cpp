// The side panel and the record search bar as the operator uses them: the live tree copied into
// the panel, a click on a channel, a day, Search over a record tree on the drive map's C: with the
// recorder's files beside odd names, the row filled and played in order; the alarm type; the
// refusals; Open of a file picked by hand; closing while a search runs. Under load: Search
// pressed in quick succession, four windows searching at once over three drives, a day folder of
// 10,000 files.
#include "common/OperatorActions.h"
#include "common/TempDir.h"
#include "common/WaitFor.h"
#include "localplay/DockRecorder.h"
#include "devices/CIDevice.h"
#include "devices/DeviceKinds.h"
#include "devices/TDeviceCache.h"
#include "devices/TSearchFile.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "localplay/CLeftViewDlg.h"
#include "localplay/LocalPlayBar.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "platform/Drives.h"
#include "qmavplayer/PlayerFixtures.h"
#include "trees/TVelTree.h"

#include "Style/CCalendarWnd.h"
#include "Style/CColorSelectComboBox.h"
#include "Style/CPngButton.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSettings>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <set>

namespace {

constexpr const char* kDay = "2026_12_14";

// Pads a recording past the search's lower size limit; the player reads only the RIFF body.
bool Pad(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::Append)) return false;
    return file.write(QByteArray(int(TSearchFile::kMinReportedSize), '\0')) == TSearchFile::kMinReportedSize;
}

class LocalSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReloadDriveMap();
        QFile::link(QStringLiteral(VANTREL_BINARY_DIR "/Skin"), programDir.file("Skin"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/LanTable.xml"), programDir.file("LanTable.xml")));
        g_UiTextTable.Load();
        ASSERT_FALSE(GetLangText(10161).isEmpty());
        SetGlobalDeviceCache(&cache);
        g_pDeviceTree = &tree;
        const DockRecorder dock = InsertDockRecorder(tree);
        device = dock.device;
        channel = dock.channel;
        ASSERT_TRUE(device);
        ASSERT_TRUE(channel);
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            boxes.push_back(message);
            return IDOK;
        });
        manager = std::make_unique<TLocalPlayMngDlg>();
        manager->resize(1280, 800);
        manager->show();
    }
    void TearDown() override {
        manager.reset();
        MyMessageBox::SetAnswerFunction({});
        g_pDeviceTree = nullptr;
        SetGlobalDeviceCache(nullptr);
        ReloadDriveMap();
    }

    CLeftViewDlg& Panel() { return static_cast<CLeftViewDlg&>(manager->SidePanel()); }
    LocalPlayBar& Bar() { return Panel().SearchBar(); }
    QString DayFolder(const char* kind) {
        return programDir.file(QStringLiteral("C/VOV/Record/%1/Dock(127.0.0.1_554)/%2/").arg(kind, kDay));
    }
    // The recorder's files of channel 1, one a second apart so each starts in its own second.
    void WriteRecordings(const char* kind, int count) {
        QDir().mkpath(DayFolder(kind));
        for (int i = 0; i < count; ++i) {
            const QString path = DayFolder(kind) + QString::asprintf("127.0.0.1_554_CH01_10_%02d_00.avi", i);
            fixtures::Recording recording;
            recording.width = 160;
            recording.height = 120;
            recording.pictures = 50;
            ASSERT_TRUE(fixtures::WriteAvi(path, recording) && Pad(path));
            if (i + 1 < count) QThread::msleep(1100);
        }
    }
    // One playable recording, padded past the size limit, written once and copied where asked.
    // The search takes a file's birth as its start and the row keeps one file per start second:
    // copies meant to stay apart are made in seconds of their own (NextSecond).
    void CopyRecording(const QString& folder, const QString& name) {
        if (master.isEmpty()) {
            master = programDir.file("master.avi");
            fixtures::Recording recording;
            recording.width = 160;
            recording.height = 120;
            recording.pictures = 50;
            ASSERT_TRUE(fixtures::WriteAvi(master, recording) && Pad(master));
        }
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(QFile::copy(master, folder + name)) << name.toStdString();
    }
    static void NextSecond() {
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        while (QDateTime::currentSecsSinceEpoch() == now) QThread::msleep(20);
        QThread::msleep(50);  // file times come from the kernel's coarse clock, a tick behind
    }
    // Files with the recorder's names, one per second of the day from 00:00:00, all empty: the
    // search reads each name and size and lists none of them.
    void FillDayWithEmptyNames(int count) {
        const QString day = DayFolder("Normal");
        ASSERT_TRUE(QDir().mkpath(day));
        for (int i = 0; i < count; ++i) {
            QFile empty(day + QString::asprintf("127.0.0.1_554_CH01_%02d_%02d_%02d.avi", i / 3600, i / 60 % 60, i % 60));
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        }
    }
    // 10,000 empty names and three recordings in seconds of their own: the search takes a while
    // and lists three.
    void FillBusyDay() {
        FillDayWithEmptyNames(10000);
        for (int i = 0; i < 3; ++i) {
            if (i) NextSecond();
            CopyRecording(DayFolder("Normal"), QString::asprintf("127.0.0.1_554_CH01_20_%02d_00.avi", i));
        }
    }
    void ClickChannel(CIDevice* object) {
        QTreeWidget& view = Panel().Tree();
        for (QTreeWidgetItemIterator it(&view); *it; ++it)
            if ((*it)->text(0) == object->GetName()) {
                Panel().OnTreeClick(view.visualItemRect(*it).center());
                return;
            }
        FAIL() << "not in the panel's tree";
    }
    void PickDay() { Bar().Calendar().SetSelectedDate(CalDate{2026, 12, 14, 0, 0, 0}); }

    TempProgramDir programDir;
    TDeviceCache cache;
    TVelTree tree;
    CIDevice* device = nullptr;
    CIDevice* channel = nullptr;
    std::vector<QString> boxes;
    std::unique_ptr<TLocalPlayMngDlg> manager;
    QString master;
};

TEST_F(LocalSearchTest, SearchFillsTheRowWithTheRecordingsOnlyAndPlaysThem) {
    WriteRecordings("Normal", 3);
    // Odd neighbours: none of them is a recording of the channel.
    const QString day = DayFolder("Normal");
    for (const char* odd : {"CH01_10_12_1.avi", "noseparator.avi", "127.0.0.1_554_CH01_10_30_00.AVI",
                            "127.0.0.1_554_CH01_10_31_00.avi.part", "127.0.0.1_554_CH02_10_32_00.avi"}) {
        QFile f(day + odd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(600000, 'x'));
    }
    QFile small(day + "127.0.0.1_554_CH01_10_40_00.avi");
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(QByteArray(526336, 'x'));
    small.close();
    // A link that leads nowhere, and a device folder whose "(" is never closed holding a recording.
    ASSERT_TRUE(QFile::link(day + "gone.avi", day + "127.0.0.1_554_CH01_10_41_00.avi"));
    const QString unclosed = programDir.file(QStringLiteral("C/VOV/Record/Normal/Dock(127.0.0.1_554/%1/").arg(kDay));
    ASSERT_TRUE(QDir().mkpath(unclosed));
    ASSERT_TRUE(QFile::copy(day + "127.0.0.1_554_CH01_10_00_00.avi", unclosed + "127.0.0.1_554_CH01_10_42_00.avi"));

    ASSERT_GE(Panel().Tree().topLevelItemCount(), 1);  // the live tree was copied at show
    ClickChannel(channel);
    PickDay();
    Bar().OnSearch();
    TLocalPlayDlg& window = manager->PlayDlg(0);
    ASSERT_TRUE(WaitFor([&] { return window.m_bOpenFile; }));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].toStdString());
    const auto& row = manager->TimeBar().RowFiles(0);
    ASSERT_EQ(row.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QString::fromUtf8(row[i].detail.path).endsWith(QString::asprintf("10_%02d_00.avi", i))) << i;
        EXPECT_EQ(row[i].colour, 0xFFA346u);
        EXPECT_EQ(row[i].detail.channel, 1);
    }
    EXPECT_EQ(window.m_strFileName, QString::fromUtf8(row[0].detail.path));
    EXPECT_EQ(window.m_dtRecDate, QDate(2026, 12, 14));
    EXPECT_FALSE(window.m_bSearching);
}

TEST_F(LocalSearchTest, AlarmTypeFindsOnlyTheAlarmRecordingInRed) {
    WriteRecordings("Normal", 1);
    WriteRecordings("Alarm", 1);
    ClickChannel(channel);
    PickDay();
    Bar().RecordTypeBox().setCurrentIndex(1);
    Bar().OnSearch();
    ASSERT_TRUE(WaitFor([&] { return manager->PlayDlg(0).m_bOpenFile; }));
    const auto& row = manager->TimeBar().RowFiles(0);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].colour, 0x0000FFu);
    EXPECT_EQ(row[0].detail.recordType, 2);
    EXPECT_TRUE(QString::fromUtf8(row[0].detail.path).contains("/Alarm/"));
}

TEST_F(LocalSearchTest, RefusalsAndAnEmptyDay) {
    PickDay();
    // Nothing clicked, then a device: not a channel.
    Bar().OnSearch();
    ClickChannel(device);
    Bar().OnSearch();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], GetLangText(10161));
    EXPECT_EQ(boxes[1], GetLangText(10161));
    // No drive checked.
    ClickChannel(channel);
    for (int i = 0; i < Bar().DriveList().topLevelItemCount(); ++i)
        Bar().DriveList().topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    Bar().OnSearch();
    EXPECT_EQ(boxes.back(), GetLangText(10848));
    for (int i = 0; i < Bar().DriveList().topLevelItemCount(); ++i)
        Bar().DriveList().topLevelItem(i)->setCheckState(0, Qt::Checked);

    // A day without recordings.
    boxes.clear();
    Bar().OnSearch();
    ASSERT_TRUE(WaitFor([&] { return !boxes.empty(); }));
    EXPECT_EQ(boxes[0], GetLangText(10896));
    EXPECT_FALSE(manager->PlayDlg(0).m_bSearching);

    // A channel the registry no longer holds is no channel either: the panel kept its identifier.
    ClickChannel(channel);
    cache.RemoveDevice(channel);
    channel = nullptr;
    Bar().OnSearch();
    EXPECT_EQ(boxes.back(), GetLangText(10161));
}

TEST_F(LocalSearchTest, OpenPlaysAFilePickedByHand) {
    TempDir elsewhere;
    const QString picked = elsewhere.file("192.0.2.10_CH03_08_00_05.avi");
    fixtures::Recording recording;
    recording.width = 160;
    recording.height = 120;
    ASSERT_TRUE(fixtures::WriteAvi(picked, recording));
    LocalPlayBar::SetOpenFileFunction([&] { return picked; });
    manager->PlayDlg(2).OnSelectClick();
    Bar().OnOpenFile();
    LocalPlayBar::SetOpenFileFunction({});
    TLocalPlayDlg& window = manager->PlayDlg(2);
    ASSERT_TRUE(window.m_bOpenFile);
    EXPECT_EQ(window.m_RecDetail.recordType, 2);
    EXPECT_EQ(window.m_RecDetail.channel, 3);
    EXPECT_EQ(window.m_RecDetail.start.hour, 8);
    EXPECT_EQ(window.m_RecDetail.end.second, 15);  // ten seconds long

    const QString upper = elsewhere.file("x.AVI");
    ASSERT_TRUE(QFile::copy(picked, upper));
    LocalPlayBar::SetOpenFileFunction([&] { return upper; });
    Bar().OnOpenFile();
    LocalPlayBar::SetOpenFileFunction({});
    EXPECT_EQ(boxes.back(), GetLangText(10846));
}

TEST_F(LocalSearchTest, ClosingWhileAWindowSearchesCancelsThatSearch) {
    WriteRecordings("Normal", 1);
    ClickChannel(channel);
    PickDay();
    manager->PlayDlg(1).OnSelectClick();
    Bar().OnSearch();
    EXPECT_TRUE(manager->PlayDlg(1).m_bSearching);
    // A second press while it runs cancels it and starts nothing.
    Bar().OnSearch();
    EXPECT_FALSE(Bar().Searcher(1).IsRunning());
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), GetLangText(11126));

    Bar().OnSearch();
    manager->CloseManager();
    EXPECT_FALSE(Bar().Searcher(1).IsRunning());
    WaitFor([] { return false; }, 200);
    EXPECT_FALSE(manager->PlayDlg(1).m_bSearching);
    EXPECT_FALSE(manager->PlayDlg(1).m_bOpenFile);  // the end came while hidden: nothing plays
}

TEST_F(LocalSearchTest, ScreenshotAfterASearch) {
    WriteRecordings("Normal", 2);
    ClickChannel(channel);
    PickDay();
    Bar().OnSearch();
    ASSERT_TRUE(WaitFor([&] { return manager->PlayDlg(0).m_bOpenFile; }));
    WaitFor([] { return false; }, 1500);
    manager->PlayDlg(0).UpdatePlayTime();
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(manager->grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/local_playback_search.png")));
}

// A recording whose name starts with no address (a renamed copy, a camera name) is still the
// channel's recording: it is listed, and its name's front part, cut to the row's 19 bytes on a
// character boundary, names its captures.
TEST_F(LocalSearchTest, NameWithoutAnAddressInFrontIsListedWithItsFrontPartCutWhole) {
    CopyRecording(DayFolder("Normal"), QStringLiteral("Parkhaus-Ebene-3-S\u00fcd_CH01_10_50_00.avi"));
    ClickChannel(channel);
    PickDay();
    Bar().OnSearch();
    ASSERT_TRUE(WaitFor([&] { return manager->PlayDlg(0).m_bOpenFile; }));
    const auto& row = manager->TimeBar().RowFiles(0);
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].detail.channel, 1);
    // The "\u00fc" straddles the 19th byte: it goes whole, and the text stays valid UTF-8.
    EXPECT_STREQ(row[0].detail.device, "Parkhaus-Ebene-3-S");
}

// Five presses in quick succession over a day that takes a while to search: the second and
// fourth cancel the running search, the fifth's search ends with each recording exactly once,
// playing. Every new search waits for the cancelled one's thread: one thread per searcher.
TEST_F(LocalSearchTest, SearchPressedFiveTimesQuicklyEndsWithOneWholeRow) {
    FillBusyDay();
    ClickChannel(channel);
    PickDay();
    for (int press = 0; press < 5; ++press) {
        QTest::mouseClick(&Bar().SearchButton(), Qt::LeftButton);
        QApplication::processEvents();
    }
    TLocalPlayDlg& window = manager->PlayDlg(0);
    ASSERT_TRUE(WaitFor([&] { return !window.m_bSearching && !Bar().Searcher(0).IsRunning(); }));
    WaitFor([] { return false; }, 300);  // anything still posted arrives
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), GetLangText(11126)), 2);
    EXPECT_EQ(manager->TimeBar().RowFiles(0).size(), 3u);
    EXPECT_TRUE(window.m_bOpenFile);
}

// Four windows search at once, each its own day, over three drives: each row holds its own day's
// recordings from every drive and nothing of the others.
TEST_F(LocalSearchTest, FourWindowsSearchAtOnceOverThreeDrives) {
    {
        QSettings ini(programDir.file("Drives.ini"), QSettings::IniFormat);
        for (const char* letter : {"C", "D", "E"}) {
            ASSERT_TRUE(QDir().mkpath(programDir.file(letter)));
            ini.setValue(QStringLiteral("Drives/%1").arg(letter), programDir.file(letter));
        }
    }
    ReloadDriveMap();
    ASSERT_TRUE(Bar().InitDriveTree());
    ASSERT_EQ(Bar().DriveList().topLevelItemCount(), 3);
    // Window w searches day 11 + w, which holds one recording on each drive.
    for (const char* letter : {"C", "D", "E"}) {
        if (*letter != 'C') NextSecond();
        for (int w = 0; w < 4; ++w)
            CopyRecording(programDir.file(QStringLiteral("%1/VOV/Record/Normal/Dock(127.0.0.1_554)/2026_12_%2/")
                                              .arg(letter).arg(11 + w)),
                          QString::asprintf("127.0.0.1_554_CH01_%02d_00_00.avi", 8 + w));
    }
    ClickChannel(channel);
    for (int w = 0; w < 4; ++w) {
        manager->PlayDlg(w).OnSelectClick();
        Bar().Calendar().SetSelectedDate(CalDate{2026, 12, 11 + w, 0, 0, 0});
        Bar().OnSearch();
    }
    ASSERT_TRUE(WaitFor([&] {
        for (int w = 0; w < 4; ++w)
            if (!manager->PlayDlg(w).m_bOpenFile) return false;
        return true;
    }));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].toStdString());
    for (int w = 0; w < 4; ++w) {
        SCOPED_TRACE(w);
        const auto& row = manager->TimeBar().RowFiles(w);
        ASSERT_EQ(row.size(), 3u);
        std::set<QString> drives;
        for (const _recfile_info_t& file : row) {
            const QString path = QString::fromUtf8(file.detail.path);
            EXPECT_TRUE(path.contains(QStringLiteral("/2026_12_%1/").arg(11 + w))) << path.toStdString();
            drives.insert(path.mid(programDir.path().size(), 1));
        }
        EXPECT_EQ(drives, (std::set<QString>{"C", "D", "E"}));
        EXPECT_EQ(manager->PlayDlg(w).m_dtRecDate, QDate(2026, 12, 11 + w));
    }
}

// A day folder of 10,000 files with the recorder's names, all but three of them empty: the search
// walks them all, lists exactly the three and plays; the time it took is printed.
TEST_F(LocalSearchTest, DayOfTenThousandFilesListsOnlyItsRecordings) {
    FillBusyDay();
    ClickChannel(channel);
    PickDay();
    QElapsedTimer clock;
    clock.start();
    Bar().OnSearch();
    TLocalPlayDlg& window = manager->PlayDlg(0);
    ASSERT_TRUE(WaitFor([&] { return window.m_bOpenFile; }));
    const qint64 ms = clock.elapsed();
    EXPECT_EQ(manager->TimeBar().RowFiles(0).size(), 3u);
    EXPECT_TRUE(boxes.empty());
    RecordProperty("search_ms", int(ms));
    std::printf("search over 10,003 files to the first file open: %lld ms\n", static_cast<long long>(ms));
    EXPECT_LT(ms, 10000);  // a loaded machine's bound; a quiet one takes a small part of it
}

}  // namespace

// The row reached with the arrow keys is the one the search runs for, as a clicked one is.
TEST_F(LocalSearchTest, ArrowKeysChooseTheObjectTheSearchRunsFor) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manager.get()));
    QTreeWidget& view = Panel().Tree();
    QTreeWidgetItem* deviceItem = Operator::ItemNamed(&view, device->GetName());
    QTreeWidgetItem* channelItem = Operator::ItemNamed(&view, channel->GetName());
    ASSERT_TRUE(deviceItem && channelItem);
    ASSERT_EQ(view.itemBelow(deviceItem), channelItem);
    ASSERT_TRUE(Operator::ClickItem(&view, deviceItem));
    ASSERT_EQ(Panel().SelectedObject(), device);
    ASSERT_TRUE(Operator::PressKey(&view, Qt::Key_Down));
    EXPECT_EQ(view.selectedItems(), QList<QTreeWidgetItem*>{channelItem});
    EXPECT_EQ(Panel().SelectedObject(), channel);
}
