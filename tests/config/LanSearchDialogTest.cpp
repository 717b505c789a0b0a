// The LAN search dialog against a real simulated responder on loopback, with two local addresses
// (127.0.0.1 and 127.0.0.2) standing for two network adapters, and a real configuration database
// and trees for the add step.
#include "PageTestSupport.h"

#include "Style/CSortListCtrl.h"
#include "common/OpenDescriptors.h"
#include "common/SimDeviceProcess.h"
#include "common/WaitFor.h"
#include "SimLanReply.h"
#include "common/TempDir.h"
#include "config/DefaultDeviceLogin.h"
#include "config/TAddServerDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/TServerScanfDlg.h"
#include "foundation/DbTransaction.h"
#include "platform/RegistryFile.h"
#include "trees/DialogSeams.h"
#include "trees/TConfigTree.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace {

constexpr uint32_t kLoopback1 = 0x7F000001u, kLoopback2 = 0x7F000002u;

// A test starts the simulator, opens the dialog on its port, then searches. StartDevices does the
// first two with a camera and an NVR; tests that need other devices call sim.start and OpenDialog
// themselves. Tests find a row by its address, as replies may arrive in any order.
class LanSearchDialog : public PageTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use configTree
    // and annex without checking them again.
    void SetUp() override {
        PageTest::SetUp();
        configTree = new TConfigTree(&window);
        ASSERT_TRUE(configTree->InitTree());
        annex = AreaById(ids.annex);
        ASSERT_NE(annex, nullptr);
        // The current tree item decides where added devices go: the add test expects the NVR's
        // AreaID and its tree node under this area.
        configTree->setCurrentItem(configTree->ItemOf(annex));
    }
    // The dialog goes first because it was built on configTree, and while the simulator it talks
    // to still runs. Without the reset, the unique_ptr would keep it until the fixture is
    // destroyed, after the base class has torn down. Both steps also run when a test has already
    // done them itself.
    void TearDown() override {
        dialog.reset();
        sim.stop();
        PageTest::TearDown();
    }
    // The camera answers in forms A and C from 127.0.0.2, the NVR in form C (class 700) from 127.0.0.3.
    void StartDevices(QStringList extra = {}) {
        QStringList devices{QStringLiteral("name=cam,lan=AC,lanip=127.0.0.2,lanmodel=0"),
                            QStringLiteral("name=nvr,kind=nvr,channels=4,lan=C,lanip=127.0.0.3,lanclass=700")};
        // The simulator must be running before OpenDialog, which reads its LAN port. Extra devices
        // come on top of these two, so expected row counts start at 2; the screenshot test adds
        // one and waits for 3.
        ASSERT_TRUE(sim.start(devices + extra)) << qPrintable(sim.errorString());
        OpenDialog();
    }
    void OpenDialog() {
        LanSearchSetting setting;
        setting.destination = kLoopback1;
        setting.port = sim.lanPort();
        setting.localAddresses = {kLoopback1, kLoopback2};
        dialog = std::make_unique<TServerScanfDlg>(configTree, setting);
        dialog->show();
    }
    CSortListCtrl* List() { return dialog->List(); }
    int RowCount() { return List()->topLevelItemCount(); }
    QString Cell(int row, int column) { return List()->topLevelItem(row)->text(column); }
    // Looks the address up in column 3 and gives the first matching row, or -1. Tick passes the
    // result straight on to topLevelItem, so an address must be known to be listed before it is
    // ticked.
    int RowOf(const QString& address) {
        for (int i = 0; i < RowCount(); ++i)
            if (Cell(i, 3) == address) return i;
        return -1;
    }
    void Tick(const QString& address) { List()->topLevelItem(RowOf(address))->setCheckState(0, Qt::Checked); }
    // Returns as soon as at least the wanted number of rows is there, or false after ten seconds.
    // It does not prove that no more will come, so a test that checks an exact count calls Settle
    // in between.
    bool Search(int rows) {
        dialog->SearchButton()->click();
        return WaitFor([&] { return RowCount() >= rows; }, 10000);
    }
    // Replies still on their way after the wanted rows came must not add rows: let them arrive.
    void Settle() { WaitFor([] { return false; }, 400); }
    // The simulator keeps one request log, read here through the camera. With clear set, the log
    // starts afresh after this reading, so a later search can be counted on its own. A reply that
    // is not JSON gives an empty array.
    QJsonArray Requests(bool clear = false) {
        return QJsonDocument::fromJson(sim.get("cam", clear ? "/sim/lan/requests?clear=1" : "/sim/lan/requests")).array();
    }
    QString Port(const char* device) { return QString::number(sim.httpPort(QLatin1String(device))); }
    int Rows(const char* table) { return GetTableRowCount(QLatin1String(table)); }
    // Gives -1 both when no row has the address and when the query does not open; the refused
    // device at the end of the file is checked by that value.
    int DevIdAt(const char* address) {
        Recordset rows = OpenRecordset(QStringLiteral("select DevID from DevMng where DevIP = ?"), {QLatin1String(address)});
        return rows.IsOpen() && !rows.IsEOF() ? VariantToInt(rows.Field("DevID")) : -1;
    }

    SimDeviceProcess sim;
    // Not owned here: the tree is a child of window, and annex comes from AreaById. The dialog is
    // the one held by this fixture, which is why TearDown has to release it.
    TConfigTree* configTree = nullptr;
    CIDevice* annex = nullptr;
    std::unique_ptr<TServerScanfDlg> dialog;
};

}  // namespace

