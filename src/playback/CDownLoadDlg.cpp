#include "playback/CDownLoadDlg.h"

namespace quaylet {

CDownLoadDlg::CDownLoadDlg(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("CDownLoadDlg"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

}  // namespace quaylet
