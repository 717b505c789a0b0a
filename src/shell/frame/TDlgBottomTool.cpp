#include "shell/frame/TDlgBottomTool.h"

#include "Style/CMyMenu.h"
#include "Style/CPngButton.h"
#include "Style/SkinPaths.h"
#include "config/TDeviceMngDlg.h"
#include "emap/CDlgMapMng.h"
#include "foundation/TextTable.h"
#include "platform/Messages.h"
#include "shell/startup/CVantrelApp.h"
#include "shell/dialogs/LoginSession.h"
#include "shell/alarms/TAlarmRecordDlg.h"
#include "shell/dialogs/CDlgPath.h"
#include "shell/frame/CMainFrame.h"
#include "shell/dialogs/TChangePswDlg.h"
#include "shell/dialogs/TExitSoftDlg.h"
#include "trees/DialogSeams.h"
#include "trees/TGroupConfigDlg.h"
#include "shell/frame/LocalPlaybackWindow.h"
#include "config/schedules/TRecManagerDlg.h"

#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>

using namespace TopTool;

namespace {

struct ButtonSpec {
    int id;
    const char* image;
    int tooltip;  // 0: none
};

// Declaration order of the bar's buttons, with their pictures and tooltips.
// ui-text-ids: 11146 10916 10438 11015 11158 11011 10764
constexpr ButtonSpec kButtons[] = {
    {kAbout, "vista\\about.png", 0},
    {kRecordManagement, "vista\\task.png", 11146},
    {kAlarmMenu, "vista\\alarm.png", 0},
    {kLocalPlayback, "vista\\playback.png", 10916},
    {kConfigMenu, "vista\\config.png", 0},
    {kEmap, "vista\\Emap.png", 0},
    {kDeviceManagement, "vista\\dev.png", 10438},
    {kBasicConfig, "vista\\Basicset.png", 11015},
    {kAdvancedConfig, "vista\\Advancedset.png", 0},
    {kAlarmList, "vista\\AlarmLog.png", 0},
    {kCloseAlarm, "vista\\CloseAlarm.png", 11158},
    {kLock, "vista\\lock.png", 11011},
    {kRemotePlayback, "vista\\RemotePlay.png", 0},
    {kGroupManagement, "vista\\Group.png", 10764},
};

// The centred row at creation, left to right.
constexpr int kInitialRow[] = {kDeviceManagement, kGroupManagement, kRecordManagement, kLocalPlayback, kBasicConfig,
                               kAdvancedConfig, kCloseAlarm, kLock, kRemotePlayback, kEmap};

// The right-aligned row after a size change, right to left, 40 pixels apart. The e-map button
// takes the slot of the remote playback button, which never shows.
constexpr int kResizedRow[] = {kCloseAlarm, kLock, kBasicConfig, kLocalPlayback, kRecordManagement,
                               kGroupManagement, kDeviceManagement, kRemotePlayback};

// Buttons the operator never sees: hidden in the template or given no size.
constexpr int kHiddenButtons[] = {kRemotePlayback, kAdvancedConfig, kAbout};
constexpr int kNoSizeButtons[] = {kEmap, kAlarmMenu, kConfigMenu, kAlarmList};

void RunLockDialog() {
    TExitSoftDlg dialog(nullptr);
    dialog.SetLockMode(true);
    dialog.SetTitle(GetLangText(10248));
    // While the padlock's dialog is up the screen is locked as by the idle lock: alarm pop-ups
    // stay off the screen (the alarm's row and recording go on).
    GetShellHooks().setLoginDialogOpen(true);
    dialog.exec();  // only the right password closes it; the result says nothing more
    GetShellHooks().setLoginDialogOpen(false);
}

void RunChangePassword() {
    TChangePswDlg dialog(nullptr);
    dialog.exec();
}

void RunGroupConfig() {
    TGroupConfigDlg dialog(nullptr);
    RunTreeDialog(dialog);
}

void RunRecordManager() {
    TRecManagerDlg dialog(nullptr);
    RunTreeDialog(dialog);
}

// The live alarm list, registered as the one AddAlarmToList reaches. Whether it pops up by
// itself is read from the local settings at each alarm, so a changed setting holds at once.
QWidget* CreateAlarmList(QWidget* bar) {
    auto* list = new TAlarmRecordDlg(bar, [] { return App().m_sysConfig.PopupAlarmWnd != 0; });
    RegisterAlarmList(list);
    return list;
}

// The local settings page, built once and hidden until its entry shows it.
QWidget* CreateSettingsPage(QWidget* bar) {
    // The page edits the running program's settings: a bar outside its main window has none.
    if (!qobject_cast<CMainFrame*>(bar->window())) return nullptr;
    auto* page = new CDlgPath(bar);
    page->OnInitDialog();
    return page;
}

// The e-map panel, hidden until its button shows it.
QWidget* CreateEmapPanel(QWidget* bar) { return new CDlgMapMng(bar); }

QWidget* CreateOwned(const std::function<QWidget*(QWidget*)>& factory, QWidget* bar) {
    if (!factory) return nullptr;
    QWidget* window = factory(bar);
    if (window) window->hide();
    return window;
}

void RunIfSet(const std::function<void()>& action) {
    if (action) action();
}

}  // namespace

