// Deleting a device as an operator does it: the simulated DVR's two channels play in windows 0
// and 1, one of them is in a tour group, the other in an alarm pop-up; the DVR is deleted from the
// device manager and confirmed. Both windows stop, no stream stays open, the group loses the
// channel, the pop-up closes, the rows are gone, and the next start shows no DVR. The first channel
// also records on schedule: the deletion ends its recording with a file FFmpeg reads to its end.
#include "common/MediaFileFacts.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "common/ShownMessageBoxes.h"
#include "e2e/OperatorSteps.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "foundation/DbAccess.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/FilesInUse.h"
#include "platform/VideoSurface.h"
#include "shell/alarms/AlarmOutputs.h"
#include "shell/alarms/AlarmOutputsPart.h"
#include "shell/alarms/AlarmPlanSchedules.h"
#include "shell/alarms/AlarmVideoPopups.h"
#include "shell/devicelink/ChannelRecorder.h"
#include "shell/frame/TChildView.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/TConfigTree.h"
#include "trees/TVelTree.h"

#include <QtWidgets/QApplication>

namespace {

using namespace Operator;

QTreeWidgetItem* ItemNamed(QTreeWidget& tree, const QString& text) { return Operator::ItemNamed(&tree, text); }

class DeleteDeviceOperatorTest : public ShownProgramFixture {
protected:
    void Start(int rtspPort, bool addDevice) {
        AppSeams seams = Seams();
        if (addDevice) seams = WithSimDvr(seams, rtspPort, 2, "Hall", "Hall DVR", "Door ");
        StartShown(seams);
    }
    int ConnectedChannels() {
        std::vector<CIDevice*> connected;
        if (g_pDeviceCache) g_pDeviceCache->GetConnectedChannels(connected);
        return int(connected.size());
    }
};

}  // namespace

TEST_F(DeleteDeviceOperatorTest, DeletingAPlayingDvrLeavesNothingRunning) {
    SimRtspProcess sim(2, "admin", "admin", "640x360", "352x288");
    ASSERT_TRUE(sim.isReady());
    Start(sim.port(), true);
    ASSERT_TRUE(view && g_pDeviceTree && g_pGroupTreeDlg);
    TVelTree& live = *g_pDeviceTree;
    CIDevice* door1 = TBaseTree::ItemObject(ItemNamed(live, "Door 1"));
    CIDevice* door2 = TBaseTree::ItemObject(ItemNamed(live, "Door 2"));
    ASSERT_TRUE(door1 && door2);
    const int dvrId = door1->GetParent()->GetID();
    WatchInWindow(view, "Door 1", 0);
    WatchInWindow(view, "Door 2", 1);
    ASSERT_EQ(Grid().GetWnd(0)->CurrentChannel(), door1);
    ASSERT_EQ(Grid().GetWnd(1)->CurrentChannel(), door2);
    ASSERT_TRUE(WaitFor([&] { return door1->GetLinkState() == 1 && door2->GetLinkState() == 1; }));
    ASSERT_GT(ExecuteInsert("insert into GroupCHMng (GroupID, ChannelID, DevID, GroupSeq, UserID) values (1,?,?,0,1)",
                            {door1->GetID(), dvrId}),
              0);
    g_pGroupTreeDlg->ReloadGroups();
    ASSERT_TRUE(g_pGroupTreeDlg->IsChannelInGroups(door1->GetID()));
    GetAlarmOutputs().AutoVideoPopup(door2->GetUniqueID());
    auto* outputs = dynamic_cast<AlarmOutputsPart*>(&GetAlarmOutputs());
    ASSERT_TRUE(outputs);
    int popup = -1;
    const std::string door2Key = door2->GetTreeKey();
    ASSERT_TRUE(outputs->Popups().FindAlarmPopup(door2Key.c_str(), &popup));
    // Door 1 records all week; the program's schedule scan starts it.
    const QString allDay(96, QChar('3'));
    ASSERT_TRUE(ExecuteSQL("insert into TimeSchedule (ID, Name, Sunday, Monday, Tuesday, Wednesday, Thursday, Friday,"
                           " Saturday) values (60, 'Always', ?, ?, ?, ?, ?, ?, ?)",
                           {allDay, allDay, allDay, allDay, allDay, allDay, allDay}));
    frame->Plans()->LoadTimeSchedule();
    door1->SetRecScheduleID(60);
    ASSERT_TRUE(WaitFor([&] { return door1->IsRecording() != 0; }, 15000));
    const QString recording = door1->GetRecordFileName();
    int frames = 0;
    QObject::connect(Grid().GetWnd(0)->VideoArea(), &VideoSurface::frameArrived, [&frames](QSize) { ++frames; });
    ASSERT_TRUE(WaitFor([&] { return frames > 30; }));
    ASSERT_TRUE(IsFileInUse(recording));

    // The DVR deleted in the device manager and the question confirmed.
    ShownMessageBoxes shownBoxes;
    bool managerListsIt = true;
    InDeviceManager(view, [&](TDeviceMngDlg& manager) {
        ClickItemNamed(manager.Tree(), "Hall DVR");
        ASSERT_TRUE(AnswerMessageBox([&] { Click(manager.Button(DeviceMng::kDeleteDevice)); }, GetLangText(10293)));
        managerListsIt = ItemNamed(*manager.Tree(), "Hall DVR") != nullptr;
    });

    EXPECT_EQ(Grid().GetWnd(0)->IsPlaying(), 0);
    EXPECT_EQ(Grid().GetWnd(1)->IsPlaying(), 0);
    EXPECT_FALSE(outputs->Popups().FindAlarmPopup(door2Key.c_str(), &popup));
    EXPECT_EQ(ConnectedChannels(), 0);
    DEV_GROUP group;
    ASSERT_TRUE(g_pGroupTreeDlg->GetGroup(1, group));
    EXPECT_TRUE(group.ChannelList.empty());
    EXPECT_FALSE(ItemNamed(live, "Hall DVR"));
    EXPECT_FALSE(managerListsIt);
    EXPECT_FALSE(g_pDeviceCache->FindDeviceByDevID(dvrId));
    EXPECT_EQ(GetQueryRowCount("select * from DevMng where DevID=?", {dvrId}), 0);
    EXPECT_EQ(GetQueryRowCount("select * from ChannelMng where DevID=?", {dvrId}), 0);
    EXPECT_EQ(GetQueryRowCount("select * from GroupCHMng"), 0);
    EXPECT_FALSE(IsFileInUse(recording));
    WaitFilesClosed();
    const MediaFileFacts facts = ReadMediaFile(recording);
    EXPECT_TRUE(facts.opened) << recording.toStdString();
    EXPECT_GT(facts.videoPackets, 5);  // from the first key picture after the start on
    EXPECT_GT(facts.seconds, 0);  // the index and header are written only when the file is closed

    ASSERT_TRUE(CloseWithTitleBar(frame));
    Close();
    Start(sim.port(), false);
    ASSERT_TRUE(view && g_pDeviceTree);
    EXPECT_FALSE(ItemNamed(*g_pDeviceTree, "Hall DVR"));
    EXPECT_TRUE(ItemNamed(*g_pDeviceTree, "Hall"));
}
