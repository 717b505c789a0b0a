// The random operator's steps on the simulator as a whole and on the camera's registration: the
// simulator switched off and on, the device page saved, the device deleted and added again.
#include "e2e/RandomOperatorWorld.h"

#include "common/MediaFileFacts.h"
#include "common/ShownMessageBoxes.h"
#include "common/WaitFor.h"
#include "config/CChannelInfoDlg.h"
#include "config/TServerInfoDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "devices/CIDevice.h"
#include "e2e/DeviceManagerSteps.h"
#include "e2e/FirstStartDevice.h"
#include "e2e/OperatorSteps.h"
#include "trees/TCheckBoxTree.h"

#include <QtWidgets/QCheckBox>

using namespace Operator;

namespace {

// How long the world may take to settle after a step, as the other steps wait.
constexpr int kSettleMs = 40000;
// The device's names the device page switches between.
const QString kDeviceNames[] = {QString::fromLatin1(OperatorModel::DeviceNameOf(false)),
                                QString::fromLatin1(OperatorModel::DeviceNameOf(true))};

// The files of the list that do not read back to their end: a file's header and index are written
// when it closes.
QStringList FilesNotWhole(const QStringList& files) {
    QStringList broken;
    for (const QString& file : files) {
        const MediaFileFacts facts = ReadMediaFile(file);
        if (!facts.opened || facts.videoPackets == 0) broken << file;
    }
    return broken;
}

}  // namespace

QString RandomOperatorWorld::CameraDescription(int httpPort) {
    return QStringLiteral("name=cam,kind=ipc,channels=1,http=%1,user=admin,password=admin").arg(httpPort);
}

std::pair<int, int> RandomOperatorWorld::Plays() {
    return UiBlockProbe::Aside([&] { return m_rtsp.plays(1); });
}

void RandomOperatorWorld::SimulatorDown() {
    UiBlockProbe::Aside([&] {
        m_rtsp.switchOff();
        m_sim.stop();
    });
}

void RandomOperatorWorld::SimulatorUp() {
    const int httpPort = m_sim.httpPort("cam");
    UiBlockProbe::Aside([&] {
        ASSERT_TRUE(m_rtsp.switchOn()) << "the RTSP server did not come back on port " << m_rtsp.port();
        ASSERT_TRUE(m_sim.start({CameraDescription(httpPort)})) << m_sim.errorString().toStdString();
    });
}

void RandomOperatorWorld::RenameDevice() {
    // The growing file, looked at before the manager opens: the same one grows after the save.
    const QStringList growingBefore = m_before.Recording() && m_before.cameraUp ? Look().growing : QStringList();
    const std::pair<int, int> playsBefore = Plays();
    InDeviceManager(view, [&](TDeviceMngDlg& manager) {
        const QString name = QString::fromLatin1(m_before.DeviceName());
        ClickItemNamed(manager.Tree(), name);
        const TServerInfoDlg::Fields& page = manager.DevicePage()->Controls();
        ASSERT_EQ(page.name->text(), name);
        ASSERT_TRUE(TypeInto(page.name, name == kDeviceNames[0] ? kDeviceNames[1] : kDeviceNames[0]));
        ASSERT_TRUE(Click(page.save));
    });
    WaitFor([] { return false; }, 2000);  // a reopened stream would have played by now
    const std::pair<int, int> playsAfter = Plays();
    EXPECT_EQ(playsAfter, playsBefore) << "a name change reopened the streams: PLAY requests main " << playsBefore.first
                                       << " sub " << playsBefore.second << " before, main " << playsAfter.first << " sub "
                                       << playsAfter.second << " after";
    if (!growingBefore.isEmpty()) {
        const QStringList growingAfter = Look().growing;
        EXPECT_EQ(growingAfter, growingBefore) << "a name change moved the recording to another file: growing before ["
                                               << growingBefore.join(", ").toStdString() << "], after ["
                                               << growingAfter.join(", ").toStdString() << "]";
    }
}

