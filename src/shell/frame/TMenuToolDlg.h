#pragma once
// The operations section, the lowest section of the right accordion: under its 38-pixel header
// it lists the log query, the remote playback of the devices' recordings (when "Lan.ini" asks
// for it) and the About box. It paints its own rows and hover bar and has no child controls.
#include "shell/frame/MenuToolBands.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>
#include <functional>

class TVelTree;

// What the remote playback is started with: the library's facade is built, given these, run
// modally and destroyed again.
struct RemotePlaybackRequest {
    int languageId = 1033;
    QString pictureFolder;
    QString clipFolder;
    QString downloadFolder;
    TVelTree* deviceTree = nullptr;
    int unused = 5000;  // passed as the library expects; it reads nothing from it
    bool localFilesAllowed = false;  // the user may play local recordings (its "Open file")
};

// What the run's settings give the remote playback.
struct PlaybackSettings {
    int languageIndex = 1;  // the UI language, 0 to 14
    QString pictureFolder;
    QString clipFolder;
    QString downloadFolder;
};

// The windows the section opens, each owned by another part of the program, and the settings it
// reads when a row is clicked. Tests replace them so nothing modal blocks.
struct MenuToolHooks {
    std::function<void()> runLogQuery;  // the log and alarm query dialog, modally
    std::function<void(const RemotePlaybackRequest&)> runRemotePlayback;
    std::function<void()> showAbout;
    std::function<PlaybackSettings()> playbackSettings;
};

MenuToolHooks& GetMenuToolHooks();
void ResetMenuToolHooks();

class TMenuToolDlg : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned kRightLogQuery = 0x80;
    static constexpr unsigned kRightLocalPlayback = 0x100;

    explicit TMenuToolDlg(QWidget* parent = nullptr);

    // Reads the playback switch from "Lan.ini" and the heights from the skin's layout file.
    bool OnInitDialog();

    bool IsExpanded() const { return m_bExpanded; }
    void SetExpanded(bool expanded) { m_bExpanded = expanded; }
    int ExpandedHeight() const { return m_expandedHeight; }
    int CollapsedHeight() const { return m_collapsedHeight; }
    int PlaybackSwitch() const { return m_playbackSwitch; }
    int HoverRow() const { return m_hoverRow; }

    // The mouse, as the window system delivers it (client coordinates).
    void OnMouseMove(int y);
    void OnLButtonUp(int y);

signals:
    // Asks the accordion to lay the sections out again (section number 10).
    void arrangeSections(int sectionNumber);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void RunLogQuery();
    void RunRemotePlayback();

    int m_playbackSwitch = 0;
    bool m_bExpanded = false;
    int m_collapsedHeight = 0;
    int m_expandedHeight = 0;
    int m_hoverRow = 0;
    bool m_initialised = false;
};
