#include "devices/CIDevice.h"

#include "platform/Trace.h"

#include <QtCore/QRect>
#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtWidgets/QWidget>
#include <atomic>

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

CIDevice& CIDevice::operator=(const CIDevice& other) {
    if (this == &other) return *this;
    TDeviceBase::operator=(other);
    // The stream blocks keep naming this object as their owner.
    m_Preview = other.m_Preview;
    m_RecordStream = other.m_RecordStream;
    m_Preview.owner = this;
    m_RecordStream.owner = this;
    m_RecordFileName = other.m_RecordFileName;
    m_NvrLogin = other.m_NvrLogin;
    m_QmLoginHandle = other.m_QmLoginHandle;
    m_LorvaneHandle = other.m_LorvaneHandle;
    return *this;
}

CIDevice::~CIDevice() {
    Disconnect();
    --s_objectCount;
}

CIDevice* CIDevice::GetChannel(int) { return nullptr; }
int CIDevice::AddChannel(CIDevice*, int) { return -1; }
CIDevice* CIDevice::GetParent() { return nullptr; }
int CIDevice::SetParent(CIDevice*) { return 0; }

// ---- Stream operations --------------------------------------------------------------
// No device library is bound yet: ConnectDevice opens nothing, so every operation takes
// its "no stream" road and reports failure the way callers already expect.

intptr_t CIDevice::ConnectDevice(int, uint32_t, int*) { return 0; }

int CIDevice::StartLiveView(VideoSurface* window, int* error) {
    if (m_Preview.handle != 0) return ShowVideo(window) ? 1 : 0;
    const intptr_t handle = ConnectDevice(GetStreamType(), GetUniqueID(), error);
    if (handle == 0) {
        VTRACE("ConnectDevice Failed!");
        return 0;
    }
    m_Preview.handle = handle;
    m_Preview.liveView = 1;
    return 1;
}

int CIDevice::StopLiveView() {
    if (m_Preview.handle == 0) {
        VTRACE("why stop live view with null???????????");
        return 0;
    }
    m_RecordStream.Clear();
    Disconnect();
    if (CIDevice* parent = GetParent()) parent->SetVtduAddrToggle(-1);
    return 0;
}

int CIDevice::ShowVideo(VideoSurface* window) {
    if (m_Preview.handle != 0) m_Preview.liveView = window != nullptr;
    return 1;
}

int CIDevice::StartRecord(const QString& fileName, int) {
    m_RecordFileName = fileName.left(1023);
    return 0;
}

int CIDevice::StopRecord() {
    if (m_RecordStream.handle == 0) return 0;
    m_RecordFileName.clear();
    DisconnectRecordStream();
    m_RecordStream.recording = 0;
    return 1;
}

int CIDevice::StartAlarmRecord(const QString&, int) { return 0; }

int CIDevice::StopAlarmRecord() {
    Q_ASSERT(m_Preview.handle != 0);
    if (m_Preview.handle == 0) return 0;
    if (m_Preview.alarmRecording) m_Preview.alarmRecording = 0;
    else m_RecordStream.alarmRecording = 0;
    return 1;
}

int CIDevice::Snapshot(const QString&, int) { return 0; }
int CIDevice::OpenAudio(int) { return 0; }
int CIDevice::OpenTalk(int) { return 0; }
int CIDevice::GetBitStreamInfo(int*, int*) { return 0; }
int CIDevice::SetRestoreFrame(int) { return 0; }

int CIDevice::GetBitStreamInfoAlt(void*, int) {
    Q_ASSERT(m_Preview.handle != 0);
    return 0;
}

int CIDevice::PTZCommand(int, int, int) { return 0; }
int CIDevice::SetShowParam(int, int, int, int, int) { return 0; }
int CIDevice::GetShowParam(uint8_t*, uint8_t*, uint8_t*, uint8_t*) { return 0; }
int CIDevice::CommitShowRect() { return 0; }
void CIDevice::EmptyHook(int) {}

void CIDevice::Disconnect() {
    if (m_Preview.handle == 0) return;
    m_Preview.Clear();
}

void CIDevice::DisconnectRecordStream() { m_RecordStream.Clear(); }

int CIDevice::VideoEnhanceMode(int) { return 0; }

void CIDevice::UseOverlay(int, int) { Q_ASSERT(m_Preview.handle != 0); }

int CIDevice::ShowRect(const QRect*) {
    Q_ASSERT(m_Preview.handle != 0);
    return 0;
}

int CIDevice::GetBitStreamInfoEx(StreamPictureInfo*) {
    Q_ASSERT(m_Preview.handle != 0);
    return 0;
}

int CIDevice::GetLinkState() { return 0; }
int CIDevice::GetRecordLinkState() { return 0; }

// ---- Stream state ---------------------------------------------------------------------

int CIDevice::IsRecording() { return m_RecordStream.recording; }

QString CIDevice::GetRecordFileName() {
    return m_RecordStream.recording != 0 ? m_RecordFileName : QString();
}

int CIDevice::IsLiveViewOn() { return m_Preview.handle != 0 ? m_Preview.liveView : 0; }
int CIDevice::IsConnected() { return m_Preview.handle != 0; }

int CIDevice::IsRecordStreamRecording() {
    return m_RecordStream.handle != 0 && m_RecordStream.recording != 0;
}

int CIDevice::IsAlarmRecording() { return m_Preview.handle != 0 ? m_Preview.alarmRecording : 0; }
int CIDevice::IsAudioOn() { return m_Preview.handle != 0 ? m_Preview.audio : 0; }
int CIDevice::IsTalkOn() { return m_Preview.handle != 0 ? m_Preview.talk : 0; }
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
