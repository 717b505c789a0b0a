// The main view's panels as the operator uses them: the top tool bar's buttons, rights and the
// dialogs they run as the program wires them, the preview tool bar driving the grid, and the
// accordion's header clicks.
#include "ShellDialogFixture.h"
#include "Style/CMyMenu.h"
#include "Style/CPngButton.h"
#include "foundation/TGlobal.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/TPreviewToolDlg.h"
#include "platform/Messages.h"
#include "shell/frame/TChildView.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/dialogs/TChangePswDlg.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/dialogs/TExitSoftDlg.h"

#include <QtCore/QTimer>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QLineEdit>

#include <functional>

namespace {

struct Received {
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
};

// Stands where the main window is: the top-level window the bars post to.
class MainWindowStandIn : public QWidget, public MessageTarget {
public:
    LPARAM OnMessage(const MsgEvent& msg) override {
        received.push_back({msg.message(), msg.wParam(), msg.lParam()});
        return 0;
    }
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }
    std::vector<Received> received;
};

// A preview tool bar whose menus are answered by the test: it keeps what was offered.
class AnsweredPreviewTool : public TPreviewToolDlg {
public:
    using TPreviewToolDlg::TPreviewToolDlg;
    int answer = 0;
    std::vector<QString> offered;
    std::vector<bool> checked;

protected:
    int TrackMenu(CMyMenu& menu, const QPoint&) override {
        for (QAction* action : menu.actions()) {
            offered.push_back(action->text());
            checked.push_back(action->isChecked());
        }
        return answer;
    }
};

// Runs the action on the first modal dialog of type Dialog once it shows; false when none did.
template <typename Dialog>
class WhenModalShows {
public:
    explicit WhenModalShows(std::function<void(Dialog&)> action) : m_action(std::move(action)) { Poll(); }
    bool Shown() const { return m_shown; }

private:
    void Poll() {
        QTimer::singleShot(10, [this] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return ++m_polls < 500 ? Poll() : void();
            m_shown = true;
            m_action(*dialog);
        });
    }
    std::function<void(Dialog&)> m_action;
    bool m_shown = false;
    int m_polls = 0;
};

// The top bar with the hooks as the program fills them: nothing of the test stands in for them.
class MainViewTest : public ShellDialogTest {
protected:
    void SetUp() override {
        ShellDialogTest::SetUp();
        ResetTopToolHooks();
    }
    void TearDown() override {
        ResetTopToolHooks();
        ShellDialogTest::TearDown();
    }
    void Click(int id) {
        CPngButton* button = bar->Button(id);
        ASSERT_TRUE(button);
        button->click();
    }

    MainWindowStandIn mainWindow;
    TDlgBottomTool* bar = nullptr;
};

}  // namespace

TEST_F(MainViewTest, TopBarRunsTheLockAndPasswordDialogsAndChecksTheThreeRights) {
    AddUser(QStringLiteral("guard"), QStringLiteral("Pw1"));
    CurrentUser().name = QStringLiteral("guard");
    bar = new TDlgBottomTool(&mainWindow);
    bar->resize(1000, 42);
    bar->OnInitDialog();

    // The lock only lets go for the operator's password. While it holds, the screen counts as
    // locked as under the idle lock, so no alarm pop-up comes over it.
    CurrentUser().userRight = 0;
    bool lockWasModal = false;
    bool popupsKeptOff = false;
    WhenModalShows<TExitSoftDlg> unlock([&](TExitSoftDlg& lock) {
        lockWasModal = lock.IsLockMode() && !lock.cancelButton()->isEnabled();
        popupsKeptOff = IsLoginDialogOpen();
        TypeText(lock.passwordEdit(), QStringLiteral("Pw1"));
        QTest::keyClick(lock.passwordEdit(), Qt::Key_Return);
    });
    Click(TopTool::kLock);
    EXPECT_TRUE(unlock.Shown());
    EXPECT_TRUE(lockWasModal);
    EXPECT_TRUE(popupsKeptOff);
    EXPECT_FALSE(IsLoginDialogOpen());

    WhenModalShows<TChangePswDlg> cancel([](TChangePswDlg& dialog) { dialog.cancelButton()->click(); });
    bar->OnCommand(TopTool::kCmdChangePassword);
    EXPECT_TRUE(cancel.Shown());
    EXPECT_TRUE(messages.empty());

    for (int id : {TopTool::kLocalPlayback, TopTool::kBasicConfig, TopTool::kEmap}) {
        const unsigned right = id == TopTool::kLocalPlayback ? TopTool::kRightLocalPlayback
                               : id == TopTool::kBasicConfig ? TopTool::kRightLocalSettings
                                                             : TopTool::kRightEmap;
        CurrentUser().userRight = 0x7FFF & ~right;
        Click(id);
        ASSERT_EQ(messages.size(), 1u) << id;
        EXPECT_EQ(messages[0].message, Text(10616));
        EXPECT_EQ(messages[0].caption, Text(10292));
        messages.clear();
        CurrentUser().userRight = right;
        Click(id);
        EXPECT_TRUE(messages.empty()) << id;
    }
    CurrentUser().userRight = 0x7FFF & ~TopTool::kRightLocalSettings;
    bar->OnCommand(TopTool::kCmdBasicConfig);  // the settings menu's entry refuses as its button does
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, Text(10616));
    messages.clear();

    Click(TopTool::kCloseAlarm);
    EXPECT_TRUE(mainWindow.received.empty());  // posted, not sent
    QCoreApplication::sendPostedEvents(&mainWindow);
    ASSERT_EQ(mainWindow.received.size(), 1u);
    EXPECT_EQ(mainWindow.received[0].msg, WM_STOP_ALARM);
    EXPECT_EQ(mainWindow.received[0].wParam, 0u);
}

