#include "liveview/CVideoPViewDlg.h"

#include "Style/CPngButton.h"
#include "Style/CellFont.h"
#include "Style/SkinPaths.h"
#include "devices/CIDevice.h"
#include "devices/TDeviceCache.h"
#include "devices/TLogServer.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "foundation/TextTable.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/MainStreamRoad.h"
#include "liveview/PreviewActionRules.h"
#include "liveview/PreviewStateTable.h"
#include "liveview/PreviewSurface.h"
#include "liveview/PreviewWindowLayout.h"
#include "platform/Trace.h"
#include "trees/TVelTree.h"

#include <QtGui/QCursor>
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QWheelEvent>
#include <algorithm>

namespace {

struct ButtonSpec {
    int id;
    const char* image;
    int tip;
};

// ui-text-ids: 10243, 10112, 10111, 10113, 10187, 11075, 10242
// Index order: the six placed buttons from the right end of the strip, then talk, which has no
// place in the strip.
constexpr ButtonSpec kButtons[7] = {
    {IDC_PREVIEW_CLOSE, "Preview_Close.png", 10243},   {IDC_PREVIEW_CAPTURE, "Preview_Capture.png", 10112},
    {IDC_PREVIEW_RECORD, "Preview_Record.png", 10111}, {IDC_PREVIEW_SOUND, "Preview_Sound.png", 10113},
    {IDC_PREVIEW_ZOOM_OUT, "Preview_Zoom_In.png", 10187}, {IDC_PREVIEW_ZOOM_IN, "Preview_Zoom.png", 11075},
    {IDC_PREVIEW_TALK, "Preview_Talk.png", 10242},
};
constexpr int kTalkButton = 6;

// The two skin bitmaps of the window background, loaded once for all 64 windows (and looked for
// again only while the skin folder lacks them).
const QImage& SharedSkinImage(QImage& image, const char* name) {
    if (image.isNull()) image.load(SkinFile(QString::fromLatin1(name)));
    return image;
}
const QImage& IdleBackground() {
    static QImage image;
    return SharedSkinImage(image, "bg.bmp");
}
const QImage& TitleBackground() {
    static QImage image;
    return SharedSkinImage(image, "PreViewTitle.bmp");
}

// The cursor while the operator pans a zoomed picture (skin cursor 1673), hot spot in its middle.
const QCursor& PanCursor() {
    static const QCursor cursor = [] {
        const QPixmap image(SkinFile(QStringLiteral("Cursor1673.png")));
        return image.isNull() ? QCursor(Qt::ClosedHandCursor) : QCursor(image, image.width() / 2, image.height() / 2);
    }();
    return cursor;
}

// Height 18, average width 8, weight 400, or as much smaller as it takes for the whole line,
// descenders and underscores included, to stand in the rows above the picture.
const QFont& TitleFont() {
    static const QFont font = [] {
        int height = 18;
        QFont f = CellFont(QStringLiteral("Microsoft YaHei"), height, 8, 400);
        while (height > 8 && QFontMetrics(f).height() > kPreviewVideoTop)
            f = CellFont(QStringLiteral("Microsoft YaHei"), --height, 8, 400);
        return f;
    }();
    return font;
}

}  // namespace

CVideoPViewDlg::CVideoPViewDlg(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A channel deleted while the window shows it is let go before it goes, whatever its link.
    m_removals = std::make_unique<RegistryRemovalWatch>([this](uint32_t uniqueId) {
        if (!m_channel || m_channel->GetUniqueID() != uniqueId) return;
        if (m_playing) StopPlay();
        if (m_channel) {
            m_channel->ShowVideo(nullptr);
            m_video->hide();
            ResetAfterRelease();
            SetIdleTitle();
        }
    });
    m_video = new PreviewSurface(this);
    m_video->hide();
    m_video->SetRecordMarkSource([this] {
        using Mark = PreviewSurface::RecordMark;
        if (!m_channel || !m_channel->IsRecordStreamRecording()) return Mark::None;
        return m_channel->RecordBegun() ? Mark::Recording : Mark::Waiting;
    });
    m_mainArea = new VideoSurface(this);
    m_mainArea->hide();
    CreateButtons();
    EnableTitleButtons(0);
    SetIdleTitle();
    m_bitRateTimer.setInterval(1000);
    connect(&m_bitRateTimer, &QTimer::timeout, this, &CVideoPViewDlg::OnBitRateTick);
}

