// What an operator does with one preview window beyond play and stop: recording, sound, talk,
// snapshot, stream type, frame-restore level, bit rate and the context menu.
#include "Style/CMyMenu.h"
#include "Style/CPngButton.h"
#include "devices/CIDevice.h"
#include "devices/TLogServer.h"
#include "foundation/DbAccess.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TextTable.h"
#include "foundation/global.h"
#include "liveview/CVideoMngDlg.h"
#include "liveview/CVideoPViewDlg.h"
#include "liveview/TPreviewToolDlg.h"
#include "liveview/CVideoSetDlg.h"
#include "liveview/LiveViewHooks.h"
#include "liveview/PreviewActionRules.h"
#include "liveview/PreviewMenuModel.h"
#include "liveview/PreviewSurface.h"
#include "liveview/PreviewWindowLayout.h"
#include "platform/Drives.h"
#include "platform/Messages.h"

#include "platform/FileFaultText.h"
#include "platform/FreeFileName.h"
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <cerrno>
#include <memory>

namespace {

CVideoMngDlg* GridOf(QWidget* window) { return qobject_cast<CVideoMngDlg*>(window->parentWidget()); }

// ui-text-ids: 10887, 10664
void Notice(int textCode, QWidget* parent) {
    MyMessageBox(GetLangText(textCode), GetLangText(10292), MB_OK, parent).DoModal();
}

}  // namespace

void CVideoPViewDlg::OnCommand(int commandId) {
    CVideoMngDlg* grid = GridOf(this);
    switch (commandId) {
    case IDC_PREVIEW_RECORD:
    case ID_MENU_RECORD: ToggleRecord(); break;
    case IDC_PREVIEW_SOUND:
    case ID_MENU_SOUND:
        if (grid) PostMsg(grid, WM_TOGGLE_SOUND, WPARAM(m_sound), LPARAM(m_nIndex));
        break;
    case IDC_PREVIEW_TALK:
    case ID_MENU_TALK:
        if (grid) PostMsg(grid, WM_TOGGLE_TALK, WPARAM(m_talk), LPARAM(m_nIndex));
        break;
    case IDC_PREVIEW_CAPTURE:
    case ID_MENU_CAPTURE: CaptureSnapshot(); break;
    case IDC_PREVIEW_CLOSE:
    case ID_MENU_CLOSE: StopPlay(); break;
    case ID_MENU_CLOSE_ALL:
        if (grid) grid->StopAll();
        break;
    case ID_MENU_STREAM_MAIN: SetStreamType(0); break;
    case ID_MENU_STREAM_SUB: SetStreamType(1); break;
    case ID_MENU_STREAM_THIRD: SetStreamType(2); break;
    case ID_MENU_BIT_RATE: ToggleBitRate(); break;
    case ID_MENU_VIDEO_COLOUR: RunVideoColourDialog(); break;
    case IDC_PREVIEW_ZOOM_IN:
    case ID_MENU_ZOOM_IN: ApplyZoom(ZoomInButtonStep(m_zoomSize)); break;
    case IDC_PREVIEW_ZOOM_OUT: ApplyZoom(ZoomOutButtonStep(m_zoomSize)); break;
    case ID_MENU_TITLE_BARS:
        if (grid) grid->ShowToolbars(m_titleBar ? 0 : 1);
        break;
    case ID_MENU_EXIT_FULL_SCREEN:
        if (grid) grid->SetFullScreen(0);
        break;
    // Through the tool bar, so its pause and continue buttons follow.
    case ID_MENU_TOUR_PAUSE: TPreviewToolDlg::PauseTourOfBar(); break;
    case ID_MENU_TOUR_RESUME: TPreviewToolDlg::ContinueTourOfBar(); break;
    default:
        if (commandId >= ID_MENU_TOUR_GROUP_FIRST && commandId < ID_MENU_TOUR_GROUP_FIRST + kMaxTourMenuGroups) {
            if (const auto& jump = GetLiveViewHooks().switchTourGroup) jump(commandId - ID_MENU_TOUR_GROUP_FIRST + 1);
        }
        break;
    }
}

