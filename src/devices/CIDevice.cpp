#include "devices/CIDevice.h"

#include "devices/DeviceCgi.h"
#include "devices/DeviceLoginRoad.h"
#include "devices/DeviceRecord.h"
#include "devices/NvrChannelQuery.h"
#include "devices/PtzCodes.h"
#include "devices/PtzRequestQueue.h"
#include "devices/QmLoginHandles.h"
#include "devices/VtduMgr.h"
#include "platform/CodePage.h"
#include "platform/Trace.h"
#include "platform/VideoSurface.h"
#include "sdk/media/IoDeadline.h"
#include "sdk/media/PictureAdjust.h"
#include "sdk/lorvane/Lorvane.h"
#include "sdk/parvox/Parvox.h"
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/qmagraccess/QmPtz.h"

#include <QtCore/QRect>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <atomic>
#include <cstring>
#include <vector>

namespace {
DeviceMsgCallback s_msgCallback = nullptr;
ServerMsgCallback s_serverMsgCallback = nullptr;
std::atomic<int> s_recordStreamType{0};
std::atomic<int> s_objectCount{0};
QWidget* s_mainWindow = nullptr;
// Kept for the main window's use; nothing draws with them yet.
std::unique_ptr<QFont> s_font;
std::unique_ptr<QBrush> s_brush;
}  // namespace

CIDevice::CIDevice() { InitState(); }

CIDevice::CIDevice(const DeviceRecord& record) : TDeviceBase(record) { InitState(); }

void CIDevice::InitState() {
    m_Preview.owner = this;
    m_RecordStream.owner = this;
    m_RecordStreamType = s_recordStreamType.load();
    ++s_objectCount;
}

CIDevice::~CIDevice() {
    // A stream left open would keep running with nobody to stop it.
    m_streams.CloseAll();
    CloseLorvane();
    --s_objectCount;
}

CIDevice* CIDevice::GetChannel(int) { return nullptr; }
int CIDevice::AddChannel(CIDevice*, int) { return -1; }
CIDevice* CIDevice::GetParent() { return nullptr; }
int CIDevice::SetParent(CIDevice*) { return 0; }

// ---- Stream operations --------------------------------------------------------------
// Both device libraries run on one stream engine; the library is still chosen per call
// because their logins and picture calls differ.

namespace {

bool IsQmDevice(CIDevice* parent) {
    return parent && (parent->GetType() == DEV_QMNVR || parent->GetParam()->DevModel == MODEL_PRIVATE_IPC);
}

constexpr int kRecordingState = 5;

// What the preview window's main-stream connection reuses of an NVR channel's connection.
NvrChannelLogin NvrLoginOf(const media::DeviceLoginInfo& info, int streamType) {
    NvrChannelLogin login;
    login.address = std::string(info.address, strnlen(info.address, sizeof info.address));
    login.port = info.port;
    login.protocol = info.protocol;
    login.portValueB = info.portB;
    login.streamType = streamType;
    login.flagA = info.flagA;
    login.flagC = info.flagC;
    std::memcpy(login.userName, info.user, sizeof login.userName);
    std::memcpy(login.password, info.password, sizeof login.password);
    return login;
}

}  // namespace

bool CIDevice::IsQmStream() { return IsQmDevice(GetParent()); }