CVideoPViewDlg::~CVideoPViewDlg() {
    m_removals.reset();
    // A view still open (its channel moved to another window) ends with the window.
    StopMainConnection();
}

void CVideoPViewDlg::CreateButtons() {
    for (int i = 0; i < 7; ++i) {
        auto* button = new CPngButton(this);
        button->LoadImage(SkinFile(QString::fromLatin1(kButtons[i].image)));
        button->setGeometry(0, 0, 0, 0);
        button->SetToolTipText(GetLangText(kButtons[i].tip));
        button->setCursor(Qt::PointingHandCursor);
        const int id = kButtons[i].id;
        connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id); });
        m_buttons[i] = button;
    }
    m_buttons[kTalkButton]->hide();
}

CPngButton* CVideoPViewDlg::Button(int id) const {
    for (int i = 0; i < 7; ++i)
        if (kButtons[i].id == id) return m_buttons[i];
    return nullptr;
}

// ---- Layout and painting ----------------------------------------------------------------

void CVideoPViewDlg::resizeEvent(QResizeEvent*) { LayoutChildren(); }

void CVideoPViewDlg::LayoutChildren() {
    const PreviewWindowLayout layout = LayOutPreviewWindow(rect(), m_titleBar != 0);
    m_video->setGeometry(layout.video);
    m_mainArea->setGeometry(layout.video);
    for (int i = 0; i < 6; ++i) {
        m_buttons[i]->setGeometry(layout.buttons[i]);
        m_buttons[i]->setVisible(m_titleBar != 0);
        m_buttons[i]->raise();
    }
    update();
}

void CVideoPViewDlg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, QColor(0x30, 0x30, 0x30));
    p.fillRect(QRect(r.left(), r.top(), r.width(), 2), QColor(0x64, 0x64, 0x64));
    p.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), QColor(0x64, 0x64, 0x64));
    p.fillRect(QRect(r.left(), r.top(), 2, r.height()), QColor(0x64, 0x64, 0x64));
    p.fillRect(QRect(r.right() - 1, r.top(), 2, r.height()), QColor(0x64, 0x64, 0x64));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect body = m_titleBar ? QRect(2, 18, r.width() - 4, r.height() - 20) : QRect(2, 2, r.width() - 4, r.height() - 4);
    if (!IdleBackground().isNull()) p.drawImage(body, IdleBackground());
    if (!m_titleBar) return;

    const QImage& title = TitleBackground();
    if (!title.isNull() && title.width() > 10) {
        const int h = title.height();
        p.drawImage(QPoint(2, 0), title, QRect(0, 0, 3, h));
        p.drawImage(QRect(5, 0, r.width() - 7, 16), title, QRect(5, 0, title.width() - 10, h));
        p.drawImage(QPoint(r.width() - 5, 0), title, QRect(title.width() - 3, 0, 3, h));
    }
    const PreviewWindowLayout layout = LayOutPreviewWindow(r, true);
    p.setFont(TitleFont());
    p.setPen(Qt::white);
    const int flags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine;
    // Cut in the middle: the end of a channel's name (its number) tells two channels of one
    // recorder apart, and the device's name starts it.
    if (!m_title.isEmpty())
        p.drawText(layout.title, flags, p.fontMetrics().elidedText(m_title, Qt::ElideMiddle, layout.title.width()));
    if (!m_bitRate.isEmpty()) p.drawText(layout.bitRate, flags, m_bitRate);
}

// ---- Play, stop, detach -----------------------------------------------------------------