// ui-text-ids: 12333
void CVideoPViewDlg::RunVideoColourDialog() {
    // Sliders that move nothing would let the operator believe the picture was adjusted.
    if (m_channel && !m_channel->TakesShowParam()) {
        Notice(12333, this);
        return;
    }
    // Without a parent, as the dialog always was; it reads and writes the selected window's channel.
    CVideoSetDlg dialog(nullptr);
    if (const auto& run = GetLiveViewHooks().runModalDialog) run(dialog);
    else dialog.exec();
}

void CVideoPViewDlg::ToggleRecord() {
    if (!m_playing || !m_channel) return;
    if (m_channel->GetRecScheduleID() != 0) {
        // A channel under a recording plan records by the plan only.
        Notice(10887, this);
        return;
    }
    if (const auto& toggle = GetLiveViewHooks().toggleChannelRecord) toggle(m_channel);
    if (m_channel) SetRecordMark(m_channel->IsRecording() != 0 ? 1 : 0);
}

// A tick shows only what runs: sound or talk that did not start leaves its button and menu
// item unticked and is told, and the grid does not take this window as the owner.
int CVideoPViewDlg::SwitchAudio(int on, int& flag, int buttonId, int (CIDevice::*open)(int), int failedText) {
    if (!m_channel || !m_playing) return 0;
    if (!on) {
        (m_channel->*open)(0);
    } else if (!(m_channel->*open)(1)) {
        Notice(failedText, this);
        return 0;
    }
    Button(buttonId)->SetChecked(on != 0);
    flag = on ? 1 : 0;
    return 1;
}

// ui-text-ids: 12331, 12332
int CVideoPViewDlg::SetSound(int on) { return SwitchAudio(on, m_sound, IDC_PREVIEW_SOUND, &CIDevice::OpenAudio, 12331); }

int CVideoPViewDlg::SetTalk(int on) { return SwitchAudio(on, m_talk, IDC_PREVIEW_TALK, &CIDevice::OpenTalk, 12332); }

int CVideoPViewDlg::CaptureSnapshot() {
    if (!m_playing || !m_channel) return 0;
    CIDevice* device = m_channel->GetParent();
    const QString deviceName = device ? device->GetName() : m_channel->GetName();
    const QString path = SnapshotPath(LiveViewCaptureFolder(), deviceName, m_channel->GetChannelNo(),
                                      QDateTime::currentDateTime());
    if (m_channel->GetLinkState() != 1) {
        Notice(10664, this);
        return 0;
    }
    const QString named = ToNativePath(path);
    if (!named.isEmpty()) CreateAllDirectories(named);
    // Two pictures of one second, from this window or another, are two files: the name is
    // claimed before the picture is written, and the log and notice tell the claimed name.
    // A name that cannot be claimed is told by why (the folder could not be made, the disk).
    errno = 0;
    const QString native = named.isEmpty() ? QString() : ClaimFreeFileName(named);
    int result = 0;
    int error = native.isEmpty() && !named.isEmpty() ? errno : 0;
    if (!native.isEmpty()) {
        if (IsMainStreamShown()) {
            result = CaptureMainStream(native, &error);
        } else {
            result = m_channel->Snapshot(native, 0);
            if (result != 1) error = m_channel->LastSnapshotError();
        }
        if (result != 1) QFile::remove(native);  // the empty name it claimed
    }
    if (result == 1) m_lastSnapshot = native;
    const int eventCode = result == 1 ? 60107 : 60109;  // event-text-ids: 60107, 60109
    QString detail = DeviceDetailText(LiveViewEventText(eventCode), deviceName, m_channel->GetIP(), m_channel->GetPort());
    // Named only once it is whole on disk; a picture that is not is told with the cause.
    const QString failure = result == 1 ? QString() : FileNotSavedText(named.isEmpty() ? path : named, error, GetLangText);
    if (result != 1) detail += ' ' + failure;
    LogServer().WriteLog(6, 60003, detail);
    LiveViewNotify(0, result == 1 ? detail : LiveViewEventText(eventCode) + ' ' + failure);
    return result == 1 ? 1 : 0;
}