void RandomOperatorWorld::SaveDeviceConnection() {
    const QStringList growingBefore = m_before.Recording() && m_before.cameraUp ? Look().growing : QStringList();
    const std::pair<int, int> playsBefore = Plays();
    SaveDevicePage([&](const TServerInfoDlg::Fields& page) {
        // "0554" is port 554 as much as "554" is: the same camera, reached afresh.
        const QString port = page.devicePort->text();
        ASSERT_EQ(port.toInt(), m_rtsp.port()) << port.toStdString();
        ASSERT_TRUE(TypeInto(page.devicePort, port.startsWith('0') ? QString::number(port.toInt()) : '0' + port));
    });
    ExpectStreamsReopened(playsBefore, growingBefore);
}

void RandomOperatorWorld::SaveDevicePage(const std::function<void(const TServerInfoDlg::Fields&)>& change) {
    InDeviceManager(view, [&](TDeviceMngDlg& manager) {
        ClickItemNamed(manager.Tree(), QString::fromLatin1(m_before.DeviceName()));
        const TServerInfoDlg::Fields& page = manager.DevicePage()->Controls();
        ASSERT_NO_FATAL_FAILURE(change(page));
        ASSERT_TRUE(Click(page.save));
    });
}

void RandomOperatorWorld::ExpectStreamsReopened(std::pair<int, int> playsBefore, const QStringList& growingBefore) {
    // Every stream the device served plays anew.
    const std::pair<int, int> held = m_before.Clients();
    std::pair<int, int> plays;
    EXPECT_TRUE(WaitFor([&] {
        plays = Plays();
        return plays.first >= playsBefore.first + held.first && plays.second >= playsBefore.second + held.second;
    }, kSettleMs)) << "the streams did not reopen: PLAY requests main " << playsBefore.first << " sub "
                   << playsBefore.second << " before, main " << plays.first << " sub " << plays.second << " after";
    if (growingBefore.isEmpty()) return;
    QStringList growing;
    EXPECT_TRUE(WaitFor([&] {
        growing = Look().growing;
        return growing.size() == 1 && growing != growingBefore;
    }, kSettleMs)) << "after the reconnection the recording grows in [" << growing.join(", ").toStdString()
                   << "], before in " << growingBefore.join(", ").toStdString();
    EXPECT_EQ(FilesNotWhole(growingBefore), QStringList()) << "the recording before the reconnection did not end whole";
}

void RandomOperatorWorld::DeleteDevice() {
    ShownMessageBoxes boxes;  // the question shows, for the operator to answer
    InDeviceManager(view, [&](TDeviceMngDlg& manager) {
        ClickItemNamed(manager.Tree(), QString::fromLatin1(m_before.DeviceName()));
        DeleteConfirmed(manager, DeviceMng::kDeleteDevice);
    });
    // m_channel keeps the deleted channel's address: the looks find no window or item holding it.
    const QStringList files = RecordSizes(QStringLiteral("Normal")).keys() + AlarmFiles();
    QStringList broken;
    EXPECT_TRUE(WaitFor([&] { return (broken = FilesNotWhole(files)).isEmpty(); }, kSettleMs))
        << "recordings of the deleted device did not end whole: " << broken.join(", ").toStdString();
    // A reconnection through the relay may have been under way when the device went: what the
    // relay carried until the device was gone was the device's while it was relayed. Counted
    // once the relay's count holds still; a connection after that is one to a device reached direct.
    if (m_before.relayed) {
        int relayed = Relayed();
        WaitFor([&] {
            const int before = relayed;
            WaitFor([] { return false; }, 1000);
            return (relayed = Relayed()) == before;
        }, kSettleMs);
        m_relayedSeen = relayed;
    }
}

