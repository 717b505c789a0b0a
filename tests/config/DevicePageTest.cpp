// The device page as the operator uses it: loading a device, the save's checks, what a stored save
// changes in the running program, and the off-line handling applied to every device.
#include "PageTestSupport.h"

#include "config/TServerInfoDlg.h"
#include "devices/TLogServer.h"
#include "platform/ProgramDir.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <functional>

namespace {
QString Dup(const QString& text, int times) { return text.repeated(times); }
}  // namespace

class DevicePage : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        page = new TServerInfoDlg(&window);
        page->SetOwner(&owner);
        dvr = Device(ids.dvr);
        ASSERT_NE(dvr, nullptr);
        page->SelectDevice(dvr);
    }
    const TServerInfoDlg::Fields& F() { return page->Controls(); }
    QString Stored(const char* column) { return Field("DevMng", column, "DevID", ids.dvr); }

    TServerInfoDlg* page = nullptr;
    CIDevice* dvr = nullptr;
};

TEST_F(DevicePage, LoadShowsTheRowAndItsLists) {
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(F().name->text(), "Lobby DVR");
    EXPECT_EQ(F().address->text(), "127.0.0.10");
    EXPECT_EQ(F().devicePort->text(), "8000");
    EXPECT_EQ(F().httpPort->text(), "8080");
    EXPECT_EQ(F().channelCount->text(), "16");
    EXPECT_EQ(F().areaName->text(), "Lobby");
    EXPECT_EQ(F().deviceType->currentIndex(), 0);
    EXPECT_EQ(F().armingSchedule->count(), 16);  // "none" and the 15 schedules
    EXPECT_FALSE(F().armingSchedule->isEnabled());
    // An empty sound file shows the program's own; a ring time of 12 keeps the list's item 2.
    EXPECT_EQ(F().soundFile->text(), GetProgramDir() + "Sound/alarm2.wav");
    EXPECT_EQ(F().duration->currentIndex(), 2);
    EXPECT_EQ(F().transferServer->currentIndex(), 0);

    // The device-type list follows nType and DevModel; a known transfer server is selected.
    page->SelectDevice(Device(ids.camera));
    EXPECT_EQ(F().deviceType->currentIndex(), 3);  // IP camera of the Lorvane model
    EXPECT_EQ(F().transferServer->currentText(), "Relay");
    page->SelectDevice(Device(ids.nvr));
    EXPECT_EQ(F().deviceType->currentIndex(), 2);
    page->SelectDevice(nullptr);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(page->Device(), nullptr);
}

