#pragma once
// The strip of image buttons along the top of the main view. Its buttons open the program's
// main working windows (device, tour-group and recording management, local playback, local
// settings, e-map), lock the screen and silence the alarm sound. Local playback, local settings
// and e-map need a right of the logged-in user; the rest is open to every operator.
//
// The windows it owns and the modal dialogs it runs belong to other parts of the program; each
// one reaches the bar through TopToolHooks when its part is built, and until then its button
// does nothing beyond the right check.
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CPngButton;

// Control identifiers of the bar's buttons and the commands of its menus.
namespace TopTool {
constexpr int kAbout = 1542;
constexpr int kRecordManagement = 1116;
constexpr int kAlarmMenu = 1544;
constexpr int kLocalPlayback = 1548;
constexpr int kConfigMenu = 1549;
constexpr int kEmap = 1550;
constexpr int kDeviceManagement = 1551;
constexpr int kBasicConfig = 1552;
constexpr int kAdvancedConfig = 1553;
constexpr int kAlarmList = 1545;
constexpr int kCloseAlarm = 1546;
constexpr int kLock = 1547;
constexpr int kRemotePlayback = 1554;
constexpr int kGroupManagement = 1282;

constexpr int kCmdShowAlarmList = 32971;
constexpr int kCmdStopAlarm = 32972;
constexpr int kCmdBasicConfig = 32950;
constexpr int kCmdAdvancedConfig = 32970;
constexpr int kCmdChangePassword = 32951;

constexpr unsigned kRightEmap = 0x10;
constexpr unsigned kRightLocalPlayback = 0x100;
constexpr unsigned kRightLocalSettings = 0x800;
}  // namespace TopTool

// What the bar opens. The modal actions default to the dialogs that exist (lock, password
// change); a window factory builds one of the bar's own hidden windows with the bar as parent.
struct TopToolHooks {
    std::function<void()> lockScreen;
    std::function<void()> changePassword;
    std::function<void()> deviceManagement;
    std::function<void()> groupManagement;
    std::function<void()> recordManagement;
    std::function<void()> advancedConfig;
    std::function<QWidget*(QWidget* bar)> createAlarmList;
    std::function<QWidget*(QWidget* bar)> createSettingsPage;
    std::function<QWidget*(QWidget* bar)> createLocalPlayback;
    std::function<QWidget*(QWidget* bar)> createEmap;
};

TopToolHooks& GetTopToolHooks();
// Back to the defaults (tests).
void ResetTopToolHooks();

class TDlgBottomTool : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 38;

    explicit TDlgBottomTool(QWidget* parent = nullptr);

    // Creates the buttons and the bar's own hidden windows. Runs once.
    bool OnInitDialog();

    // The row centred at the top that the buttons take at creation (ten buttons, 38 pixels apart).
    static std::vector<std::pair<int, QRect>> InitialButtonRects(int clientWidth);
    // The right-aligned row that every size change gives them.
    static std::vector<std::pair<int, QRect>> ResizedButtonRects(const QRect& client);

    // A button's click or a menu command, as the framework would route it.
    void OnCommand(int id);

    CPngButton* Button(int id) const;
    QWidget* AlarmList() const { return m_alarmList; }
    QWidget* SettingsPage() const { return m_settingsPage; }
    QWidget* LocalPlayback() const { return m_localPlayback; }
    QWidget* Emap() const { return m_emap; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateButtons();
    void CreateOwnedWindows();
    // False (after the refusal message) when the logged-in user lacks the right.
    bool CheckRight(unsigned right);
    void ShowWindow(QWidget* window, bool activate);
    void ShowAlarmList();
    void StopAlarm();
    void TrackMenu(int itemWidth, const std::vector<std::pair<int, int>>& textAndCommand);

    QImage m_background;
    std::map<int, CPngButton*> m_buttons;
    QWidget* m_alarmList = nullptr;
    QWidget* m_settingsPage = nullptr;
    QWidget* m_localPlayback = nullptr;
    QWidget* m_emap = nullptr;
    bool m_initialised = false;
};
