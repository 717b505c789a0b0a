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
#include "e2e/ShownProgram.h"
#include "foundation/DbAccess.h"
#include "foundation/HttpRequest.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/PreviewSurface.h"
#include "platform/RegistryFile.h"
#include "platform/VideoSurface.h"
#include "shell/frame/TDlgBottomTool.h"
#include "trees/DialogSeams.h"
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

struct NewDevice {
    int type = 0, connectionMode = -1, port = 0, httpPort = 80, channels = 1;
    QString name, user, password;
};

QTreeWidgetItem* ItemNamed(QTreeWidget& tree, const QString& text) {
    const auto items = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return items.isEmpty() ? nullptr : items.first();
}

QStringList Names(QTreeWidget& tree) {
    QStringList names;
    for (QTreeWidgetItemIterator it(&tree); *it; ++it) names << (*it)->text(0);
    names.sort();
    return names;
}

class DeviceManagerOperatorTest : public ShownProgramFixture {
protected:
    void TearDown() override {
        SetTreeDialogRunner(previousRunner);
        TRemoteConfigDlg::SetOpener(previousOpener);
        ShownProgramFixture::TearDown();
    }

    // Every modal dialog of the walk comes here: the device manager runs the step the test set,
    // the area and add-device dialogs are filled as an operator types.
    int Answer(QDialog& dialog) {
        if (auto* manager = qobject_cast<TDeviceMngDlg*>(&dialog)) {
            manager->show();
            QApplication::processEvents();
            inManager(*manager);
            manager->hide();
            return QDialog::Accepted;
        }
        if (auto* area = qobject_cast<CAreaAddDlg*>(&dialog)) {
            area->OnInitDialog();
            area->NameEdit()->setText(areaName);
            area->OnOK();
            return area->result();
        }
        if (auto* add = qobject_cast<TAddServerDlg*>(&dialog)) {
            add->OnInitDialog();
            const TAddServerDlg::Fields& f = add->Controls();
            f.deviceType->setCurrentIndex(device.type);
            if (device.connectionMode >= 0) f.connectionMode->setCurrentIndex(device.connectionMode);
            f.name->setText(device.name);
            f.address->setText("127.0.0.1");
            f.devicePort->setText(QString::number(device.port));
            f.httpPort->setText(QString::number(device.httpPort));
            f.userName->setText(device.user);
            f.password->setText(device.password);
            f.channelCount->setText(QString::number(device.channels));
            add->OnConfirm();
            return add->result();
        }
        // The search dialog opens its sockets when shown, then the step the test set runs.
        if (auto* search = qobject_cast<TServerScanfDlg*>(&dialog)) {
            search->show();
            QApplication::processEvents();
            inSearch(*search);
            search->hide();
            return search->result();
        }
        return QDialog::Rejected;
    }
    void InManager(std::function<void(TDeviceMngDlg&)> step) {
        inManager = std::move(step);
        view->TopBar().OnCommand(TopTool::kDeviceManagement);
    }
    static void Select(TDeviceMngDlg& manager, const QString& name) {
        QTreeWidgetItem* item = ItemNamed(*manager.Tree(), name);
        ASSERT_TRUE(item) << name.toStdString();
        manager.Tree()->setCurrentItem(item);
        manager.Tree()->OnClickItem(TBaseTree::ItemObject(item));
    }
    bool FramesArrive(CVideoPViewDlg* window) {
        int frames = 0;
        auto connection = QObject::connect(window->VideoArea(), &VideoSurface::frameArrived, [&](QSize) { ++frames; });
        const bool arrived = WaitFor([&] { return frames >= 5; }, 15000);
        QObject::disconnect(connection);
        return arrived;
    }
    int Rows(const char* table) { return GetTableRowCount(QLatin1String(table)); }
    void SearchLan(TDeviceMngDlg& manager, const QString& area, std::function<void(TServerScanfDlg&)> step) {
        Select(manager, area);
        inSearch = std::move(step);
        manager.OnCommand(DeviceMng::kAutoSearch);
    }
    // Searches and waits until `rows` are listed and whatever else was on its way came in; the
    // addresses listed, sorted, each with whether it shows ticked.
    static QStringList SearchedRows(TServerScanfDlg& search, int rows) {
        search.SearchButton()->click();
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

    std::function<void(TDeviceMngDlg&)> inManager;
    std::function<void(TServerScanfDlg&)> inSearch;
    QString areaName;
    NewDevice device;
    std::vector<QUrl> opened;
    TreeDialogRunner previousRunner;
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
    previousRunner = SetTreeDialogRunner([this](QDialog& dialog) { return Answer(dialog); });
    previousOpener = TRemoteConfigDlg::SetOpener([this](const QUrl& url) {
        opened.push_back(url);
        return true;
    });

    // Area "Site" with area "Gate" in it; the DVR in Gate, the camera in Site.
    InManager([&](TDeviceMngDlg& m) {
        ASSERT_EQ(m.Tree()->topLevelItemCount(), 0);
        areaName = "Site";
        m.OnCommand(DeviceMng::kAddArea);
        areaName = "Gate";
        Select(m, "Site");
        m.OnCommand(DeviceMng::kAddArea);
        Select(m, "Gate");
        device = {0, 1, dvrMedia.port(), 80, 4, "Door DVR", "admin", "admin"};
        m.OnCommand(DeviceMng::kManualAdd);
        Select(m, "Site");
        device = {1, -1, cameraMedia.port(), cameraWeb.httpPort("yard"), 1, "Yard camera", "cam", "campw"};
        m.OnCommand(DeviceMng::kManualAdd);
        for (const char* name : {"Door DVR", "Yard camera", "Channel01", "Channel04"}) {
            EXPECT_TRUE(ItemNamed(*m.Tree(), name)) << name;
            EXPECT_TRUE(ItemNamed(*g_pDeviceTree, name)) << name;
        }
        // The camera's own pages: the browser gets its address and HTTP port, nothing more.
        Select(m, "Yard camera");
        m.OnCommand(DeviceMng::kWebConfig);
    });
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].message.toStdString());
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

    // Watching: a double-click on a DVR channel plays it in the selected window.
    QTreeWidgetItem* dvrItem = ItemNamed(*g_pDeviceTree, "Door DVR");
    ASSERT_TRUE(dvrItem && dvrItem->childCount() == 4);
    CIDevice* dvrChannel = TBaseTree::ItemObject(dvrItem->child(0));
    ASSERT_TRUE(dvrChannel);
    Grid().SelectWnd(0);
    g_pDeviceTree->OnDblClickItem(dvrChannel);
    QApplication::processEvents();
    CVideoPViewDlg* window0 = Grid().GetWnd(0);
    ASSERT_EQ(window0->CurrentChannel(), dvrChannel);
    EXPECT_TRUE(FramesArrive(window0));

    // Renames: the area in the manager, the DVR and its channel on their pages.
    InManager([&](TDeviceMngDlg& m) {
        Select(m, "Gate");
        areaName = "North gate";
        m.OnCommand(DeviceMng::kModify);
        Select(m, "Door DVR");
        m.DevicePage()->Controls().name->setText("Gate DVR");
        EXPECT_TRUE(m.DevicePage()->SaveDevice());
        QTreeWidgetItem* dvrItem = ItemNamed(*m.Tree(), "Gate DVR");
        ASSERT_TRUE(dvrItem);
        m.Tree()->setCurrentItem(dvrItem->child(0));
        m.Tree()->OnClickItem(TBaseTree::ItemObject(dvrItem->child(0)));
        m.ChannelPage()->Controls().name->setText("Front door");
        EXPECT_TRUE(m.ChannelPage()->OnModify());
        for (const char* name : {"North gate", "Gate DVR", "Front door"}) {
            EXPECT_TRUE(ItemNamed(*m.Tree(), name)) << name;
            EXPECT_TRUE(ItemNamed(*g_pDeviceTree, name)) << name;
        }
    });
    EXPECT_EQ(window0->TitleText(), "Gate DVR-Front door");
    EXPECT_EQ(window0->CurrentChannel(), dvrChannel);

    // The camera plays in window 1, the DVR channel records in window 0.
    QTreeWidgetItem* cameraItem = ItemNamed(*g_pDeviceTree, "Yard camera");
    ASSERT_TRUE(cameraItem && cameraItem->childCount() == 1);
    CIDevice* cameraChannel = TBaseTree::ItemObject(cameraItem->child(0));
    CVideoPViewDlg* window1 = Grid().GetWnd(1);
    ASSERT_EQ(window1->PlayChannel(cameraChannel), 1);
    EXPECT_TRUE(FramesArrive(window1));
    window0->ToggleRecord();
    ASSERT_TRUE(WaitFor([&] { return dvrChannel->IsRecording() != 0; }));
    const QString recordFile = dvrChannel->GetRecordFileName();
    ASSERT_FALSE(recordFile.isEmpty());
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(recordFile).size() > 20000; }, 15000));

    // Deleting the playing camera, then the area of the recording DVR (each confirmed).
    const int dvrId = dvrChannel->GetParent()->GetID();
    InManager([&](TDeviceMngDlg& m) {
        Select(m, "Yard camera");
        m.OnCommand(DeviceMng::kDeleteDevice);
        Select(m, "North gate");
        m.OnCommand(DeviceMng::kDeleteArea);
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
    previousRunner = SetTreeDialogRunner([this](QDialog& dialog) { return Answer(dialog); });
    InManager([&](TDeviceMngDlg& m) {
        areaName = "Load";
        m.OnCommand(DeviceMng::kAddArea);
    });

    constexpr int kDevices = 50;
    for (int i = 0; i < kDevices; ++i) {
        const int side = i % 2;
        // The maker's private model: its alarms come over its event channel.
        device = {4, -1, media[side].port(), sim.httpPort(simName[side]), 1, QStringLiteral("Load %1").arg(i), "admin",
                  "secret"};
        InManager([&](TDeviceMngDlg& m) {
            Select(m, "Load");
            m.OnCommand(DeviceMng::kManualAdd);
            if (i > 0) {  // the device of the round before, still playing in the other window
                Select(m, QStringLiteral("Load %1").arg(i - 1));
                m.OnCommand(DeviceMng::kDeleteDevice);
            }
        });
        QTreeWidgetItem* item = ItemNamed(*g_pDeviceTree, QStringLiteral("Load %1").arg(i));
        ASSERT_TRUE(item && item->childCount() == 1) << i;
        CVideoPViewDlg* window = Grid().GetWnd(side);
        ASSERT_EQ(window->PlayChannel(TBaseTree::ItemObject(item->child(0))), 1) << i;
        sim.get(simName[side], QStringLiteral("/sim/alarm?ch=1&kind=motion&on=1"));
        if (i % 10 == 0) EXPECT_TRUE(FramesArrive(window)) << i;
        sim.get(simName[side], QStringLiteral("/sim/alarm?ch=1&kind=motion&on=0"));
        QApplication::processEvents();
        EXPECT_EQ(Grid().GetWnd(1 - side)->IsPlaying(), 0) << i;
    }
    InManager([&](TDeviceMngDlg& m) {
        Select(m, QStringLiteral("Load %1").arg(kDevices - 1));
        m.OnCommand(DeviceMng::kDeleteDevice);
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
    previousRunner = SetTreeDialogRunner([this](QDialog& dialog) { return Answer(dialog); });

    const QString camera = QStringLiteral("IPC_127.0.0.2_%1").arg(cameraMedia.port());
    const QString nvr = QStringLiteral("NVR_127.0.0.3_%1").arg(sim.httpPort("nvr"));
    QStringList found;
    InManager([&](TDeviceMngDlg& m) {
        areaName = "Site";
        m.OnCommand(DeviceMng::kAddArea);
        SearchLan(m, "Site", [&](TServerScanfDlg& search) {
            found = SearchedRows(search, 2);
            for (int i = 0; i < search.List()->topLevelItemCount(); ++i)
                search.List()->topLevelItem(i)->setCheckState(0, Qt::Checked);
            search.AddButton()->click();
        });
        for (const QString& name : {camera, nvr}) {
            EXPECT_TRUE(ItemNamed(*m.Tree(), name)) << name.toStdString();
            EXPECT_TRUE(ItemNamed(*g_pDeviceTree, name)) << name.toStdString();
        }
    });
    EXPECT_EQ(found, QStringList({"127.0.0.2 not ticked", "127.0.0.3 not ticked"}));
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].message.toStdString());
    EXPECT_EQ(Rows("DevMng"), 2);
    EXPECT_EQ(Rows("ChannelMng"), 5);
    QTreeWidgetItem* nvrItem = ItemNamed(*g_pDeviceTree, nvr);
    ASSERT_TRUE(nvrItem);
    EXPECT_EQ(nvrItem->childCount(), 4);

    // Each request went once to the responder, from the one configured address.
    const QJsonArray requests = QJsonDocument::fromJson(sim.get("cam", "/sim/lan/requests?clear=1")).array();
    EXPECT_EQ(requests.size(), 3);
    for (const QJsonValue& request : requests)
        EXPECT_EQ(request.toObject().value("sender").toString(), QStringLiteral("127.0.0.1"));

    // The found camera plays: its address and RTSP port came from its answer.
    QTreeWidgetItem* cameraItem = ItemNamed(*g_pDeviceTree, camera);
    ASSERT_TRUE(cameraItem && cameraItem->childCount() == 1);
    CIDevice* cameraChannel = TBaseTree::ItemObject(cameraItem->child(0));
    ASSERT_TRUE(cameraChannel);
    Grid().SelectWnd(0);
    g_pDeviceTree->OnDblClickItem(cameraChannel);
    QApplication::processEvents();
    CVideoPViewDlg* window = Grid().GetWnd(0);
    ASSERT_EQ(window->CurrentChannel(), cameraChannel);
    EXPECT_TRUE(FramesArrive(window));

    // A new search shows both as configured.
    QStringList again;
    InManager([&](TDeviceMngDlg& m) {
        SearchLan(m, "Site", [&](TServerScanfDlg& search) {
            again = SearchedRows(search, 2);
            search.reject();
        });
    });
    EXPECT_EQ(again, QStringList({"127.0.0.2 ticked", "127.0.0.3 ticked"}));
    EXPECT_EQ(Rows("DevMng"), 2);
}
