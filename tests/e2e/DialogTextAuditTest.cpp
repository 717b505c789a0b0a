// Every window, dialog and panel of the program and of Quaylet, opened in the program started in
// each language and read as an operator reads it: each label and title stands out from what is painted behind it,
// and in each of the 15 languages every text fits the widget that shows it, painted captions too.
#include "common/TextAudit.h"
#include "common/WaitFor.h"
#include "e2e/OperatorSteps.h"
#include "e2e/PlaybackWindowSteps.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"
#include "liveview/PtzPanelTable.h"
#include "platform/RegistryFile.h"
#include "shell/startup/RegistryLanguage.h"

#include "Style/CColorBtnDlg.h"
#include "Style/PaintedCaption.h"
#include "Style/SkinLook.h"
#include "Style/TextFit.h"
#include "config/CAreaAddDlg.h"
#include "config/TAddServerDlg.h"
#include "config/TDeviceMngDlg.h"
#include "config/TServerInfoDlg.h"
#include "config/TServerScanfDlg.h"
#include "config/schedules/TAlarmScheduleDlg.h"
#include "config/schedules/TDeviceFormDlg.h"
#include "config/schedules/TRecManagerDlg.h"
#include "config/schedules/TRecPlanCfgDlg.h"
#include "config/schedules/TTimeScheduleDlg.h"
#include "emap/CMapConfigDlg.h"
#include "emap/CMapIcoSelDlg.h"
#include "emap/CMapPinCfg.h"
#include "emap/MapPinIconSet.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBoxDialog.h"
#include "foundation/TextTable.h"
#include "foundation/TextTableFile.h"
#include "devices/CIDevice.h"
#include "liveview/CVideoSetDlg.h"
#include "localplay/TLocalPlayMngDlg.h"
#include "localplay/TLogDlg.h"
#include "emap/CDlgMapMng.h"
#include "shell/alarms/TAlarmRecordDlg.h"
#include "shell/dialogs/CDlgPath.h"
#include "shell/frame/TRightViewDlg.h"
#include "liveview/TPtzControlDlg.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/dialogs/CLoginDlg.h"
#include "shell/dialogs/CUserRegister.h"
#include "shell/dialogs/TChangePswDlg.h"
#include "shell/dialogs/TDlgAdvancedParam.h"
#include "shell/dialogs/TExitSoftDlg.h"
#include "shell/startup/CAboutDlg.h"
#include "trees/TAddGroupDlg.h"
#include "trees/TConfigTree.h"
#include "trees/CGroupTreeDlg.h"
#include "trees/TGroupConfigDlg.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <functional>

namespace {

// The languages in the order of their indexes (0 Chinese, 1 English ...).
constexpr int kLanguages = kLanguageCount;

const QString kLanDeviceName = QStringLiteral("NVR_127.0.0.1_19301");

// Whether a painted text reaches the window's right edge (its last columns hold dark ink), where
// it is cut.
bool InkAtRightEdge(QWidget& window) {
    const QImage shot = window.grab().toImage();
    for (int x = shot.width() - 8; x < shot.width(); ++x)
        for (int y = 0; y < shot.height() * 4 / 5; ++y)
            if (RelativeLuminance(shot.pixel(x, y)) < 0.2) return true;
    return false;
}

// Calls look for each shown window: every window the operator can open, shown as it opens.
using WindowVisitor = std::function<void(const QString& name, QWidget& window)>;

// A dialog made with the arguments and prepared by the step before it is shown and looked at.
template <class Dialog, class... Args>
void OpenAndLook(const QString& name, const WindowVisitor& look, const std::function<void(Dialog&)>& prepare,
                 Args&&... args) {
    Dialog dialog(std::forward<Args>(args)...);
    if (prepare) prepare(dialog);
    dialog.show();
    QApplication::processEvents();
    look(name, *dialog.window());
}

template <class Dialog>
void ShowAndLook(Dialog& dialog, const QString& name, const WindowVisitor& look) {
    dialog.show();
    QApplication::processEvents();
    look(name, *dialog.window());
    dialog.hide();
}

// Opens a section of the right accordion with a click on its header, as the operator does.
template <typename Section>
void OpenSection(Section& section) {
    if (!section.IsExpanded()) {
        ASSERT_TRUE(Operator::Click(&section, QPoint(60, 15)));
    }
    ASSERT_TRUE(WaitFor([&] { return section.IsExpanded(); })) << section.metaObject()->className();
    QApplication::processEvents();
}

class DialogTextAuditTest : public ShownProgramFixture {
protected:
    void SetUp() override {
        ShownProgramFixture::SetUp();
        // The installation's switches, among them the PTZ section's.
        ASSERT_TRUE(QFile::copy(QStringLiteral(VANTREL_SOURCE_DIR "/data/Lan.ini"), dir.file("Lan.ini")));
        ApplySkinLook(*qApp);  // as the program's main applies it
        StartIn(1);
    }