namespace {

// The program's own windows behind the bar's buttons; tests replace single hooks and reset.
TopToolHooks ShippedTopToolHooks() {
    TopToolHooks h;
    h.lockScreen = RunLockDialog;
    h.changePassword = RunChangePassword;
    h.groupManagement = RunGroupConfig;
    h.deviceManagement = [] { RunDeviceManager(); };
    h.recordManagement = RunRecordManager;
    h.advancedConfig = CDlgPath::OpenAdvancedParam;
    h.createAlarmList = CreateAlarmList;
    h.createSettingsPage = CreateSettingsPage;
    h.createLocalPlayback = CreateLocalPlaybackWindow;
    h.createEmap = CreateEmapPanel;
    return h;
}

}  // namespace

TopToolHooks& GetTopToolHooks() {
    static TopToolHooks hooks = ShippedTopToolHooks();
    return hooks;
}

void ResetTopToolHooks() { GetTopToolHooks() = ShippedTopToolHooks(); }

TDlgBottomTool::TDlgBottomTool(QWidget* parent)
    : QWidget(parent), m_background(SkinFile(QStringLiteral("vista\\background_up.png"))) {}

bool TDlgBottomTool::OnInitDialog() {
    if (m_initialised) return true;
    m_initialised = true;
    CreateButtons();
    for (const auto& [id, rect] : InitialButtonRects(width())) m_buttons[id]->setGeometry(rect);
    for (int id : kNoSizeButtons) m_buttons[id]->setGeometry(QRect());
    for (int id : kHiddenButtons) m_buttons[id]->hide();
    CreateOwnedWindows();
    m_buttons[kAbout]->setEnabled(false);
    return true;
}

void TDlgBottomTool::CreateButtons() {
    for (const ButtonSpec& spec : kButtons) {
        auto* button = new CPngButton(this);
        button->LoadImage(SkinFile(QString::fromLatin1(spec.image)), false);
        if (spec.tooltip) button->SetToolTipText(GetLangText(spec.tooltip), true);
        button->setFocusPolicy(Qt::NoFocus);
        const int id = spec.id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[id] = button;
    }
}

void TDlgBottomTool::CreateOwnedWindows() {
    const TopToolHooks& hooks = GetTopToolHooks();
    m_alarmList = CreateOwned(hooks.createAlarmList, this);
    m_settingsPage = CreateOwned(hooks.createSettingsPage, this);
    m_localPlayback = CreateOwned(hooks.createLocalPlayback, this);
    m_emap = CreateOwned(hooks.createEmap, this);
}

std::vector<std::pair<int, QRect>> TDlgBottomTool::InitialButtonRects(int clientWidth) {
    std::vector<std::pair<int, QRect>> rects;
    const int rowWidth = int(std::size(kInitialRow)) * kButtonSize;
    int x = (clientWidth - rowWidth) / 2;  // truncates toward zero, as the row always has
    for (int id : kInitialRow) {
        rects.emplace_back(id, QRect(x, 0, kButtonSize, kButtonSize));
        x += kButtonSize;
    }
    return rects;
}

