// The device manager as a new operator meets it: on an empty program folder the first user opens
// it from the top tool bar, adds an area, the simulated DVR and a camera of a second simulated
// device, watches a DVR channel, renames area, DVR and channel, opens the camera's web page, and
// deletes the playing camera and the area of the recording DVR. A restart shows what is stored.
// The same operator also finds a camera and an NVR with the LAN search and adds them.
#include "Style/CSortListCtrl.h"
#include "common/MediaFileFacts.h"
#include "common/SimDeviceProcess.h"
#include "common/SimRtspProcess.h"
#include "common/WaitFor.h"
#include "config/CAreaAddDlg.h"
#include "config/CChannelInfoDlg.h"
#include "config/LanSearchSetting.h"
#include "config/TAddServerDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/TRemoteConfigDlg.h"
#include "config/TServerInfoDlg.h"
#include "config/TServerScanfDlg.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "common/OperatorActions.h"
#include "common/ShownMessageBoxes.h"
#include "e2e/DeviceManagerSteps.h"
#include "e2e/OperatorSteps.h"
#include "e2e/PlaybackWindowSteps.h"
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/HttpRequest.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/RegistryFile.h"
#include "platform/VideoSurface.h"
#include "trees/CDlgDev.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/frame/TRightViewDlg.h"
#include "trees/TVelTree.h"

#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

using namespace Operator;

QStringList Names(QTreeWidget& tree) {
    QStringList names;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) names << (*it)->text(0);
    names.sort();
    return names;
}

class DeviceManagerOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        TRemoteConfigDlg::SetOpener(previousOpener);
        ShownProgramFixture::TearDown();
    }

    void InManager(const std::function<void(TDeviceMngDlg&)>& steps) { InDeviceManager(view, steps); }
    static void Select(TDeviceMngDlg& manager, const QString& name) { ClickItemNamed(manager.Tree(), name); }
    // The area dialog of the button (add or rename), answered with the name typed and OK.
    static void NameArea(TDeviceMngDlg& manager, int button, const QString& name) {
        ASSERT_TRUE(InDialog<CAreaAddDlg>([&] { Click(manager.Button(button)); },
                                          [&](CAreaAddDlg& area) {
                                              ASSERT_TRUE(TypeInto(area.NameEdit(), name));
                                              ClickButton(&area, GetLangText(10293));
                                          }));
    }
    void Watch(const QString& device, int window) { WatchInWindow(view, device, window); }
    bool FramesArrive(CVideoPViewDlg* window) {
        int frames = 0;
        auto connection = QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, [&](QSize) { ++frames; });
        const bool arrived = WaitFor([&] { return frames >= 5; }, 15000);
        QObject::disconnect(connection);
        return arrived;
    }
    int Rows(const char* table) { return GetTableRowCount(QLatin1String(table)); }
    // The area selected, its search dialog opened with the search button and the steps taken in it.
    static void SearchLan(TDeviceMngDlg& manager, const QString& area, const std::function<void(TServerScanfDlg&)>& steps) {
        Select(manager, area);
        ASSERT_TRUE(InDialog<TServerScanfDlg>([&] { Click(manager.Button(DeviceMng::kAutoSearch)); }, steps));
    }
    // Searches and waits until `rows` are listed and whatever else was on its way came in; the
    // addresses listed, sorted, each with whether it shows ticked.
    static QStringList SearchedRows(TServerScanfDlg& search, int rows) {
        Click(search.SearchButton());
        CSortListCtrl* list = search.List();
        WaitFor([&] { return list->topLevelItemCount() >= rows; }, 10000);
        WaitFor([] { return false; }, 400);
        QStringList listed;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = list->topLevelItem(i);
            listed << row->text(3) + (row->checkState(0) == Qt::Checked ? " ticked" : " not ticked");
        }
        listed.sort();
        return listed;
    }
    // The program's LAN search asks the simulated responder only, from 127.0.0.1.
    void PointLanSearchAt(quint16 responderPort) {
        RegistryFile registry(dir.file("Registry.ini"));
        ASSERT_TRUE(registry.WriteString(kLanSearchSettingKey, QStringLiteral("Destination"),
                                         QStringLiteral("127.0.0.1:%1").arg(responderPort)));
        ASSERT_TRUE(registry.WriteString(kLanSearchSettingKey, QStringLiteral("LocalAddresses"), QStringLiteral("127.0.0.1")));
    }

    std::vector<QUrl> opened;
    TRemoteConfigDlg::Opener previousOpener;
};

}  // namespace

