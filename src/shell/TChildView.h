#pragma once
// The main view inside the frame. It will hold the tool bar, the right accordion and the video
// grid; for now it is the black client area that takes the view's messages.
#include "platform/Messages.h"

#include <QtWidgets/QWidget>

// Sent by the frame once it is shown.
constexpr unsigned WM_VIEW_READY = WM_USER + 1101;

class TChildView : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit TChildView(QWidget* parent = nullptr);
    LPARAM OnMessage(const MsgEvent& msg) override;
    int ViewReadyCount() const { return m_viewReady; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    int m_viewReady = 0;
};