    void TearDown() override {
        ShownProgramFixture::TearDown();
        StopFittingTexts(*qApp);
        qApp->setStyleSheet(QString());
    }

    // The program started in the language, as the installer's language setting starts it, so the
    // windows it builds once at its start (the frame, the accordion, the settings page) show it.
    // The first start registers the simulated DVR; later ones log in to the same installation.
    void StartIn(int languageIndex) {
        if (app && app->m_nLanguage == languageIndex) return;
        Close();
        ASSERT_TRUE(RegistryFile().WriteString(kLanguageRegistryKey, kLanguageRegistryValue, LangIdOfLanguageIndex(languageIndex)));
        StartShown(WithSimDvr(Seams(), 1, 4, QStringLiteral("Lobby"), QStringLiteral("Door DVR"), QStringLiteral("Cam ")));
        ASSERT_TRUE(app);
        ASSERT_EQ(app->m_nLanguage, languageIndex);
    }

    // The main screen with each section of the right accordion opened from its header, the PTZ
    // section in both its panels (its centre button opens the extended one), and the windows of
    // the top bar. (The device and tour-group sections show names from the database; the two
    // command sections paint their labels, which MenuToolTest checks.)
    void VisitMainScreen(const WindowVisitor& look) {
        TRightViewDlg& accordion = view->RightPanel();
        look(QStringLiteral("main screen"), *frame);
        OpenSection(accordion.DevicePanel());
        look(QStringLiteral("main screen, device section open"), *frame);
        OpenSection(accordion.GroupPanel());
        look(QStringLiteral("main screen, tour group section open"), *frame);
        TPtzControlDlg& ptz = accordion.PtzSection();
        OpenSection(ptz);
        look(QStringLiteral("main screen, PTZ section open"), *frame);
        ASSERT_TRUE(Operator::Click(ptz.Button(kPtzCentreButton)));
        QApplication::processEvents();
        look(QStringLiteral("main screen, PTZ section's extended panel"), *frame);
        OpenSection(accordion.ConfigurationSection());
        look(QStringLiteral("main screen, configuration section open"), *frame);
        OpenSection(accordion.OperationsSection());
        look(QStringLiteral("main screen, operations section open"), *frame);

        TDlgBottomTool& bar = view->TopBar();
        auto* settings = qobject_cast<CDlgPath*>(bar.SettingsPage());
        ASSERT_TRUE(settings);
        ASSERT_TRUE(Operator::Click(bar.Button(TopTool::kBasicConfig)));
        ASSERT_TRUE(WaitFor([&] { return settings->isVisible(); }));
        QApplication::processEvents();  // the texts are fitted once the show is handled
        look(QStringLiteral("settings page"), *settings);
        ASSERT_TRUE(Operator::Click(settings->CloseButton()));
        OpenAndLook<TLocalPlayMngDlg>(QStringLiteral("local playback"), look, {}, &bar);
        OpenAndLook<TAlarmRecordDlg>(QStringLiteral("alarm list"), look, {}, &bar, TAlarmRecordDlg::PopupSetting{});
        OpenAndLook<CDlgMapMng>(QStringLiteral("e-map"), look, {}, &bar);
    }