TEST_F(DeviceManagerOperatorTest, AddWatchRenameOpenAndDelete) {
    SimRtspProcess dvrMedia(4, "admin", "admin", "640x360", "352x288");
    SimRtspProcess cameraMedia(1, "cam", "campw", "640x360", "352x288");
    SimDeviceProcess cameraWeb;
    ASSERT_TRUE(dvrMedia.isReady() && cameraMedia.isReady());
    ASSERT_TRUE(cameraWeb.start({"name=yard,kind=ipc,channels=1,http=0,user=cam,password=campw"}))
        << cameraWeb.errorString().toStdString();
    StartShown(Seams());
    ASSERT_TRUE(view && g_pDeviceTree);
    ASSERT_EQ(registrations, 1);
    ShownMessageBoxes shownBoxes;
    previousOpener = TRemoteConfigDlg::SetOpener([this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    // Area "Site" with area "Gate" in it; the DVR in Gate, the camera in Site.
    InManager([&](TDeviceMngDlg& m) {
        ASSERT_EQ(m.Tree()->topLevelItemCount(), 0);
        NameArea(m, DeviceMng::kAddArea, "Site");
        Select(m, "Site");
        NameArea(m, DeviceMng::kAddArea, "Gate");
        Select(m, "Gate");
        AddDeviceWithDialog(m, {0, 1, dvrMedia.port(), 80, 4, "Door DVR", "admin", "admin"});
        Select(m, "Site");
        AddDeviceWithDialog(m, {1, -1, cameraMedia.port(), cameraWeb.httpPort("yard"), 1, "Yard camera", "cam", "campw"});
        for (const char* name : {"Door DVR", "Yard camera", "Channel01", "Channel04"}) {
            EXPECT_TRUE(ItemNamed(m.Tree(), name)) << name;
            EXPECT_TRUE(ItemNamed(g_pDeviceTree, name)) << name;
        }
        // The camera's own pages: the browser gets its address and HTTP port, nothing more.
        Select(m, "Yard camera");
        Click(m.Button(DeviceMng::kWebConfig));
    });
    EXPECT_EQ(Rows("DevMng"), 2);
    EXPECT_EQ(Rows("ChannelMng"), 5);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("http://127.0.0.1:%1").arg(cameraWeb.httpPort("yard"))));
    CHttpRequest http;
    std::string sent, header, body;
    ASSERT_EQ(http.DoRequest(false, opened[0].toString().toStdString() + "/", sent, header, body,
                             QByteArray("cam:campw").toBase64().toStdString()),
              1);
    EXPECT_TRUE(CHttpRequest::IsAccepted(header)) << header;
    EXPECT_FALSE(body.empty());

    // Watching: a double-click on a DVR channel plays it in the window clicked before.
    QTreeWidgetItem* dvrItem = ItemNamed(g_pDeviceTree, "Door DVR");
    ASSERT_TRUE(dvrItem && dvrItem->childCount() == 4);
    CIDevice* dvrChannel = TBaseTree::ItemObject(dvrItem->child(0));
    ASSERT_TRUE(dvrChannel);
    Watch("Door DVR", 0);
    CVideoPViewDlg* window0 = Grid().GetWnd(0);
    ASSERT_EQ(window0->CurrentChannel(), dvrChannel);
    EXPECT_TRUE(FramesArrive(window0));

    // Renames: the area in the manager, the DVR and its channel on their pages.
    InManager([&](TDeviceMngDlg& m) {
        Select(m, "Gate");
        NameArea(m, DeviceMng::kModify, "North gate");
        Select(m, "Door DVR");
        ASSERT_TRUE(TypeInto(m.DevicePage()->Controls().name, "Gate DVR"));
        ASSERT_TRUE(Click(m.DevicePage()->Controls().save));
        QTreeWidgetItem* dvrItem = ItemNamed(m.Tree(), "Gate DVR");
        ASSERT_TRUE(dvrItem);
        ASSERT_TRUE(ExpandItem(m.Tree(), dvrItem));
        ASSERT_TRUE(ClickItem(m.Tree(), dvrItem->child(0)));
        ASSERT_TRUE(TypeInto(m.ChannelPage()->Controls().name, "Front door"));
        ASSERT_TRUE(Click(m.ChannelPage()->Controls().modify));
        for (const char* name : {"North gate", "Gate DVR", "Front door"}) {
            EXPECT_TRUE(ItemNamed(m.Tree(), name)) << name;
            EXPECT_TRUE(ItemNamed(g_pDeviceTree, name)) << name;
        }
    });
    EXPECT_EQ(window0->TitleText(), "Gate DVR-Front door");
    EXPECT_EQ(window0->CurrentChannel(), dvrChannel);

    // The camera plays in window 1, the DVR channel records in window 0 (its record button).
    QTreeWidgetItem* cameraItem = ItemNamed(g_pDeviceTree, "Yard camera");
    ASSERT_TRUE(cameraItem && cameraItem->childCount() == 1);
    CIDevice* cameraChannel = TBaseTree::ItemObject(cameraItem->child(0));
    Watch("Yard camera", 1);
    CVideoPViewDlg* window1 = Grid().GetWnd(1);
    ASSERT_EQ(window1->CurrentChannel(), cameraChannel);
    EXPECT_TRUE(FramesArrive(window1));
    ASSERT_TRUE(WaitFor([&] { return dvrChannel->GetLinkState() == 1; }));
    ASSERT_TRUE(Click(window0));
    ASSERT_TRUE(Click(window0->Button(IDC_PREVIEW_RECORD)));
    ASSERT_TRUE(WaitFor([&] { return dvrChannel->IsRecording() != 0; }));
    const QString recordFile = dvrChannel->GetRecordFileName();
    ASSERT_FALSE(recordFile.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(recordFile).size() > 20000; }, 15000));

    // Deleting the playing camera, then the area of the recording DVR (each confirmed).
    const int dvrId = dvrChannel->GetParent()->GetID();
    InManager([&](TDeviceMngDlg& m) {
        Select(m, "Yard camera");
        DeleteConfirmed(m, DeviceMng::kDeleteDevice);
        Select(m, "North gate");
        DeleteConfirmed(m, DeviceMng::kDeleteArea);
    });
    EXPECT_EQ(window1->IsPlaying(), 0);
    EXPECT_EQ(window0->IsPlaying(), 0);
    EXPECT_FALSE(g_pDeviceCache->FindDeviceByDevID(dvrId));
    EXPECT_TRUE(WaitFor([&] { return VideoPacketsIn(recordFile) > 0; }));  // the closed file reads back
    EXPECT_EQ(Rows("DevMng"), 0);
    EXPECT_EQ(Rows("ChannelMng"), 0);
    EXPECT_EQ(Rows("AreaMng"), 1);
    EXPECT_EQ(Names(*g_pDeviceTree), QStringList{"Site"});

    // The next start shows what is stored.
    Close();
    StartShown(Seams());
    ASSERT_TRUE(view && g_pDeviceTree);
    EXPECT_EQ(Names(*g_pDeviceTree), QStringList{"Site"});
}

