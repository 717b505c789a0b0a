// Deleting a device and an area while every window that shows them is open: the e-map's pins, the
// local-playback side panel with the channel chosen, a pin video window, a grid window playing the
// channel. The objects are deleted from the device management dialog's tree through its menu and
// confirmed; afterwards each window is used again as an operator would (a double click where a
// pin was, the flash timer, a click in the side panel, the search), and none reaches a freed
// object: the pins and the tree items are gone, the windows have let the channel go.
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "config/TDeviceMngDlg.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "emap/CDlgMapMng.h"
#include "emap/CMapPin.h"
#include "common/OperatorActions.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "localplay/CLeftViewDlg.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "platform/ProgramDir.h"
#include "shell/alarms/AlarmOutputs.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/alarms/CMapVideoDlg.h"
#include "Style/CPngButton.h"
#include "shell/frame/TChildView.h"
#include "trees/TConfigTree.h"
#include "trees/TVelTree.h"

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

namespace {

class DeletedObjectHoldersTest : public ShownProgramFixture {
protected:
    // "Hall" holds the "Hall DVR" (Door 1, Door 2) and the area "Yard" with the "Yard DVR" (Gate 1,
    // Gate 2); the default map has a pin on Door 1 and one on Gate 1.
    void Start(int rtspPort) {
        AppSeams seams = WithSimDvr(Seams(), rtspPort, 2, "Hall", "Hall DVR", "Door ", [rtspPort](qint64 dvr, qint64 door1) {
            const int hall = VariantToInt(OpenRecordset("select AreaID from DevMng where DevID = ?", {dvr}).Field("AreaID"));
            const qint64 yard =
                ExecuteInsert(QStringLiteral("insert into AreaMng (AreaName, ParentAreaID) values ('Yard', ?)"), {hall});
            const SimDvrRows yardDvr = InsertSimDvr(yard, rtspPort, 2, QStringLiteral("Yard DVR"), QStringLiteral("Gate "));
            const qint64 map = InsertDefaultMap(QStringLiteral("Site"), QStringLiteral("site.png"));
            const QString pin = QStringLiteral("insert into MapPinMng (MapID, PinX, PinY, ChannelID, DevID, PinName, IcoIndex,"
                                               " TextRgb) values (?,?,?,?,?,?,0,'#ff0000')");
            ExecuteInsert(pin, {map, 100, 80, door1, dvr, QStringLiteral("Door 1 pin")});
            ExecuteInsert(pin, {map, 300, 200, yardDvr.firstChannel, yardDvr.dvr, QStringLiteral("Gate 1 pin")});
        });
        StartShown(seams);
    }
    CDlgMapMng* Emap() { return qobject_cast<CDlgMapMng*>(view->TopBar().Emap()); }
    TLocalPlayMngDlg* LocalPlayback() { return qobject_cast<TLocalPlayMngDlg*>(view->TopBar().LocalPlayback()); }
    CIDevice* Live(const char* name) { return TBaseTree::ItemObject(Operator::ItemNamed(g_pDeviceTree, QString::fromLatin1(name))); }

    // The device management dialog from the top tool bar; the object's item right-clicked in its
    // tree, the menu item chosen and the question confirmed (the message box answers OK).
    void DeleteFromDeviceManagement(const QString& itemText, int menuText) {
        EXPECT_TRUE(Operator::InDialog<TDeviceMngDlg>(
            [&] { Operator::Click(view->TopBar().Button(TopTool::kDeviceManagement)); },
            [&](TDeviceMngDlg& dialog) {
                TConfigTree* tree = dialog.Tree();
                QTreeWidgetItem* item = Operator::ItemNamed(tree, itemText);
                ASSERT_TRUE(item) << itemText.toStdString();
                // The tree opens its menu where the pointer is.
                tree->scrollToItem(item);
                QCursor::setPos(tree->viewport()->mapToGlobal(tree->visualItemRect(item).topLeft() + QPoint(12, 8)));
                EXPECT_TRUE(Operator::ChooseMenuItem([&] { Operator::RightClickItem(tree, item); }, {GetLangText(menuText)}));
                EXPECT_FALSE(Operator::ItemNamed(tree, itemText)) << itemText.toStdString();
                dialog.close();
            }));
    }
};

}  // namespace