int CVideoPViewDlg::PlayChannel(CIDevice* channel) {
    if (!channel) return 0;
    if (m_single) ToggleSingleWindow();
    if (!LiveViewUserHasRight(kLiveViewRight)) {
        MyMessageBox(GetLangText(10616), GetLangText(10292), MB_OK, this).DoModal();
        return 0;
    }
    if (m_playing) StopPlay();
    // A main-stream view left open (its channel moved away) would cover the new channel.
    ReleaseMainStream();
    // A channel shows in one window only: another window that still holds it lets it go
    // (without disconnecting) before this one takes the stream over.
    if (auto* grid = qobject_cast<CVideoMngDlg*>(parentWidget())) {
        CVideoPViewDlg* holder = grid->WndOfChannel(channel);
        if (holder && holder != this) holder->DetachChannel();
    }
    if (channel->IsConnected()) {
        channel->ShowVideo(m_video);
        channel->SetPlayWndIndex(m_nIndex);
        m_channel = channel;
        m_video->show();
        m_playing = 1;
        SetState(PV_STARTED, 1);
        SetState(PV_LINKED, 1);
        if (channel->IsRecordStreamRecording()) {
            SetState(PV_RECORDING, 1);
            if (g_pDeviceTree) g_pDeviceTree->ChangeChIcon(channel, CHICON_RECORDING, 1);
        }
        return 1;
    }
    m_channel = channel;
    m_video->SetText(QString());
    int reason = 0;
    const bool joins = channel->HasOpenStream(channel->GetStreamType());
    if (channel->StartLiveView(m_video, &reason) == 1) {
        channel->SetPlayWndIndex(m_nIndex);
        m_video->show();
        m_playing = 1;
        SetState(PV_STARTED, 1);
        // A channel that records without a window shows it as soon as a window plays it. A
        // stream the window joined (the recording's, a pop-up's) is linked already and will
        // not say so again.
        if (channel->IsRecordStreamRecording()) SetState(PV_RECORDING, 1);
        if (joins && channel->GetLinkState() == 1) SetState(PV_LINKED, 1);
        const QString detail = DeviceDetail(60110);  // event-text-ids: 60110, 60112, 60115
        LogServer().WriteLog(6, 60004, detail);
        LiveViewNotify(0, detail);
        return 1;
    }
    channel->SetPlayWndIndex(-1);
    m_video->hide();
    SetIdleTitle();
    m_bitRate.clear();
    EnableTitleButtons(0);
    update();
    m_playing = 0;
    const QString detail = DeviceDetail(reason == -1 ? 60115 : 60112);
    LogServer().WriteLog(6, 60004, detail);
    LiveViewNotify(0, detail);
    m_channel = nullptr;
    return 0;
}

void CVideoPViewDlg::StopPlay() {
    if (!m_playing || !m_channel) return;
    CIDevice* channel = m_channel;
    if (m_sound) {
        channel->OpenAudio(0);
        Button(IDC_PREVIEW_SOUND)->SetChecked(false);
        m_sound = 0;
    }
    if (m_talk) {
        channel->OpenTalk(0);
        m_buttons[kTalkButton]->SetChecked(false);
        m_talk = 0;
    }
    // The recording is the channel's: the main frame ends one started by hand and leaves the
    // schedule's running; the mark goes with the window whatever it said.
    SetRecordMark(0);
    if (const auto& released = GetLiveViewHooks().windowReleasedChannel) released(channel);
    m_video->hide();
    channel->StopLiveView();
    channel->SetPlayWndIndex(-1);
    ResetAfterRelease();
    m_zoomSize = 0;
    if (g_pDeviceTree) g_pDeviceTree->ChangeChIcon(channel, CHICON_IDLE, 0);
    SetState(PV_LINKED, 0);
    ReleaseMainStream();
}

void CVideoPViewDlg::DetachChannel() {
    if (!m_playing || !m_channel) return;
    CIDevice* channel = m_channel;
    if (m_sound) channel->OpenAudio(0);
    if (m_talk) channel->OpenTalk(0);
    // The buttons follow the flags: the window no longer has sound or talk.
    Button(IDC_PREVIEW_SOUND)->SetChecked(false);
    m_buttons[kTalkButton]->SetChecked(false);
    m_sound = m_talk = 0;
    if (m_recording) SetRecordMark(0);  // the channel's recording goes on
    m_video->hide();
    channel->ShowVideo(nullptr);
    channel->SetPlayWndIndex(-1);
    ResetAfterRelease();
    SetState(PV_LINKED, 0);
}

// What stop and detach both leave behind: no channel, no bit-rate caption, the default level.
void CVideoPViewDlg::ResetAfterRelease() {
    m_bitRateTimer.stop();
    m_bitRateOn = 0;
    m_bitRate.clear();
    m_channel = nullptr;
    m_playing = 0;
    m_restoreLevel = 3;
    m_video->SetText(QString());
}