// Fifty devices added and deleted through the dialogs while each plays in a window and its
// simulated device raises alarms: the program keeps up and nothing of them stays behind. Under
// the sanitizer builds this is the run that finds leaks and races of the add and delete paths.
TEST_F(DeviceManagerOperatorTest, FiftyDevicesComeAndGoWhilePlayingAndAlarming) {
    SimRtspProcess media[2] = {{1, "admin", "secret"}, {1, "admin", "secret"}};
    SimDeviceProcess sim;
    ASSERT_TRUE(media[0].isReady() && media[1].isReady());
    ASSERT_TRUE(sim.start({"name=a,kind=nvr,channels=1,user=admin,password=secret",
                           "name=b,kind=nvr,channels=1,user=admin,password=secret"}))
        << sim.errorString().toStdString();
    const QString simName[2] = {"a", "b"};
    StartShown(Seams());
    ASSERT_TRUE(view && g_pDeviceTree);
    ShownMessageBoxes shownBoxes;
    InManager([&](TDeviceMngDlg& m) { NameArea(m, DeviceMng::kAddArea, "Load"); });

    constexpr int kDevices = 50;
    for (int i = 0; i < kDevices; ++i) {
        const int side = i % 2;
        // The maker's private model: its alarms come over its event channel.
        const NewDevice device{4,        -1, media[side].port(), sim.httpPort(simName[side]), 1, QStringLiteral("Load %1").arg(i),
                               "admin", "secret"};
        InManager([&](TDeviceMngDlg& m) {
            Select(m, "Load");
            AddDeviceWithDialog(m, device);
            if (i > 0) {  // the device of the round before, still playing in the other window
                Select(m, QStringLiteral("Load %1").arg(i - 1));
                DeleteConfirmed(m, DeviceMng::kDeleteDevice);
            }
        });
        ASSERT_FALSE(HasFatalFailure()) << i;
        QTreeWidgetItem* item = ItemNamed(g_pDeviceTree, QStringLiteral("Load %1").arg(i));
        ASSERT_TRUE(item && item->childCount() == 1) << i;
        Watch(QStringLiteral("Load %1").arg(i), side);
        CVideoPViewDlg* window = Grid().GetWnd(side);
        ASSERT_EQ(window->CurrentChannel(), TBaseTree::ItemObject(item->child(0))) << i;
        sim.get(simName[side], QStringLiteral("/sim/alarm?ch=1&kind=motion&on=1"));
        if (i % 10 == 0) EXPECT_TRUE(FramesArrive(window)) << i;
        sim.get(simName[side], QStringLiteral("/sim/alarm?ch=1&kind=motion&on=0"));
        QApplication::processEvents();
        EXPECT_EQ(Grid().GetWnd(1 - side)->IsPlaying(), 0) << i;
    }
    InManager([&](TDeviceMngDlg& m) {
        Select(m, QStringLiteral("Load %1").arg(kDevices - 1));
        DeleteConfirmed(m, DeviceMng::kDeleteDevice);
    });
    EXPECT_EQ(Rows("DevMng"), 0);
    EXPECT_EQ(Rows("ChannelMng"), 0);
    std::vector<CIDevice*> left;
    g_pDeviceCache->GetAllDevices(0, left);
    EXPECT_TRUE(left.empty()) << left.size();
    EXPECT_EQ(Names(*g_pDeviceTree), QStringList{"Load"});
}