// The bar's own windows come from the parts that own them; each one opens for its right only.
TEST_F(MainViewTest, TopBarShowsAPartsWindowOnlyForItsRight) {
    GetTopToolHooks().createLocalPlayback = [](QWidget* owner) { return new QWidget(owner, Qt::Window); };
    GetTopToolHooks().createSettingsPage = [](QWidget* owner) { return new QWidget(owner, Qt::Window); };
    GetTopToolHooks().createEmap = [](QWidget* owner) { return new QWidget(owner, Qt::Window); };
    bar = new TDlgBottomTool(&mainWindow);
    bar->resize(1000, 42);
    bar->OnInitDialog();
    const struct {
        int button;
        unsigned right;
        QWidget* window;
    } guarded[] = {{TopTool::kLocalPlayback, TopTool::kRightLocalPlayback, bar->LocalPlayback()},
                   {TopTool::kBasicConfig, TopTool::kRightLocalSettings, bar->SettingsPage()},
                   {TopTool::kEmap, TopTool::kRightEmap, bar->Emap()}};
    for (const auto& c : guarded) {
        ASSERT_TRUE(c.window);
        EXPECT_TRUE(c.window->isHidden());
        CurrentUser().userRight = 0x7FFF & ~c.right;
        Click(c.button);
        EXPECT_TRUE(c.window->isHidden()) << c.button;
        CurrentUser().userRight = c.right;
        Click(c.button);
        EXPECT_TRUE(c.window->isVisible()) << c.button;
    }
}

TEST_F(MainViewTest, TopBarShowsEightButtonsAndNeverClosesByKey) {
    bar = new TDlgBottomTool(&mainWindow);
    bar->resize(1000, 42);
    bar->OnInitDialog();
    EXPECT_EQ(bar->Button(TopTool::kDeviceManagement)->geometry(), QRect(310, 0, 38, 38));  // before any resize
    mainWindow.resize(1200, 100);
    bar->resize(1000, 42);
    mainWindow.show();
    bar->resize(1100, 42);
    QApplication::processEvents();
    int shown = 0;
    for (int id : {TopTool::kAbout, TopTool::kRecordManagement, TopTool::kAlarmMenu, TopTool::kLocalPlayback,
                   TopTool::kConfigMenu, TopTool::kEmap, TopTool::kDeviceManagement, TopTool::kBasicConfig,
                   TopTool::kAdvancedConfig, TopTool::kAlarmList, TopTool::kCloseAlarm, TopTool::kLock,
                   TopTool::kRemotePlayback, TopTool::kGroupManagement}) {
        CPngButton* button = bar->Button(id);
        if (!button->isVisible() || button->geometry().isEmpty()) continue;
        ++shown;
        EXPECT_TRUE(bar->rect().contains(button->geometry())) << id;
        EXPECT_EQ(button->toolTip().isEmpty(), id == TopTool::kEmap) << id;  // the e-map button has none
        EXPECT_EQ(button->FrameWidth(), 38) << id;  // the skin image was found
    }
    EXPECT_EQ(shown, 8);
    EXPECT_EQ(bar->Button(TopTool::kCloseAlarm)->geometry(), QRect(1060, 2, 38, 38));
    EXPECT_FALSE(bar->Button(TopTool::kAbout)->isEnabled());

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        EXPECT_TRUE(press.isAccepted());
    }
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(MainViewTest, PreviewBarPostsLayoutsTogglesFullScreenAndSetsTheRestoreLevel) {
    CVideoMngDlg grid(&mainWindow);
    grid.resize(800, 600);
    SetGlobalVideoMng(&grid);
    auto* tool = new AnsweredPreviewTool(&mainWindow);
    tool->resize(1000, 76);
    tool->OnInitDialog();
    int fullScreenToggles = 0;
    tool->SetFullScreenAction([&] { ++fullScreenToggles; });

    tool->Button(1535)->click();
    tool->Button(PreviewTool::kFullScreen)->click();
    EXPECT_TRUE(mainWindow.received.empty());
    QCoreApplication::sendPostedEvents(&mainWindow);
    ASSERT_EQ(mainWindow.received.size(), 1u);
    EXPECT_EQ(mainWindow.received[0].msg, WM_CHANGE_LAYOUT);
    EXPECT_EQ(mainWindow.received[0].wParam, 13u);
    EXPECT_EQ(mainWindow.received[0].lParam, 0);
    EXPECT_EQ(fullScreenToggles, 1);

    // The selected window of a new grid is at level 3: its item carries the mark.
    tool->answer = PreviewTool::kCmdRestoreLevelFirst;
    tool->Button(PreviewTool::kRealtime)->click();
    ASSERT_EQ(tool->offered.size(), 7u);
    EXPECT_EQ(tool->offered[0], Text(10361));
    EXPECT_EQ(tool->offered[6], Text(10367));
    EXPECT_EQ(tool->checked, (std::vector<bool>{false, false, false, true, false, false, false}));
    // A window that plays nothing ignores the choice.
    ASSERT_TRUE(GetSelectedPreviewWnd());
    EXPECT_EQ(GetSelectedPreviewWnd()->RestoreFrameLevel(), 3);

    EXPECT_FALSE(tool->Button(PreviewTool::kPause)->isEnabled());
    EXPECT_FALSE(tool->Button(PreviewTool::kContinue)->isEnabled());
    EXPECT_TRUE(tool->Button(PreviewTool::kEnhance)->isHidden());
    delete tool;
    g_pVideoMngDlg = nullptr;
}
