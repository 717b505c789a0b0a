// The add-device dialog as the operator uses it, against a real configuration database: what it
// proposes, the ordered checks of OK, the rows each device type writes, and the objects that
// appear in the registry and both trees at once.
#include "PageTestSupport.h"

#include "config/AddDeviceRules.h"
#include "config/DefaultDeviceLogin.h"
#include "config/TAddServerDlg.h"
#include "foundation/DbTransaction.h"
#include "platform/RegistryFile.h"
#include "trees/TConfigTree.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <functional>

namespace {

// Drives the add-device dialog against the stored configuration and reads back what it did. SetUp
// builds a configuration tree, selects the annex area in it and gives the dialog that area and
// tree before OnInitDialog. A test then types into the widgets that Controls() hands out,
// confirms, and compares the dialog's result, the recorded message boxes, the table rows and the
// objects in both trees. The database already holds devices and channels, so tests compare row
// counts with a count taken earlier or look at the newest device.
class AddDeviceDialog : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        configTree = new TConfigTree(&window);
        ASSERT_TRUE(configTree->InitTree());
        annex = AreaById(ids.annex);
        ASSERT_NE(annex, nullptr);
        // The annex is made the selected item because a new device is expected to appear under the
        // selected area's item in this tree.
        configTree->setCurrentItem(configTree->ItemOf(annex));
        dialog = std::make_unique<TAddServerDlg>(&window);
        // Area and tree are set before OnInitDialog; the opening test then expects the area's name
        // in its field.
        dialog->m_areaId = ids.annex;
        dialog->m_areaName = "Annex";
        dialog->m_configTree = configTree;
        dialog->OnInitDialog();
    }
    const TAddServerDlg::Fields& F() { return dialog->Controls(); }
    // A device that passes every check: a camera at a free address.
    void TypeValidDevice(const QString& name = "Yard", const QString& address = "10.1.1.5") {
        // Name and address are the entries typed here. Type, ports, count and login stay as the
        // dialog holds them, so a test that picks another type first keeps that type's proposed
        // count.
        F().name->setText(name);
        F().address->setText(address);
    }
    int Rows(const char* table) { return GetTableRowCount(QLatin1String(table)); }
    QStringList ChannelColumn(int devId, const char* column) {
        QStringList values;
        // The column name is pasted into the SQL text and must be a plain column name; the device
        // number is bound. The order by ChannelID lets callers compare the list position by
        // position.
        Recordset rows = OpenRecordset(QStringLiteral("select %1 from ChannelMng where DevID = ? order by ChannelID")
                                           .arg(QLatin1String(column)), {devId});
        // A recordset that did not open ends the loop at once, so the list is then empty, as for a
        // device without channels.
        for (; rows.IsOpen() && !rows.IsEOF(); rows.MoveNext()) values << VariantToString(rows.Field(column));
        return values;
    }
    // Meant to be read right after an accepted OnConfirm, while the device just stored is still
    // the last row.
    int NewestDevId() { return GetLastRowField(QStringLiteral("DevMng"), QStringLiteral("DevID")); }
    QString DevColumn(int devId, const char* column) { return Field("DevMng", column, "DevID", devId); }

    // Created with the window as its parent, so the fixture holds a plain pointer and does not
    // delete it.
    TConfigTree* configTree = nullptr;
    CIDevice* annex = nullptr;
    // The dialog also has the window as parent. As a member of the derived fixture it is destroyed
    // before the members of PageTest, and a QObject that goes first leaves its parent's child
    // list, so it is not deleted twice.
    std::unique_ptr<TAddServerDlg> dialog;
};

}  // namespace

