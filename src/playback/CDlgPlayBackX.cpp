/*
 * Runs the playback window: a player view, a query panel and three lists of which at most one
 * shows at a time, picked with tab buttons. exec first calls OnInitDialog, which builds the
 * children and fills the global pointers to the lists; ShowTab, ShowListArea and the count setters
 * dereference those children, so it must have run before them. Relayout places everything from one
 * computed layout, and the show and full-screen methods then change single parts of it. The
 * destructor takes things down in a set order, the player view before the lists.
 */
#include "playback/CDlgPlayBackX.h"
#include "playback/PlaybackFileNames.h"

#include "playback/CDownLoadDlg.h"
#include "playback/CDownLoadedDlg.h"
#include "playback/CFileListDlg.h"
#include "playback/CKVPlayerView.h"
#include "playback/CPngButton.h"
#include "playback/CSortListCtrl.h"
#include "playback/MyMessageBox.h"
#include "foundation/DesktopSeams.h"
#include "platform/WindowPlacement.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include "playback/PlaybackGlobals.h"
#include "playback/PlaybackLanguageTable.h"
#include "playback/NvrPlaybackRoads.h"
#include "playback/TRemoteRecordQueryDlg.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>

namespace quaylet {

// These point to children of the dialog, set in OnInitDialog and nulled by its destructor; they
// own nothing.
CDownLoadDlg* g_pDownLoadDlg = nullptr;
CDownLoadedDlg* g_pDownLoadedDlg = nullptr;
CFileListDlg* g_pFileListDlg = nullptr;
CSortListCtrl* g_pFileListCtrl = nullptr;

namespace {

const QColor kBackground(82, 82, 82);

struct TabButton {
    int controlId;
    const char* picture;
    int captionCode;
};
// playback-text-ids: 10030 10031 10032 100006
constexpr TabButton kTabButtons[4] = {
    {CDlgPlayBackX::kFileListButton, "PlayBack_FileList.png", 10030},
    {CDlgPlayBackX::kDownloadingButton, "PlayBack_DownLoad.png", 10031},
    {CDlgPlayBackX::kDownloadedButton, "PlayBack_DownLoaded.png", 10032},
    {CDlgPlayBackX::kOpenButton, "PlayBack_OpenFile.png", 100006},
};

QString CountedCaption(int code, int count) {
    // A count of 3 adds ":3" to the caption; zero or less leaves it bare.
    return count > 0 ? GetPlaybackText(code) + QLatin1Char(':') + QString::number(count) : GetPlaybackText(code);
}

}  // namespace

CDlgPlayBackX::CDlgPlayBackX(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("CDlgPlayBackX"));
    setWindowTitle(QStringLiteral("VOV Player"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The small icon travels inside the library; its ground colour is keyed out.
    const QImage icon(QStringLiteral(":/quaylet/IDI_4006.png"));
    if (!icon.isNull()) {
        QPixmap pixmap = QPixmap::fromImage(icon);
        pixmap.setMask(pixmap.createMaskFromColor(icon.pixelColor(0, 0)));
        setWindowIcon(QIcon(pixmap));
    }
}

CDlgPlayBackX::~CDlgPlayBackX() {
    // Goes first, as it was given the player view that is deleted next.
    m_nvrRoads.reset();
    // The player view stops what still downloads while the lists exist.
    delete m_playerView;
    m_playerView = nullptr;
    // Only this window's own registration is withdrawn; a pointer to another window stays.
    if (g_pDlgPlayBackX == this) g_pDlgPlayBackX = nullptr;
    // Nulled before the widgets go: Qt deletes the lists as children after this body ends.
    g_pDownLoadDlg = nullptr;
    g_pDownLoadedDlg = nullptr;
    g_pFileListDlg = nullptr;
    g_pFileListCtrl = nullptr;
}

void CDlgPlayBackX::SetFolders(const QString& capture, const QString& clip, const QString& download) {
    // Only stored: OnInitDialog hands the download folder to the view, so this belongs before
    // exec. Once the view exists, SetDownloadFolder reaches it at once.
    m_strCapturePath = capture;
    m_strCutPath = clip;
    m_strDownloadPath = download;
}

void CDlgPlayBackX::SetDownloadFolder(const QString& folder) {
    m_strDownloadPath = folder;
    if (m_playerView) m_playerView->SetDownloadFolder(QDir::cleanPath(folder));
}

int CDlgPlayBackX::exec() {
    OnInitDialog();
    return QDialog::exec();
}

bool CDlgPlayBackX::OnInitDialog() {
    // A second exec keeps the children built by the first.
    if (m_initialised) return true;
    m_initialised = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, false);
    // The whole work area, title bar included, so the close box stays on the screen.
    if (QGuiApplication::primaryScreen()) FillWorkArea(this);
    QM_Initial();
    m_playerView = new CKVPlayerView(this);
    m_playerView->show();
    // One download folder: the settings show the folder downloads go to.
    if (m_strDownloadPath.isEmpty())
        m_strDownloadPath = m_playerView->DownloadFolder();
    else
        m_playerView->SetDownloadFolder(QDir::cleanPath(m_strDownloadPath));
    // No download runs yet: a part file here was cut short by an earlier run and can never end.
    RemoveDownloadLeftovers(m_playerView->DownloadFolder());
    m_queryPanel = new TRemoteRecordQueryDlg(this);
    // A port of zero or less is not passed on, and the panel is left as it was built.
    if (m_nRecordPort > 0) m_queryPanel->SetRecordPort(m_nRecordPort);
    m_queryPanel->SetDeviceTree(m_pDeviceTree);
    m_playerView->SetMainWindow(this);
    m_queryPanel->show();
    m_queryPanel->SetPlayerView(m_playerView);
    m_fileList = new CFileListDlg(this);
    m_fileList->show();
    g_pFileListDlg = m_fileList;
    g_pFileListCtrl = m_fileList->List();
    m_fileList->SetPlayerView(m_playerView);
    m_downloaded = new CDownLoadedDlg(this);
    m_downloading = new CDownLoadDlg(this);
    m_downloaded->SetPlayerView(m_playerView);
    m_downloading->SetPlayerView(m_playerView);
    m_nvrRoads = std::make_unique<NvrPlaybackRoads>(m_playerView, m_queryPanel);
    g_pDownLoadDlg = m_downloading;
    g_pDownLoadedDlg = m_downloaded;
    m_downloaded->hide();
    m_downloading->hide();
    setWindowState(windowState() | Qt::WindowMaximized);
    // ShowTab and Relayout use every button unchecked, so the buttons must exist before either
    // runs.
    CreateTabButtons();
    ShowTab(kFileListTab);
    Relayout();
    return true;
}

void CDlgPlayBackX::CreateTabButtons() {
    // The order matters: buttons 0 to 2 belong to the lists in the order of ShowTab, and button 3
    // opens files and has no list.
    for (int i = 0; i < 4; ++i) {
        auto* button = new CPngButton(this, kTabButtons[i].controlId);
        button->setObjectName(QString::number(kTabButtons[i].controlId));
        button->LoadImage(PlaybackSkinFile(QString::fromLatin1(kTabButtons[i].picture)));
        button->SetButtonText(40, GetPlaybackText(kTabButtons[i].captionCode), Qt::white, 10, false);
        const int id = kTabButtons[i].controlId;
        connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        // AllowLocalFiles may have been called before the button existed; its answer is applied
        // here.
        if (id == kOpenButton) button->setEnabled(m_localFilesAllowed);
        m_tabs[i] = button;
    }
}

CPngButton* CDlgPlayBackX::TabButton(int controlId) const {
    for (CPngButton* button : m_tabs)
        if (button && button->ControlId() == controlId) return button;
    return nullptr;
}

void CDlgPlayBackX::OnCommand(int controlId) {
    switch (controlId) {
    // A click is remembered in m_nCurTab, while ShowTab leaves it alone, so a tab brought up by a
    // download does not change what ShowListArea returns to.
    case kFileListButton: m_nCurTab = kFileListTab; break;
    case kDownloadingButton: m_nCurTab = kDownloadingTab; break;
    case kDownloadedButton: m_nCurTab = kDownloadedTab; break;
    case kOpenButton:
        if (m_localFilesAllowed) OpenLocalFiles();
        return;
    default: return;
    }
    ShowTab(m_nCurTab);
}

// Local ".avi" files join the finished list, where a double click plays them; a file listed
// already is only selected. Sizes come from the file system, which also answers for a file that
// is read-only or playing.
void CDlgPlayBackX::OpenLocalFiles() {
    const QStringList paths = ChooseFilesToOpen(this, QStringLiteral("Layer Files (*.avi)"));
    for (const QString& path : paths) {
        // The last three letters decide, in either case: "clip.AVI" passes.
        if (path.right(3).compare(QLatin1String("avi"), Qt::CaseInsensitive) != 0) continue;
        // A true answer means the file is listed and now selected, so it is not added twice.
        if (m_downloaded->SelectFinishedPath(path)) continue;
        const QFileInfo info(path);
        if (!info.isFile())
            MyMessageBox(GetPlaybackText(123805).arg(QDir::toNativeSeparators(path)), QString(), kBoxOk, this).DoModal();
        // After the message the path is still listed, with size 0.
        m_playerView->AddFinishedFile(path, info.isFile() ? info.size() : 0);
    }
    ShowTab(kDownloadedTab);
}

void CDlgPlayBackX::AllowLocalFiles(bool allowed) {
    m_localFilesAllowed = allowed;
    if (CPngButton* open = TabButton(kOpenButton)) open->setEnabled(allowed);
}

void CDlgPlayBackX::ShowTab(int tab) {
    QWidget* lists[3] = {m_fileList, m_downloading, m_downloaded};
    // A negative tab hides the lists and the buttons alike; m_nCurTab keeps the tab to come back
    // to.
    if (tab < 0) {
        for (QWidget* list : lists) list->hide();
        for (CPngButton* button : m_tabs) button->hide();
        return;
    }
    for (int i = 0; i < 4; ++i) {
        m_tabs[i]->show();
        if (i < 3) {
            m_tabs[i]->SetCheckedLook(i == tab);
            m_tabs[i]->SetFontWeight(i == tab ? 700 : 400);
        }
    }
    for (int i = 0; i < 3; ++i) lists[i]->setVisible(i == tab);
}

void CDlgPlayBackX::SetDownloadingCount(int count) {
    // Each call also brings the downloading tab forward, whereas SetDownloadedCount changes only
    // the caption.
    m_tabs[1]->SetButtonText(30, CountedCaption(10031, count), Qt::white, 11, false);
    ShowTab(kDownloadingTab);
}

void CDlgPlayBackX::SetDownloadedCount(int count) {
    m_tabs[2]->SetButtonText(30, CountedCaption(10032, count), Qt::white, 11, false);
}

void CDlgPlayBackX::Relayout() {
    // Qt can deliver a resize before OnInitDialog, when there are no children to place.
    if (!m_initialised) return;
    m_layout = LayOutPlayBackX(width(), height());
    for (int i = 0; i < 4; ++i) m_tabs[i]->move(m_layout.tabs[i].topLeft());
    for (QWidget* list : {static_cast<QWidget*>(m_fileList), static_cast<QWidget*>(m_downloading),
                          static_cast<QWidget*>(m_downloaded)})
        list->setGeometry(m_layout.listArea);
    m_queryPanel->setGeometry(m_layout.queryPanel);
    // In full screen the view fills the screen as its own window; m_layout still keeps the place
    // it returns to.
    if (!m_bPlayerFullScreen) m_playerView->setGeometry(m_layout.playerView);
}

void CDlgPlayBackX::ShowQueryPanel(bool show) {
    // The new geometry is worked out from the view's present one, so a repeated call must not
    // adjust it again.
    if (show == m_queryPanel->isVisible()) return;
    m_queryPanel->setVisible(show);
    m_playerView->setGeometry(PlayerViewWithQueryPanel(m_playerView->geometry(), m_queryPanel->geometry(), show));
}

void CDlgPlayBackX::ShowListArea(bool show) {
    const bool listsShown = m_fileList->isVisible() || m_downloading->isVisible() || m_downloaded->isVisible();
    if (show == listsShown) return;
    ShowTab(show ? m_nCurTab : -1);
    const int bottom = BottomWithListArea(m_layout.listArea, show);
    for (QWidget* w : {static_cast<QWidget*>(m_playerView), static_cast<QWidget*>(m_queryPanel)}) {
        QRect r = w->geometry();
        // QRect's bottom is the last row inside: a bottom of 600 ends the widget on row 599.
        r.setBottom(bottom - 1);
        w->setGeometry(r);
    }
}

// The view becomes a screen-filling window of its own, in front of this one. This window stays
// up behind it: hiding a modal window would end its modal loop.
void CDlgPlayBackX::SetPlayerFullScreen(bool fullScreen) {
    if (fullScreen == m_bPlayerFullScreen) return;
    // On entering, the flag goes up first so that a Relayout on the way leaves the view alone.
    m_bPlayerFullScreen = fullScreen;
    if (fullScreen) {
        m_savedGeometry = saveGeometry();
        // setParent hides the widget, so each branch shows it again; the dialog stays its parent
        // and owner.
        m_playerView->setParent(this, Qt::Window | Qt::FramelessWindowHint);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) m_playerView->setGeometry(screen->geometry());
        m_playerView->show();
        m_playerView->raise();
        m_playerView->activateWindow();
    } else {
        m_playerView->setParent(this, Qt::Widget);
        m_playerView->setGeometry(m_layout.playerView);
        m_playerView->show();
        restoreGeometry(m_savedGeometry);
        raise();
        activateWindow();
    }
}

