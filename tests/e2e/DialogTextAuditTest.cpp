// Every window, dialog and panel of the program and of Quaylet, opened in the started program and
// read as an operator reads it: each label and title stands out from what is painted behind it,
// and in each of the 15 languages every text fits the widget that shows it.
#include "common/TextAudit.h"
#include "e2e/ShownProgram.h"
#include "e2e/SimDvrSeams.h"

#include "Style/CColorBtnDlg.h"
#include "Style/SkinLook.h"
#include "Style/TextFit.h"
#include "config/CAreaAddDlg.h"
#include "config/TAddServerDlg.h"
#include "config/TDeviceMngDlg.h"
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
#include "playback/CQuayletDIALOG.h"
#include "shell/dialogs/CDlgInfo.h"
#include "shell/dialogs/CLoginDlg.h"
#include "shell/dialogs/CUserRegister.h"
#include "shell/dialogs/TChangePswDlg.h"
#include "shell/dialogs/TDlgAdvancedParam.h"
#include "shell/dialogs/TExitSoftDlg.h"
#include "shell/frame/MenuToolBands.h"
#include "shell/startup/CAboutDlg.h"
#include "trees/TAddGroupDlg.h"
#include "trees/TConfigTree.h"
#include "trees/TGroupConfigDlg.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <functional>

namespace {

// The languages in the order of their indexes (0 Chinese, 1 English ...).
constexpr int kLanguages = kLanguageCount;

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

class DialogTextAuditTest : public ShownProgramFixture {
protected:
    void SetUp() override {
        ShownProgramFixture::SetUp();
        ApplySkinLook(*qApp);  // as the program's main applies it
        StartShown(WithSimDvr(Seams(), 1, 4, QStringLiteral("Lobby"), QStringLiteral("Door DVR"), QStringLiteral("Cam ")));
    }

    void TearDown() override {
        ShownProgramFixture::TearDown();
        StopFittingTexts(*qApp);
        qApp->setStyleSheet(QString());
    }

    // The main screen with each section of the right accordion open, and its parts made anew in
    // the language: the PTZ section in both its panels and the windows of the top bar. The program
    // builds them once at its start, so the frame itself shows the start's language. (The device
    // and tour-group sections show names from the database; the two command sections paint their
    // labels, which MenuToolTest checks.)
    void VisitMainScreen(const WindowVisitor& look) {
        TRightViewDlg& accordion = view->RightPanel();
        for (int section = 0; section <= 10; ++section) {
            if (!TRightViewDlg::IsSectionNumber(section)) continue;
            accordion.ArrangeSections(section);
            QApplication::processEvents();
            look(QStringLiteral("main screen, accordion section %1").arg(section), *frame);
        }
        {
            QWidget host;
            host.resize(TRightViewDlg::kSectionWidth, 420);
            auto* ptz = new TPtzControlDlg(&host);
            ptz->resize(host.size());
            ptz->OnInitDialog();
            host.show();
            QApplication::processEvents();
            look(QStringLiteral("PTZ section"), host);
            ptz->ShowExtendedPanel();
            QApplication::processEvents();
            look(QStringLiteral("PTZ section, extended panel"), host);
        }

        QWidget* bar = &view->TopBar();
        {
            auto* settings = new CDlgPath(bar);
            settings->OnInitDialog();
            ShowAndLook(*settings, QStringLiteral("settings page"), look);
            delete settings;
        }
        OpenAndLook<TLocalPlayMngDlg>(QStringLiteral("local playback"), look, {}, bar);
        OpenAndLook<TAlarmRecordDlg>(QStringLiteral("alarm list"), look, {}, bar, TAlarmRecordDlg::PopupSetting{});
        OpenAndLook<CDlgMapMng>(QStringLiteral("e-map"), look, {}, bar);
    }

    void VisitDeviceDialogs(const WindowVisitor& look) {
        {
            TDeviceMngDlg manager(frame);
            manager.show();
            QApplication::processEvents();
            look(QStringLiteral("device manager"), manager);
            TConfigTree* tree = manager.Tree();
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                CIDevice* object = TBaseTree::ItemObject(*it);
                if (!object || object->IsArea()) continue;
                tree->setCurrentItem(*it);
                tree->OnClickItem(object);
                QApplication::processEvents();
                look(QStringLiteral("device manager, page of ") + (*it)->text(0), manager);
                if (object->IsChannel()) break;  // one device page, one channel page
            }
        }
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

    // Quaylet's window as the operations section opens it (modally, through the library's door),
    // with each list tab, and its settings and About box from the play bar's tool menu.
    void VisitQuaylet(int languageIndex, const WindowVisitor& look) {
        WhenShown([&] {
            QWidget* window = QApplication::activeModalWidget();
            if (!window || window->objectName() != QLatin1String("CDlgPlayBackX")) return false;
            window->resize(1280, 800);
            for (const char* tab : {"1087", "1088", "1089"}) {
                if (auto* button = window->findChild<QAbstractButton*>(QLatin1String(tab))) QTest::mouseClick(button, Qt::LeftButton);
                QApplication::processEvents();
                look(QStringLiteral("Quaylet, tab %1").arg(QLatin1String(tab)), *window);
            }
            for (int command : {32827, 32830}) LookAtToolMenuDialog(window, command, look);
            static_cast<QDialog*>(window)->reject();
            return true;
        });
        CQuayletDIALOG playback;
        playback.InitQuaylet(MenuTool::PlaybackLanguageId(languageIndex), nullptr, nullptr, nullptr, nullptr, 0);
        playback.PopupQuaylet();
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
            static_cast<QDialog*>(dialog)->reject();
            return true;
        });
        QTest::mouseClick(menuButton, Qt::LeftButton);
        QApplication::processEvents();
    }

    void VisitEverything(int languageIndex, const WindowVisitor& look) {
        SetUiLanguage(languageIndex);
        VisitMainScreen(look);
        VisitDeviceDialogs(look);
        VisitConfigurationDialogs(look);
        VisitSmallDialogs(look);
        VisitMapDialogs(look);
        VisitQuaylet(languageIndex, look);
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
    for (int language = 0; language < kLanguages; ++language) {
        VisitEverything(language, [&](const QString& name, QWidget& window) {
            for (const QString& fault : TextsThatDoNotFit(&window))
                faults << QStringLiteral("[%1] %2: %3").arg(QLatin1String(kLanguageAttributes[LanguageSlot(language)]), name, fault);
        });
    }
    SetUiLanguage(1);
    faults.removeDuplicates();
    EXPECT_TRUE(faults.isEmpty()) << faults.size() << " texts do not fit:\n" << faults.join(QLatin1Char('\n')).toStdString();
}