TEST_F(LanSearchDialog, SearchesFromEachAddressAndReusesItsSockets) {
    StartDevices();
    // The thread runs from the time the dialog is opened, before any search; the empty request log
    // below shows that it sends nothing by itself.
    ASSERT_TRUE(dialog->ThreadRunning());
    Settle();
    EXPECT_TRUE(Requests().isEmpty()) << "opening sends nothing";
    ASSERT_TRUE(Search(2));
    Settle();
    EXPECT_EQ(RowCount(), 2) << "a device answering in forms A and C, on two sockets, is one row";
    // Two local addresses times the three request forms A, B and C make 6. The log is cleared with
    // this reading, so the second search must again show 6 and not 12.
    const QJsonArray sent = Requests(true);
    ASSERT_EQ(sent.size(), 6);
    QStringList seen;
    for (const QJsonValue& value : sent) {
        const QJsonObject request = value.toObject();
        const QString source = request.value("source").toString();
        seen << request.value("form").toString() + " " + request.value("sender").toString() + " " + source.section(':', 0, 0);
    }
    // Compared unsorted, so the order counts too: all three forms from the first address, then all
    // three from the second. The sender written in the request must equal the address the datagram
    // really came from.
    EXPECT_EQ(seen, QStringList({"A 127.0.0.1 127.0.0.1", "B 127.0.0.1 127.0.0.1", "C 127.0.0.1 127.0.0.1",
                                 "A 127.0.0.2 127.0.0.2", "B 127.0.0.2 127.0.0.2", "C 127.0.0.2 127.0.0.2"}));
    const int camera = RowOf("127.0.0.2"), nvr = RowOf("127.0.0.3");
    ASSERT_GE(camera, 0);
    ASSERT_GE(nvr, 0);
    EXPECT_EQ(Cell(camera, 1), "VCAMS-1100") << "form A was taken first";
    EXPECT_EQ(Cell(nvr, 1), "PRIVATE_NEW");
    EXPECT_EQ(Cell(nvr, 4), Port("nvr"));
    EXPECT_EQ(Cell(nvr, 7), "4");
    // The row's item data carries the class from the form C reply, the 700 given to the simulated
    // NVR.
    EXPECT_EQ(List()->GetItemData(nvr), 700u);

    const std::vector<uint16_t> ports = dialog->SocketPorts();
    ASSERT_EQ(ports.size(), 2u);
    List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(Search(2));
    Settle();
    EXPECT_EQ(RowCount(), 2) << "the list is emptied first";
    EXPECT_EQ(dialog->SocketPorts(), ports) << "the second search reuses the sockets";
    EXPECT_EQ(Requests().size(), 6);
    for (const QJsonValue& value : Requests()) {
        const uint16_t port = value.toObject().value("source").toString().section(':', 1).toUShort();
        EXPECT_NE(std::find(ports.begin(), ports.end(), port), ports.end());
    }
}

