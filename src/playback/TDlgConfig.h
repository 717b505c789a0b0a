#pragma once
// The playback window's settings: the clip, capture and download folders. A clip or capture
// folder chosen here applies at once (OK and Cancel change nothing further) and is written to the
// library's settings file; the download folder is shown but downloads keep their own folder.
#include <QtWidgets/QDialog>

class QGridLayout;
class QLineEdit;

namespace quaylet {

class CDlgPlayBackX;

// "PlaybackConfig.ini" beside the program: [Cutdown] Path and [Capture] Path.
QString PlaybackSettingsFile();

class TDlgConfig : public QDialog {
    Q_OBJECT
public:
    enum Control { kClipButton = 1087, kCaptureButton = 1088, kDownloadButton = 1089,
                   kClipField = 1091, kCaptureField = 1092, kDownloadField = 1096 };

    TDlgConfig(CDlgPlayBackX* mainWindow, QWidget* parent = nullptr);
    void OnCommand(int controlId);
    QString Field(int controlId) const;

private:
    QLineEdit* AddRow(QGridLayout* grid, int row, int labelText, int fieldId, int buttonId);

    CDlgPlayBackX* m_mainWindow;
    QLineEdit* m_clip = nullptr;
    QLineEdit* m_capture = nullptr;
    QLineEdit* m_download = nullptr;
};

}  // namespace quaylet
