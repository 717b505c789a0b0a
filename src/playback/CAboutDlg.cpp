#include "playback/CAboutDlg.h"

#include "playback/PlaybackLanguageTable.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

namespace quaylet {

QString FourPartVersion(const QString& version) {
    const QStringList parts = version.trimmed().split(QLatin1Char('.'));
    if (version.trimmed().isEmpty() || parts.size() > 4) return QString();
    int numbers[4] = {};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok);
        if (!ok || numbers[i] < 0 || numbers[i] > 65535) return QString();
    }
    return QString::asprintf("%d.%d.%d.%d", numbers[0], numbers[1], numbers[2], numbers[3]);
}

// playback-text-ids: 10102 10103 10104 10001
CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CAboutDlg"));
    setWindowTitle(GetPlaybackText(10102));
    auto* layout = new QVBoxLayout(this);
    const QString texts[4] = {GetPlaybackText(10103), GetPlaybackText(10104), GetPlaybackText(10001),
                              FourPartVersion(QCoreApplication::applicationVersion())};
    for (int i = 0; i < 4; ++i) {
        m_labels[i] = new QLabel(texts[i]);
        m_labels[i]->setObjectName(QString::number(1097 + i));
        layout->addWidget(m_labels[i]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    // Asked wide enough for its longest line from the start: a window manager that answers the
    // first size asked after the layout grew the dialog would leave a long copyright line cut.
    resize(std::max(360, sizeHint().width()), sizeHint().height());
}

QString CAboutDlg::Text(int controlId) const {
    return controlId >= 1097 && controlId <= 1100 ? m_labels[controlId - 1097]->text() : QString();
}

}  // namespace quaylet
