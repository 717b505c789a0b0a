#pragma once
// The local playback screen: four player windows (one or four shown, or one enlarged), the tool
// bar and the record time bar at the bottom, and the side panel on the right. It keeps the
// selected window, draws the selection frame, and routes the time bar's picks to the player
// window of the picked row. Closing it only hides it.
#include "CLeftViewDlg.h"
#include "CPbRbToolDlg.h"
#include "TLocalPlayDlg.h"
#include "SelectionFrame.h"
#include "TLocalPlayToolDlg.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"

#include <QtWidgets/QWidget>
#include <array>
#include <memory>

class TSearchFile;

class TLocalPlayMngDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit TLocalPlayMngDlg(QWidget* parent = nullptr);
    ~TLocalPlayMngDlg() override;

    void SetWndLayout(int count, int mode);
    void MaxOneWnd(int index);
    void SelectWnd(int index);
    void ShowPlayPanels(bool show);
    void PlayWindow(int index);
    // What the close command does: ends searches and playback, then hides.
    void CloseManager();

    TLocalPlayDlg& PlayDlg(int index) { return *m_PlayDlg[index]; }
    TLocalPlayToolDlg& ToolDlg() { return *m_ToolDlg; }
    CVideoRecordTimeCtrl& TimeBar() { return m_PbRbToolDlg->TimeBar(); }
    CPbRbToolDlg& TimeBarHost() { return *m_PbRbToolDlg; }
    CLeftViewDlg& SidePanel() { return *m_LeftViewDlg; }
    // The record searcher of a window (the side panel's search bar holds one per window).
    TSearchFile* SearchOf(int index);

    int m_nTimeBarHeight = 140;
    int m_nSelWnd = 0;
    int m_nWndCount = 4;
    int m_nLayoutMode = 0;
    bool m_bOneWndMax = false;
    int m_nSoundWnd = -1;
    bool m_bShowPanels = true;

    LPARAM OnMessage(const MsgEvent& msg) override;
    RECT ClientRect() const;
    // The rectangle the selection frame lies around (1 px outside it).
    QRect SelectionFrameRect() const;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayoutChildren();
    void EndWindow(int index, bool reset);
    bool AllWindowsExist() const;
    // Moves the selection frame to the selected or enlarged window.
    void PlaceSelectionFrame();

    std::array<TLocalPlayDlg*, 4> m_PlayDlg{};
    TLocalPlayToolDlg* m_ToolDlg = nullptr;
    CPbRbToolDlg* m_PbRbToolDlg = nullptr;
    CLeftViewDlg* m_LeftViewDlg = nullptr;
    std::unique_ptr<SelectionFrame> m_selectionFrame;
};