// Every road fails on its stream's thread now (reported as a failed link), so no error is given here.
intptr_t CIDevice::ConnectDevice(int streamType, uint32_t userValue, int* /*error*/) {
    CIDevice* parent = GetParent();
    Q_ASSERT(parent);
    if (!parent) return 0;
    const StreamRoad road = ChooseStreamRoad(*parent, *this);
    VtduInfo server;
    if (road == StreamRoad::Transfer && g_VtduMgr.Find(parent->GetVtduID(), &server) != 0) return 0;
    const NvrChannelAnswers notYetAsked;
    DeviceLoginRoad login = BuildDeviceLoginRoad(*parent, *this, streamType, userValue, &server, &notYetAsked);
    switch (login.road) {
    case StreamRoad::Transfer:
        VTRACE("transfer %s device %s stream %d", login.server.address, login.info.address, streamType);
        return NET_ClientStart_Trans(&login.server, &login.info, 1);
    case StreamRoad::QmLogin:
        // Each stream holds a login of its own, given back when that stream closes.
        return StartQmStream(login.info, m_connectLogin);
    case StreamRoad::NvrChannelCgi: return StartNvrChannelStream(*parent, login.info, streamType);
    case StreamRoad::Parvox: {
        if (login.opensLorvane) OpenLorvane(login.info);
        const long handle = Parvox_ClientStart(&login.info, 0);
        if (handle != 0 && login.eventPort != 0) Parvox_ClientStartEvents(handle, &login.info, login.eventPort);
        return handle;
    }
    case StreamRoad::None: break;
    }
    return 0;
}

// The NVR names the camera's address and login only when asked, and may take its time or never
// answer: the stream asks on its own thread and the window shows it connecting meanwhile. A
// stream stopped before the answer came ends the question at once and connects nowhere.
intptr_t CIDevice::StartNvrChannelStream(CIDevice& nvr, const media::DeviceLoginInfo& info, int streamType) {
    auto kept = std::make_shared<NvrLoginBox>();  // this connect's; an earlier one's answer goes nowhere
    m_NvrLogin = kept;
    NvrChannelQuestion question;
    question.nvr = DeviceCgiTarget::Of(nvr);
    question.channelIndex = GetParam()->ChNo - 1;
    question.asksAddress = GetChnLinkType() == 0;
    return Parvox_ClientStartPrepared(&info, [question, info, streamType, kept](media::StreamOptions& options,
                                                                                const std::function<bool()>& stopping) {
        NvrChannelAnswers answers;
        if (!AskNvrChannel(question, answers, stopping)) return false;
        media::DeviceLoginInfo answered = info;
        ApplyNvrChannelAnswers(answered, answers, question.asksAddress);
        const media::StreamOptions fields = media::StreamOptionsFromLoginInfo(answered, 0);
        options.address = fields.address;
        options.user = fields.user;
        options.password = fields.password;
        kept->Set(NvrLoginOf(answered, streamType));
        return true;
    });
}

// The library keeps one login per device and counts its holders, so a second channel of the
// same device gets the login another connection holds. It is listed once, for the logout at exit,
// however many channels hold it: nothing here waits on the device, so a restored layout or the
// midnight restart connecting every channel of one recorder never holds the window.
intptr_t CIDevice::StartQmStream(const media::DeviceLoginInfo& info, intptr_t& loginSlot) {
    const long login = QM_NET_Login(&info);
    loginSlot = login;
    if (login != 0 && !IsListedQmLogin(login)) g_QmLoginHandles.push_back(login);
    return QM_NET_ClientStart(login, &info, 0);
}

// ---- The stream owner's calls and holders ----------------------------------------------

ChannelStreams::Calls CIDevice::StreamCalls() {
    ChannelStreams::Calls calls;
    calls.open = [this](int streamType, intptr_t& login) { return OpenStream(streamType, login); };
    // Both libraries run on one stream engine: closing and showing need no parent to choose one.
    calls.close = [](intptr_t handle, intptr_t login) {
        if (handle != 0) QM_NET_ClientStop(handle);
        if (login != 0) QM_NET_Logout(login);
    };
    calls.show = [](intptr_t handle, media::FrameSink* sink) { QM_NET_ClientSetWnd(handle, sink); };
    return calls;
}

