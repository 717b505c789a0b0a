/*
 * Shows the clip, capture and download folders and lets each be changed through a folder chooser.
 * AddRow builds the three rows and routes each browse button to OnCommand, which updates the field
 * and the main window at once. Clip and capture choices also pass through WriteFolderSetting to
 * the settings file, whereas a download choice goes to the main window alone. The main window is
 * dereferenced during construction, so it has to exist before the dialog does.
 */
#include "playback/TDlgConfig.h"

#include "platform/AtomicFile.h"
#include "playback/CDlgPlayBackX.h"
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "foundation/DesktopSeams.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace quaylet {

QString PlaybackSettingsFile() { return GetProgramFolder() + QStringLiteral("/PlaybackConfig.ini"); }

namespace {
// Rewrites the settings file as a whole, so a failed write leaves the old one intact.
void WriteFolderSetting(const QString& section, const QString& folder) {
    // Both paths are read first because the whole file is written anew: changing the clip folder
    // has to carry the stored capture folder along. A missing key reads as an empty path.
    QString clip, capture;
    {
        const QSettings old(PlaybackSettingsFile(), QSettings::IniFormat);
        clip = old.value(QStringLiteral("Cutdown/Path")).toString();
        capture = old.value(QStringLiteral("Capture/Path")).toString();
    }
    (section == QLatin1String("Cutdown") ? clip : capture) = folder;
    // Both folders go into one arg call, which fills the markers in a single pass; with chained
    // calls a folder name containing "%1" or "%2" would itself be taken for a marker.
    const QString text = QStringLiteral("[Cutdown]\nPath=%1\n\n[Capture]\nPath=%2\n").arg(clip, capture);
    WriteFileAtomically(PlaybackSettingsFile(), text.toUtf8());
}
}  // namespace

// playback-text-ids: 10075 10095 10096 10097 10007 10008 10059
TDlgConfig::TDlgConfig(CDlgPlayBackX* mainWindow, QWidget* parent) : QDialog(parent), m_mainWindow(mainWindow) {
    setObjectName(QStringLiteral("TDlgConfig"));
    setWindowTitle(GetPlaybackText(10075));
    auto* grid = new QGridLayout;
    m_clip = AddRow(grid, 0, 10095, kClipField, kClipButton);
    m_capture = AddRow(grid, 1, 10096, kCaptureField, kCaptureButton);
    m_download = AddRow(grid, 2, 10097, kDownloadField, kDownloadButton);
    // Native separators are for display; the main window and the settings file are given the
    // cleaned path instead.
    m_clip->setText(QDir::toNativeSeparators(mainWindow->ClipFolder()));
    m_capture->setText(QDir::toNativeSeparators(mainWindow->CaptureFolder()));
    m_download->setText(QDir::toNativeSeparators(mainWindow->DownloadFolder()));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(GetPlaybackText(10007));
    buttons->button(QDialogButtonBox::Cancel)->setText(GetPlaybackText(10008));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The height comes from the finished layout, so this has to follow the adding of the rows and
    // buttons.
    resize(520, sizeHint().height());
}

QLineEdit* TDlgConfig::AddRow(QGridLayout* grid, int row, int labelText, int fieldId, int buttonId) {
    auto* field = new QLineEdit;
    // The field cannot be typed into, so a new folder comes in through the browse button and its
    // OnCommand branch.
    field->setReadOnly(true);
    field->setObjectName(QString::number(fieldId));
    auto* browse = new QPushButton(QStringLiteral("..."));
    browse->setObjectName(QString::number(buttonId));
    // The id is captured by value because the connection outlives this call.
    connect(browse, &QPushButton::clicked, this, [this, buttonId] { OnCommand(buttonId); });
    grid->addWidget(new QLabel(GetPlaybackText(labelText)), row, 0);
    grid->addWidget(field, row, 1);
    grid->addWidget(browse, row, 2);
    return field;
}

QString TDlgConfig::Field(int controlId) const {
    switch (controlId) {
    case kClipField: return m_clip->text();
    case kCaptureField: return m_capture->text();
    case kDownloadField: return m_download->text();
    default: return QString();
    }
}

void TDlgConfig::OnCommand(int controlId) {
    const QString folder = ChooseFolder(this, GetPlaybackText(10059));
    if (folder.isEmpty()) return;  // cancelled: nothing changes
    const QString path = QDir::cleanPath(folder);
    switch (controlId) {
    case kClipButton:
        m_clip->setText(QDir::toNativeSeparators(path));
        WriteFolderSetting(QStringLiteral("Cutdown"), path);
        // SetFolders takes capture, clip and download in that order and wants all three, so the
        // two unchanged ones are read back from the main window.
        m_mainWindow->SetFolders(m_mainWindow->CaptureFolder(), path, m_mainWindow->DownloadFolder());
        break;
    case kCaptureButton:
        m_capture->setText(QDir::toNativeSeparators(path));
        WriteFolderSetting(QStringLiteral("Capture"), path);
        m_mainWindow->SetFolders(path, m_mainWindow->ClipFolder(), m_mainWindow->DownloadFolder());
        break;
    case kDownloadButton:
        // The folder shown is the folder the next downloads go to.
        m_download->setText(QDir::toNativeSeparators(path));
        m_mainWindow->SetDownloadFolder(path);
        break;
    default: break;
    }
}

}  // namespace quaylet