QString CVideoPViewDlg::DeviceDetail(int eventCode) const {
    CIDevice* device = m_channel ? m_channel->GetParent() : nullptr;
    const QString name = device ? device->GetName() : (m_channel ? m_channel->GetName() : QString());
    const QString address = m_channel ? m_channel->GetIP() : QString();
    const int port = m_channel ? m_channel->GetPort() : 0;
    return DeviceDetailText(LiveViewEventText(eventCode), name, address, port);
}

// ---- State display ----------------------------------------------------------------------

void CVideoPViewDlg::SetState(int state, int flag) {
    const PreviewStateEffect e = PreviewStateFor(state, flag);
    if (!e.changes) return;
    // The live link went down: the recording has a stream of its own and goes on; the mark
    // says what the channel does.
    if (e.stopShownRecording && m_recording && m_channel) SetRecordMark(m_channel->IsRecordStreamRecording() ? 1 : 0);
    if (e.stateText == 0) m_video->SetText(QString());
    if (e.stateText > 0) m_video->SetText(GetLangText(e.stateText));
    if (e.deviceTitle) UpdateTitle();
    if (e.treeIcon >= 0 && m_channel && g_pDeviceTree) g_pDeviceTree->ChangeChIcon(m_channel, e.treeIcon, 1);
    if (e.buttons >= 0) EnableTitleButtons(e.buttons);
    if (e.idleTitle) {
        SetIdleTitle();
        m_bitRate.clear();
    }
    if (e.recordMark >= 0) SetRecordMark(e.recordMark);
    if (state == PV_LINKED && flag == 1) ResetZoomToPicture();
    if (e.repaint) update();
}

QString CVideoPViewDlg::StateText() const { return m_video->Text(); }

void CVideoPViewDlg::EnableTitleButtons(int state) {
    if (state < 0 || state > 2) return;
    for (int i = 0; i < 7; ++i) m_buttons[i]->setEnabled(state == 2 || (state == 1 && i == 0));
}

void CVideoPViewDlg::SetRecordMark(int on) {
    m_recording = on ? 1 : 0;
    CPngButton* record = Button(IDC_PREVIEW_RECORD);
    record->SetChecked(on != 0);
    record->SetToolTipText(GetLangText(on ? 10335 : 10111));  // ui-text-ids: 10335, 10111
    m_video->update();
}

void CVideoPViewDlg::SetIdleTitle() {
    m_title = GetLangText(10098) + QString::number(m_nIndex + 1);
    update();
}

void CVideoPViewDlg::UpdateTitle() {
    if (!m_channel) return;
    CIDevice* device = m_channel->GetParent();
    m_title = QStringLiteral("%1-%2").arg(device ? device->GetName() : QString(), m_channel->GetName());
    if (m_titleBar) update(QRect(0, 0, width(), 14));
}

void CVideoPViewDlg::ShowTitleBar(int show) {
    m_titleBar = show ? 1 : 0;
    LayoutChildren();
}

// ---- Grid side --------------------------------------------------------------------------

void CVideoPViewDlg::SetIndex(int index, int keep) {
    m_nIndex = index;
    if (m_playing && m_channel) {
        if (!keep) m_channel->SetPlayWndIndex(index);
    } else {
        SetIdleTitle();  // the window exists before the grid numbers it
    }
}

int CVideoPViewDlg::ToggleSingleWindow() {
    m_single = m_single ? 0 : 1;
    if (auto* grid = qobject_cast<CVideoMngDlg*>(parentWidget())) grid->ShowSingle(this, m_single);
    return 1;
}

// ---- Mouse ------------------------------------------------------------------------------

void CVideoPViewDlg::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    setFocus(Qt::MouseFocusReason);
    m_leftDown = true;
    m_centre = e->globalPosition().toPoint();
    if (!LayOutPreviewWindow(rect(), m_titleBar).video.contains(e->position().toPoint())) return;
    SetSelectedPreviewWnd(this);
    if (auto* grid = qobject_cast<CVideoMngDlg*>(parentWidget())) grid->SelectWnd(m_nIndex);
    m_dragArmed = true;
}

void CVideoPViewDlg::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        ShowContextMenu(e->globalPosition().toPoint());
        return;
    }
    if (e->button() == Qt::LeftButton && m_leftDown) {
        m_leftDown = false;
        unsetCursor();
    }
    if (e->button() != Qt::LeftButton || !m_dragArmed) return QWidget::mouseReleaseEvent(e);
    m_dragArmed = false;
    auto* grid = qobject_cast<CVideoMngDlg*>(parentWidget());
    if (!grid) return;
    const int target = grid->HitTest(e->globalPosition().toPoint());
    if (target >= 0) grid->SwapWindows(m_nIndex, target);
}

