/*
 * Hosts a time bar that fills the widget, and passes the bar's picked-time message on to its own
 * parent with both parameters unchanged.
 */
#include "CPbRbToolDlg.h"

#include "foundation/TextTable.h"

CPbRbToolDlg::CPbRbToolDlg(QWidget* parent) : QWidget(parent), m_timeBar(new CVideoRecordTimeCtrl(this, 1)) {
    // The numbers shown start at 1 with two digits: row 0 ends in 01.
    for (int row = 0; row < timebar::kRows; ++row)
        m_timeBar->SetRowName(row, GetLangText(10095) + QString::asprintf("%02d", row + 1));
}

bool CPbRbToolDlg::event(QEvent* event) { return DispatchMsgEvent(this, event) || QWidget::event(event); }

void CPbRbToolDlg::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_timeBar->setGeometry(rect());
}

LPARAM CPbRbToolDlg::OnMessage(const MsgEvent& msg) {
    if (msg.message() == WM_RECORD_TIME_PICKED && msg.wParam() == WPARAM(m_timeBar->ControlId()))
        PostMsg(parentWidget(), WM_RECORD_TIME_PICKED, msg.wParam(), msg.lParam());
    return 0;
}