// A stream of a type no window of the channel plays is the record stream: its user value says
// so, and its link and record messages go to the recording alone.
intptr_t CIDevice::OpenStream(int streamType, intptr_t& login) {
    const uint32_t userValue = GetUniqueID() | (streamType != GetStreamType() ? kRecordStreamUserBit : 0);
    m_reportsAsRecordStream[streamType] = (userValue & kRecordStreamUserBit) != 0;
    m_connectLogin = 0;
    const intptr_t handle = ConnectDevice(streamType, userValue, nullptr);
    login = m_connectLogin;
    m_connectLogin = 0;
    return handle;
}

intptr_t CIDevice::PreviewHandle() const {
    const intptr_t view = m_streams.HandleOf(ViewHolder());
    return view != 0 ? view : m_streams.HandleOf(AlarmHolder());
}

bool CIDevice::WindowHoldsStreamReportingAsRecord() const {
    const int type = m_streams.TypeOf(ViewHolder());
    auto it = m_reportsAsRecordStream.find(type);
    return it != m_reportsAsRecordStream.end() && it->second;
}

intptr_t CIDevice::RecordStreamHandle() const { return m_streams.HandleOf(RecordHolder()); }

void CIDevice::AfterRelease() {
    if (PreviewHandle() == 0) {
        const int32_t keepSeconds = m_Preview.alarmSeconds;
        m_Preview.Clear();
        m_Preview.alarmSeconds = keepSeconds;
    }
    if (!m_streams.Holds(RecordHolder())) m_RecordStream.Clear();
    if (!HoldsAnyStream()) CloseLorvane();
}

int CIDevice::StartLiveView(VideoSurface* window, int* /*error*/) {
    // The stream of the view's type may run already for the recording, an alarm recording or a
    // pop-up: the view joins it rather than opening a second one to the device.
    const intptr_t handle = m_streams.Hold(ViewHolder(), GetStreamType(), window);
    if (handle == 0) {
        VTRACE("ConnectDevice Failed!");
        return 0;
    }
    m_Preview.liveView = 1;
    return 1;
}

int CIDevice::StopLiveView() {
    if (!m_streams.Holds(ViewHolder())) {
        VTRACE("why stop live view with null???????????");
        return 0;
    }
    // The stream runs on for its other holders (the recording, an alarm recording, a pop-up).
    m_streams.Release(ViewHolder());
    m_Preview.liveView = 0;
    m_Preview.audio = 0;
    m_Preview.talk = 0;
    AfterRelease();
    if (CIDevice* parent = GetParent()) parent->SetVtduAddrToggle(-1);
    return 0;
}

int CIDevice::OpenWindowView(VideoSurface* window) {
    if (!window) return 0;
    const intptr_t handle = m_streams.Hold(window, GetStreamType(), window);
    return handle != 0 ? 1 : 0;
}

void CIDevice::CloseWindowView(VideoSurface* window) {
    if (!window || !m_streams.Holds(window)) return;
    m_streams.Release(window);
    AfterRelease();
}

void CIDevice::ReopenStreams() {
    if (!HoldsAnyStream()) return;
    // The camera's server connection logs in with the same settings: it reopens with the streams.
    CloseLorvane();
    const int viewType = GetStreamType();
    const int recordType = RecordStreamType();
    m_streams.ReopenAll([&](const void* holder, int) { return holder == RecordHolder() ? recordType : viewType; });
    // The old stream took its recordings' files with it.
    m_RecordStream.recording = 0;
    m_RecordStream.recordBegun = false;
    m_Preview.alarmRecording = 0;
    m_Preview.alarmBegun = false;
    m_Preview.audio = 0;
    m_Preview.talk = 0;
    AfterRelease();
}

// The camera's server messages (its motion alarms) come over a Lorvane connection that lives
// from the channel's first stream to its last; an open one stays in use.
void CIDevice::OpenLorvane(const media::DeviceLoginInfo& info) {
    if (m_LorvaneHandle != -1) return;
    LORVANE_OpenServer("", info.address, kLorvaneServerPort, info.user, info.password, &m_LorvaneHandle, 0, 0);
    LORVANE_RegServerMsgCallback(m_LorvaneHandle, ServerCallback(), GetUniqueID());
}

