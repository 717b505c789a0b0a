#include "playback/CFileListDlg.h"

#include "playback/CSortListCtrl.h"

namespace quaylet {

CFileListDlg::CFileListDlg(QWidget* parent) : QFrame(parent), m_list(new CSortListCtrl(this)) {
    setObjectName(QStringLiteral("CFileListDlg"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

void CFileListDlg::resizeEvent(QResizeEvent*) { m_list->setGeometry(contentsRect()); }

}  // namespace quaylet
