/*
 * Builds the About box from the language table and the fixed version, and runs it modally. The
 * constructor fills the text members, makes one label for each and lays them out in a grid;
 * ShownText later finds a label by its control number.
 */
#include "shell/startup/CAboutDlg.h"

#include "foundation/TextTable.h"

#include <QtGui/QIcon>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

namespace {
// Same order as the texts array in the constructor and so as m_labels; ShownText relies on equal
// indexes, so a change to one order must be made in the other.
constexpr int kControlIds[5] = {1210, 1262, 1208, 1264, 1263};
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(GetLangText(10002));
    m_version = QString::fromLatin1(kVersion);
    m_notice = GetLangText(10005);
    m_nameLabel = GetLangText(10003);
    m_versionLabel = GetLangText(10004);
    m_programName = GetLangText(10001);

    auto* grid = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    const QString* texts[5] = {&m_version, &m_notice, &m_nameLabel, &m_versionLabel, &m_programName};
    // The labels copy the texts, so changing a member such as m_version afterwards does not alter
    // what is shown.
    for (int i = 0; i < 5; ++i) m_labels[i] = new QLabel(*texts[i], this);
    grid->addWidget(m_labels[2], 0, 1);  // program-name label, program name
    grid->addWidget(m_labels[4], 0, 2);
    grid->addWidget(m_labels[3], 1, 1);  // version label, version
    grid->addWidget(m_labels[0], 1, 2);
    grid->addWidget(m_labels[1], 2, 1, 1, 2);
    m_ok = new QPushButton(GetLangText(10293), this);
    m_ok->setDefault(true);
    grid->addWidget(m_ok, 3, 2, Qt::AlignRight);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

QString CAboutDlg::ShownText(int controlId) const {
    for (int i = 0; i < 5; ++i)
        if (kControlIds[i] == controlId) return m_labels[i]->text();
    return QString();
}

void ShowAboutBox() {
    CAboutDlg dialog;
    dialog.exec();
}