    // The device manager from the top bar, with the page of a device and of a channel, each shown
    // by a click on its item.
    void VisitDeviceDialogs(const WindowVisitor& look) {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            look(QStringLiteral("device manager"), manager);
            TConfigTree* tree = manager.Tree();
            std::vector<QTreeWidgetItem*> items;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) items.push_back(*it);
            for (QTreeWidgetItem* item : items) {
                CIDevice* object = TBaseTree::ItemObject(item);
                if (!object || object->IsArea()) continue;
                if (item->parent()) {
                    ASSERT_TRUE(Operator::ExpandItem(tree, item->parent()));
                }
                ASSERT_TRUE(Operator::ClickItem(tree, item));
                QApplication::processEvents();
                look(QStringLiteral("device manager, page of ") + item->text(0), manager);
                if (object->IsChannel()) break;  // one device page, one channel page
            }
        });
        {
            TAddServerDlg add(frame);
            add.m_areaName = QStringLiteral("Lobby");
            ShowAndLook(add, QStringLiteral("add device"), look);
        }
        {
            CAreaAddDlg area(frame);
            area.m_parentAreaName = QStringLiteral("Lobby");
            ShowAndLook(area, QStringLiteral("add area"), look);
        }
        {
            TServerScanfDlg search(nullptr);
            ShowAndLook(search, QStringLiteral("LAN search"), look);
        }
    }

    void VisitConfigurationDialogs(const WindowVisitor& look) {
        OpenAndLook<TGroupConfigDlg>(QStringLiteral("group management"), look, {}, nullptr);
        OpenAndLook<TAddGroupDlg>(QStringLiteral("add tour group"), look, {}, nullptr);
        OpenAndLook<TRecManagerDlg>(QStringLiteral("recording management"), look, {}, nullptr);
        OpenAndLook<TRecPlanCfgDlg>(QStringLiteral("recording plan"), look, [](TRecPlanCfgDlg& d) { d.SetScheduleID(1); },
                                    nullptr);
        OpenAndLook<TTimeScheduleDlg>(QStringLiteral("time schedules"), look, {}, nullptr);
        OpenAndLook<TAlarmScheduleDlg>(QStringLiteral("alarm plans"), look, {}, nullptr);
        OpenAndLook<TDeviceFormDlg>(QStringLiteral("device arming"), look, [](TDeviceFormDlg& d) { d.SetScheduleID(1); },
                                    nullptr);
        OpenAndLook<TDlgAdvancedParam>(QStringLiteral("advanced settings"), look, {}, *frame);
        OpenAndLook<TLogDlg>(QStringLiteral("log query"), look, {}, LogQueryUser{1, 1}, nullptr);
    }

    void VisitSmallDialogs(const WindowVisitor& look) {
        {
            CLoginDlg login;
            login.Initialise();  // exec() runs it
            ShowAndLook(login, QStringLiteral("login"), look);
        }
        {
            CLoginDlg unlock;
            unlock.SetMode(CLoginDlg::kModeUnlock);
            unlock.Initialise();
            ShowAndLook(unlock, QStringLiteral("unlock"), look);
        }
        {
            CUserRegister registration;
            registration.Initialise();
            ShowAndLook(registration, QStringLiteral("register"), look);
        }
        {
            TChangePswDlg password;
            password.Initialise();
            ShowAndLook(password, QStringLiteral("change password"), look);
        }
        {
            TExitSoftDlg exit(nullptr);
            exit.SetTitle(GetLangText(10446));
            exit.Initialise();
            ShowAndLook(exit, QStringLiteral("exit"), look);
        }
        {
            TExitSoftDlg lock(nullptr);
            lock.SetLockMode(true);
            lock.SetTitle(GetLangText(10248));
            lock.Initialise();
            ShowAndLook(lock, QStringLiteral("screen lock"), look);
        }
        {
            CDlgInfo info;
            ShowAndLook(info, QStringLiteral("notification"), look);
        }
        {
            CAboutDlg about;
            ShowAndLook(about, QStringLiteral("about"), look);
        }
        {
            MyMessageBoxDialog box(GetLangText(10122), GetLangText(10292), MB_OKCANCEL);
            ShowAndLook(box, QStringLiteral("message box"), look);
        }
        {
            CVideoSetDlg colour;
            ShowAndLook(colour, QStringLiteral("video colour"), look);
        }
        {
            CColorBtnDlg palette;
            ShowAndLook(palette, QStringLiteral("colour palette"), look);
        }
    }

    void VisitMapDialogs(const WindowVisitor& look) {
        const MapPinIconSet icons = LoadMapPinIconSet(MapPinFolder() + QStringLiteral("MapPinCfg.xml"));
        {
            CMapConfigDlg map;
            ShowAndLook(map, QStringLiteral("map picture"), look);
        }
        {
            CMapPinCfg pin(icons);
            ShowAndLook(pin, QStringLiteral("pin properties"), look);
        }
        {
            CMapIcoSelDlg picker(icons, nullptr);
            ShowAndLook(picker, QStringLiteral("pin icons"), look);
        }
    }

    // Quaylet's window as the operations section's remote-playback row opens it, with each list
    // tab, and its settings and About box from the play bar's tool menu.
    void VisitQuaylet(const WindowVisitor& look) {
        playback_steps::InPlaybackWindow(view, [&](playback_steps::PlaybackWindow& hands) {
            QWidget* window = hands.window;
            window->resize(1280, 800);  // the offscreen screen is smaller than an operator's
            for (const char* tab : {"1087", "1088", "1089"}) {
                if (QAbstractButton* button = hands.button(tab)) Operator::Click(button);
                QApplication::processEvents();
                look(QStringLiteral("Quaylet, tab %1").arg(QLatin1String(tab)), *window);
            }
            for (int command : {32827, 32830}) LookAtToolMenuDialog(window, command, look);
        });
    }

    // Chooses the command from the play bar's tool menu and looks at the dialog it opens.
    static void LookAtToolMenuDialog(QWidget* window, int command, const WindowVisitor& look) {
        auto* menuButton = window->findChild<QAbstractButton*>(QStringLiteral("1088"), Qt::FindChildrenRecursively);
        QWidget* playBar = window->findChild<QWidget*>(QStringLiteral("TLocalPlayToolDlg"));
        if (playBar) menuButton = playBar->findChild<QAbstractButton*>(QStringLiteral("1088"));
        if (!menuButton) return;
        WhenShown([command] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return false;
            for (QAction* action : menu->actions())
                if (action->data().toInt() == command) menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
            return true;
        });
        WhenShown([window, command, &look] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || dialog == window) return false;
            look(QStringLiteral("Quaylet, dialog of command %1").arg(command), *dialog);
            Operator::PressKeyIn(dialog, Qt::Key_Escape);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "Escape left the dialog of command " << command << " open";
                static_cast<QDialog*>(dialog)->reject();
            }
            return true;
        });
        Operator::Click(menuButton);
        QApplication::processEvents();
    }

    // A device found on the LAN is named after its address and port; its first channel joins the
    // first tour group, so both group trees list a channel by that long name.
    void NameTheDeviceAsFoundOnTheLanAndGroupAChannel() {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), QStringLiteral("Door DVR"));
            ASSERT_TRUE(Operator::TypeInto(manager.DevicePage()->Controls().name, kLanDeviceName));
            ASSERT_TRUE(Operator::Click(manager.DevicePage()->Controls().save));
        });
        TGroupConfigDlg config(nullptr);
        config.show();
        QApplication::processEvents();
        QTreeWidget* groups = config.GroupTree();
        ASSERT_TRUE(groups->topLevelItem(0));
        ASSERT_TRUE(Operator::ClickItem(groups, groups->topLevelItem(0)));
        ClickItemNamed(config.DeviceTree(), QStringLiteral("Cam 1"));
        ASSERT_TRUE(Operator::Click(config.Button(GroupConfig::kAdd)));
        ASSERT_EQ(groups->topLevelItem(0)->childCount(), 1);
    }

    // The windows where drop-down entries, list rows and headings were seen cut, each as the
    // operator had it when they saw it cut.
    void VisitListsAndEntries(const WindowVisitor& look) {
        InDeviceManager(view, [&](TDeviceMngDlg& manager) {
            ClickItemNamed(manager.Tree(), kLanDeviceName);
            QApplication::processEvents();  // the page's texts are fitted once it has shown
            look(QStringLiteral("device manager, device page"), manager);
        });
        TDlgBottomTool& bar = view->TopBar();
        auto* settings = qobject_cast<CDlgPath*>(bar.SettingsPage());
        ASSERT_TRUE(settings);
        ASSERT_TRUE(Operator::Click(bar.Button(TopTool::kBasicConfig)));
        ASSERT_TRUE(WaitFor([&] { return settings->isVisible(); }));
        QApplication::processEvents();
        look(QStringLiteral("settings page"), *settings);
        ASSERT_TRUE(Operator::Click(settings->CloseButton()));
        OpenAndLook<TLocalPlayMngDlg>(QStringLiteral("local playback"), look, {}, &bar);
        {
            TServerScanfDlg search(nullptr);
            ShowAndLook(search, QStringLiteral("LAN search"), look);
        }
        {
            // The query asks for rows strictly before the moment the window opened: wait until the
            // log writer has stored this start's row and its second has passed.
            ASSERT_TRUE(WaitFor([] {
                const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                return GetRecordCount(QStringLiteral("select ID from Log where LogSubType = 10001 and OperationTime < ?"),
                                      {now}) > 0;
            })) << "no start of the program in the log";
            TLogDlg logs(LogQueryUser{1, 1}, nullptr);
            logs.show();
            QApplication::processEvents();
            QTreeWidgetItem* starts = logs.KindItem(10001);  // every start of the program wrote one
            ASSERT_TRUE(starts);
            logs.KindTree()->scrollToItem(starts);
            ASSERT_TRUE(Operator::ClickItem(logs.KindTree(), starts));
            ASSERT_TRUE(Operator::Click(logs.SearchButton()));
            const auto* rows = logs.findChild<QAbstractItemView*>(QStringLiteral("1321"));
            ASSERT_TRUE(rows);
            ASSERT_TRUE(WaitFor([&] { return rows->model()->rowCount() > 0; })) << "the log query found no rows";
            QApplication::processEvents();
            look(QStringLiteral("log query, rows found"), logs);
        }
        {
            CDlgInfo notice;
            notice.ShowInfo(0, QStringLiteral("/home/operator/Vantrel/Record/2026-12-16/") + kLanDeviceName +
                                   QStringLiteral("_01_20261216124500.avi"));
            ShowAndLook(notice, QStringLiteral("notice of a long file name"), look);
        }
        {
            TTimeScheduleDlg schedules(nullptr);
            schedules.show();
            QApplication::processEvents();
            ASSERT_TRUE(Operator::ClickItem(schedules.List(), schedules.List()->topLevelItem(0)));
            look(QStringLiteral("time schedules, a row clicked"), schedules);
        }
        {
            TGroupConfigDlg config(nullptr);
            config.show();
            QApplication::processEvents();
            config.GroupTree()->expandAll();
            look(QStringLiteral("group management"), config);
        }
        CGroupTreeDlg& panel = view->RightPanel().GroupPanel();
        OpenSection(panel);
        panel.Tree().expandAll();
        QApplication::processEvents();
        look(QStringLiteral("tour group section"), panel);
    }

    void VisitEverything(int languageIndex, const WindowVisitor& look) {
        StartIn(languageIndex);
        if (::testing::Test::HasFatalFailure()) return;
        VisitMainScreen(look);
        VisitDeviceDialogs(look);
        VisitConfigurationDialogs(look);
        VisitSmallDialogs(look);
        VisitMapDialogs(look);
        VisitQuaylet(look);
    }
};

}  // namespace