void CIDevice::CloseLorvane() {
    if (m_LorvaneHandle == -1) return;
    LORVANE_CloseServer(m_LorvaneHandle);
    m_LorvaneHandle = -1;
}

int CIDevice::ShowVideo(VideoSurface* window) {
    if (m_streams.Holds(ViewHolder())) {
        m_streams.Show(ViewHolder(), window);
    } else if (window && m_streams.Holds(AlarmHolder())) {
        // A stream an alarm recording opened becomes the window's too, as if it had opened it.
        m_streams.Hold(ViewHolder(), GetStreamType(), window);
    } else {
        return 1;
    }
    m_Preview.liveView = window != nullptr;
    return 1;
}

// A recording needs no window: it holds the channel's stream of the record type, the one a
// window may show already or one opened for it, and goes on in the next file on the stream it
// holds. The library creates the file at once and writes from the first picture.
int CIDevice::StartRecord(const QString& fileName, int seconds) {
    m_RecordFileName = fileName.left(1023);
    const std::string name = WideToAnsi(m_RecordFileName);
    const bool qm = IsQmStream();
    const bool opensNow = !m_streams.IsOpen(RecordStreamType());
    const intptr_t handle = m_streams.Hold(RecordHolder(), RecordStreamType(), nullptr);
    if (handle == 0) return 0;
    m_RecordStream.recording = kRecordingState;
    if (!qm) return Parvox_ClientStartRecord(handle, name.c_str(), seconds);
    if (!opensNow) return QM_NET_ClientStartRecord(handle, name.c_str(), seconds);
    // The new login's stream needs a moment before it takes a recording. The stream waits, not
    // the caller: at midnight every recording channel restarts at once on the UI thread.
    return QM_NET_ClientStartRecordAfter(handle, name.c_str(), seconds, kRecordStreamSettleMs);
}

int CIDevice::StopRecord() {
    if (!m_streams.Holds(RecordHolder())) return 0;
    m_RecordFileName.clear();
    DisconnectRecordStream();
    return 1;
}

bool CIDevice::EndRecordFileKeepingStream() {
    const intptr_t handle = m_streams.HandleOf(RecordHolder());
    if (handle == 0 || m_streams.TypeOf(RecordHolder()) != RecordStreamType()) return false;
    if (IsQmStream()) QM_NET_ClientStopRecord(handle);
    else Parvox_ClientStopRecord(handle);
    m_RecordFileName.clear();
    return true;
}

int CIDevice::StartAlarmRecord(const QString& fileName, int seconds) {
    if (HasAlarmRecordRunning()) return 0;
    const std::string name = WideToAnsi(fileName.left(1023));
    // An armed channel that no window shows still records its alarm, on a stream opened for it.
    // It is the view's stream type and not the recording's: an alarm recording must not end with
    // the channel's own recording.
    const intptr_t handle = m_streams.Hold(AlarmHolder(), GetStreamType(), nullptr);
    if (handle == 0) return 0;
    const int result = IsQmStream() ? QM_NET_ClientStartRecord_Another(handle, name.c_str(), seconds)
                                    : Parvox_ClientStartRecordAnother(handle, name.c_str(), seconds);
    m_Preview.alarmRecording = result;
    m_Preview.alarmSeconds = seconds;
    m_Preview.alarmSinceMs = media::IoDeadline::nowMs();
    m_Preview.alarmBegun = false;
    if (result != 1) {
        m_Preview.alarmRecording = 0;
        m_streams.Release(AlarmHolder());
        AfterRelease();
    }
    return result;
}

void CIDevice::NoteAlarmRecordBegun() {
    if (!HasAlarmRecordRunning() || m_Preview.alarmBegun) return;
    m_Preview.alarmBegun = true;
    m_Preview.alarmSinceMs = media::IoDeadline::nowMs();
}