TEST_F(DevicePage, EachRefusalShowsItsMessageAndStoresNothing) {
    struct Case {
        const char* what;
        std::function<void(const TServerInfoDlg::Fields&)> type;
        QString message;
    };
    const QString forbidden = GetLangText(10701);
    const Case cases[] = {
        {"empty name", [](auto& f) { f.name->setText(""); }, GetLangText(10049)},
        {"quote in name", [](auto& f) { f.name->setText("Lobby's"); }, GetLangText(10538) + forbidden},
        {"%1 in name", [](auto& f) { f.name->setText("Cam %1"); }, GetLangText(10538) + forbidden},
        {"33 characters", [](auto& f) { f.name->setMaxLength(40), f.name->setText(Dup("n", 33)); }, GetLangText(11127)},
        {"a channel's name", [](auto& f) { f.name->setText("Annex 2"); }, GetLangText(10812)},
        {"another device's name", [](auto& f) { f.name->setText("Gate camera"); }, GetLangText(10812)},
        {"empty address", [](auto& f) { f.address->setText(""); }, GetLangText(10063)},
        // An address is a host and nothing more: it becomes part of record folder names.
        {"path in address", [](auto& f) { f.address->setText("127.0.0.1/ch1/0?x=/../../ESCAPED"); }, GetLangText(10063)},
        {"quote in address", [](auto& f) { f.address->setText("10.0.0.1'"); }, GetLangText(10063)},
        {"1,000-character address", [](auto& f) { f.address->setText(Dup("a", 1000)); }, GetLangText(10063)},
        // Stored as '', the device could no longer connect; the add dialog refuses it the same way.
        {"empty port", [](auto& f) { f.devicePort->setText(""); }, GetLangText(10062)},
        {"port 65536", [](auto& f) { f.devicePort->setText("65536"); }, GetLangText(10062)},
        {"port of eleven digits", [](auto& f) { f.devicePort->setText("99999999999"); }, GetLangText(10062)},
        {"negative port", [](auto& f) { f.devicePort->setText("-1"); }, GetLangText(10062)},
        {"taken address and port", [](auto& f) { f.address->setText("127.0.0.11"); }, GetLangText(10820)},
        {"taken port with a leading zero", [](auto& f) { f.address->setText("127.0.0.11"), f.devicePort->setText("08000"); },
         GetLangText(10820)},
        {"empty HTTP port", [](auto& f) { f.httpPort->setText(""); }, GetLangText(10075)},
        {"HTTP port 70000", [](auto& f) { f.httpPort->setText("70000"); }, GetLangText(10062)},
        {"empty user", [](auto& f) { f.userName->setText(""); }, GetLangText(10009)},
        {"colon in user", [](auto& f) { f.userName->setText("ad:min"); }, GetLangText(10542) + forbidden},
        {"empty password", [](auto& f) { f.password->setText(""); }, GetLangText(10010)},
        {"quote in password", [](auto& f) { f.password->setText("pa'ss"); }, GetLangText(10543) + forbidden},
        {"sound without file", [](auto& f) { f.playSound->setChecked(true), f.soundFile->setText(""); },
         GetLangText(11159)},
    };
    for (const Case& c : cases) {
        page->SelectDevice(dvr);  // every case starts from the stored row
        boxes.clear();
        c.type(F());
        EXPECT_FALSE(page->SaveDevice()) << c.what;
        EXPECT_EQ(boxes, QStringList{c.message}) << c.what;
        EXPECT_EQ(Stored("ServerName"), "Lobby DVR") << c.what;
        EXPECT_EQ(Stored("DevIP"), "127.0.0.10") << c.what;
        EXPECT_TRUE(notices.isEmpty()) << c.what;
    }
}

TEST_F(DevicePage, TakenAddressGoesBackToTheEarlierOneOtherRefusalsKeepWhatWasTyped) {
    F().address->setText("127.0.0.11");  // the NVR's address and port
    EXPECT_FALSE(page->SaveDevice());
    EXPECT_EQ(F().address->text(), "127.0.0.10");

    F().address->setText("127.0.0.99");
    F().userName->setText("");
    EXPECT_FALSE(page->SaveDevice());
    EXPECT_EQ(F().address->text(), "127.0.0.99");
    // The address the last attempt read is the one a taken address goes back to.
    F().userName->setText("admin");
    F().address->setText("127.0.0.11");
    EXPECT_FALSE(page->SaveDevice());
    EXPECT_EQ(F().address->text(), "127.0.0.99");
}

