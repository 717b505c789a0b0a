#include "playback/CDownLoadedDlg.h"

namespace quaylet {

CDownLoadedDlg::CDownLoadedDlg(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("CDownLoadedDlg"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

bool CDownLoadedDlg::SelectFinishedName(const QString&) { return false; }

}  // namespace quaylet