int CIDevice::StopAlarmRecord() {
    const intptr_t handle = m_streams.HandleOf(AlarmHolder());
    if (handle == 0 || m_Preview.alarmRecording == 0) return 0;
    if (IsQmStream()) QM_NET_ClientStopRecord_Another(handle);
    else Parvox_ClientStopRecordAnother(handle);
    m_Preview.alarmRecording = 0;
    m_Preview.alarmBegun = false;
    // A stream opened for the alarm closes with it; one that others hold runs on.
    m_streams.Release(AlarmHolder());
    AfterRelease();
    return 1;
}

int CIDevice::Snapshot(const QString& fileName, int) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) return 0;
    const std::string name = WideToAnsi(fileName.left(1023));
    return IsQmStream() ? QM_NET_ClientCapturePicture(handle, name.c_str(), 0)
                        : Parvox_ClientCapturePicture(handle, name.c_str(), 0);
}

int CIDevice::LastSnapshotError() { return IsQmStream() ? QM_NET_GetLastError() : Parvox_GetLastError(); }

int CIDevice::OpenAudio(int on) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) return 0;
    const bool qm = IsQmStream();
    if (!on) {
        qm ? QM_NET_ClientStopAudio(handle) : Parvox_ClientStopAudio(handle);
        m_Preview.audio = 0;
        return 1;
    }
    m_Preview.audio = qm ? QM_NET_ClientPlayAudio(handle) : Parvox_ClientPlayAudio(handle);
    return m_Preview.audio;
}

int CIDevice::OpenTalk(int on) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) return 0;
    const bool qm = IsQmStream();
    if (!on) {
        qm ? QM_NET_ClientStopTalk(handle) : Parvox_ClientStopTalk(handle);
        m_Preview.talk = 0;
        return 1;
    }
    m_Preview.talk = qm ? QM_NET_ClientStartTalk(handle) : Parvox_ClientStartTalk(handle);
    return m_Preview.talk;
}

int CIDevice::GetBitStreamInfo(int* value1, int* value2) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) return 0;
    return IsQmStream() ? QM_NET_GetBitStreamInfo(handle, value1, value2, nullptr, nullptr)
                        : Parvox_GetBitStreamInfo(handle, value1, value2);
}

int CIDevice::SetRestoreFrame(int value) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) return 0;
    NET_SetRestoreFrame(handle, value);
    return 1;
}

int CIDevice::GetBitStreamInfoAlt(void*, int) {
    Q_ASSERT(PreviewHandle() != 0);
    return 0;
}

int CIDevice::PTZCommand(int command, int speed, int action) {
    // The view's stream, or the same stream a pop-up shows without a view.
    const long handle = m_streams.HandleOfType(GetStreamType());
    if (handle == 0) {
        VTRACE("why PTZCommand with null???????????");
        return 0;
    }
    CIDevice* parent = GetParent();
    if (!parent) return 0;
    const bool start = action == kPtzStartAction;
    const bool extended = IsPtzExtendedCommand(command, action);
    const int channelIndex = GetParam()->ChNo - 1;
    // Everything the request needs is taken here, on the caller's thread; the device's own lane
    // sends it, so a device that does not answer never holds up the operator.
    if (parent->GetType() == DEV_QMNVR) {
        std::vector<unsigned char> record(extended ? kPtzLongRecordSize : kPtzShortRecordSize);
        if (extended) {
            PtzExtendedRecord(channelIndex, command, speed, action, record.data());
        } else {
            record[0] = static_cast<unsigned char>(channelIndex);
            record[1] = static_cast<unsigned char>(PtzLibraryCode(command, start));
        }
        PtzRequestQueue::Instance().Post(parent->GetUniqueID(), [handle, record] {
            QM_NET_PTZCtrl(handle, record.data(), int(record.size()));
        });
    } else if (parent->GetType() == DEV_DVS) {
        const std::string query = extended ? PtzExtendedCgiQuery(channelIndex, speed, action, command)
                                           : PtzCgiQuery(channelIndex, speed, PtzCgiCode(command, start));
        // The answer changes nothing and is not reported.
        PtzRequestQueue::Instance().Post(parent->GetUniqueID(), [target = DeviceCgiTarget::Of(*parent), query] {
            DeviceCgiGet(target, query, nullptr);
        });
    }
    return 0;
}

