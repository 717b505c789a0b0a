// The device manager and the area dialog against a real configuration database: the buttons'
// enable table and commands, the area dialog's checks and rows, and the device's web page.
#include "PageTestSupport.h"

#include "common/OperatorActions.h"

#include "config/CAreaAddDlg.h"
#include "config/CChannelInfoDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/TRemoteConfigDlg.h"
#include "config/TServerInfoDlg.h"
#include "devices/TLogServer.h"
#include "trees/DialogSeams.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace DeviceMng;

namespace {

// Takes the list by value, so the caller's order is untouched. Comparing sorted copies ignores the
// order of the buttons but still notices a missing or doubled one.
std::vector<int> Sorted(std::vector<int> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Runs the device manager without a modal loop or a browser. Answer() stands in for running a
// dialog, and the opener only collects the addresses it is given. Tests select objects by real
// mouse clicks or keys, then either press a button, which must be enabled, or call OnCommand
// directly to see how a command refuses. Results are read from the tables, the objects and the
// trees.
class DeviceManager : public PageTest {
protected:
    void SetUp() override {
        PageTest::SetUp();
        InstallConfigTreeDialogs();
        // This setter and the opener's setter return the function they replace, which TearDown
        // puts back.
        previousRunner = SetTreeDialogRunner([this](QDialog& dialog) { return Answer(dialog); });
        previousOpener = TRemoteConfigDlg::SetOpener([this](const QUrl& url) {
            opened.push_back(url);
            // openerWorks is read at the moment of the call, so a test can switch it to false
            // halfway to act as a machine without a browser.
            return openerWorks;
        });
        dlg = std::make_unique<TDeviceMngDlg>(&window);
    }
    void TearDown() override {
        // The dialog goes before the hooks are restored, as both hooks capture this fixture and
        // the dialog may use them for as long as it lives.
        dlg.reset();
        SetTreeDialogRunner(previousRunner);
        TRemoteConfigDlg::SetOpener(previousOpener);
        ResetConfigTreeDialogs();
        PageTest::TearDown();
    }
    // The area dialog is answered with the name typed; any other dialog is cancelled.
    int Answer(QDialog& dialog) {
        auto* area = qobject_cast<CAreaAddDlg*>(&dialog);
        // The test is for null, not empty: a typedAreaName never assigned cancels the dialog,
        // while an empty string would be typed in and tried.
        if (!area || typedAreaName.isNull()) return QDialog::Rejected;
        // These calls replace the dialog's own event loop, so their order counts: initialise, read
        // the parent shown, type, confirm. If OnOK refuses the name, result() is still 0, which
        // equals QDialog::Rejected, and the caller sees a cancelled dialog.
        area->OnInitDialog();
        shownParentName = area->ParentEdit()->text();
        area->NameEdit()->setText(typedAreaName);
        area->OnOK();
        return dialog.result();
    }
    // A click on an object's item, as the operator makes it.
    void Click(CIDevice* object) {
        QTreeWidgetItem* item = dlg->Tree()->ItemOf(object);
        ASSERT_NE(item, nullptr);
        // A click only lands on an item inside the visible part of the tree. The rectangle below
        // is in viewport coordinates, which is why the click goes to the viewport and not to the
        // tree widget.
        dlg->Tree()->scrollToItem(item);
        const QRect rect = dlg->Tree()->visualItemRect(item);
        QTest::mouseClick(dlg->Tree()->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 10, rect.center().y()));
    }
    // Arrow-key moves in the tree until the object's item is current, opening a closed item on
    // the way with the Right key, as the operator does.
    void KeyTo(CIDevice* object, Qt::Key key) {
        QTreeWidgetItem* target = dlg->Tree()->ItemOf(object);
        ASSERT_NE(target, nullptr);
        // Tells whether an item is an ancestor of the target by walking up from the target's
        // parent. Only such items need opening on the way.
        auto holds = [target](QTreeWidgetItem* item) {
            for (QTreeWidgetItem* up = target->parent(); up; up = up->parent())
                if (up == item) return true;
            return false;
        };
        // The limit of 60 steps ends the loop when the key leads away from the target, and the
        // assertion after it then reports the failure.
        for (int step = 0; step < 60 && dlg->Tree()->currentItem() != target; ++step) {
            QTreeWidgetItem* current = dlg->Tree()->currentItem();
            // On a closed ancestor the Right key opens it and the next step moves on; without
            // that, Down would pass over the hidden children.
            ASSERT_TRUE(Operator::PressKey(dlg->Tree(), current && holds(current) && !current->isExpanded() ? Qt::Key_Right : key));
        }
        ASSERT_EQ(dlg->Tree()->currentItem(), target);
    }
    void Press(int buttonId) { EXPECT_TRUE(Operator::Click(dlg->Button(buttonId))) << buttonId; }
    std::vector<int> EnabledNow() {
        std::vector<int> enabled;
        // The result follows the order of kButtons, not the order of enabling. Expectations
        // written in another order have to go through Sorted() on both sides.
        for (int id : kButtons)
            if (dlg->Button(id)->isEnabled()) enabled.push_back(id);
        return enabled;
    }
    CIDevice* Area(int id) { return AreaById(id); }

    std::unique_ptr<TDeviceMngDlg> dlg;
    TreeDialogRunner previousRunner;
    TRemoteConfigDlg::Opener previousOpener;
    QString typedAreaName;
    QString shownParentName;
    std::vector<QUrl> opened;
    bool openerWorks = true;
};

}  // namespace

