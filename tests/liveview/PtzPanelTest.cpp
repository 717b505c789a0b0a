// The PTZ section as an operator uses it: buttons held and let go over a recorder by CGI and over
// the maker's NVR by the PTZ record, the speed list, the cases that send nothing, and the swap to
// the extended panel and back.
#include "liveview/PtzPanelFixture.h"

#include "Style/CPngButton.h"
#include "Style/PtzPanelSpeed.h"
#include "devices/PtzCodes.h"
#include "liveview/PtzPanelTable.h"

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>

namespace {

void DoubleClickPress(QWidget* button) {
    QMouseEvent event(QEvent::MouseButtonDblClick, QPointF(5, 5), button->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, {});
    QApplication::sendEvent(button, &event);
}

}  // namespace

TEST_F(PtzPanelTest, EveryButtonStartsItsMovementAndItsReleaseStopsTheHeadOnBothRoads) {
    for (const Road& road : {kCgiRoad, kRecordRoad}) {
        SCOPED_TRACE(road.device);
        PlayChannelOf(road);
        const bool cgi = road.kind == DEV_DVS;
        int count = 0;
        for (const PtzButton& entry : PtzPanelButtons()) {
            if (entry.command == 0) continue;
            SCOPED_TRACE(entry.name);
            ++count;
            Press(panel->Button(entry.controlId));
            EXPECT_NE(Moving(road), 0);
            Release(panel->Button(entry.controlId));
            const QJsonArray commands = Commands(road);
            ASSERT_EQ(commands.size(), 2 * count);
            const QJsonObject start = commands[commands.size() - 2].toObject();
            const QJsonObject stop = commands.last().toObject();
            EXPECT_EQ(start.value("code").toInt(),
                      cgi ? PtzCgiCode(entry.command, true) : PtzLibraryCode(entry.command, true));
            EXPECT_EQ(start.value("channel").toInt(), 2);
            EXPECT_EQ(stop.value("code").toInt(), 2);  // the stop form of "up", whatever moved
            if (cgi) {
                EXPECT_EQ(start.value("speed").toInt(), 2);  // the list starts at "2": 20, sent in tens
                EXPECT_EQ(stop.value("speed").toInt(), 0);
            }
            EXPECT_EQ(Moving(road), 0);
        }
        EXPECT_EQ(count, 14);
        grid->StopAll();
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PtzPanelTest, SpeedListIsTheSystemsPtzSpeed) {
    PlayChannelOf(kCgiRoad);
    QWidget* zoomIn = panel->Button(1014);
    for (const auto& [index, expectedTens] : {std::pair{5, 6}, std::pair{0, 1}}) {
        panel->SpeedList()->setCurrentIndex(index);
        EXPECT_EQ(PtzPanelSpeed(), expectedTens * 10);  // what the alarm linkage's preset call reads
        Press(zoomIn);
        Release(zoomIn);
        const QJsonArray commands = Commands(kCgiRoad);
        EXPECT_EQ(commands[commands.size() - 2].toObject().value("speed").toInt(), expectedTens);
    }
}

TEST_F(PtzPanelTest, PressesThatMayNotMoveTheHead) {
    QWidget* left = panel->Button(16154);
    // No channel in the selected window: nothing either way.
    Press(left);
    Release(left);
    SteeredChannel* channel = PlayChannelOf(kCgiRoad);
    grid->SelectWnd(1);
    Press(left);
    Release(left);
    EXPECT_TRUE(Commands(kCgiRoad).isEmpty());
    grid->SelectWnd(0);

    // Still connecting: no start, but the release stops.
    channel->linkState = 2;
    Press(left);
    Release(left);
    QJsonArray commands = Commands(kCgiRoad);
    ASSERT_EQ(commands.size(), 1);
    EXPECT_EQ(commands[0].toObject().value("code").toInt(), 2);
    channel->linkState = 1;

    // A double click: its second press starts nothing, its release stops.
    sim.get("dvr", "/sim/ptz?clear=1");
    Press(left);
    Release(left);
    DoubleClickPress(left);
    Release(left);
    commands = Commands(kCgiRoad);
    ASSERT_EQ(commands.size(), 3);
    EXPECT_EQ(commands[0].toObject().value("code").toInt(), 5);
    EXPECT_EQ(commands[1].toObject().value("code").toInt(), 2);
    EXPECT_EQ(commands[2].toObject().value("code").toInt(), 2);

    // Without the PTZ right nothing is sent, and each click tells so once, at its release.
    sim.get("dvr", "/sim/ptz?clear=1");
    rights = kLiveViewRight;
    Press(left);
    EXPECT_TRUE(boxes.isEmpty());
    Release(left);
    Press(panel->Button(1015));
    Release(panel->Button(1015));
    EXPECT_TRUE(Commands(kCgiRoad).isEmpty());
    EXPECT_EQ(boxes, QStringList({GetLangText(10616), GetLangText(10616)}));
}

TEST_F(PtzPanelTest, CentreButtonSwapsInTheExtendedPanelAndBackReturns) {
    EXPECT_EQ(panel->ExpandedHeight(), 320);  // the layout file's MaxWindow_Size
    // For a look by eye: both forms of the section.
    QDir().mkpath(QStringLiteral(VANTREL_BINARY_DIR "/screenshots"));
    panel->grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/ptz_simple.png"));
    QTest::mouseClick(panel->Button(kPtzCentreButton), Qt::LeftButton);
    panel->grab().save(QStringLiteral(VANTREL_BINARY_DIR "/screenshots/ptz_extended.png"));
    EXPECT_TRUE(panel->IsExtendedShown());
    EXPECT_EQ(panel->ExpandedHeight(), 400);  // PTZAdvanced_size
    EXPECT_EQ(panel->height(), 400);
    EXPECT_TRUE(panel->ExtendedPanel().isVisible());
    EXPECT_FALSE(panel->SpeedList()->isVisible());
    EXPECT_EQ(panel->ExtendedPanel().geometry(), QRect(QPoint(3, 40), QPoint(panel->width() - 1, 399)));

    QTest::mouseClick(panel->ExtendedPanel().Button(TPtzControlExDlg::kBack), Qt::LeftButton);
    EXPECT_TRUE(WaitFor([&] { return !panel->IsExtendedShown(); }));
    EXPECT_EQ(panel->ExpandedHeight(), 320);
    EXPECT_FALSE(panel->ExtendedPanel().isVisible());
    EXPECT_TRUE(panel->SpeedList()->isVisible());
}

TEST_F(PtzPanelTest, HeaderClickOpensAndClosesTheSection) {
    int asked = 0;
    QObject::connect(panel.get(), &TPtzControlDlg::arrangeSections, [&asked](int section) { asked += section == 7; });
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_TRUE(panel->IsExpanded());
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(100, 20));
    EXPECT_FALSE(panel->IsExpanded());
    QTest::mouseClick(panel.get(), Qt::LeftButton, {}, QPoint(100, 60));  // below the header: nothing
    EXPECT_FALSE(panel->IsExpanded());
    EXPECT_EQ(asked, 2);
}
