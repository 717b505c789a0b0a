#include "shell/dialogs/TDlgFileServer.h"

#include "foundation/DbAccess.h"
#include "foundation/DialogUnits.h"
#include "foundation/TextTable.h"
#include "shell/dialogs/ServerPageRow.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/SystemConfigFile.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

// ui-text-ids: 10792 10791
TDlgFileServer::TDlgFileServer(CMainFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_portLabel(new QLabel(GetLangText(10792), this)),
      m_enable(new QCheckBox(GetLangText(10791), this)),
      m_port(new QLineEdit(this)) {
    resize(FixedDialogUnitRect(0, 0, 280, 180).size());
    m_enable->setGeometry(FixedDialogUnitRect(20, 20, 200, 12));
    m_portLabel->setGeometry(FixedDialogUnitRect(20, 42, 80, 10));
    m_port->setGeometry(FixedDialogUnitRect(100, 40, 60, 13));
    m_enable->setChecked(frame.m_fileServerEnable != 0);
    m_port->setText(frame.m_fileServerPort != 0 ? QString::number(frame.m_fileServerPort) : QStringLiteral("5050"));
    m_port->setEnabled(m_enable->isChecked());
    connect(m_enable, &QCheckBox::toggled, m_port, &QWidget::setEnabled);
}

int TDlgFileServer::Refuse(int text) {
    m_errorText = GetLangText(text);
    return 0;
}

// ui-text-ids: 10910 10062 11111
int TDlgFileServer::SaveSettings() {
    const int enable = m_enable->isChecked() ? 1 : 0;
    const QString portText = m_port->text();
    // The port counts by its leading digits ("80abc" is 80); the row keeps the text as typed.
    const int port = ParseConfigNumber(portText.toStdString());
    if (enable == m_frame.m_fileServerEnable && port == m_frame.m_fileServerPort) return 1;
    if (enable && portText.isEmpty()) return Refuse(10910);
    if (port < 1 || port > 65535) return Refuse(10062);

    // The frame keeps its values until the new ones run and are stored: a failed step leaves
    // them, the row and the running server as they were, so the next OK tries again.
    const int oldEnable = m_frame.m_fileServerEnable;
    const int oldPort = m_frame.m_fileServerPort;
    auto restore = [&] {
        if (m_frame.m_fileServerEnable) m_frame.StopFileService();
        m_frame.m_fileServerEnable = oldEnable;
        m_frame.m_fileServerPort = oldPort;
        if (oldEnable) m_frame.StartFileService();
    };
    if (oldEnable) m_frame.StopFileService();
    m_frame.m_fileServerEnable = enable;
    m_frame.m_fileServerPort = port;
    if (enable && m_frame.StartFileService() != 0) {
        m_frame.m_fileServerEnable = 0;  // nothing runs on the new port
        restore();
        return Refuse(11111);
    }
    const auto writeRow = [&] {
        return ExecuteSQL(QStringLiteral("update FILESERVER set EnableServer=?,ListenPort=? where ID = ?"),
                          {enable, portText, 1});
    };
    if (!WriteKeepingError(writeRow, m_errorText)) {
        restore();
        return 0;
    }
    return 1;
}