TEST(DeviceManagerRules, EnableTable) {
    struct Case {
        int kind;
        std::vector<int> enabled;
    };
    // Add area is available without a selection because an empty tree offers nothing to select.
    // Web configuration is enabled for every device kind listed, even though it opens no page for
    // a recorder; that is decided only when the command runs.
    const Case cases[] = {
        {kNoSelection, {kAddArea}},
        {DEV_AREA, {kAddArea, kDeleteArea, kModify, kManualAdd, kAutoSearch}},
        {DEV_DVS, {kDeleteDevice, kWebConfig}},
        {DEV_IPC, {kDeleteDevice, kWebConfig}},
        {DEV_QMNVR, {kDeleteDevice, kWebConfig}},
        {DEV_CHANNEL, {}},
        {8, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Sorted(EnabledButtons(c.kind)), Sorted(c.enabled)) << c.kind;
}

TEST(DeviceWebPage, UrlIsTheDevicesHostAndHttpPortOnly) {
    struct Case {
        const char* address;
        int port;
        const char* url;  // null: nothing opens
    };
    // Port 0 falls back to 80, while -1 and 65536, one above the highest port, are refused. An
    // IPv6 address gets brackets so that its colons are not read as the port separator. An address
    // that carries a user name, path, space or fragment gives no URL at all, rather than one with
    // that part removed.
    const Case cases[] = {
        {"10.0.0.7", 8080, "http://10.0.0.7:8080"},
        {"10.0.0.7", 0, "http://10.0.0.7:80"},
        {"cam-7.local", 80, "http://cam-7.local:80"},
        {"fe80::1", 81, "http://[fe80::1]:81"},
        {"admin:pw@10.0.0.7", 80, nullptr},
        {"10.0.0.7/admin", 80, nullptr},
        {"10.0.0.7 x", 80, nullptr},
        {"10.0.0.7#x", 80, nullptr},
        {"", 80, nullptr},
        {"10.0.0.7", 65536, nullptr},
        {"10.0.0.7", -1, nullptr},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = DeviceWebPageUrl(QString::fromUtf8(c.address), c.port);
        if (!c.url) {
            EXPECT_FALSE(url) << c.address << " " << c.port;
            // Skips the comparison below, which would dereference an empty optional.
            continue;
        }
        ASSERT_TRUE(url) << c.address;
        EXPECT_EQ(url->toString(), QString::fromUtf8(c.url));
    }
}

TEST_F(DeviceManager, OpensWithOnlyAddAreaAndPagesHidden) {
    EXPECT_EQ(EnabledNow(), std::vector<int>{kAddArea});
    // The dialog is not shown in this test, so isVisible() would be false for any child.
    // isVisibleTo() tells whether the page would appear if the dialog were shown.
    EXPECT_FALSE(dlg->DevicePage()->isVisibleTo(dlg.get()));
    EXPECT_FALSE(dlg->ChannelPage()->isVisibleTo(dlg.get()));
    EXPECT_GT(dlg->Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(dlg->Tree()->objectName(), "tree12028");
    // The pages share one rectangle right of the tree.
    EXPECT_EQ(dlg->DevicePage()->geometry(), dlg->ChannelPage()->geometry());
    EXPECT_GT(dlg->DevicePage()->geometry().left(), dlg->Tree()->geometry().right());
}

TEST_F(DeviceManager, ClicksShowThePageAndSetTheButtons) {
    dlg->show();
    Click(Area(ids.annex));
    EXPECT_EQ(Sorted(EnabledNow()), Sorted({kAddArea, kDeleteArea, kModify, kManualAdd, kAutoSearch}));
    Click(Device(ids.camera));
    EXPECT_EQ(EnabledNow(), std::vector<int>({kDeleteDevice, kWebConfig}));
    EXPECT_TRUE(dlg->DevicePage()->isVisible());
    EXPECT_TRUE(dlg->DevicePage()->isEnabled());
    EXPECT_EQ(dlg->DevicePage()->Device(), Device(ids.camera));
    Click(m_cache->FindChannel(ids.firstDvrChannel));
    EXPECT_TRUE(EnabledNow().empty());
    EXPECT_TRUE(dlg->ChannelPage()->isVisible());
    EXPECT_FALSE(dlg->DevicePage()->isVisible());

    // Without the device-management right the pages show but stay disabled; buttons follow the rule.
    SetUser(2, 2, 0x7FFF & ~0x1u);
    Click(Device(ids.camera));
    EXPECT_TRUE(dlg->DevicePage()->isVisible());
    EXPECT_FALSE(dlg->DevicePage()->isEnabled());
    EXPECT_EQ(EnabledNow(), std::vector<int>({kDeleteDevice, kWebConfig}));
}

TEST_F(DeviceManager, ArrowKeysMoveThePagesTheButtonsAndWhatTheyActOn) {
    dlg->show();
    dlg->activateWindow();
    Click(Area(ids.lobby));
    CIDevice* channel = m_cache->FindChannel(ids.firstDvrChannel);
    KeyTo(channel, Qt::Key_Down);
    // On a channel no button acts: Delete area and Add area are off with the channel's page shown.
    EXPECT_TRUE(EnabledNow().empty());
    EXPECT_TRUE(dlg->ChannelPage()->isVisible());
    EXPECT_FALSE(dlg->DevicePage()->isVisible());
    // Counted before anything is added. The final check expects exactly one more area: the one
    // made under Lobby, and none from the refused command on the channel.
    const int areas = GetTableRowCount("AreaMng");
    typedAreaName = "Under a channel";

    // Back up to the DVR: its page and its buttons.
    KeyTo(Device(ids.dvr), Qt::Key_Up);
    EXPECT_EQ(EnabledNow(), std::vector<int>({kDeleteDevice, kWebConfig}));
    EXPECT_TRUE(dlg->DevicePage()->isVisible());
    EXPECT_EQ(dlg->DevicePage()->Device(), Device(ids.dvr));

    // Up to the area reached by keys alone: Add area nests the new area under it.
    KeyTo(Area(ids.lobby), Qt::Key_Up);
    EXPECT_EQ(Sorted(EnabledNow()), Sorted({kAddArea, kDeleteArea, kModify, kManualAdd, kAutoSearch}));
    Press(kAddArea);
    const int newId = GetLastRowField("AreaMng", "AreaID");
    EXPECT_EQ(Field("AreaMng", "AreaName", "AreaID", newId), "Under a channel");
    EXPECT_EQ(Field("AreaMng", "ParentAreaID", "AreaID", newId), QString::number(ids.lobby));

    // The commands follow the tree's selection too: on a channel each refuses with its message.
    dlg->Tree()->setCurrentItem(dlg->Tree()->ItemOf(channel));
    boxes.clear();
    // The buttons are disabled on a channel, so the commands are sent directly to prove that they
    // check the selection themselves. Add area answers with text 11212 here, but with 11211 when
    // nothing is selected.
    dlg->OnCommand(kDeleteArea);
    dlg->OnCommand(kAddArea);
    EXPECT_EQ(boxes, QStringList({GetLangText(11212), GetLangText(11212)}));
    EXPECT_NE(dlg->Tree()->ItemOf(channel), nullptr);
    EXPECT_EQ(GetTableRowCount("AreaMng"), areas + 1);
}

TEST_F(DeviceManager, EachButtonWithoutSelectionShowsItsMessage) {
    dlg->Tree()->clearSelection();
    // Qt keeps the current item apart from the selection, so both are cleared to make sure that no
    // object is left for the commands to act on.
    dlg->Tree()->setCurrentItem(nullptr);
    std::vector<QString> captions;
    // Replaces the answer function in order to catch the caption too, and therefore has to append
    // to boxes itself.
    MyMessageBox::SetAnswerFunction([&](const QString& message, const QString& caption, unsigned) {
        boxes.append(message);
        captions.push_back(caption);
        return IDOK;
    });
    const std::pair<int, int> cases[] = {{kAddArea, 11211}, {kDeleteArea, 11212}, {kModify, 11212},
                                         {kManualAdd, 11212}, {kAutoSearch, 11212}, {kDeleteDevice, 11213},
                                         {kWebConfig, 11214}};
    const int areas = GetTableRowCount("AreaMng");
    for (const auto& [button, text] : cases) {
        boxes.clear();
        captions.clear();
        dlg->OnCommand(button);
        ASSERT_EQ(boxes.size(), 1) << button;
        EXPECT_EQ(boxes[0], GetLangText(text)) << button;
        EXPECT_EQ(captions[0], QCoreApplication::applicationName()) << button;
    }
    EXPECT_EQ(GetTableRowCount("AreaMng"), areas);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DeviceManager, AddAreaBesideADeviceUnderItsParent) {
    dlg->show();
    Click(Device(ids.camera));  // the camera lies in Annex
    typedAreaName = "Car park";
    dlg->OnCommand(kAddArea);
    EXPECT_EQ(shownParentName, "Annex");
    const int newId = GetLastRowField("AreaMng", "AreaID");
    EXPECT_EQ(Field("AreaMng", "AreaName", "AreaID", newId), "Car park");
    EXPECT_EQ(Field("AreaMng", "ParentAreaID", "AreaID", newId), QString::number(ids.annex));
    CIDevice* area = Area(newId);
    ASSERT_NE(area, nullptr);
    // The area is looked up in the dialog's tree and then through its own tree item, because both
    // trees have to show it under Annex.
    EXPECT_EQ(TBaseTree::ItemObject(dlg->Tree()->ItemOf(area)->parent()), Area(ids.annex));
    EXPECT_EQ(TBaseTree::ItemObject(area->GetTreeItem()->parent()), Area(ids.annex));
    // The same name again under the same parent is a second area.
    Click(Area(ids.annex));
    dlg->OnCommand(kAddArea);
    EXPECT_EQ(GetRecordCount("select * from AreaMng where AreaName = 'Car park'"), 2);
}

TEST_F(DeviceManager, RenameAreaFollowsInBothTrees) {
    dlg->show();
    Click(Area(ids.annex));
    typedAreaName = "Annexe Nord";
    dlg->OnCommand(kModify);
    // Annex lies inside Lobby, so the rename shows Lobby as the parent and must leave ParentAreaID
    // unchanged.
    EXPECT_EQ(shownParentName, "Lobby");
    EXPECT_EQ(Field("AreaMng", "AreaName", "AreaID", ids.annex), "Annexe Nord");
    EXPECT_EQ(Field("AreaMng", "ParentAreaID", "AreaID", ids.annex), QString::number(ids.lobby));
    EXPECT_EQ(Area(ids.annex)->GetName(), "Annexe Nord");
    EXPECT_EQ(Area(ids.annex)->GetTreeItem()->text(0), "Annexe Nord");
    EXPECT_EQ(dlg->Tree()->ItemOf(Area(ids.annex))->text(0), "Annexe Nord");
}

TEST_F(DeviceManager, WebPageOpensForCamerasAndNvrsOnly) {
    dlg->show();
    Click(Device(ids.dvr));
    dlg->OnCommand(kWebConfig);
    EXPECT_TRUE(opened.empty());  // a recorder's button is enabled but opens nothing
    Click(Device(ids.camera));
    dlg->OnCommand(kWebConfig);
    Click(Device(ids.nvr));
    dlg->OnCommand(kWebConfig);
    EXPECT_EQ(opened, std::vector<QUrl>({QUrl("http://127.0.0.12:8080"), QUrl("http://127.0.0.11:8080")}));
    // No browser: the address is shown to open by hand.
    openerWorks = false;
    boxes.clear();
    dlg->OnCommand(kWebConfig);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("http://127.0.0.11:8080"));
}

// A stored address that is not a plain host (written before the page checked it) opens nothing,
// and the operator is told why rather than left wondering.
TEST_F(DeviceManager, AWebPageThatCannotOpenSaysWhy) {
    dlg->show();
    CIDevice* camera = Device(ids.camera);
    struct Case {
        const char* address;
        int httpPort;
    };
    // Each case fails for a different reason: a user name in the address, a path after it, and a
    // port above 65535.
    const Case cases[] = {{"admin:pw@127.0.0.12", 8080}, {"127.0.0.12/admin", 8080}, {"127.0.0.12", 70000}};
    for (const Case& c : cases) {
        // The values are set on the object directly, past the page's own checks, so that the web
        // command itself has to refuse them.
        camera->SetIP(QString::fromUtf8(c.address));
        camera->SetHttpPort(c.httpPort);
        Click(camera);
        boxes.clear();
        Press(kWebConfig);
        EXPECT_EQ(boxes, QStringList{GetLangText(11976)}) << c.address;
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(DeviceManager, OnlyAdministratorsChangeTheInstallation) {
    dlg->show();
    // 0x7FFF includes the bit removed in the earlier test, so the refusals below come from the
    // user's level and not from a missing right.
    SetUser(2, 2, 0x7FFF);  // the right, but not the administrators' level
    Click(Area(ids.annex));
    typedAreaName = "Should not";
    const int areas = GetTableRowCount("AreaMng");
    for (int button : {kAddArea, kDeleteArea, kModify, kManualAdd}) {
        boxes.clear();
        dlg->OnCommand(button);
        EXPECT_EQ(boxes, QStringList{GetLangText(10616)}) << button;
    }
    EXPECT_EQ(GetTableRowCount("AreaMng"), areas);
    // Looking at a camera's own pages changes nothing here.
    Click(Device(ids.camera));
    dlg->OnCommand(kWebConfig);
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(DeviceManager, EnterAndEscapeNeitherCloseNorPress) {
    dlg->show();
    // A QDialog closes on Escape and presses its default button on Return unless it is told
    // otherwise. An unchanged count of two areas and no message show that Return did not set off a
    // command.
    QTest::keyClick(dlg.get(), Qt::Key_Escape);
    QTest::keyClick(dlg.get(), Qt::Key_Return);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(GetTableRowCount("AreaMng"), 2);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(DeviceManager, EmptyInstallationGetsItsRootAreaWithoutAMessage) {
    // The items of the dialog's tree refer to device objects, so the dialog is destroyed before
    // the tables are emptied and the live tree reloaded. The new dialog then starts with nothing
    // in it.
    dlg.reset();
    ASSERT_TRUE(ExecuteSQL("delete from AreaMng"));
    ASSERT_TRUE(ExecuteSQL("delete from DevMng"));
    liveTree->Reload();
    dlg = std::make_unique<TDeviceMngDlg>(&window);
    EXPECT_EQ(dlg->Tree()->topLevelItemCount(), 0);
    typedAreaName = "Site";
    dlg->OnCommand(kAddArea);
    // With areas present, Add area without a selection shows text 11211. In an empty installation
    // it must go straight to the dialog and store the new area with parent 0.
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(shownParentName, "");
    EXPECT_EQ(GetRecordCount("select * from AreaMng where AreaName = 'Site' and ParentAreaID = 0"), 1);
    EXPECT_EQ(dlg->Tree()->topLevelItemCount(), 1);
}

TEST_F(DeviceManager, AreaDialogChecksAndRefusedWrites) {
    struct Case {
        QString name;
        QString message;
    };
    const Case cases[] = {
        {"", GetLangText(10815)},
        {"Bob's", GetLangText(10544) + GetLangText(10701)},
        {"100%s", GetLangText(10544) + GetLangText(10701)},
        {QString(33, 'a'), GetLangText(11127)},
    };
    const int areas = GetTableRowCount("AreaMng");
    for (const Case& c : cases) {
        CAreaAddDlg area(&window);
        area.OnInitDialog();
        // Lets the 33-character name reach OnOK whole. The dialog's own limit, tested below, would
        // cut it to 32.
        area.NameEdit()->setMaxLength(40);
        area.NameEdit()->setText(c.name);
        boxes.clear();
        area.OnOK();
        EXPECT_EQ(boxes, QStringList{c.message}) << c.name.toStdString();
        // The dialog is never run, so result() keeps its initial 0 unless OnOK accepts; 0
        // therefore means it stayed open.
        EXPECT_EQ(area.result(), 0);
    }
    EXPECT_EQ(GetTableRowCount("AreaMng"), areas);

    // 32 characters are taken; the edit takes no 33rd.
    CAreaAddDlg full(&window);
    full.OnInitDialog();
    QTest::keyClicks(full.NameEdit(), QString(33, 'b'));
    EXPECT_EQ(full.NameEdit()->text(), QString(32, 'b'));
    full.OnOK();
    EXPECT_EQ(full.result(), QDialog::Accepted);
    // After a successful add, m_areaId holds the new row's ID, which is how the caller learns
    // which area was created.
    EXPECT_EQ(full.m_areaId, GetLastRowField("AreaMng", "AreaID"));

    // A database that refuses the write: the error shows, the dialog stays open, nothing is renamed.
    RefuseUpdates("AreaMng");
    CAreaAddDlg rename(&window);
    rename.m_mode = CAreaAddDlg::kRenameMode;
    rename.m_areaName = "Lobby";
    rename.m_areaId = ids.lobby;
    rename.OnInitDialog();
    rename.NameEdit()->setText("Hall");
    rename.OnOK();
    EXPECT_EQ(rename.result(), 0);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Field("AreaMng", "AreaName", "AreaID", ids.lobby), "Lobby");
}

TEST_F(DeviceManager, ARefusedRenameChangesNoTreeAndLogsNothing) {
    dlg->show();
    RefuseUpdates("AreaMng");
    Click(Area(ids.annex));
    typedAreaName = "Annexe";
    dlg->OnCommand(kModify);
    EXPECT_EQ(errors.size(), 1);
    // The object and the tree item must still have the old name, so both may change only after the
    // database has accepted the update.
    EXPECT_EQ(Area(ids.annex)->GetName(), "Annex");
    EXPECT_EQ(dlg->Tree()->ItemOf(Area(ids.annex))->text(0), "Annex");
}
