#include "playback/TRemoteRecordQueryDlg.h"

namespace quaylet {

TRemoteRecordQueryDlg::TRemoteRecordQueryDlg(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("TRemoteRecordQueryDlg"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

}  // namespace quaylet
