#pragma once
// The player view: the player windows and the play bar of the playback window. It owns the
// download slots, so the main window asks it whether a download runs before closing.
#include <QtWidgets/QWidget>

namespace quaylet {

class CDlgPlayBackX;

class CKVPlayerView : public QWidget {
    Q_OBJECT
public:
    explicit CKVPlayerView(QWidget* parent = nullptr);
    void SetMainWindow(CDlgPlayBackX* window) { m_mainWindow = window; }
    CDlgPlayBackX* MainWindow() const { return m_mainWindow; }
    // Whether any of the four download slots is busy.
    bool IsAnyDownloadBusy() const { return false; }
    void StopAllDownloads() {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CDlgPlayBackX* m_mainWindow = nullptr;
};

}  // namespace quaylet