TEST_F(DeletedObjectHoldersTest, DeletingADeviceAndAnAreaLeavesNoWindowHoldingThem) {
    SimRtspProcess sim(2, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port());
    ASSERT_TRUE(view && g_pDeviceTree);
    CIDevice* door1 = Live("Door 1");
    CIDevice* door2 = Live("Door 2");
    ASSERT_TRUE(door1 && door2 && Live("Gate 1"));
    const uint32_t door1Id = door1->GetUniqueID();

    // The e-map with both pins.
    CDlgMapMng* emap = Emap();
    ASSERT_TRUE(emap);
    ASSERT_TRUE(WaitFor([&] { return emap->MapView()->Pins().size() == 2; }, 5000));
    Operator::Click(view->TopBar().Button(TopTool::kEmap));
    ASSERT_TRUE(emap->isVisible());
    CMapView* map = emap->MapView();
    const QPoint door1PinAt = map->Pins().front()->geometry().center();
    // A grid window plays Door 1, a pin video window shows Door 2.
    ASSERT_EQ(Grid().GetWnd(0)->PlayChannel(door1), 1);
    GetAlarmOutputs().AutoVideoPopup(door2->GetUniqueID());
    auto* outputs = dynamic_cast<AlarmOutputsPart*>(&GetAlarmOutputs());
    ASSERT_TRUE(outputs && outputs->Popups().Window(0)->IsInUse());
    // Local playback with Door 1 chosen in its side panel.
    Operator::Click(view->TopBar().Button(TopTool::kLocalPlayback));
    TLocalPlayMngDlg* playback = LocalPlayback();
    ASSERT_TRUE(playback && playback->isVisible());
    CLeftViewDlg& side = playback->SidePanel();
    QTreeWidgetItem* door1Item = Operator::ItemNamed(&side.Tree(), "Door 1");
    ASSERT_TRUE(door1Item);
    Operator::ClickItem(&side.Tree(), door1Item);
    ASSERT_EQ(side.SelectedObject(), door1);

    DeleteFromDeviceManagement(QStringLiteral("Hall DVR"), 10626);
    DeleteFromDeviceManagement(QStringLiteral("Yard"), 10625);
    ASSERT_FALSE(g_pDeviceCache->FindDevice(door1Id));
    ASSERT_FALSE(Live("Gate 1"));

    // The map: both pins are gone; a double click where one was, and flash steps, reach nothing.
    EXPECT_TRUE(map->Pins().isEmpty());
    Operator::DoubleClick(map->viewport(), door1PinAt);
    QCoreApplication::sendPostedEvents();
    QTest::qWait(1100);
    EXPECT_FALSE(outputs->Popups().Window(1)->IsInUse());
    // The grid window and the pin video window let their channels go.
    EXPECT_EQ(Grid().GetWnd(0)->IsPlaying(), 0);
    EXPECT_EQ(Grid().GetWnd(0)->CurrentChannel(), nullptr);
    EXPECT_FALSE(outputs->Popups().Window(0)->IsInUse());
    // The side panel, open all along: the deleted objects' items are gone and nothing is chosen.
    EXPECT_FALSE(Operator::ItemNamed(&side.Tree(), "Door 1"));
    EXPECT_FALSE(Operator::ItemNamed(&side.Tree(), "Gate 1"));
    EXPECT_FALSE(Operator::ItemNamed(&side.Tree(), "Yard"));
    EXPECT_EQ(side.SelectedObject(), nullptr);
    QTreeWidgetItem* hall = Operator::ItemNamed(&side.Tree(), "Hall");
    ASSERT_TRUE(hall);
    Operator::ClickItem(&side.Tree(), hall);
    EXPECT_EQ(side.SelectedObject(), nullptr);  // an area is no channel to search
    // The rows of the deleted channels' pins went with them; the map stays.
    EXPECT_EQ(GetQueryRowCount("select * from MapPinMng"), 0);
    EXPECT_EQ(GetQueryRowCount("select * from MapMng"), 1);
}
