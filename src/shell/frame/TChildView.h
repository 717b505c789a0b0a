#pragma once
// The main view inside the frame: it owns the four panels of the main screen and places them:
// the top tool bar across the top, the right accordion down the right side, the preview grid in
// the middle and the preview tool bar under the grid. It publishes the grid to the rest of the
// program and hands the grid the frame's messages (layout restore and change).
#include "liveview/CVideoPViewDlg.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/TPreviewToolDlg.h"
#include "platform/Messages.h"
#include "shell/frame/TDlgBottomTool.h"
#include "shell/frame/TRightViewDlg.h"

#include <QtWidgets/QWidget>

// Sent by the frame once it is shown.
constexpr unsigned WM_VIEW_READY = WM_USER + 1101;

class TChildView : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    static constexpr int kTopBarHeight = 42;
    static constexpr int kRightPanelWidth = 220;
    static constexpr int kPreviewBarHeight = 76;

    // Where the panels go in a client rectangle.
    struct PanelRects {
        QRect topBar;
        QRect rightPanel;
        QRect grid;
        QRect previewBar;
    };
    static PanelRects Layout(const QRect& client);

    explicit TChildView(QWidget* parent = nullptr);

    LPARAM OnMessage(const MsgEvent& msg) override;
    int ViewReadyCount() const { return m_viewReady; }

    TRightViewDlg& RightPanel() { return m_rightPanel; }
    TDlgBottomTool& TopBar() { return m_topBar; }
    CVideoMngDlg& Grid() { return m_grid; }
    TPreviewToolDlg& PreviewBar() { return m_previewBar; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void CreatePanels();
    void ArrangePanels();

    // Destroyed in the reverse order.
    TRightViewDlg m_rightPanel;
    TDlgBottomTool m_topBar;
    CVideoMngDlg m_grid;
    TPreviewToolDlg m_previewBar;
    int m_viewReady = 0;
};