std::vector<std::pair<int, QRect>> TDlgBottomTool::ResizedButtonRects(const QRect& client) {
    std::vector<std::pair<int, QRect>> rects;
    const int top = client.top() + 2;
    int x = client.left() + client.width() - 40;
    for (int id : kResizedRow) {
        rects.emplace_back(id, QRect(x, top, kButtonSize, kButtonSize));
        x -= 40;
    }
    rects.emplace_back(kEmap, QRect(x + 40, top, kButtonSize, kButtonSize));
    return rects;
}

CPngButton* TDlgBottomTool::Button(int id) const {
    const auto found = m_buttons.find(id);
    return found == m_buttons.end() ? nullptr : found->second;
}

void TDlgBottomTool::resizeEvent(QResizeEvent*) {
    if (!Button(kAlarmMenu)) return;  // not initialised yet
    for (const auto& [id, rect] : ResizedButtonRects(rect())) m_buttons[id]->setGeometry(rect);
}

void TDlgBottomTool::keyPressEvent(QKeyEvent* event) {
    // The bar never closes by key.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TDlgBottomTool::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_background.isNull() || m_background.width() <= 0) return;
    // Copies at the image's own width, side by side, each stretched to the bar's height.
    for (int x = 0; x < width(); x += m_background.width())
        painter.drawImage(QRect(x, 0, m_background.width(), height()), m_background);
}

// ui-text-ids: 10616 10292
bool TDlgBottomTool::CheckRight(unsigned right) {
    if (CurrentUser().userRight & right) return true;
    ShowTextMessage(this, 10616, 10292);
    return false;
}

void TDlgBottomTool::ShowWindow(QWidget* window, bool activate) {
    if (!window) return;  // none made: a bar outside the main window has no settings page
    window->showNormal();
    window->raise();
    if (activate) window->activateWindow();
}

void TDlgBottomTool::ShowAlarmList() {
    ShowWindow(m_alarmList, true);
    if (auto* list = qobject_cast<TAlarmRecordDlg*>(m_alarmList)) list->ApplyFilter(0);  // all alarms
}

void TDlgBottomTool::StopAlarm() {
    // Posted: the frame stops the sound after this click has been handled.
    PostMsg(window(), WM_STOP_ALARM, 0, 0);
}

void TDlgBottomTool::OnCommand(int id) {
    const TopToolHooks& hooks = GetTopToolHooks();
    switch (id) {
    case kCloseAlarm:
    case kCmdStopAlarm: StopAlarm(); break;
    case kLock: RunIfSet(hooks.lockScreen); break;
    case kBasicConfig:
    case kCmdBasicConfig:
        if (CheckRight(kRightLocalSettings)) ShowWindow(m_settingsPage, false);
        break;
    case kLocalPlayback:
        if (CheckRight(kRightLocalPlayback)) ShowWindow(m_localPlayback, true);
        break;
    case kEmap:
        if (CheckRight(kRightEmap)) ShowWindow(m_emap, false);
        break;
    case kRecordManagement: RunIfSet(hooks.recordManagement); break;
    case kGroupManagement: RunIfSet(hooks.groupManagement); break;
    case kDeviceManagement: RunIfSet(hooks.deviceManagement); break;
    case kAdvancedConfig:
    case kCmdAdvancedConfig: RunIfSet(hooks.advancedConfig); break;
    case kAlarmList:
    case kCmdShowAlarmList: ShowAlarmList(); break;
    case kCmdChangePassword: RunIfSet(hooks.changePassword); break;
    case kAlarmMenu: TrackMenu(152, {{11160, kCmdShowAlarmList}, {11158, kCmdStopAlarm}}); break;
    case kConfigMenu: TrackMenu(223, {{11015, kCmdBasicConfig}, {10513, kCmdAdvancedConfig}}); break;
    default: break;  // about, remote playback: nothing
    }
}

// ui-text-ids: 11160 11158 11015 10513
void TDlgBottomTool::TrackMenu(int itemWidth, const std::vector<std::pair<int, int>>& textAndCommand) {
    CMyMenu menu(itemWidth, 25);
    if (!menu.CreatePopupMenu()) return;
    std::vector<MenuItemData> items(textAndCommand.size());
    for (size_t i = 0; i < textAndCommand.size(); ++i) {
        items[i].text = GetLangText(textAndCommand[i].first);
        menu.AppendMenu(MF_OWNERDRAW, textAndCommand[i].second, &items[i]);
    }
    const int command = menu.TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, QCursor::pos(), this);
    if (command) OnCommand(command);
}