// A camera on 127.0.0.2 and a 4-channel NVR on 127.0.0.3, each simulated on an address of its own,
// answer the LAN search (forms A and C). Found, ticked and added into a new area, both show in both
// trees, the camera plays with the login the search gives new devices, and a new search shows both
// ticked. The search setting points at the responder, as scripts/run --with-simulator does.
TEST_F(DeviceManagerOperatorTest, FindAddAndWatchDevicesOnTheLan) {
    const QString user = QStringLiteral("admin"), password = QStringLiteral("80697");  // the LAN login setting's defaults
    SimRtspProcess cameraMedia(1, user, password, "640x360", "352x288", "127.0.0.2");
    ASSERT_TRUE(cameraMedia.isReady());
    const QString login = QStringLiteral(",user=%1,password=%2").arg(user, password);
    SimDeviceProcess sim;
    ASSERT_TRUE(sim.start({"name=cam,kind=ipc,ip=127.0.0.2,lan=A,lanmodel=0,landevport=" +
                               QString::number(cameraMedia.port()) + login,
                           "name=nvr,kind=nvr,channels=4,ip=127.0.0.3,lan=C,lanclass=700" + login}))
        << sim.errorString().toStdString();
    PointLanSearchAt(sim.lanPort());
    StartShown(Seams());
    ASSERT_TRUE(view && g_pDeviceTree);
    ShownMessageBoxes shownBoxes;

    const QString camera = QStringLiteral("IPC_127.0.0.2_%1").arg(cameraMedia.port());
    const QString nvr = QStringLiteral("NVR_127.0.0.3_%1").arg(sim.httpPort("nvr"));
    QStringList found;
    InManager([&](TDeviceMngDlg& m) {
        NameArea(m, DeviceMng::kAddArea, "Site");
        SearchLan(m, "Site", [&](TServerScanfDlg& search) {
            found = SearchedRows(search, 2);
            for (int i = 0; i < search.List()->topLevelItemCount(); ++i)
                ASSERT_TRUE(ToggleCheck(search.List(), search.List()->topLevelItem(i)));
            Click(search.AddButton());
        });
        for (const QString& name : {camera, nvr}) {
            EXPECT_TRUE(ItemNamed(m.Tree(), name)) << name.toStdString();
            EXPECT_TRUE(ItemNamed(g_pDeviceTree, name)) << name.toStdString();
        }
    });
    EXPECT_EQ(found, QStringList({"127.0.0.2 not ticked", "127.0.0.3 not ticked"}));
    EXPECT_EQ(Rows("DevMng"), 2);
    EXPECT_EQ(Rows("ChannelMng"), 5);
    QTreeWidgetItem* nvrItem = ItemNamed(g_pDeviceTree, nvr);
    ASSERT_TRUE(nvrItem);
    EXPECT_EQ(nvrItem->childCount(), 4);

    // Each request went once to the responder, from the one configured address.
    const QJsonArray requests = QJsonDocument::fromJson(sim.get("cam", "/sim/lan/requests?clear=1")).array();
    EXPECT_EQ(requests.size(), 3);
    for (const QJsonValue& request : requests)
        EXPECT_EQ(request.toObject().value("sender").toString(), QStringLiteral("127.0.0.1"));

    // The found camera plays: its address and RTSP port came from its answer.
    QTreeWidgetItem* cameraItem = ItemNamed(g_pDeviceTree, camera);
    ASSERT_TRUE(cameraItem && cameraItem->childCount() == 1);
    CIDevice* cameraChannel = TBaseTree::ItemObject(cameraItem->child(0));
    ASSERT_TRUE(cameraChannel);
    Watch(camera, 0);
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_EQ(window->CurrentChannel(), cameraChannel);
    EXPECT_TRUE(FramesArrive(window));

    // A new search shows both as configured.
    QStringList again;
    InManager([&](TDeviceMngDlg& m) {
        SearchLan(m, "Site", [&](TServerScanfDlg& search) {
            again = SearchedRows(search, 2);
            PressKeyIn(&search, Qt::Key_Escape);
        });
    });
    EXPECT_EQ(again, QStringList({"127.0.0.2 ticked", "127.0.0.3 ticked"}));
    EXPECT_EQ(Rows("DevMng"), 2);
}

