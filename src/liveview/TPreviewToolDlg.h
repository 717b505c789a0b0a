#pragma once
// The strip of image buttons under the video grid: the grid's layouts from 1 to 64 windows, full
// screen, and the frame-restore level (real time against smooth display) of the selected
// preview window. It keeps no live-view state of its own: a layout button posts
// WM_CHANGE_LAYOUT to the main window, whose handler switches the grid, and the other buttons act
// on the grid's selected window at the moment of the click.
//
// The live view / tour button switches the application's preview mode through the tour-group
// panel; pause and continue flip a running tour (the preview windows' menus use them too, so the
// buttons always show the tour's state).
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CMyMenu;
class CPngButton;

namespace PreviewTool {
constexpr int kRealtime = 1545;
constexpr int kFullScreen = 1546;
constexpr int kLayoutFirst = 1529;  // 1529..1541: 1, 4, 6, 7, 8, 9, 13, 16, 20, 25, 36, 49, 64 windows
constexpr int kLayoutLast = 1541;
constexpr int kPreviewMode = 16034;
constexpr int kPause = 16035;
constexpr int kContinue = 16036;
constexpr int kEnhance = 1543;

constexpr int kCmdRestoreLevelFirst = 32908;  // .. 32914: levels 0 to 6
constexpr int kCmdLiveView = 32946;
constexpr int kCmdTour = 32945;
constexpr int kRestoreLevels = 7;
}  // namespace PreviewTool

class TPreviewToolDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowWidth = 880;

    explicit TPreviewToolDlg(QWidget* parent = nullptr);
    ~TPreviewToolDlg() override;

    // Creates the buttons with their pictures and tooltips. Runs once.
    bool OnInitDialog();
    // The main view switches the frame to full screen and back through this.
    void SetFullScreenAction(std::function<void()> action) { m_toggleFullScreen = std::move(action); }

    // The button row for a client rectangle: every placed button with its rectangle, left to
    // right (the enhancement button is never placed).
    static std::vector<std::pair<int, QRect>> ButtonRects(const QRect& client);
    // The window count of a layout button; 0 for any other control.
    static int LayoutCount(int controlId);

    // A button's click, as the framework would route it.
    void OnCommand(int id);
    CPngButton* Button(int id) const;

    // The tour's pause and continue (buttons 16035 and 16036): each flips the tour through the
    // panel and shows the new state on the two buttons.
    void PauseTour();
    void ContinueTour();
    // The live view / tour menu's choices (32946, 32945) after the menu.
    void OnPreviewModeCommand(int command);
    // The same for the preview windows' menus: the bar of the main view, or the panel alone
    // before the bar exists.
    static void PauseTourOfBar();
    static void ContinueTourOfBar();

protected:
    // Shows a menu and returns the chosen command (0 for none); tests answer it instead.
    virtual int TrackMenu(CMyMenu& menu, const QPoint& screenPos);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateButtons();
    void ShowRestoreMenu();
    void ShowPreviewModeMenu();
    bool Confirm(int textId);

    QImage m_background;
    std::map<int, CPngButton*> m_buttons;
    std::function<void()> m_toggleFullScreen;
    bool m_initialised = false;
};