int CIDevice::SetShowParam(int brightness, int contrast, int saturation, int hue, int restoreDefaults) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) return 0;
    // The maker's own streams have no colour call: nothing is sent, so nothing was done.
    if (IsQmStream()) {
        VTRACE("video colour of %s not sent: its stream takes no colour settings", qUtf8Printable(GetName()));
        return 0;
    }
    // The colours are the view window's own: a pop-up on the same stream keeps its picture.
    const media::ShowParams params =
        restoreDefaults ? media::ShowParams{} : media::ShowParamsFrom(brightness, contrast, saturation, hue);
    if (!m_streams.SetShowParams(ViewHolder(), params)) return 0;
    Parvox_Ordinal7(handle);
    return 1;
}

int CIDevice::GetShowParam(uint8_t* brightness, uint8_t* contrast, uint8_t* saturation, uint8_t* hue) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0 || IsQmStream()) return 0;
    const media::ShowParams params = m_streams.ShowParamsOf(ViewHolder());
    if (brightness) *brightness = static_cast<uint8_t>(params.brightness);
    if (contrast) *contrast = static_cast<uint8_t>(params.contrast);
    if (saturation) *saturation = static_cast<uint8_t>(params.saturation);
    if (hue) *hue = static_cast<uint8_t>(params.hue);
    return 1;
}

int CIDevice::CommitShowRect() {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) return 0;
    if (IsQmStream()) return 1;
    return Parvox_Ordinal7(handle);
}

void CIDevice::EmptyHook(int) {}

// The view lets its stream go, as StopLiveView does, for whoever holds the channel's object.
void CIDevice::Disconnect() {
    if (!m_streams.Holds(ViewHolder())) return;
    m_streams.Release(ViewHolder());
    m_Preview.liveView = 0;
    AfterRelease();
}

// The recording lets its stream go, its file ending first; the stream runs on for the windows
// and alarm recording that share it.
void CIDevice::DisconnectRecordStream() {
    const intptr_t handle = m_streams.HandleOf(RecordHolder());
    if (handle != 0) {
        if (IsQmStream()) QM_NET_ClientStopRecord(handle);
        else Parvox_ClientStopRecord(handle);
    }
    VTRACE("DisconnectRecordStream preview type %d record type %d", GetStreamType(), RecordStreamType());
    m_streams.Release(RecordHolder());
    m_RecordStream.Clear();
    AfterRelease();
}

int CIDevice::VideoEnhanceMode(int) {
    return 0;  // only a channel has a picture to enhance
}

void CIDevice::UseOverlay(int value1, int value2) {
    const intptr_t handle = PreviewHandle();
    Q_ASSERT(handle != 0);
    if (handle != 0 && !IsQmStream()) NET_UseOverlay(handle, value1, value2);
}

int CIDevice::ShowRect(const QRect* rect) {
    const intptr_t handle = PreviewHandle();
    Q_ASSERT(handle != 0);
    if (handle == 0) return 0;
    // The zoom is the view window's own: a pop-up on the same stream keeps the whole picture.
    if (!m_streams.SetShowRect(ViewHolder(), rect ? std::optional<QRect>(*rect) : std::nullopt)) return 0;
    QM_NET_RefreshDisplay(handle);
    return 1;
}