TEST_F(LanSearchDialog, BrokenDatagramsGiveTheirRowOrNoneAndTheSocketsKeepServing) {
    StartDevices();
    // All cases run on the same dialog, so a socket or thread that gave up on one broken datagram
    // would fail the cases after it.
    struct Case {
        const char* fault;
        int rows;             // besides the camera and the NVR
        const char* devicePort;  // of the fault's row, when it has one
    } cases[] = {{"class600", 0, nullptr}, {"short", 0, nullptr},    {"oversized", 0, nullptr},
                 {"badaddress", 0, nullptr}, {"nonul", 1, nullptr}, {"highport", 1, "-2147483647"}};
    for (const Case& c : cases) {
        ASSERT_FALSE(sim.get("cam", QStringLiteral("/sim/lan?fault=%1").arg(QLatin1String(c.fault))).isEmpty());
        // With rows at 0 this wait ends on the two good devices alone; the Settle that follows
        // gives a wrongly accepted row time to appear before the exact count.
        ASSERT_TRUE(Search(2 + c.rows)) << c.fault;
        Settle();
        EXPECT_EQ(RowCount(), 2 + c.rows) << c.fault;
        EXPECT_GE(RowOf("127.0.0.2"), 0) << c.fault;
        EXPECT_GE(RowOf("127.0.0.3"), 0) << c.fault;
        if (c.devicePort) {
            EXPECT_EQ(Cell(RowOf("127.0.0.250"), 5), QLatin1String(c.devicePort)) << c.fault;
        }
        EXPECT_EQ(dialog->SocketPorts().size(), 2u) << c.fault;
    }
}

TEST_F(LanSearchDialog, ConfiguredDevicesShowTicked) {
    StartDevices();
    // The row is inserted after the dialog has opened and before the search, so the tick cannot
    // come from a list read at opening. Its nType is 4 although adding this NVR would store 1, so
    // the type does not prevent the match.
    InsertRow("insert into DevMng (AreaID, nType, ServerName, DevIP, DevPort) values (?,?,?,?,?)",
              {ids.annex, 4, "Known", "127.0.0.3", Port("nvr")});
    ASSERT_TRUE(Search(2));
    EXPECT_EQ(List()->topLevelItem(RowOf("127.0.0.3"))->checkState(0), Qt::Checked);
    EXPECT_EQ(List()->topLevelItem(RowOf("127.0.0.2"))->checkState(0), Qt::Unchecked);
}

