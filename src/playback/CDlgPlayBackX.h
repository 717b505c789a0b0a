#pragma once
// The playback library's main window: full screen, the player view left, the record query panel
// right, and below them the file list, the running and the finished downloads, chosen by a row of
// tab buttons at the bottom.
#include "platform/Messages.h"
#include "playback/PlayBackXLayout.h"

#include <QtWidgets/QDialog>
#include <memory>

class TVelTree;

namespace quaylet {

class CDownLoadDlg;
class CDownLoadedDlg;
class CFileListDlg;
class CKVPlayerView;
class CPngButton;
class CSortListCtrl;
class NvrPlaybackRoads;
class TRemoteRecordQueryDlg;

// A download's target file exists already; the payload is the file name (QString).
constexpr unsigned WM_DOWNLOAD_FINISHED = WM_USER + 2013;

extern CDownLoadDlg* g_pDownLoadDlg;
extern CDownLoadedDlg* g_pDownLoadedDlg;
extern CFileListDlg* g_pFileListDlg;
extern CSortListCtrl* g_pFileListCtrl;

class CDlgPlayBackX : public QDialog, public MessageTarget {
    Q_OBJECT
public:
    enum Tab { kFileListTab = 0, kDownloadingTab = 1, kDownloadedTab = 2 };
    enum Control { kFileListButton = 1087, kDownloadingButton = 1088, kDownloadedButton = 1089, kOpenButton = 1090 };

    explicit CDlgPlayBackX(QWidget* parent = nullptr);
    ~CDlgPlayBackX() override;

    void SetFolders(const QString& capture, const QString& clip, const QString& download);
    // Downloads from now on go into folder, the one the settings show.
    void SetDownloadFolder(const QString& folder);
    void SetDeviceTree(TVelTree* tree) { m_pDeviceTree = tree; }
    // Whether the operator may open files of this computer's disk ("Open file"); off unless the
    // program says the logged-in user may play local recordings.
    void AllowLocalFiles(bool allowed);
    const QString& CaptureFolder() const { return m_strCapturePath; }
    const QString& ClipFolder() const { return m_strCutPath; }
    const QString& DownloadFolder() const { return m_strDownloadPath; }

    // Builds the children, sizes the window to the screen and lays it out (once).
    bool OnInitDialog();
    int exec() override;

    // Commands 1087 to 1089: show a tab and make it the current one.
    void OnCommand(int controlId);
    int CurrentTab() const { return m_nCurTab; }
    // Shows the list of a tab without changing the current tab; -1 hides every list and button.
    void ShowTab(int tab);
    // Command 1090: local files chosen by the operator join the finished list.
    void OpenLocalFiles();
    void SetDownloadingCount(int count);
    void SetDownloadedCount(int count);
    void ShowQueryPanel(bool show);
    void ShowListArea(bool show);
    void SetPlayerFullScreen(bool fullScreen);
    bool PlayerFullScreen() const { return m_bPlayerFullScreen; }
    void Relayout();

    CKVPlayerView* PlayerView() const { return m_playerView; }
    TRemoteRecordQueryDlg* QueryPanel() const { return m_queryPanel; }
    NvrPlaybackRoads* NvrRoads() const { return m_nvrRoads.get(); }
    CFileListDlg* FileList() const { return m_fileList; }
    CDownLoadDlg* Downloading() const { return m_downloading; }
    CDownLoadedDlg* Downloaded() const { return m_downloaded; }
    CPngButton* TabButton(int controlId) const;
    const PlayBackXLayout& Layout() const { return m_layout; }

    LPARAM OnMessage(const MsgEvent& msg) override;

protected:
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QDialog::event(e); }
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateTabButtons();
    bool MayClose();

    QString m_strCapturePath;
    QString m_strCutPath;
    QString m_strDownloadPath;
    TVelTree* m_pDeviceTree = nullptr;
    bool m_localFilesAllowed = false;
    int m_nRecordPort = 0;  // handed to the query panel, which shows its own default port
    int m_nCurTab = kFileListTab;
    bool m_initialised = false;
    bool m_bPlayerFullScreen = false;
    PlayBackXLayout m_layout;
    QByteArray m_savedGeometry;
    // The player view goes first: it stops running downloads through the lists as it ends.
    CDownLoadedDlg* m_downloaded = nullptr;
    CDownLoadDlg* m_downloading = nullptr;
    CFileListDlg* m_fileList = nullptr;
    TRemoteRecordQueryDlg* m_queryPanel = nullptr;
    CKVPlayerView* m_playerView = nullptr;
    CPngButton* m_tabs[4] = {};
    std::unique_ptr<NvrPlaybackRoads> m_nvrRoads;  // ended before the player view it posts to
};

}  // namespace quaylet