int CIDevice::GetBitStreamInfoEx(StreamPictureInfo* info) {
    const intptr_t handle = PreviewHandle();
    Q_ASSERT(handle != 0);
    if (handle == 0 || !info) return 0;
    if (!IsQmStream()) {
        ParvoxPictureInfo parvox{};
        const int result = Parvox_GetBitStreamInfoEx(handle, &parvox);
        if (result) *info = StreamPictureInfo{parvox.width, parvox.height, parvox.fps, {}, parvox.kbps};
        return result;
    }
    int valueD = 0, valueC = 0, width = 0, height = 0;
    if (!QM_NET_GetBitStreamInfo(handle, &valueD, &valueC, &width, &height) || width == 0 || height == 0)
        return 0;
    info->width = static_cast<uint16_t>(width);
    info->height = static_cast<uint16_t>(height);
    info->valueC = static_cast<uint16_t>(valueC);
    info->valueD = valueD;
    return 1;
}

void CIDevice::SetDrawCB(media::DrawCallback callback, int) {
    const intptr_t handle = PreviewHandle();
    if (handle == 0) {
        VTRACE("SetDrawCB NULL???????????");
        return;
    }
    if (IsQmStream()) QM_NET_SetDrawCallback(handle, std::move(callback));
    else Parvox_SetDrawCallback(handle, std::move(callback));
}

// Library link states 0..4 read as 1..5; anything else, or no stream, as 0.
int CIDevice::LinkStateOf(intptr_t handle) {
    if (handle == 0) return 0;
    const int state = IsQmStream() ? QM_NET_GetClientLinkState(handle) : Parvox_GetClientLinkState(handle);
    return state >= 0 && state <= 4 ? state + 1 : 0;
}

int CIDevice::GetLinkState() { return LinkStateOf(PreviewHandle()); }
int CIDevice::GetRecordLinkState() { return LinkStateOf(RecordStreamHandle()); }

// ---- Stream state ---------------------------------------------------------------------

int CIDevice::IsRecording() { return m_RecordStream.recording; }

QString CIDevice::GetRecordFileName() {
    return m_RecordStream.recording != 0 ? m_RecordFileName : QString();
}

int CIDevice::IsLiveViewOn() { return PreviewHandle() != 0 ? m_Preview.liveView : 0; }
int CIDevice::IsConnected() { return PreviewHandle() != 0; }

int CIDevice::IsRecordStreamRecording() {
    return RecordStreamHandle() != 0 && m_RecordStream.recording != 0;
}

int CIDevice::IsAlarmRecording() { return PreviewHandle() != 0 ? m_Preview.alarmRecording : 0; }
int CIDevice::IsAudioOn() { return PreviewHandle() != 0 ? m_Preview.audio : 0; }
int CIDevice::IsTalkOn() { return PreviewHandle() != 0 ? m_Preview.talk : 0; }
void CIDevice::SetRecording(int state) { m_RecordStream.recording = state; }

// ---- Class-wide state -----------------------------------------------------------------

void CIDevice::InitStatics(QWidget* mainWindow) {
    s_mainWindow = mainWindow;
    s_font = std::make_unique<QFont>(QStringLiteral("Arial"));
    s_font->setPixelSize(15);
    s_font->setWeight(QFont::Bold);
    s_brush = std::make_unique<QBrush>(QColor(255, 0, 0), Qt::SolidPattern);
}

void CIDevice::FreeStatics() {
    s_font.reset();
    s_brush.reset();
}

void CIDevice::SetMsgCallback(DeviceMsgCallback callback) { s_msgCallback = callback; }
void CIDevice::SetServerMsgCallback(ServerMsgCallback callback) { s_serverMsgCallback = callback; }
void CIDevice::SetRecordStreamType(int type) { s_recordStreamType = type; }
DeviceMsgCallback CIDevice::MsgCallback() { return s_msgCallback; }
ServerMsgCallback CIDevice::ServerCallback() { return s_serverMsgCallback; }
int CIDevice::RecordStreamType() { return s_recordStreamType.load(); }
int CIDevice::ObjectCount() { return s_objectCount.load(); }