TEST_F(LanSearchDialog, AddingStoresAndRegistersTickedDevices) {
    StartDevices();
    ASSERT_TRUE(Search(2));
    Settle();
    // With nothing ticked, Add tells the operator and leaves the dialog open. Its message stays in
    // boxes, which is why the list is cleared before the last add below.
    dialog->AddButton()->click();
    EXPECT_EQ(boxes, QStringList{GetLangText(11050)}) << "nothing ticked";
    EXPECT_TRUE(dialog->isVisible());
    const int channels = Rows("ChannelMng");
    Tick("127.0.0.2");
    Tick("127.0.0.3");
    dialog->AddButton()->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->ThreadRunning());
    EXPECT_TRUE(dialog->SocketPorts().empty());
    // One channel for the camera and four for the NVR.
    EXPECT_EQ(Rows("ChannelMng"), channels + 5);

    const int camId = DevIdAt("127.0.0.2"), nvrId = DevIdAt("127.0.0.3");
    // Entries without a value are skipped by the loop. The name and the area depend on the run, on
    // the simulator's port and the area's id, and are compared on their own after it.
    struct Expect {
        int devId;
        const char *column, *value;
    } expects[] = {{camId, "ServerName", nullptr}, {camId, "nType", "4"},        {camId, "DevModel", "0"},
                   {camId, "ScheduleID", "1"},     {camId, "LoginName", "admin"}, {camId, "LoginPsw", "80697"},
                   {nvrId, "nType", "1"},          {nvrId, "DevModel", "3"},      {nvrId, "ChannelNum", "4"},
                   {nvrId, "BackPort", "5000"},    {nvrId, "AreaID", nullptr}};
    for (const Expect& e : expects) {
        if (!e.value) continue;
        EXPECT_EQ(Field("DevMng", e.column, "DevID", e.devId), QLatin1String(e.value)) << e.column;
    }
    EXPECT_EQ(Field("DevMng", "ServerName", "DevID", camId), "IPC_127.0.0.2_" + Port("cam"));
    EXPECT_EQ(Field("DevMng", "AreaID", "DevID", nvrId), QString::number(ids.annex));
    EXPECT_EQ(Field("ChannelMng", "ChName", "DevID", nvrId), GetLangText(10064) + "01");
    EXPECT_EQ(Field("ChannelMng", "StreamType", "DevID", nvrId), "1");
    EXPECT_EQ(Field("ChannelMng", "ChnLinkType", "DevID", camId), "3");

    CIDevice* nvr = Device(nvrId);
    ASSERT_NE(nvr, nullptr);
    // The key is the device type and the DevID joined by an underscore: an NVR (type 1) stored as
    // 12 has "1_12", a camera (type 4) stored as 11 has "4_11".
    EXPECT_EQ(QString::fromLatin1(nvr->GetTreeKey()), QStringLiteral("1_%1").arg(nvrId));
    ASSERT_NE(Device(camId), nullptr);
    EXPECT_EQ(QString::fromLatin1(Device(camId)->GetTreeKey()), QStringLiteral("4_%1").arg(camId));
    // The tree was filled in SetUp, before these devices existed, and the test does not refill it.
    // Finding the node therefore shows that adding put it there, under the selected area and with
    // one child for each of the four channels.
    QTreeWidgetItem* item = configTree->FindItemByGuid(configTree->invisibleRootItem(), nvr->GetTreeKey());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), configTree->ItemOf(annex));
    EXPECT_EQ(item->childCount(), 4);

    // A new search shows both ticked, as configured; adding them again adds nothing and says so.
    OpenDialog();
    ASSERT_TRUE(Search(2));
    EXPECT_EQ(List()->topLevelItem(RowOf("127.0.0.2"))->checkState(0), Qt::Checked);
    EXPECT_EQ(List()->topLevelItem(RowOf("127.0.0.3"))->checkState(0), Qt::Checked);
    boxes.clear();
    const int devices = Rows("DevMng");
    dialog->AddButton()->click();
    EXPECT_EQ(boxes, QStringList{GetLangText(12492).replace("%d", "2")});
    EXPECT_EQ(Rows("DevMng"), devices);
}

TEST_F(LanSearchDialog, ChannelLimitStopsBeforeTheRowThatBreaksIt) {
    ASSERT_TRUE(sim.start({QStringLiteral("name=nvr10,kind=nvr,channels=10,lan=C,lanip=127.0.0.5,lanclass=700"),
                           QStringLiteral("name=nvr16,kind=nvr,channels=16,lan=C,lanip=127.0.0.6,lanclass=700")}));
    OpenDialog();
    {
        // One transaction around the whole fill, so that the hundreds of inserts are not committed
        // one by one. The loop starts from the rows already present and so ends at exactly 350
        // whatever the base data holds.
        DbTransaction fill(Database::Shared());
        for (int i = Rows("ChannelMng"); i < 350; ++i)
            ExecuteInsert(QStringLiteral("insert into ChannelMng (DevID, ChNo, ChName) values (999, ?, 'x')"), {i});
        ASSERT_TRUE(fill.Commit());
    }
    ASSERT_EQ(Rows("ChannelMng"), 350);
    ASSERT_TRUE(Search(2));
    Settle();
    Tick("127.0.0.5");
    Tick("127.0.0.6");
    // The order decides the result. Ten channels first give 350 + 10 = 360, which is allowed, and
    // sixteen more would give 376, so the add stops there. With the sixteen-channel device first,
    // 366 would already be too many.
    List()->sortItems(3, Qt::AscendingOrder);  // the ten-channel device first
    dialog->AddButton()->click();
    EXPECT_EQ(boxes, QStringList{GetLangText(11038)});
    EXPECT_EQ(Rows("ChannelMng"), 360) << "360 in all are allowed";
    EXPECT_TRUE(TAddServerDlg::IsDeviceAddressUsed("127.0.0.5", Port("nvr10")));
    EXPECT_FALSE(TAddServerDlg::IsDeviceAddressUsed("127.0.0.6", Port("nvr16")));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->ThreadRunning()) << "the dialog stays open and searching";
}