// The maker's NVR added by hand as the README gives it: "Network video recorder", address
// `localhost`, a device port other than its HTTP port, user and password `admin`, four channels.
// Remote playback lists its four recordings of today. Added once more under 127.0.0.1 with the
// password the dialog proposes, the device refuses the search and the operator is told so rather
// than shown an empty list.
TEST_F(DeviceManagerOperatorTest, TheMakersNvrAsTheReadmeAddsItListsItsRecordingsAndARefusedLoginIsTold) {
    SimDeviceProcess nvr;
    ASSERT_TRUE(nvr.start({"name=nvr,kind=nvr,channels=4,user=admin,password=admin,records=4x60"}))
        << nvr.errorString().toStdString();
    const int httpPort = nvr.httpPort("nvr");
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));  // as shipped
    StartShown(Seams());
    ASSERT_TRUE(view);
    ShownMessageBoxes shownBoxes;
    constexpr int kMakersNvr = 2;  // the place of "Network video recorder" in the dialog's type list
    InManager([&](TDeviceMngDlg& m) {
        NameArea(m, DeviceMng::kAddArea, "Simulator");
        Select(m, "Simulator");
        NewDevice asTheReadmeSays{kMakersNvr, -1, httpPort + 1, httpPort, 4, "Maker NVR", "admin", "admin"};
        asTheReadmeSays.address = QStringLiteral("localhost");
        AddDeviceWithDialog(m, asTheReadmeSays);
        Select(m, "Simulator");
        AddDeviceWithDialog(m, {kMakersNvr, -1, httpPort + 1, httpPort, 4, "Proposed login", {}, {}});
    });
    EXPECT_EQ(GetRecordCount(QStringLiteral("select * from DevMng where nType = 16")), 2);

    using namespace playback_steps;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    InPlaybackWindow(view, [&](PlaybackWindow& hands) {
        hands.search(QStringLiteral("Maker NVR/Channel01"), 4);
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(hands.rows->topLevelItem(0)->text(6), QStringLiteral("ch1_%1_000000.avi").arg(today));
        EXPECT_EQ(hands.rows->topLevelItem(3)->text(6), QStringLiteral("ch1_%1_180000.avi").arg(today));

        QString told;
        // A refused search leaves the list with the recorder that answered it.
        EXPECT_TRUE(AnswerMessageBox([&] { hands.search(QStringLiteral("Proposed login/Channel01"), 4); },
                                     ShippedPlaybackText(100002), &told));
        EXPECT_EQ(told, ShippedPlaybackText(100048).arg(QStringLiteral("Proposed login")));
        ASSERT_EQ(hands.rows->topLevelItemCount(), 4);
        EXPECT_EQ(hands.rows->topLevelItem(0)->text(6), QStringLiteral("ch1_%1_000000.avi").arg(today));
    });
}
