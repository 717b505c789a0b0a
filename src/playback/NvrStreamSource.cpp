#include "NvrStreamSource.h"

#include "sdk/brevon/NvrClientReaders.h"
#include "sdk/brevon/NvrStreamSocket.h"
#include "sdk/media/ThreadReaper.h"
#include "sdk/qmavplayer/QmAvPlayer.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace quaylet {

namespace {

using std::chrono::milliseconds;
using std::this_thread::sleep_for;

constexpr int kHeldPicturesLimit = 100;
constexpr int kReceiveBufferBytes = 1048576;

// The six 16-bit words of the stream description, from the file information.
template <class Description>
void FillFromFileInfo(Description& d, const nvr::FileInfo& info) {
    d.paramA = static_cast<std::uint16_t>(info.paramA);
    d.paramB = static_cast<std::uint16_t>(info.paramB);
    d.frameRate = static_cast<std::uint16_t>(info.frameRate / 1000);
    d.paramC = static_cast<std::uint16_t>(info.paramC);
    d.width = static_cast<std::uint16_t>(info.width);
    d.height = static_cast<std::uint16_t>(info.height);
}

constexpr int kStopSendTimeoutMs = 3000;

// The recorder hears the stop after every request before it on the connection, but from a
// thread beside the caller: a recorder that stopped reading holds up no window. The connection
// is closed once the stop went out or its time-out passed.
void SayStopBeside(int fd) {
    const int kept = ::dup(fd);
    if (kept < 0) {
        ::shutdown(fd, SHUT_RDWR);
        return;
    }
    ThreadReaper::Instance().RunBeside([kept] {
        const timeval limit{kStopSendTimeoutMs / 1000, 0};
        ::setsockopt(kept, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        nvr::SendMessage(kept, nvr::kStopSending, nullptr, 0);
        ::shutdown(kept, SHUT_RDWR);
        ::close(kept);
    });
}

}  // namespace

NvrStreamSource::NvrStreamSource() = default;

NvrStreamSource::~NvrStreamSource() { Stop(); }

void NvrOpenedFile::Close() {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

QByteArray NvrStreamSource::PcOpenBody(const QString& fileName) { return nvr::EncodeOpenName(fileName, true); }

int NvrStreamSource::OpenPcNvrFile(const QString& fileName, const char* host, unsigned short port, std::uint8_t* answer) {
    NvrOpenedFile opened = OpenOnServer(PcOpenBody(fileName), false, host, port);
    if (answer && opened.result == 0) std::copy(opened.answer, opened.answer + nvr::kFileInfoSize, answer);
    return Adopt(std::move(opened), false, fileName);
}

int NvrStreamSource::OpenLinuxNvrFile(const QByteArray& fileName, const char* host, unsigned short port,
                                      std::uint8_t* answer) {
    NvrOpenedFile opened = OpenOnServer(fileName, true, host, port);
    if (answer && opened.result == 0) std::copy(opened.answer, opened.answer + nvr::kFileInfoSize, answer);
    return Adopt(std::move(opened), true, QString());
}

bool NvrStreamSource::prepareForFile() {
    if (m_thread.joinable()) Stop();  // one file at a time: a thread of an earlier file ends first
    if (!m_buffer) {
        m_buffer.reset(new (std::nothrow) std::uint8_t[kFrameBufferSize]);
        if (!m_buffer) return false;
    }
    m_decodePosition = 0;
    m_lastFrameTime = 0;
    closeConnectionAndPlayer();
    return true;
}

NvrOpenedFile NvrStreamSource::OpenOnServer(const QByteArray& body, bool linuxForm, const char* host,
                                            unsigned short port) {
    NvrOpenedFile opened;
    const auto fail = [&opened](int result) {
        opened.Close();
        opened.result = result;
        return std::move(opened);
    };
    opened.fd = nvr::ConnectStream(host, port, nvr::kStreamConnectTimeoutMs);
    if (opened.fd < 0) return fail(-20);
    if (!nvr::SendMessage(opened.fd, nvr::kOpenFile, body)) return fail(-11);
    // The answer is waited for in both forms: a PC NVR that never answers must not hang the window.
    nvr::SetReceiveTimeout(opened.fd, kLinuxReceiveTimeoutMs);
    std::uint8_t raw[nvr::kHeaderSize];
    if (nvr::ReceiveExactly(opened.fd, nvr::kHeaderSize, raw) != nvr::kHeaderSize) return fail(-12);
    const nvr::MsgHeader header = *nvr::DecodeHeader(nvr::Bytes(raw, nvr::kHeaderSize));
    if (header.length != nvr::kFileInfoSize) return fail(linuxForm && header.command != nvr::kOpenAnswer ? -13 : -30);
    if (nvr::ReceiveExactly(opened.fd, nvr::kFileInfoSize, opened.answer) != nvr::kFileInfoSize) return fail(-12);
    opened.info = *nvr::DecodeFileInfo(nvr::Bytes(opened.answer, nvr::kFileInfoSize));
    if (!linuxForm) nvr::SetReceiveTimeout(opened.fd, 0);  // a PC NVR's stream may pause without limit
    opened.result = 0;
    return opened;
}

int NvrStreamSource::Adopt(NvrOpenedFile opened, bool linuxForm, const QString& fileName) {
    if (!prepareForFile()) {
        opened.Close();
        return -1;
    }
    if (opened.result != 0) return opened.result;
    m_fd = opened.fd;
    m_info = opened.info;
    m_linux = linuxForm;
    m_fileName = linuxForm ? QString() : fileName.left(nvr::kFileNameChars);
    return 0;
}

int NvrStreamSource::Start(media::FrameSink* window) {
    QM_STREAM_PARAM description{};
    FillFromFileInfo(description, m_info);
    description.codec = 1;
    if (QM_OpenStream(&description, &m_port) != 0) {
        m_port = 0;
        return -21;
    }
    QM_SetVertBlank(m_port, -1);
    QM_SetDecodeCallBack(m_port, &NvrStreamSource::OnDecodedFrame, this);
    if (QM_Play(m_port, window) != 0) return -22;
    {
        std::lock_guard lock(m_sendLock);
        if (!nvr::SendMessage(m_fd, nvr::kStartSending, nvr::StartBody())) return -11;
    }
    m_running = true;
    m_finished = false;
    try {
        m_thread = std::thread(&NvrStreamSource::receiveThread, this);
    } catch (const std::system_error&) {
        m_running = false;
        m_finished = true;
        return -23;
    }
    return 0;
}

void NvrStreamSource::receiveThread() {
    const int bufferBytes = kReceiveBufferBytes;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    const nvr::ReadExactly read = [fd = m_fd](void* buffer, std::uint32_t length) {
        return nvr::ReceiveExactly(fd, length, buffer) == int(length);
    };
    bool broken = false;
    while (m_running) {
        const nvr::StreamMessage message =
            nvr::ReadStreamMessage(read, m_buffer.get(), kFrameBufferSize, [this] { waitWhilePlayerIsFull(); });
        if (message.kind == nvr::StreamMessage::Failed || message.kind == nvr::StreamMessage::FrameTooLong) {
            broken = true;  // a frame above the buffer leaves the stream unreadable: it ends
            break;
        }
        if (message.kind == nvr::StreamMessage::StreamEnd) break;
        if (message.kind == nvr::StreamMessage::SeekDone) {
            QM_ResetVideoBuffer(m_port);
            std::lock_guard lock(m_positionLock);
            m_seekPending = false;
        } else if (message.kind == nvr::StreamMessage::Frame && !m_seekPending) {
            feedFrame(message.frame);
        }
    }
    m_finished = true;
    // A stop that shut the socket down is no broken stream.
    if (broken && m_running && m_onBroken) m_onBroken();
}

void NvrStreamSource::waitWhilePlayerIsFull() {
    int held = 0;
    if (QM_GetVideoFrame(m_port, &held) == 0 && held > kHeldPicturesLimit && m_running) pauseFor(milliseconds(500));
}

bool NvrStreamSource::feedFrame(const nvr::FrameHeader& header) {
    if (header.time < 0) return false;  // neither compared nor fed
    QM_FRAME_DESC frame{};
    FillFromFileInfo(frame, m_info);
    frame.keyFrame = static_cast<std::uint16_t>(header.keyFrame);
    frame.frameKind = static_cast<std::uint16_t>(header.kind);
    frame.frameTime = static_cast<std::uint32_t>(header.time);
    const std::uint32_t number = m_linux ? static_cast<std::uint32_t>(header.time) : header.number;
    if (number == m_info.last) m_lastFrameTime = frame.frameTime;
    while (!m_feedGate && m_running) pauseFor(milliseconds(100));
    int result;
    while ((result = QM_InputData(m_port, m_buffer.get(), int(header.length), &frame)) == QM_ERR_BUFFER_FULL ||
           result == QM_ERR_TOO_MANY_PICTURES) {
        m_finished = true;
        if (!m_running) return false;
        pauseFor(milliseconds(100));
    }
    ++m_framesFed;
    int capacity = 0, used = 0, waiting = 0;
    if (QM_GetVideoBufferInfo(m_port, &capacity, &used, &waiting) == 0 && used * 2 > capacity)
        pauseFor(milliseconds(80));
    return result == 0;
}

void NvrStreamSource::pauseFor(milliseconds length) {
    std::unique_lock<std::mutex> lock(m_pauseLock);
    m_pauseWake.wait_for(lock, length, [this] { return !m_running.load(); });
}

void NvrStreamSource::OnDecodedFrame(int, const unsigned char*, int, int, int, int, QM_FRAME_INFO* info, void* user) {
    static_cast<NvrStreamSource*>(user)->onDecoded(info);
}

void NvrStreamSource::onDecoded(QM_FRAME_INFO* info) {
    sleep_for(milliseconds(1));
    const std::uint32_t t = info->frameTime;
    if (t == 0) return;
    // Checked and stored under one lock: a decoder thread held up between the two must not put
    // back a position from before a seek that came meanwhile.
    std::lock_guard lock(m_positionLock);
    // A PC NVR's last frames: their times are moved a second on, so the bar reaches the end.
    if (!m_linux && t - 1 <= m_lastFrameTime.load()) {
        if (t - m_decodePosition.load() >= 1000) return;
        info->frameTime = t + 1000;
        if (!m_seekPending) m_decodePosition = t + 1000;
        return;
    }
    if (!m_seekPending) m_decodePosition = t;
}

int NvrStreamSource::Seek(std::uint32_t positionSeconds) {
    if (!nvr::SeekInsideFile(m_info, !m_linux, positionSeconds)) return -1;
    std::lock_guard lock(m_sendLock);
    // Pending before the request leaves: a frame of the old position read meanwhile is dropped.
    {
        std::lock_guard position(m_positionLock);
        m_seekPending = true;
        m_decodePosition = m_linux ? positionSeconds : positionSeconds * 1000;
    }
    if (!nvr::SendMessage(m_fd, nvr::kSeek, nvr::EncodeSeekBody(positionSeconds))) {
        std::lock_guard position(m_positionLock);
        m_seekPending = false;
        return -11;
    }
    QM_ResetVideoBuffer(m_port);
    if (!nvr::SendMessage(m_fd, nvr::kStartSending, nvr::StartBody())) return -11;
    return 0;
}

int NvrStreamSource::SetSpeed(int speed) {
    if (m_port) {
        QM_SetSpeed(m_port, speed);
        m_savedSpeed = speed;
    }
    return -1;
}

int NvrStreamSource::Resume() {
    if (m_port) {
        m_paused = false;
        m_feedGate = true;
    }
    return -1;
}

int NvrStreamSource::StartRecord(const QByteArray& path) {
    if (!m_port || QM_StartRecord(m_port, path.constData(), 0) != 0) return -1;
    const QString wide = QString::fromLocal8Bit(path);
    if (wide.size() < 260) m_fileName = wide;
    m_recordPath = path;
    m_recording = true;
    return 0;
}

int NvrStreamSource::Stop() {
    m_decodePosition = 0;
    m_lastFrameTime = 0;
    m_savedSpeed = 0;
    m_singleFrame = false;
    m_paused = false;
    {
        // Under the pause lock: a receive thread about to wait sees the stop or gets the wake-up.
        std::lock_guard<std::mutex> lock(m_pauseLock);
        m_running = false;
    }
    m_pauseWake.notify_all();
    if (m_fd >= 0) {
        std::lock_guard lock(m_sendLock);
        ::shutdown(m_fd, SHUT_RD);  // wakes the receive thread at once, whatever the NVR does
        SayStopBeside(m_fd);
    }
    if (m_thread.joinable()) m_thread.join();
    closeConnectionAndPlayer();
    m_linux = false;  // read by the receive thread and the decode callback until both ended
    // The player's last decode callbacks may have moved them meanwhile.
    std::lock_guard position(m_positionLock);
    m_decodePosition = 0;
    m_lastFrameTime = 0;
    m_seekPending = false;
    return 0;
}

void NvrStreamSource::closeConnectionAndPlayer() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_port) {
        QM_Stop(m_port);
        QM_Refresh(m_port);
        QM_CloseStream(m_port);
    }
    m_port = 0;
    m_recording = false;
}

}  // namespace quaylet