TEST_F(LanSearchDialog, ARefusedDeviceRowLeavesNothingOfThatRow) {
    StartDevices();
    // The trigger makes the database refuse the camera's row and no other, so the failure comes in
    // the middle of an add in which the NVR must still succeed. The refusal is expected once in
    // errors and once in the closing message's count.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("create trigger refuse_camera before insert on DevMng when new.DevIP = '127.0.0.2' "
                                          "begin select raise(abort, 'attempt to write a readonly database'); end")));
    ASSERT_TRUE(Search(2));
    Settle();
    Tick("127.0.0.2");
    Tick("127.0.0.3");
    const int channels = Rows("ChannelMng");
    dialog->AddButton()->click();
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(boxes, QStringList{GetLangText(11974).replace("%d", "1")});
    EXPECT_FALSE(TAddServerDlg::IsDeviceAddressUsed("127.0.0.2", Port("cam")));
    EXPECT_TRUE(TAddServerDlg::IsDeviceAddressUsed("127.0.0.3", Port("nvr")));
    EXPECT_EQ(Rows("ChannelMng"), channels + 4) << "only the NVR's channels";
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(LanSearchDialog, EscapeWithQueuedRepliesFreesThemAndClosesEverySocket) {
    const int descriptorsBefore = OpenDescriptors();
    StartDevices();
    // Taken with the dialog open but before its first search, so it includes all that the dialog
    // holds without search sockets. After Escape the count must return to exactly this number.
    const int withSimulator = OpenDescriptors();
    ASSERT_FALSE(sim.get("cam", "/sim/lan?fault=flood&count=300").isEmpty());
    dialog->SearchButton()->click();
    // The UI thread does not take replies meanwhile, so they wait in the queues.
    for (int waited = 0; dialog->QueuedReplies() < 100 && waited < 10000; waited += 20) QThread::msleep(20);
    // The wait above sleeps instead of calling WaitFor, because running the event loop would let
    // the dialog empty its queues. Without replies still queued at this point, the checks after
    // Escape would prove nothing.
    ASSERT_GE(dialog->QueuedReplies(), 100);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key directly, within this call, so no other event gets the chance to
    // take the queued replies before the dialog closes.
    QCoreApplication::sendEvent(dialog.get(), &escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(dialog->QueuedReplies(), 0);
    EXPECT_TRUE(dialog->SocketPorts().empty());
    EXPECT_FALSE(dialog->ThreadRunning());
    EXPECT_EQ(OpenDescriptors(), withSimulator) << "no search socket stays open";
    dialog.reset();
    sim.stop();
    EXPECT_LE(OpenDescriptors(), descriptorsBefore + 1);
}

TEST_F(LanSearchDialog, ABurstListsEachAddressOnce) {
    StartDevices();
    ASSERT_FALSE(sim.get("cam", "/sim/lan?fault=flood&count=1000").isEmpty());
    // 1,000 addresses and 300 replies from one, on both sockets, besides the two devices.
    ASSERT_TRUE(Search(1003));
    Settle();
    // 1,000 addresses, one more for the 300 repeated replies, and the two devices: 1003.
    EXPECT_EQ(RowCount(), 1003);
    QSet<QString> addresses;
    for (int i = 0; i < RowCount(); ++i) addresses.insert(Cell(i, 3));
    EXPECT_EQ(addresses.size(), RowCount());
    // The first column numbers the rows from 1, so the last row's number equals the count; a
    // number used up by a dropped duplicate would make it higher.
    EXPECT_EQ(Cell(RowCount() - 1, 0), "1003");
}

TEST_F(LanSearchDialog, Screenshot) {
    // The extra device answers in form B, which the standard two do not use, so the picture shows
    // rows from all three forms.
    StartDevices({QStringLiteral("name=old,kind=nvr,channels=16,lan=B,lanip=127.0.0.4,lankind=QM_NVR,lanflag=1")});
    ASSERT_TRUE(Search(3));
    Settle();
    Tick("127.0.0.3");
    const QString folder = QStringLiteral(VANTREL_BINARY_DIR "/screenshots/");
    QDir().mkpath(folder);
    // The picture is for people to look at: the test checks that it was saved and compares it with
    // nothing.
    EXPECT_TRUE(dialog->grab().save(folder + QStringLiteral("LanSearchDialog.png")));
}

TEST_F(LanSearchDialog, TheDeviceManagersSearchCommandOpensItForTheSelectedArea) {
    InstallConfigTreeDialogs();
    TServerScanfDlg* opened = nullptr;
    bool addOffered = false;
    // The runner stands in for the modal loop, which would block the test. The Add button is
    // examined inside the callback, while the dialog surely exists; afterwards the pointer is
    // compared with null and not followed.
    const TreeDialogRunner previous = SetTreeDialogRunner([&](QDialog& shown) {
        opened = qobject_cast<TServerScanfDlg*>(&shown);
        addOffered = opened && opened->AddButton()->isEnabled();
        return int(QDialog::Rejected);
    });
    TDeviceMngDlg manager(&window);
    // The area is selected in the manager's own tree, not in the fixture's configTree, since the
    // command acts on the manager.
    manager.Tree()->setCurrentItem(manager.Tree()->ItemOf(AreaById(ids.annex)));
    manager.OnCommand(DeviceMng::kAutoSearch);
    // Restored before the assertions: the runner refers to local variables of this test, and a
    // fatal assertion placed earlier would leave it installed after they are gone.
    SetTreeDialogRunner(previous);
    ResetConfigTreeDialogs();
    ASSERT_NE(opened, nullptr);
    EXPECT_TRUE(addOffered);
}

TEST(LanSearchSettingFile, DestinationAndLocalAddresses) {
    TempDir dir;
    struct Case {
        const char* values;
        uint32_t destination;
        uint16_t port;
        QList<uint32_t> locals;
    } cases[] = {
        {"", 0xFFFFFFFFu, 6789, {}},
        {"Destination=127.0.0.1:16789\nLocalAddresses=127.0.0.1, 127.0.0.2\n", kLoopback1, 16789, {kLoopback1, kLoopback2}},
        {"Destination=host:80\nLocalAddresses=x,127.0.0.2\n", 0xFFFFFFFFu, 6789, {kLoopback2}},
        {"Destination=10.0.0.1:70000\n", 0xFFFFFFFFu, 6789, {}},
    };
    for (const Case& c : cases) {
        QFile file(dir.file("Registry.ini"));
        // Truncated for each case, so that a value from the case before cannot remain in the file.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[HKEY_LOCAL_MACHINE\\Software\\Dalvenor\\Surveillance client\\LanSearch]\n");
        file.write(c.values);
        file.close();
        const LanSearchSetting setting = LanSearchSetting::Load(file.fileName());
        EXPECT_EQ(setting.destination, c.destination) << c.values;
        EXPECT_EQ(setting.port, c.port) << c.values;
        EXPECT_EQ(setting.localAddresses, c.locals) << c.values;
    }
    // Named addresses are searched from as named, in their order; loopback ones leave the interface
    // to the system.
    LanSearchSetting named;
    named.localAddresses = {kLoopback1, kLoopback2};
    const QList<LocalAddress> addresses = named.SearchAddresses();
    ASSERT_EQ(addresses.size(), 2);
    EXPECT_EQ(addresses[0], (LocalAddress{kLoopback1, 0}));
    EXPECT_EQ(addresses[1], (LocalAddress{kLoopback2, 0}));
}

// Ticked with the keyboard and added with the mouse: a row that makes no device is told, the
// others are added with the LAN login of the settings file.
TEST_F(LanSearchDialog, RowsThatCannotBeAddedAreToldAndTheLanLoginIsASetting) {
    // Written before the dialog is opened, so that the login is in place whenever the dialog reads
    // it. The test that adds devices without this section gets the default login instead.
    RegistryFile registry(programDir.file("Registry.ini"));
    ASSERT_TRUE(registry.WriteString(kLanDeviceLoginKey, QStringLiteral("UserName"), QStringLiteral("viewer")));
    ASSERT_TRUE(registry.WriteString(kLanDeviceLoginKey, QStringLiteral("Password"), QStringLiteral("from the settings")));
    StartDevices({QStringLiteral("name=odd,lan=A,lanip=127.0.0.4,lanmodel=500")});  // a kind no device has
    ASSERT_TRUE(Search(3));
    Settle();
    // One row that can be added and one that cannot; the NVR stays unticked. The closing message
    // must therefore count exactly one refusal, and the dialog is still accepted.
    for (const char* address : {"127.0.0.2", "127.0.0.4"}) {
        QTreeWidgetItem* item = List()->topLevelItem(RowOf(address));
        List()->scrollToItem(item);
        // A click in the first column (the one with the check box) makes the row current; Space ticks it.
        const int x = List()->header()->sectionViewportPosition(0) + List()->header()->sectionSize(0) / 2;
        // The position is worked out in viewport coordinates from the header and the item's
        // rectangle, which is why the item is scrolled into view first.
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, QPoint(x, List()->visualItemRect(item).center().y()));
        QTest::keyClick(List(), Qt::Key_Space);
        ASSERT_EQ(item->checkState(0), Qt::Checked) << address;
    }
    boxes.clear();
    QTest::mouseClick(dialog->AddButton(), Qt::LeftButton);
    EXPECT_EQ(boxes, QStringList{GetLangText(11974).replace("%d", "1")});
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    const int camId = DevIdAt("127.0.0.2");
    EXPECT_EQ(Field("DevMng", "LoginName", "DevID", camId), "viewer");
    EXPECT_EQ(Field("DevMng", "LoginPsw", "DevID", camId), "from the settings");
    EXPECT_EQ(DevIdAt("127.0.0.4"), -1);
}