TEST_F(DialogTextAuditTest, EveryLabelAndTitleStandsOutFromItsBackground) {
    ASSERT_TRUE(app);
    QStringList faults;
    int windows = 0;
    // VANTREL_AUDIT_SHOTS=<folder> keeps a picture of every window looked at, for a person, in
    // the language VANTREL_AUDIT_LANGUAGE names (an index, English when unset).
    const QString shots = qEnvironmentVariable("VANTREL_AUDIT_SHOTS");
    const int language = qEnvironmentVariableIsSet("VANTREL_AUDIT_LANGUAGE") ? qEnvironmentVariableIntValue("VANTREL_AUDIT_LANGUAGE") : 1;
    VisitEverything(language, [&](const QString& name, QWidget& window) {
        ++windows;
        if (!shots.isEmpty()) window.grab().save(shots + QLatin1Char('/') + QString(name).replace(QLatin1Char(' '), QLatin1Char('_')).remove(QLatin1Char(',')) + QStringLiteral(".png"));
        for (const QString& fault : TextsBelowContrast(&window)) faults << name + QStringLiteral(": ") + fault;
    });
    SetUiLanguage(1);
    EXPECT_GT(windows, 30);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DialogTextAuditTest, EveryTextFitsItsWidgetInEveryLanguage) {
    ASSERT_TRUE(app);
    QStringList faults;
    TakeCutCaptions();
    for (int language = 0; language < kLanguages; ++language) {
        VisitEverything(language, [&](const QString& name, QWidget& window) {
            QStringList found = TextsThatDoNotFit(&window);
            window.grab();  // the captions the windows paint themselves report what they had to cut
            found << TakeCutCaptions();
            for (const QString& fault : found)
                faults << QStringLiteral("[%1] %2: %3").arg(QLatin1String(kLanguageAttributes[LanguageSlot(language)]), name, fault);
        });
    }
    SetUiLanguage(1);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts do not fit:\n" << faults.join(QLatin1Char('\n')).toStdString();
}

TEST_F(DialogTextAuditTest, EveryEntryRowAndHeadingIsWholeInEveryLanguage) {
    ASSERT_TRUE(app);
    NameTheDeviceAsFoundOnTheLanAndGroupAChannel();
    ASSERT_FALSE(HasFatalFailure());
    QStringList faults;
    for (int language = 0; language < kLanguages; ++language) {
        StartIn(language);
        ASSERT_FALSE(HasFatalFailure());
        VisitListsAndEntries([&](const QString& name, QWidget& window) {
            QStringList found = TextsThatDoNotFit(&window) + CaptionsTouchingTheirFrame(&window) +
                                EntriesAndRowsThatDoNotFit(&window);
            if (qobject_cast<CDlgInfo*>(&window) && InkAtRightEdge(window)) found << QStringLiteral("the message runs out at the right edge");
            for (const QString& fault : found)
                faults << QStringLiteral("[%1] %2: %3").arg(QLatin1String(kLanguageAttributes[LanguageSlot(language)]), name, fault);
        });
        ASSERT_FALSE(HasFatalFailure());
    }
    SetUiLanguage(1);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts are cut:\n" << faults.join(QLatin1Char('\n')).toStdString();
}