TEST_F(DevicePage, EdgeValuesPassAndAreStoredAsTyped) {
    struct Case {
        const char* name;
        const char* address;
        const char* port;
        const char* password;
        const char* storedPort;  // the column keeps numbers as numbers
    };
    // The longest host name there is: four labels, 253 characters.
    const QString longAddress = Dup("a", 63) + "." + Dup("b", 63) + "." + Dup("c", 63) + "." + Dup("d", 61);
    const Case cases[] = {
        {"Lobby DVR", "127.0.0.11", "08001", "pw", "8001"},        // a free port, written with a leading zero
        {"Tab\there \"quoted\"", "10.0.0.1", "65535", "p\"w", "65535"},  // quotes reach the row unchanged
        {"nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "x", "0", "pw", "0"},  // 32 characters
    };
    for (const Case& c : cases) {
        boxes.clear();
        F().name->setText(c.name);
        F().address->setText(c.address);
        F().devicePort->setText(c.port);
        F().password->setText(c.password);
        EXPECT_TRUE(page->SaveDevice()) << c.name << " " << boxes.join("|").toStdString();
        EXPECT_EQ(Stored("ServerName"), c.name);
        EXPECT_EQ(Stored("DevIP"), c.address);
        EXPECT_EQ(Stored("DevPort"), c.storedPort);
        EXPECT_EQ(Stored("LoginPsw"), c.password);
    }
    // The notice names the device and its address in full, and never its password.
    F().name->setText("Gatehouse");
    F().address->setText("10.0.0.2");
    F().devicePort->setText("8000");
    F().password->setText("Secret1");
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_TRUE(notices.last().endsWith("Gatehouse (10.0.0.2_8000)")) << notices.last().toStdString();
    EXPECT_FALSE(notices.last().contains("Secret1"));

    F().address->setText(longAddress);
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_EQ(Stored("DevIP"), longAddress);
    // The log text is cut to the log's detail field; the notice shows what the log keeps.
    EXPECT_EQ(notices.last().size(), tagLOG_EVENT::kDetailChars);
}

TEST_F(DevicePage, SavedValuesFollowTheListsAsLoaded) {
    // A sound file that was empty is stored as the path shown; ring time 12 stores item 2 (30 s);
    // a schedule that is gone loads as "none" and is stored as 0; unticking arming writes 0 and 0.
    // A password longer than the field's typing limit (stored by another part) is kept whole.
    ASSERT_TRUE(ExecuteSQL("update DevMng set IsDefence = 1, ScheduleID = 99, LoginPsw = ? where DevID = ?",
                           {Dup("p", 20), ids.dvr}));
    page->SelectDevice(dvr);
    EXPECT_EQ(F().armingSchedule->currentIndex(), 0);
    EXPECT_TRUE(F().arming->isChecked());
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_EQ(Stored("SoundFile"), GetProgramDir() + "Sound/alarm2.wav");
    EXPECT_EQ(Stored("RingTime"), "30");
    EXPECT_EQ(Stored("ScheduleID"), "0");
    EXPECT_EQ(Stored("IsDefence"), "1");
    EXPECT_EQ(Stored("LoginPsw"), Dup("p", 20));

    F().armingSchedule->setEnabled(true);
    F().armingSchedule->setCurrentIndex(4);
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_EQ(Stored("ScheduleID"), "4");
    page->OnDefenceClicked();  // untick
    EXPECT_EQ(F().armingSchedule->currentIndex(), 0);
    EXPECT_FALSE(F().armingSchedule->isEnabled());
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_EQ(Stored("IsDefence"), "0");
    EXPECT_EQ(Stored("ScheduleID"), "0");

    // A transfer server the cache does not hold is kept as stored.
    ASSERT_TRUE(ExecuteSQL("update DevMng set VtduID = 77 where DevID = ?", {ids.dvr}));
    page->SelectDevice(dvr);
    EXPECT_EQ(F().transferServer->currentIndex(), -1);
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_EQ(Stored("VtduID"), "77");
}

TEST_F(DevicePage, SaveRenamesBothTreesLogsAndRestartsOnlyOnConnectionChanges) {
    StreamingChannel* shown = AddStreamingChannel("Shown", 2);
    StreamingChannel* hidden = AddStreamingChannel("Hidden", -1);
    StreamingChannel* idle = AddStreamingChannel("Idle", -1);
    idle->Disconnect();  // holds no stream
    page->SelectDevice(dvr);

    F().name->setText("Front DVR");
    ASSERT_TRUE(page->SaveDevice());
    EXPECT_EQ(dvr->GetName(), "Front DVR");
    EXPECT_EQ(dvr->GetTreeItem()->text(0), "Front DVR");
    EXPECT_EQ(ConfigText(dvr), "Front DVR");
    EXPECT_EQ(notices, QStringList{QStringLiteral("Device modified: ") + "Front DVR (127.0.0.10_8000)"});
    EXPECT_EQ(Restarts(2), 0);
    EXPECT_EQ(hidden->opens, 1);

    F().password->setText("new");
    ASSERT_TRUE(page->SaveDevice());
    EXPECT_EQ(dvr->GetPassword(), "new");
    EXPECT_EQ(Restarts(2), 1);
    // Shown or not, an open stream opens anew; one nobody holds stays closed.
    EXPECT_EQ(grid->windows[2].stops, 0);
    EXPECT_EQ(grid->windows[2].channel, shown);
    EXPECT_EQ(shown->opens, 2);
    EXPECT_EQ(hidden->opens, 2);
    EXPECT_EQ(idle->opens, 1);
    EXPECT_FALSE(idle->HoldsAnyStream());

    // Choosing the transfer server, then "direct", reconnects each time.
    F().transferServer->setCurrentIndex(F().transferServer->findText("Relay"));
    ASSERT_TRUE(page->SaveDevice());
    EXPECT_EQ(dvr->GetVtduID(), F().transferServer->currentData().toInt());
    EXPECT_EQ(Restarts(2), 2);
    F().transferServer->setCurrentIndex(0);
    ASSERT_TRUE(page->SaveDevice());
    EXPECT_EQ(dvr->GetVtduID(), 0);
    EXPECT_EQ(Restarts(2), 3);
}

TEST_F(DevicePage, RefusedWriteChangesNothingElse) {
    AddStreamingChannel("Shown", 1);
    page->SelectDevice(dvr);
    RefuseUpdates("DevMng");
    F().name->setText("Renamed");
    F().password->setText("other");
    EXPECT_FALSE(page->SaveDevice());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("readonly"));
    EXPECT_EQ(dvr->GetName(), "Lobby DVR");
    EXPECT_EQ(dvr->GetTreeItem()->text(0), "Lobby DVR");
    EXPECT_EQ(ConfigText(dvr), "Lobby DVR");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(Restarts(1), 0);

    // The values as loaded stayed: once the write goes through, the changed password restarts.
    ASSERT_TRUE(ExecuteSQL("drop trigger refuse_DevMng"));
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_EQ(Restarts(1), 1);
}