TEST_F(AddDeviceDialog, OpensWithTheProposedCameraAndLogin) {
    EXPECT_EQ(F().deviceType->currentText(), "PRIVATE_IPC");
    EXPECT_EQ(F().deviceType->count(), 5);
    EXPECT_EQ(F().channelCount->text(), "1");
    EXPECT_EQ(F().devicePort->text(), "554");
    EXPECT_EQ(F().httpPort->text(), "80");
    EXPECT_EQ(F().userName->text(), "admin");
    EXPECT_EQ(F().password->text(), "tivon");
    EXPECT_EQ(F().playbackPort->text(), "5000");
    // Playback port and connection mode can be edited for the type at position 0 alone; the
    // proposed camera leaves both disabled, with no mode chosen (-1).
    EXPECT_FALSE(F().playbackPort->isEnabled());
    EXPECT_EQ(F().connectionMode->currentIndex(), -1);
    EXPECT_FALSE(F().connectionMode->isEnabled());
    EXPECT_EQ(F().areaName->text(), "Annex");
    EXPECT_EQ(F().password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(F().name->maxLength(), 32);
    EXPECT_EQ(F().userName->maxLength(), 10);
    EXPECT_EQ(F().password->maxLength(), 15);
}

TEST_F(AddDeviceDialog, TheDefaultLoginIsASetting) {
    RegistryFile registry(programDir.file("Registry.ini"));
    ASSERT_TRUE(registry.WriteString(kDefaultDeviceLoginKey, QStringLiteral("UserName"), QStringLiteral("operator")));
    ASSERT_TRUE(registry.WriteString(kDefaultDeviceLoginKey, QStringLiteral("Password"), QStringLiteral("s3cret")));
    // A second dialog is needed because the fixture's one was built before the settings were
    // written. OnInitDialog is not called on it, so the login must be in the fields once the
    // constructor is done.
    TAddServerDlg other;
    EXPECT_EQ(other.Controls().userName->text(), "operator");
    EXPECT_EQ(other.Controls().password->text(), "s3cret");
}

TEST_F(AddDeviceDialog, TypeChangesProposeCountAndConnectionMode) {
    struct Case {
        int position, count, connectionMode;
        bool enabled;
    };
    // From a recorder to each other type and back: nothing of the recorder's choice stays.
    for (const Case c : {Case{0, 16, 1, true}, Case{1, 1, -1, false}, Case{0, 16, 1, true}, Case{2, 16, -1, false},
                         Case{3, 1, -1, false}, Case{0, 16, 1, true}, Case{4, 1, -1, false}}) {
        // Neighbouring cases have different positions, since a combo box signals a change only
        // when its index really changes. Going from 0 to 1, for example, must take the count from
        // 16 to 1 and the mode from 1 to -1.
        F().deviceType->setCurrentIndex(c.position);
        EXPECT_EQ(F().channelCount->text(), QString::number(c.count)) << c.position;
        EXPECT_EQ(F().connectionMode->currentIndex(), c.connectionMode) << c.position;
        EXPECT_EQ(F().connectionMode->isEnabled(), c.enabled) << c.position;
        EXPECT_EQ(F().playbackPort->isEnabled(), c.enabled) << c.position;
    }
}

TEST_F(AddDeviceDialog, EachCheckRefusesInOrderAndStoresNothing) {
    // 23 channel rows are stored; the DVR listens on 127.0.0.10:8000.
    const QString forbidden = GetLangText(10701);
    // One entry of the table: how to spoil a valid form, the text of the box expected for it, and
    // the language text number of that box's caption.
    struct Case {
        const char* what;
        // The fields are pointers to widgets, so a const Fields still lets the step change what
        // the widgets hold.
        std::function<void(const TAddServerDlg::Fields&)> type;
        QString message;
        int caption;
    };
    const Case cases[] = {
        {"empty name", [](auto& f) { f.name->clear(); }, GetLangText(10049), 10122},
        {"quote in name", [](auto& f) { f.name->setText("Bob's"); }, GetLangText(10538) + forbidden, 10292},
        {"%s in name", [](auto& f) { f.name->setText("Cam %s"); }, GetLangText(10538) + forbidden, 10292},
        {"a channel's name", [](auto& f) { f.name->setText("Lobby 3"); }, GetLangText(10812), 10292},
        {"a device's name", [](auto& f) { f.name->setText("Gate camera"); }, GetLangText(10812), 10292},
        {"empty address", [](auto& f) { f.address->clear(); }, GetLangText(10063), 10060},
        {"login in address", [](auto& f) { f.address->setText("user@10.1.1.5"); }, GetLangText(10063), 10060},
        {"path in address", [](auto& f) { f.address->setText("10.1.1.5/../x"); }, GetLangText(10063), 10060},
        {"blank in address", [](auto& f) { f.address->setText("10.1.1.5 x"); }, GetLangText(10063), 10060},
        {"port 65536", [](auto& f) { f.devicePort->setText("65536"); }, GetLangText(10062), 10060},
        {"port -1", [](auto& f) { f.devicePort->setText("-1"); }, GetLangText(10062), 10060},
        {"port letters", [](auto& f) { f.devicePort->setText("abc"); }, GetLangText(10062), 10060},
        {"empty HTTP port", [](auto& f) { f.httpPort->clear(); }, GetLangText(10075), 10060},
        {"HTTP port -1", [](auto& f) { f.httpPort->setText("-1"); }, GetLangText(10062), 10060},
        {"HTTP port 65536", [](auto& f) { f.httpPort->setText("65536"); }, GetLangText(10062), 10060},
        {"count -1", [](auto& f) { f.channelCount->setText("-1"); }, GetLangText(10061), 10060},
        {"count 65", [](auto& f) { f.channelCount->setText("65"); }, GetLangText(10061), 10060},
        {"empty user", [](auto& f) { f.userName->clear(); }, GetLangText(10009), 10122},
        {"quote in user", [](auto& f) { f.userName->setText("o'neil"); }, GetLangText(10542) + forbidden, 10292},
        {"empty password", [](auto& f) { f.password->clear(); }, GetLangText(10010), 10122},
        {"address and port taken", [](auto& f) { f.address->setText("127.0.0.10"), f.devicePort->setText("8000"); },
         GetLangText(10820), 10122},
    };
    std::vector<QString> captions;
    // Keeps the caption next to the message and answers OK at once, so no box waits for a hand. It
    // refers to the local captions and is therefore good for this test's body only.
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString& caption, unsigned) {
        boxes.append(message);
        captions.push_back(caption);
        return IDOK;
    });
    // Taken once before the loop and compared after it, so a row stored by any of the refused
    // cases shows.
    const int devices = Rows("DevMng"), channels = Rows("ChannelMng");
    for (const Case& c : cases) {
        // A new dialog for each case keeps one case's spoilt entry out of the next.
        TAddServerDlg fresh(&window);
        fresh.OnInitDialog();
        fresh.Controls().name->setText("Yard");
        fresh.Controls().address->setText("10.1.1.5");
        c.type(fresh.Controls());
        boxes.clear();
        captions.clear();
        fresh.OnConfirm();
        // Exactly one box means that checking stopped at the first refusal. It is an ASSERT
        // because the first entries of both lists are read next.
        ASSERT_EQ(boxes.size(), 1) << c.what;
        EXPECT_EQ(boxes[0], c.message) << c.what;
        EXPECT_EQ(captions[0], GetLangText(c.caption)) << c.what;
        EXPECT_EQ(fresh.result(), 0) << c.what;  // still open
    }
    EXPECT_EQ(Rows("DevMng"), devices);
    EXPECT_EQ(Rows("ChannelMng"), channels);
}