void CVideoPViewDlg::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(e);
    setFocus(Qt::MouseFocusReason);
    m_dragArmed = false;
    if (LayOutPreviewWindow(rect(), m_titleBar).video.contains(e->position().toPoint())) ToggleSingleWindow();
    auto* grid = qobject_cast<CVideoMngDlg*>(parentWidget());
    DoubleClickFacts facts;
    facts.singleWindow = m_single != 0;
    facts.windowCount = grid ? grid->WindowCount() : 1;
    facts.settingOn = LiveViewMainStreamOnDbClick();
    facts.hasChannel = m_channel != nullptr;
    facts.linkState = m_channel ? m_channel->GetLinkState() : 0;
    facts.streamType = m_channel ? m_channel->GetStreamType() : 0;
    switch (MainStreamOnDoubleClick(facts)) {
    case MainStreamAction::Open: OpenMainStream(); break;
    case MainStreamAction::Close: CloseMainStream(); break;
    case MainStreamAction::Nothing: break;
    }
}

void CVideoPViewDlg::mouseMoveEvent(QMouseEvent* e) {
    if (m_leftDown) PanTo(e->globalPosition().toPoint());
    QWidget::mouseMoveEvent(e);
}

void CVideoPViewDlg::wheelEvent(QWheelEvent* e) {
    if (m_playing && m_channel) {
        const int step = WheelZoomStep(m_zoomSize, e->angleDelta().y(), m_channel->GetLinkState() == 1);
        if (step >= 0) ApplyZoom(step);
    }
    QWidget::wheelEvent(e);  // then the default handling, as for every wheel turn
}

bool CVideoPViewDlg::event(QEvent* e) {
    if (DispatchMsgEvent(this, e)) return true;
    return QWidget::event(e);
}

// ---- Digital zoom -----------------------------------------------------------------------

QSize CVideoPViewDlg::PictureSize() {
    StreamPictureInfo info;
    if (!m_channel || !m_channel->GetBitStreamInfoEx(&info)) return QSize();
    return QSize(info.width, info.height);
}

void CVideoPViewDlg::ApplyZoom(int step) {
    m_zoomSize = std::clamp(step, 0, kZoomWheelMaxStep);
    if (!m_playing || !m_channel) return;
    // Before the first click in the window the picture's middle is the centre.
    const QPoint centre = m_centre.isNull() ? m_video->rect().center() : m_video->mapFromGlobal(m_centre);
    ShowZoom(ZoomToStep(m_zoomSize, PictureSize(), m_video->size(), centre, m_zoomRect));
}

void CVideoPViewDlg::PanTo(const QPoint& screenPos) {
    if (m_zoomSize <= 0 || !m_channel) return;
    setCursor(PanCursor());
    const ZoomResult result = PanZoom(PictureSize(), m_video->size(), m_centre, screenPos, m_zoomRect);
    m_centre = screenPos;
    ShowZoom(result);
}

void CVideoPViewDlg::ShowZoom(const ZoomResult& result) {
    switch (result.apply) {
    case ZoomApply::Nothing: return;
    case ZoomApply::WholePicture:
        m_channel->ShowRect(nullptr);
        break;
    case ZoomApply::Rectangle: {
        const QRect shown = result.rect.Shown();
        m_channel->ShowRect(&shown);
        m_channel->CommitShowRect();
        VTRACE("zoom step %d shows %d,%d %dx%d", m_zoomSize, shown.x(), shown.y(), shown.width(), shown.height());
        break;
    }
    }
    m_zoomRect = result.rect;
}

// A new link: the next step starts from the whole of the (possibly new) picture.
void CVideoPViewDlg::ResetZoomToPicture() {
    // The link is up: the picture record is read afresh and the whole picture shows.
    m_picture = StreamPictureInfo();
    if (m_channel) m_channel->GetBitStreamInfoEx(&m_picture);
    const QSize picture(m_picture.width, m_picture.height);
    if (!picture.isEmpty()) m_zoomRect = ZoomRect::Whole(picture);
}
