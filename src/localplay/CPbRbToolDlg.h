#pragma once
// The host of the record time bar at the bottom of local playback: the bar covers it whole, and
// the bar's picks go on to the host's parent.
#include "CVideoRecordTimeCtrl.h"
#include "platform/Messages.h"

#include <QtWidgets/QWidget>

class CPbRbToolDlg : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit CPbRbToolDlg(QWidget* parent = nullptr);

    CVideoRecordTimeCtrl& TimeBar() { return *m_timeBar; }
    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CVideoRecordTimeCtrl* m_timeBar;
};