TEST_F(AddDeviceDialog, AddressesCompareAsTypedPortsAsNumbers) {
    // The DVR's address with another port, and the same address written with leading zeros.
    for (const auto& [address, port] : {std::pair{"127.0.0.10", "8001"}, std::pair{"127.000.000.010", "8000"}}) {
        TAddServerDlg fresh(&window);
        fresh.OnInitDialog();
        // Gives the two devices different names, "At 1270010 8001" and "At 127000000010 8000", so
        // the check for a used name does not get in the way.
        fresh.Controls().name->setText(QStringLiteral("At %1 %2").arg(address, port).remove('.'));
        fresh.Controls().address->setText(address);
        fresh.Controls().devicePort->setText(port);
        fresh.OnConfirm();
        EXPECT_EQ(fresh.result(), QDialog::Accepted) << address << port << boxes.join('|').toStdString();
    }
    // The DVR's port written with a leading zero is the DVR's port: refused, nothing stored.
    const int devices = Rows("DevMng");
    TAddServerDlg zero(&window);
    zero.OnInitDialog();
    zero.Controls().name->setText("Leading zero");
    zero.Controls().address->setText("127.0.0.10");
    zero.Controls().devicePort->setText("08000");
    zero.show();
    boxes.clear();
    // Presses the OK button of a shown dialog instead of calling OnConfirm, so the button's
    // connection is tested too.
    QTest::mouseClick(zero.Controls().ok, Qt::LeftButton);
    EXPECT_NE(zero.result(), QDialog::Accepted);
    EXPECT_EQ(boxes, QStringList{GetLangText(10820)});
    EXPECT_EQ(Rows("DevMng"), devices);
    for (const char* port : {"8000", "08000", "008000"})
        EXPECT_TRUE(TAddServerDlg::IsDeviceAddressUsed("127.0.0.10", port)) << port;
    // Zeros are dropped at the front only: 08000 equals 8000, while 80000 is another number.
    EXPECT_FALSE(TAddServerDlg::IsDeviceAddressUsed("127.0.0.10", "80000"));
}

