// The extended PTZ panel's presets, patterns, area scan and cruise reach the simulated device
// with their numbers on both roads; without the PTZ right nothing leaves it.
#include "liveview/PtzPanelFixture.h"

#include "Style/CPngButton.h"
#include "devices/PtzCodes.h"
#include "liveview/PtzPanelTable.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>

namespace {

using Ex = TPtzControlExDlg;

// One button press: the list rows and direction set beforehand, and the command that must come
// out. Lists a case does not name keep the rows earlier cases left.
struct Case {
    const char* what;
    int button;
    std::vector<std::pair<int, int>> lists;  // list id, index
    int radio;                               // 0: as it stands; -1 neither chosen
    // The speed field also carries other values: the packed scan word for an area run and the
    // dwell for a cruise.
    int code, speed, parameter;
};

// Presets are sent as list index plus one, so index 254 gives 255, while patterns, areas and
// cruises send the index itself. An area run packs dwell + 8 * speed index, plus 64 unless the
// first direction is chosen: 5 + 8 * 2 + 64 = 85, and 21 without the 64. With neither radio
// checked the 64 still goes out.
const Case kCases[] = {
    {"set preset 1", Ex::kSetPreset, {{Ex::kPresetList, 0}}, 0, 17, 0, 1},
    {"delete preset 1", Ex::kDeletePreset, {{Ex::kPresetList, 0}}, 0, 16, 0, 1},
    {"go to preset 1", Ex::kGotoPreset, {{Ex::kPresetList, 0}}, 0, 15, 0, 1},
    {"set preset 255", Ex::kSetPreset, {{Ex::kPresetList, 254}}, 0, 17, 0, 255},
    {"delete preset 255", Ex::kDeletePreset, {{Ex::kPresetList, 254}}, 0, 16, 0, 255},
    {"go to preset 255", Ex::kGotoPreset, {{Ex::kPresetList, 254}}, 0, 15, 0, 255},
    {"pattern record, first item", Ex::kPatternRecord, {{Ex::kPatternList, 0}}, 0, 20, 0, 0},
    {"pattern save, first item", Ex::kPatternSave, {{Ex::kPatternList, 0}}, 0, 21, 0, 0},
    {"pattern run, last item", Ex::kPatternRun, {{Ex::kPatternList, 3}}, 0, 22, 0, 3},
    {"area start point", Ex::kAreaStart, {{Ex::kAreaList, 1}}, 0, 23, 0, 1},
    {"area end point", Ex::kAreaEnd, {{Ex::kAreaList, 1}}, 0, 24, 0, 1},
    {"area run: dwell 5 s, speed 3, second direction", Ex::kAreaRun,
     {{Ex::kAreaList, 2}, {Ex::kAreaDwellList, 5}, {Ex::kSpeedList, 2}}, Ex::kSecondDirection, 25, 85, 2},
    {"area run: first direction", Ex::kAreaRun, {{Ex::kAreaList, 0}, {Ex::kAreaDwellList, 5}, {Ex::kSpeedList, 2}},
     Ex::kFirstDirection, 25, 21, 0},
    {"area run: neither direction", Ex::kAreaRun, {{Ex::kAreaList, 0}, {Ex::kAreaDwellList, 0}, {Ex::kSpeedList, 0}},
     -1, 25, 64, 0},
    {"cruise: dwell 60 s, item 4", Ex::kCruiseStart, {{Ex::kCruiseList, 3}, {Ex::kCruiseDwellList, 60}}, 0, 26, 60, 3},
};

void Arrange(Ex& panel, const Case& c) {
    for (const auto& [list, index] : c.lists) panel.List(list)->setCurrentIndex(index);
    if (c.radio > 0) panel.Direction(c.radio)->setChecked(true);
    // Qt refuses to uncheck the checked button of an auto-exclusive group, so exclusivity is
    // lifted for the change and put back for the cases that follow.
    if (c.radio < 0) {
        for (int id : {Ex::kFirstDirection, Ex::kSecondDirection}) {
            panel.Direction(id)->setAutoExclusive(false);
            panel.Direction(id)->setChecked(false);
            panel.Direction(id)->setAutoExclusive(true);
        }
    }
}

}  // namespace

TEST_F(PtzPanelTest, ExtendedCommandsReachTheDeviceWithTheirNumbersOnBothRoads) {
    QTest::mouseClick(panel->Button(kPtzCentreButton), Qt::LeftButton);
    Ex& extended = panel->ExtendedPanel();
    for (const Road& road : {kCgiRoad, kRecordRoad}) {
        SCOPED_TRACE(road.device);
        PlayChannelOf(road);
        const bool cgi = road.kind == DEV_DVS;
        // Counts from zero on each road, because PlayChannelOf clears the simulated device's
        // command log.
        int sent = 0;
        for (const Case& c : kCases) {
            SCOPED_TRACE(c.what);
            Arrange(extended, c);
            // The command is checked before the click, which separates a wrongly built command
            // from one altered on its way to the device.
            const Ex::Command command = extended.CommandOf(c.button);
            EXPECT_EQ(command.code, c.code);
            EXPECT_EQ(command.speed, c.speed);
            EXPECT_EQ(command.parameter, c.parameter);
            QTest::mouseClick(extended.Button(c.button), Qt::LeftButton);
            // Commands waits for the request queue to go idle, so the click's request has been
            // sent before the log is counted.
            const QJsonArray commands = Commands(road);
            ASSERT_EQ(commands.size(), ++sent);
            const QJsonObject last = commands.last().toObject();
            // Only the code differs between the roads: CGI translates it, the record road sends it
            // unchanged.
            EXPECT_EQ(last.value("code").toInt(), cgi ? PtzExtendedCgiCode(c.code) : c.code);
            EXPECT_EQ(last.value("speed").toInt(), c.speed);
            EXPECT_EQ(last.value("parameter").toInt(), c.parameter);
            // The fixture's channel has ChNo 3, which the device sees as 2, counted from zero.
            EXPECT_EQ(last.value("channel").toInt(), 2);
        }
        EXPECT_EQ(Moving(road), 0);  // none of them moves the head
        grid->StopAll();
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(PtzPanelTest, ExtendedPanelKeepsThePtzRightAndSendsNothingWithoutAChannel) {
    QTest::mouseClick(panel->Button(kPtzCentreButton), Qt::LeftButton);
    Ex& extended = panel->ExtendedPanel();
    QTest::mouseClick(extended.Button(Ex::kGotoPreset), Qt::LeftButton);  // no channel: nothing, silently
    EXPECT_TRUE(boxes.isEmpty());
    PlayChannelOf(kRecordRoad);
    // Drops the PTZ bit. The fixture's hook reads this member at each call, so the next click
    // already sees it.
    rights = kLiveViewRight;
    QTest::mouseClick(extended.Button(Ex::kGotoPreset), Qt::LeftButton);
    QTest::mouseClick(extended.Button(Ex::kCruiseStart), Qt::LeftButton);
    EXPECT_TRUE(Commands(kRecordRoad).isEmpty());
    // One message for each refused click.
    EXPECT_EQ(boxes, QStringList({GetLangText(10616), GetLangText(10616)}));
}