void CVideoPViewDlg::SetStreamType(int type) {
    if (!m_channel || m_channel->GetStreamType() == type) return;
    // A refused update is reported by the database layer; the channel keeps its stream.
    if (!ExecuteSQL(QStringLiteral("update ChannelMng set StreamType = ? where ChannelID = ?"),
                    {type, m_channel->GetID()}))
        return;
    CIDevice* channel = m_channel;
    channel->SetStreamType(type);
    PlayChannel(channel);
}

void CVideoPViewDlg::SetRestoreFrameLevel(int index) {
    if (!m_playing || !m_channel) return;
    m_restoreLevel = index;
    const int value = RestoreFrameValue(index);
    if (value >= 0) m_channel->SetRestoreFrame(value);
}

void CVideoPViewDlg::ToggleBitRate() {
    if (!m_channel) return;
    m_bitRateOn = m_bitRateOn ? 0 : 1;
    if (m_bitRateOn) {
        m_bitRateTimer.start();
        return;
    }
    m_bitRateTimer.stop();
    m_bitRate.clear();
    update(LayOutPreviewWindow(rect(), true).bitRate);
}

void CVideoPViewDlg::OnBitRateTick() {
    if (!m_titleBar || !m_channel) return;
    int kbps = 0, second = 0;
    if (!m_channel->GetBitStreamInfo(&kbps, &second)) return;
    const QString caption = BitRateCaption(kbps);
    if (caption.isEmpty()) return;
    m_bitRate = caption;
    update(LayOutPreviewWindow(rect(), true).bitRate);
}

void CVideoPViewDlg::ShowContextMenu(const QPoint& screenPos) {
    CVideoMngDlg* grid = GridOf(this);
    if (m_playing && grid) grid->SelectWnd(m_nIndex);
    PreviewMenuFacts facts;
    facts.playing = m_playing && m_channel;
    facts.mainStreamShown = IsMainStreamShown() != 0;
    facts.fullScreen = grid && grid->IsFullScreen();
    facts.titleBar = m_titleBar != 0;
    facts.recording = m_recording != 0;
    facts.bitRate = m_bitRateOn != 0;
    facts.sound = m_sound != 0;
    facts.talk = m_talk != 0;
    facts.linked = m_channel && m_channel->GetLinkState() == 1;
    facts.streamType = m_channel ? m_channel->GetStreamType() : 0;
    facts.tourMode = LiveViewPreviewMode() == 2;
    if (facts.tourMode && GetLiveViewHooks().tourState) facts.tour = GetLiveViewHooks().tourState();
    const PreviewMenu model = BuildPreviewMenu(facts);

    // The item records must live until the menu has closed.
    std::vector<std::unique_ptr<MenuItemData>> records;
    auto record = [&records](const PreviewMenuItem& item) {
        auto data = std::make_unique<MenuItemData>();
        data->text = item.textCode ? GetLangText(item.textCode) : item.text;
        records.push_back(std::move(data));
        return records.back().get();
    };
    auto flags = [](const PreviewMenuItem& item) {
        return MF_OWNERDRAW | (item.grayed ? MF_GRAYED : 0u) | (item.checked ? MF_CHECKED : 0u);
    };
    CMyMenu menu(model.itemWidth, model.itemHeight, this);
    for (const PreviewMenuItem& item : model.items) {
        if (item.submenu.empty() && item.command == 0) continue;
        if (item.command != 0) {
            menu.AppendMenu(flags(item), item.command, record(item));
            continue;
        }
        auto* sub = new CMyMenu(kPreviewSubmenuWidth, kPreviewSubmenuHeight, &menu);
        for (const PreviewMenuItem& child : item.submenu) sub->AppendMenu(flags(child), child.command, record(child));
        QAction* action = menu.addMenu(sub);
        MenuItemData* data = record(item);
        action->setText(data->text);
        action->setData(QVariant::fromValue(reinterpret_cast<quintptr>(data)));
    }
    const int chosen = menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, screenPos, this);
    if (chosen != 0) OnCommand(chosen);
}