TEST_F(AddDeviceDialog, AtMost360ChannelsInAll) {
    // 23 rows stored; fill up to 350.
    {
        // The rows go in under one transaction, and the block ends that object before the dialog
        // stores rows of its own.
        DbTransaction fill(Database::Shared());
        // The start value is read once, so i runs from 23 to 349 and adds the 327 rows missing to
        // 350.
        for (int i = Rows("ChannelMng"); i < 350; ++i) InsertChannel(ids.nvr, 100 + i, QStringLiteral("Fill %1").arg(i));
        ASSERT_TRUE(fill.Commit());
    }
    // The type is chosen before the count is typed, because choosing it writes its own proposal
    // (16 here) into the count field.
    F().deviceType->setCurrentIndex(2);
    TypeValidDevice("Eleven", "10.1.1.11");
    F().channelCount->setText("11");
    // 350 + 11 = 361 is one over the limit, so nothing is stored and the dialog can be used again
    // below.
    dialog->OnConfirm();
    EXPECT_EQ(boxes, QStringList{GetLangText(11038)});
    EXPECT_EQ(Rows("ChannelMng"), 350);
    F().name->setText("Ten");
    // 350 + 10 = 360 meets the limit exactly and is accepted.
    F().channelCount->setText("10");
    dialog->OnConfirm();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(Rows("ChannelMng"), 360);
}

