#include "shell/dialogs/TDlgHttpServer.h"

#include "foundation/DesktopSeams.h"
#include "foundation/DialogUnits.h"
#include "foundation/TextTable.h"
#include "shell/dialogs/ServerPageRow.h"
#include "shell/frame/CMainFrame.h"
#include "shell/startup/CVantrelApp.h"

#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace {

const QColor kBackground(174, 221, 255);

QLabel* NewLabel(QWidget* parent, int text, const QRect& rect) {
    auto* label = new QLabel(GetLangText(text), parent);
    label->setGeometry(rect);
    return label;
}

}  // namespace

// ui-text-ids: 10565 10076 11139 11140
TDlgHttpServer::TDlgHttpServer(CMainFrame& frame, QWidget* parent)
    : QWidget(parent),
      m_frame(frame),
      m_address(new QComboBox(this)),
      m_port(new QLineEdit(this)),
      m_home(new QLineEdit(this)),
      m_browse(new QPushButton(QStringLiteral("..."), this)),
      m_enable(new QCheckBox(GetLangText(11140), this)) {
    resize(FixedDialogUnitRect(0, 0, 316, 163).size());
    NewLabel(this, 10565, FixedDialogUnitRect(15, 22, 70, 10));
    m_address->setGeometry(FixedDialogUnitRect(90, 20, 120, 14));
    NewLabel(this, 10076, FixedDialogUnitRect(15, 44, 70, 10));
    m_port->setGeometry(FixedDialogUnitRect(90, 42, 60, 13));
    NewLabel(this, 11139, FixedDialogUnitRect(15, 66, 70, 10));
    m_home->setGeometry(FixedDialogUnitRect(90, 64, 170, 13));
    m_browse->setGeometry(FixedDialogUnitRect(265, 63, 24, 15));
    m_enable->setGeometry(FixedDialogUnitRect(15, 88, 200, 12));
    connect(m_browse, &QPushButton::clicked, this, &TDlgHttpServer::OnBrowseHome);

    const WebServerConfig& config = frame.m_webServerConfig;
    m_enable->setChecked(config.EnableServer != 0);
    m_port->setText(QString::number(config.ListenPort));
    m_home->setText(config.HttpHomePath);
    FillAddressList(config.HttpSvrIP);
}

// The machine's addresses; the configured one, when it is no longer among them, is kept as the
// last entry, so saving does not move the server to another address unasked.
void TDlgHttpServer::FillAddressList(const QString& configured) {
    int selected = -1;
    for (const std::string& address : App().m_localIPv4) {
        m_address->addItem(QString::fromStdString(address));
        if (m_address->itemText(m_address->count() - 1) == configured) selected = m_address->count() - 1;
    }
    if (selected < 0) {
        m_address->addItem(configured);
        selected = m_address->count() - 1;
    }
    m_address->setCurrentIndex(selected);
}

void TDlgHttpServer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
}

void TDlgHttpServer::OnBrowseHome() {
    const QString folder = ChooseFolder(this, GetLangText(11139));
    if (!folder.isEmpty()) m_home->setText(folder);
}

int TDlgHttpServer::Refuse(int text) {
    m_errorText = GetLangText(text);
    return 0;
}

// ui-text-ids: 11141 10062 11142
int TDlgHttpServer::SaveSettings() {
    const QString home = m_home->text();
    if (home.isEmpty()) return Refuse(11141);
    bool isNumber = false;
    const int port = m_port->text().trimmed().toInt(&isNumber);
    if (!isNumber || port < 1 || port > 65535) return Refuse(10062);

    WebServerConfig settings = m_frame.m_webServerConfig;
    settings.EnableServer = m_enable->isChecked() ? 1 : 0;
    settings.ListenPort = port;
    settings.HttpHomePath = home;
    settings.HttpSvrIP = m_address->currentText();
    if (settings == m_frame.m_webServerConfig) return 1;
    // A running server keeps the port, folder and address it started with, so a change restarts
    // it. The frame's copy takes the new values only once the server runs (or stopped) and the
    // row holds them: a failed start or write puts the server back as it was, and the next OK
    // tries again.
    const WebServerConfig previous = m_frame.m_webServerConfig;
    const auto runWith = [this](const WebServerConfig& config) {
        m_frame.StopWebServer();
        return !config.EnableServer || m_frame.StartWebServer(config);
    };
    if (!runWith(settings)) {
        runWith(previous);
        return Refuse(11142);
    }
    if (!WriteKeepingError([&settings] { return settings.Save(); }, m_errorText)) {
        runWith(previous);
        return 0;
    }
    m_frame.m_webServerConfig = settings;
    return 1;
}