void RandomOperatorWorld::AddDevice() {
    ShownMessageBoxes boxes;  // a page that refuses its values says so in a box
    InDeviceManager(view, [&](TDeviceMngDlg& manager) {
        ClickItemNamed(manager.Tree(), QStringLiteral("Yard"));
        NewDevice camera;
        camera.type = 1;  // the IP camera
        camera.port = m_rtsp.port();
        camera.httpPort = m_sim.httpPort("cam");
        camera.name = kDeviceNames[0];
        camera.user = camera.password = QStringLiteral("admin");
        ASSERT_NO_FATAL_FAILURE(AddDeviceWithDialog(manager, camera));

        // The device armed, so that the program listens for its alarms.
        ClickItemNamed(manager.Tree(), kDeviceNames[0]);
        const TServerInfoDlg::Fields& device = manager.DevicePage()->Controls();
        ASSERT_FALSE(device.arming->isChecked());
        // The box is wider than its text: the operator clicks the box itself.
        ASSERT_TRUE(Click(device.arming, QPoint(6, device.arming->height() / 2)));
        ASSERT_TRUE(device.arming->isChecked());
        ASSERT_TRUE(Click(device.save));

        // Its channel named as before, on the sub stream, its motion raising alarm plan 1.
        QTreeWidgetItem* item = ItemNamed(manager.Tree(), kDeviceNames[0]);
        ASSERT_TRUE(item && item->childCount() == 1);
        ASSERT_TRUE(ExpandItem(manager.Tree(), item));
        ASSERT_TRUE(ClickItem(manager.Tree(), item->child(0)));
        const CChannelInfoDlg::Fields& channel = manager.ChannelPage()->Controls();
        ASSERT_TRUE(TypeInto(channel.name, QStringLiteral("Gate")));
        ASSERT_TRUE(ChooseComboEntry(channel.streamType, channel.streamType->itemText(1)));
        QComboBox* motion = channel.plans[CChannelInfoDlg::PLAN_MOTION];
        ASSERT_TRUE(ChooseComboEntry(motion, motion->itemText(1)));
        ASSERT_TRUE(Click(channel.modify));
    });
    m_channel = ChannelNamed(QStringLiteral("Gate"));
    ASSERT_TRUE(m_channel) << "no channel \"Gate\" after the device was added";
    m_viewType = 1;
    // A new channel is in no recording plan: its box in the plan is clear.
    InConfigurationDialog<TTimeScheduleDlg>(view, ConfigRow::kTimeSchedules, [&](TTimeScheduleDlg& editor) {
        QTreeWidget* list = editor.List();
        ASSERT_GE(list->topLevelItemCount(), 2);
        ASSERT_TRUE(ClickItem(list, list->topLevelItem(1)));
        ASSERT_TRUE(InDialog<TRecPlanCfgDlg>([&] { Click(editor.RecPlanButton()); },
                                             [&](TRecPlanCfgDlg& plan) {
                                                 QTreeWidgetItem* item = ItemOfObject(plan.Tree()->invisibleRootItem(), m_channel);
                                                 ASSERT_TRUE(item) << "the recording plan does not list the new channel";
                                                 EXPECT_NE(TCheckBoxTree::CheckState(item), TCheckBoxTree::kChecked)
                                                     << "the new channel is ticked in the recording plan";
                                                 ClickButton(&plan, GetLangText(10294));
                                             }));
    });
}

void RandomOperatorWorld::CheckDeviceListed(const OperatorModel& model, const std::string& step) {
    TVelTree& tree = view->RightPanel().DevicePanel().Tree();
    QStringList listed;
    for (const QString& name : kDeviceNames)
        if (ItemNamed(&tree, name)) listed << name;
    const QStringList expected = model.deviceListed ? QStringList{QString::fromLatin1(model.DeviceName())} : QStringList();
    EXPECT_EQ(listed, expected) << step << ": the device tree lists [" << listed.join(", ").toStdString() << "]";
    // A device behind a transfer server is heard through no event channel of its own.
    const int listeners = model.deviceListed && model.simulatorUp && !model.relayed ? 1 : 0;
    int seen = -1;
    EXPECT_TRUE(WaitFor([&] { return (seen = EventListeners()) == listeners; }, kSettleMs))
        << step << ": the program holds " << seen << " connections to the camera's event channel (expected " << listeners
        << ")";
}