TEST_F(AddDeviceDialog, RowsOfEachType) {
    struct Case {
        // A connectionMode of -1 means that the test leaves the mode as the type set it.
        int position, connectionMode;
        const char* nType;
        const char* devModel;
        const char* linkType;
        const char* streamType;
        const char* backPort;
    };
    // The type at position 0 comes twice because its rows depend on the mode: mode 1 gives link
    // type 1 and stream type 1, mode 2 gives link type 2 and stream type 0. It is also the one
    // type that stores the playback port; the others store 0.
    const Case cases[] = {
        {0, 1, "1", "0", "1", "1", "5000"}, {0, 2, "1", "0", "2", "0", "5000"}, {1, -1, "4", "0", "3", "0", "0"},
        {2, -1, "16", "2", "3", "0", "0"},  {3, -1, "4", "1", "3", "0", "0"},  {4, -1, "4", "3", "3", "0", "0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        TAddServerDlg fresh(&window);
        fresh.m_areaId = ids.annex;
        fresh.OnInitDialog();
        const auto& f = fresh.Controls();
        f.deviceType->setCurrentIndex(c.position);
        // Must follow the choice of type, which resets the mode to its own proposal.
        if (c.connectionMode >= 0) f.connectionMode->setCurrentIndex(c.connectionMode);
        f.name->setText(QStringLiteral("Type%1").arg(++n));
        f.address->setText(QStringLiteral("10.2.0.%1").arg(n));
        // Neither port is the proposed one (554 and 80), so a row filled from the proposals
        // instead of the fields would fail.
        f.devicePort->setText("9554");
        f.httpPort->setText("8081");
        f.channelCount->setText("2");
        f.password->setText("it's \"x\"");  // stored as typed
        fresh.OnConfirm();
        // Stops here on a refusal, since NewestDevId would otherwise return an earlier device and
        // the checks below would compare the wrong row.
        ASSERT_EQ(fresh.result(), QDialog::Accepted) << n << boxes.join('|').toStdString();
        const int devId = NewestDevId();
        EXPECT_EQ(DevColumn(devId, "nType"), c.nType) << n;
        EXPECT_EQ(DevColumn(devId, "DevModel"), c.devModel) << n;
        EXPECT_EQ(DevColumn(devId, "ChnLinkType"), c.linkType) << n;
        EXPECT_EQ(DevColumn(devId, "BackPort"), c.backPort) << n;
        EXPECT_EQ(DevColumn(devId, "AreaID"), QString::number(ids.annex)) << n;
        // A quote is refused in the device name and the user name, but a password may contain one.
        EXPECT_EQ(DevColumn(devId, "LoginPsw"), "it's \"x\"") << n;
        EXPECT_EQ(DevColumn(devId, "ChannelNum"), "2") << n;
        // The link type is held by the device row and repeated in each of its channel rows, here
        // two.
        EXPECT_EQ(ChannelColumn(devId, "ChnLinkType"), QStringList({c.linkType, c.linkType})) << n;
        EXPECT_EQ(ChannelColumn(devId, "StreamType"), QStringList({c.streamType, c.streamType})) << n;
        EXPECT_EQ(ChannelColumn(devId, "ChnRtspport"), QStringList({"9554", "9554"})) << n;
        EXPECT_EQ(ChannelColumn(devId, "ChnHttpport"), QStringList({"8081", "8081"})) << n;
        EXPECT_EQ(ChannelColumn(devId, "ChName"), QStringList({GetLangText(10064) + "01", GetLangText(10064) + "02"}));
    }
}

TEST_F(AddDeviceDialog, TheNewDeviceShowsInBothTreesAtOnce) {
    F().deviceType->setCurrentIndex(0);
    TypeValidDevice("Yard DVR", "10.1.1.5");
    // Twelve channels take the numbers past 9, so the order and the two-digit names are tested
    // across that step.
    F().channelCount->setText("12");
    dialog->OnConfirm();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->AddedName(), "Yard DVR");
    CIDevice* device = dialog->AddedDevice();
    ASSERT_NE(device, nullptr);
    // Compares pointers: the registry must hold the very object the dialog returns, not a second
    // one for the same row.
    EXPECT_EQ(m_cache->FindDeviceByDevID(NewestDevId()), device);
    EXPECT_EQ(device->GetIP(), "10.1.1.5");
    // Live tree: under the area's item; configuration tree: under the selected area's item.
    ASSERT_NE(device->GetTreeItem(), nullptr);
    // The device itself knows its item in the live tree, while the configuration tree is asked for
    // its item through ItemOf.
    EXPECT_EQ(TBaseTree::ItemObject(device->GetTreeItem()->parent()), annex);
    QTreeWidgetItem* configItem = configTree->ItemOf(device);
    ASSERT_NE(configItem, nullptr);
    EXPECT_EQ(TBaseTree::ItemObject(configItem->parent()), annex);
    // Channels in ChannelID order in both trees, named ...01 to ...12, each registered once.
    ASSERT_EQ(configItem->childCount(), 12);
    ASSERT_EQ(device->GetTreeItem()->childCount(), 12);
    const QString prefix = GetLangText(10064);
    for (int i = 0; i < 12; ++i) {
        CIDevice* channel = TBaseTree::ItemObject(configItem->child(i));
        ASSERT_NE(channel, nullptr);
        // Pads to two digits: i = 0 gives 01 and i = 11 gives 12.
        EXPECT_EQ(channel->GetName(), prefix + QStringLiteral("%1").arg(i + 1, 2, 10, QChar('0')));
        // Both trees must show the same channel object at the same place.
        EXPECT_EQ(TBaseTree::ItemObject(device->GetTreeItem()->child(i)), channel);
        EXPECT_EQ(m_cache->FindChannel(channel->GetID()), channel);
    }
    // A second device of the same name is now refused.
    TAddServerDlg again(&window);
    again.OnInitDialog();
    again.Controls().name->setText("Yard DVR");
    // Another address, so the name is the one thing left to refuse.
    again.Controls().address->setText("10.1.1.6");
    boxes.clear();
    again.OnConfirm();
    EXPECT_EQ(boxes, QStringList{GetLangText(10812)});
}

