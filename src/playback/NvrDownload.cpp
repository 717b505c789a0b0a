/*
 * Fetches one recording from the record server and writes it as an AVI file, blocking the calling
 * thread. Run has transfer write to a ".part" file and then decides its fate by the result:
 * published under the target's name, kept as incomplete, or removed. transfer follows the
 * protocol's order: connect, open the file, read its size and dimensions, request the download,
 * receive the frames. The socket is a member so that Interrupt can close it from another thread
 * while Run is blocked in it.
 */
#include "NvrDownload.h"

#include "AviFileWriter.h"
#include "platform/FreeFileName.h"
#include "sdk/brevon/NvrClientReaders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace quaylet {

namespace {

constexpr int kH264 = 3;

// Writing starts at the first sequence parameter set: a player cannot decode anything before it.
bool IsSequenceParameterSet(const std::uint8_t* data, std::uint32_t length) {
    // Skips a start code of four or three bytes, then compares the byte after it; 00 00 00 01 67
    // matches at index 4. Data without a start code is tested from its first byte. Only the start
    // of the buffer is examined, and an empty or too short one gives false.
    std::uint32_t at = 0;
    if (length >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0 && data[3] == 1) at = 4;
    else if (length >= 3 && data[0] == 0 && data[1] == 0 && data[2] == 1) at = 3;
    return at < length && data[at] == 0x67;
}

}  // namespace

NvrDownload::NvrDownload(const QString& host, unsigned short port, const QString& entryFileName,
                         const QString& target)
    : m_host(host), m_port(port), m_remoteName(nvr::DownloadName(entryFileName)), m_target(target) {}

NvrDownload::Result NvrDownload::Run(const std::atomic<bool>& run, const std::function<void(int)>& progress) {
    // The folder is made again when it went away since the task started.
    QDir().mkpath(QFileInfo(m_target).path());
    // The part file lies beside the target, so giving it its final name is a rename within one
    // folder and needs no copying.
    const QString partPath = m_target + QStringLiteral(".part");
    const Result result = transfer(run, progress, partPath);
    m_socket.Close();
    if (result == Complete) {
        // A file that took the target's name meanwhile is the operator's: it stays.
        m_written = PublishUnderFreeName(partPath, m_target);
        if (!m_written.isEmpty()) {
            QFile::remove(IncompletePath());  // the whole file supersedes what an earlier try kept
            return Complete;
        }
    }
    if (result == Incomplete) {
        // QFile::rename does not overwrite, so an incomplete file of an earlier try must go first.
        QFile::remove(IncompletePath());
        if (QFile::rename(partPath, IncompletePath())) return Incomplete;
    }
    QFile::remove(partPath);
    // Complete or Incomplete gets this far only if the part file could not be given its name. The
    // file is gone by now, so the caller is told Failed; other results pass through unchanged.
    return result == Complete || result == Incomplete ? Failed : result;
}

QString NvrDownload::IncompletePath() const {
    return IncompleteFileName(m_target);
}

NvrDownload::Result NvrDownload::transfer(const std::atomic<bool>& run, const std::function<void(int)>& progress,
                                          const QString& partPath) {
    CKVSocket& socket = m_socket;
    const QByteArray host = m_host.toLocal8Bit();
    if (socket.Connect(host.constData(), m_port, kConnectTimeoutMs) != 0) return ConnectFailed;
    // A read counts only when the full length arrived, so a short read ends the transfer as an
    // error does. The time-out applies to each read, not to the whole download.
    const nvr::ReadExactly read = [&socket](void* buffer, std::uint32_t length) {
        return socket.BlockRecv(buffer, int(length), kReceiveTimeoutMs, nullptr) == int(length);
    };
    const auto send = [&socket](std::uint32_t command, const QByteArray& body) {
        const QByteArray message = nvr::EncodeMessage(command, body);
        return socket.BlockSend(message.constData(), message.size(), 0) == message.size();
    };

    if (!send(nvr::kOpenFile, nvr::EncodeOpenName(m_remoteName, false))) return Failed;
    std::uint8_t raw[nvr::kHeaderSize + nvr::kFileInfoSize];
    if (!read(raw, nvr::kHeaderSize)) return Failed;
    // The announced length must be exactly that of the file information, since the next read puts
    // that many bytes into the rest of raw.
    if (nvr::DecodeHeader(nvr::Bytes(raw, nvr::kHeaderSize))->length != nvr::kFileInfoSize) return Failed;
    if (!read(raw + nvr::kHeaderSize, nvr::kFileInfoSize)) return Failed;
    const nvr::FileInfo info = *nvr::DecodeFileInfo(nvr::Bytes(raw + nvr::kHeaderSize, nvr::kFileInfoSize));
    m_total = info.fileSize;
    // A size of 0 ends here, before a download is requested and before any local file is created.
    if (m_total == 0) return Failed;
    if (!send(nvr::kDownload, nvr::EncodeDownloadRequest({m_remoteName}))) return Failed;

    QFile::remove(partPath);
    AviFileWriter avi;
    if (!avi.Open(partPath) || avi.CreateVideoStream(int(info.width), int(info.height), kH264) != 0) {
        m_writeError = avi.WriteError();
        return AviFailed;
    }
    bool writing = false;
    // Every byte of the transfer passes here: a transfer is whole only when all the NVR
    // announced arrived.
    std::uint64_t received = 0;
    const nvr::ReadExactly counted = [&](void* buffer, std::uint32_t length) {
        const bool got = read(buffer, length);
        if (got) received += length;
        return got;
    };
    const nvr::DownloadEnd end = nvr::ReceiveDownload(
        counted, m_total,
        {[&](const std::uint8_t* data, std::uint32_t length, const nvr::FrameHeader& header) {
             // Once set, writing stays true, so later frames are kept whatever they start with.
             // Frames before that are dropped but still answered with true, because false stands
             // for a failed write. Their bytes are counted in received all the same.
             writing = writing || IsSequenceParameterSet(data, length);
             return !writing || avi.WriteFrame(length, data, header.keyFrame != 0) == 0;
         },
         progress, &run});
    // The streams are closed before the error is read and before Run renames the file, so the name
    // is changed only on a file that is no longer being written.
    const bool closedWhole = avi.CloseStreams();
    m_writeError = avi.WriteError();
    const std::int64_t pictures = avi.FramesWritten();
    // The stop is tested first: an interrupted connection can look like a cut one, and the cleared
    // run flag tells them apart. A stop therefore also outranks a transfer that had just finished.
    if (end == nvr::DownloadEnd::Stopped || !run) return Stopped;
    // All four conditions are needed for a finished file. If any fails, one written picture is
    // enough to keep the file as Incomplete; with none it is Failed.
    if (end == nvr::DownloadEnd::Complete && received >= m_total && pictures > 0 && closedWhole) return Complete;
    return pictures > 0 ? Incomplete : Failed;
}

}  // namespace quaylet