// playback-text-ids: 10032
LPARAM CDlgPlayBackX::OnMessage(const MsgEvent& msg) {
    if (msg.message() != WM_DOWNLOAD_FINISHED) return 0;
    // The finished caption returns to its bare text, without a count.
    m_tabs[2]->SetButtonText(30, GetPlaybackText(10032), Qt::white, 11, false);
    // Without a name in the message nothing is selected, but the tab still comes up.
    if (const auto name = msg.payload<QString>()) m_downloaded->SelectFinishedName(*name);
    ShowTab(kDownloadedTab);
    return 0;
}

// playback-text-ids: 100009 100001
bool CDlgPlayBackX::MayClose() {
    // Before OnInitDialog there is no view, and so nothing to ask about.
    if (!m_playerView || !m_playerView->IsAnyDownloadBusy()) return true;
    MyMessageBox box(GetPlaybackText(100009), GetPlaybackText(100001), kBoxOkCancel, this);
    // Any answer but the first button keeps the window open and the downloads running.
    if (box.DoModal() != kBoxResultFirst) return false;
    m_playerView->StopAllDownloads();
    return true;
}

void CDlgPlayBackX::closeEvent(QCloseEvent* event) {
    if (MayClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// Enter and Escape that reach the window itself end it at once, as OK and Cancel would.
void CDlgPlayBackX::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: accept(); return;
    case Qt::Key_Escape: reject(); return;
    default: QDialog::keyPressEvent(event);
    }
}

// Must cover all of rect(): the constructor set WA_OpaquePaintEvent, so Qt erases nothing
// beforehand and a gap would show stale pixels.
void CDlgPlayBackX::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), kBackground); }

void CDlgPlayBackX::resizeEvent(QResizeEvent*) { Relayout(); }

}  // namespace quaylet