TEST_F(DevicePage, BrowseTakesTheChosenFileAndCancelKeepsTheField) {
    QString proposed;
    OpenFileDialog::SetAnswerFunction([&](const QString&, const QString& initial) {
        proposed = initial;
        return QString("/sounds/" + Dup("x", 4000) + ".wav");
    });
    page->BrowseSoundFile();
    EXPECT_EQ(proposed, GetProgramDir() + "Sound/Alarm1.wav");
    F().playSound->setChecked(true);
    EXPECT_TRUE(page->SaveDevice());
    EXPECT_EQ(Stored("SoundFile").size(), 4000 + 12);
    EXPECT_EQ(Stored("ProcOffline"), "1");

    OpenFileDialog::SetAnswerFunction([](const QString&, const QString&) { return QString(); });
    const QString before = F().soundFile->text();
    page->BrowseSoundFile();
    EXPECT_EQ(F().soundFile->text(), before);
}

TEST_F(DevicePage, OfflineHandlingReachesEveryDeviceAndAFailingRowIsReported) {
    F().playSound->setChecked(true);
    F().soundFile->setText("/s/door.wav");
    F().duration->setCurrentIndex(4);  // 90 s
    RefuseUpdates("DevMng", QStringLiteral("old.DevID = %1").arg(ids.nvr));
    page->ApplyOfflineToAll();
    EXPECT_EQ(errors.size(), 1);
    for (int devId : {ids.dvr, ids.camera}) {
        EXPECT_EQ(Field("DevMng", "ProcOffline", "DevID", devId), "1") << devId;
        EXPECT_EQ(Field("DevMng", "SoundFile", "DevID", devId), "/s/door.wav");
        EXPECT_EQ(Field("DevMng", "RingTime", "DevID", devId), "90");
    }
    EXPECT_EQ(Field("DevMng", "RingTime", "DevID", ids.nvr), "12");
    std::vector<CIDevice*> objects;
    m_cache->GetAllDevices(0, objects);
    for (CIDevice* object : objects) {
        const bool refused = object == Device(ids.nvr);
        EXPECT_EQ(object->GetRingTime() == 90, !refused) << object->GetName().toStdString();
    }
    EXPECT_TRUE(notices.isEmpty());

    // Unticked: ProcOffline 0 with the page's file and time; ticked without a file: refused.
    F().playSound->setChecked(false);
    page->ApplyOfflineToAll();
    EXPECT_EQ(Stored("ProcOffline"), "0");
    EXPECT_EQ(Stored("SoundFile"), "/s/door.wav");
    F().playSound->setChecked(true);
    F().soundFile->setText("");
    boxes.clear();
    page->ApplyOfflineToAll();
    EXPECT_EQ(boxes, QStringList{GetLangText(11159)});
    EXPECT_EQ(Stored("ProcOffline"), "0");
}