TEST_F(AddDeviceDialog, NoChannelsStillStoresTheDevice) {
    TypeValidDevice();
    // Zero is the lowest count accepted; the test of the refusals has -1 turned away.
    F().channelCount->setText("0");
    dialog->OnConfirm();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_NE(dialog->AddedDevice(), nullptr);
    EXPECT_TRUE(ChannelColumn(NewestDevId(), "ChNo").isEmpty());
}

TEST_F(AddDeviceDialog, ARefusedChannelRowLeavesNothingHalfDone) {
    // In SQLite raise(abort) undoes the failing statement alone and keeps what earlier statements
    // of the transaction wrote. The unchanged counts below therefore show that the dialog takes
    // back the device row and the other channel rows itself.
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("create trigger refuse_third before insert on ChannelMng when new.ChNo = 3 "
                                          "begin select raise(abort, 'attempt to write a readonly database'); end")));
    const int devices = Rows("DevMng"), channels = Rows("ChannelMng");
    // This type proposes 16 channels, so a row with ChNo 3 is reached; the single channel of the
    // proposed camera would not set off the trigger.
    F().deviceType->setCurrentIndex(2);
    TypeValidDevice();
    dialog->OnConfirm();
    EXPECT_EQ(dialog->result(), 0);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Rows("DevMng"), devices);
    EXPECT_EQ(Rows("ChannelMng"), channels);
    EXPECT_EQ(dialog->AddedDevice(), nullptr);
    // The name must be free again, or the second try below would be refused as a duplicate.
    EXPECT_FALSE(TAddServerDlg::IsDeviceNameUsed("Yard"));
    // Once the database takes writes again the same device is accepted (the address is free).
    ASSERT_TRUE(ExecuteSQL(QStringLiteral("drop trigger refuse_third")));
    // Emptied so that the last check speaks of the second try alone.
    errors.clear();
    dialog->OnConfirm();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(errors.isEmpty());
}

// Needs no fixture: these functions work from their arguments, without a window or database.
TEST(AddDeviceRules, ChannelNamesAndLinkTypes) {
    EXPECT_EQ(ProposedChannelName("Channel", 1), "Channel01");
    EXPECT_EQ(ProposedChannelName("Channel", 12), "Channel12");
    EXPECT_EQ(ProposedChannelName("Channel", 64), "Channel64");
    // A recorder without a chosen mode connects as proposed; every other kind through the camera's link.
    EXPECT_EQ(DeviceLinkType(DEV_DVS, -1), kProposedConnectionMode);
    // A mode chosen for a recorder is passed through unchanged.
    EXPECT_EQ(DeviceLinkType(DEV_DVS, 3), 3);
    // For this kind the mode given (1) is ignored.
    EXPECT_EQ(DeviceLinkType(DEV_QMNVR, 1), kCameraLinkType);
}