// More distinct addresses than the list holds, sent as fast as loopback takes them: the list
// stops at its bound, the queues stay within theirs, and the dialog still answers the operator.
TEST_F(LanSearchDialog, AFloodOfAddressesStopsAtTheListsBound) {
    ASSERT_TRUE(sim.start({QStringLiteral("name=cam,lan=A,lanip=127.0.0.2")})) << qPrintable(sim.errorString());
    OpenDialog();
    ASSERT_TRUE(Search(1));
    const int rowsBefore = RowCount();
    // Datagrams may be lost when a socket's buffer is full, so more are sent than needed. With the
    // camera's row already there, kMaxRows - 1 new addresses must arrive, which leaves room to
    // lose 1,001.
    const int flood = TServerScanfDlg::kMaxRows + 1000;
    const uint16_t port = dialog->SocketPorts().at(0);
    // The thread gets copies of two numbers and does not touch the dialog, which belongs to the UI
    // thread.
    std::thread sender([flood, port] {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        SimLanAnswer answer;
        answer.devicePort = 8000;
        for (int i = 0; i < flood; ++i) {
            answer.address = QStringLiteral("10.8.%1.%2").arg(i / 250).arg(i % 250 + 1);
            const QByteArray datagram = EncodeLanReply(answer);
            // A short pause before each group of 32 gives the receiving side a chance to empty its
            // socket buffer.
            if (i % 32 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            ::sendto(s, datagram.constData(), size_t(datagram.size()), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
        ::close(s);
    });
    int mostQueued = 0;
    // The queue length is sampled at each poll, so mostQueued is the highest value seen and not
    // necessarily the true peak.
    const bool filled = WaitFor([&] {
        mostQueued = std::max(mostQueued, dialog->QueuedReplies());
        return RowCount() >= TServerScanfDlg::kMaxRows;
    }, 30000);
    // Joined before any check that follows: destroying a std::thread that is still joinable ends
    // the whole program. It also means that the complete flood has been sent when the final row
    // count is taken.
    sender.join();
    Settle();
    EXPECT_TRUE(filled) << RowCount() << " rows of " << flood + rowsBefore;
    EXPECT_EQ(RowCount(), TServerScanfDlg::kMaxRows);
    EXPECT_LE(mostQueued, 3 * TServerScanfDlg::kMaxQueuedReplies);
    // Still the operator's: Escape ends the dialog and the search.
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(dialog->ThreadRunning());
}
