// Downloads of a device's record files: one worker thread per download copies the file from the
// device's web port into "<target>.part" and renames it to the target only when every byte the
// device announced has arrived, so a target never holds half a file.
#include "sdk/qmagraccess/QmAgrAccess.h"
#include "sdk/qmagraccess/QmRecords.h"
#include "sdk/qmagraccess/RecordAnswer.h"
#include "sdk/qmagraccess/RecordHttp.h"
#include "sdk/qmagraccess/StreamTable.h"
#include "platform/AtomicFile.h"

#include <QtCore/QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

constexpr long long kPieceBytes = 256 * 1024;

struct Download {
    long handle = 0;
    devrecords::RecordSite site;
    QByteArray path;
    std::string target;
    long long listedSize = 0;
    std::uint32_t user = 0;
    media::DeviceMessageCallback callback = nullptr;
    devrecords::RecordHttp http;
    std::atomic<bool> stopped{false};
    std::atomic<int> writeError{0};  // why the part file took no more (ENOSPC ...), 0 when it did
    std::thread worker;

    void Report(long code, std::uint32_t value) {
        if (callback && !stopped) callback(handle, code, reinterpret_cast<std::intptr_t>(&value), user);
    }
    void Run();
    // Copies the body into the part file; the failure reason, or 0.
    int Copy(int part, long long expected);
    int WriteFailed(int error) {
        writeError = error;
        return QM_DOWNLOAD_WRITE;
    }
};

// Gives the part file the target's name only where no file is: a file that took that name while
// the download ran (the operator's) is never replaced.
bool PublishWithoutReplacing(const std::string& part, const std::string& target) {
    if (::link(part.c_str(), target.c_str()) == 0) {
        ::unlink(part.c_str());
        return true;
    }
    if (errno == EEXIST) return false;
    // A file system without hard links: the check and the rename are as close as it allows.
    return !QFile::exists(QString::fromLocal8Bit(target.c_str())) && std::rename(part.c_str(), target.c_str()) == 0;
}

std::mutex s_lock;
std::map<long, std::shared_ptr<Download>> s_downloads;

int Download::Copy(int part, long long expected) {
    std::vector<char> piece(kPieceBytes);
    long long received = 0;
    for (;;) {
        const long long got = http.Read(piece.data(), kPieceBytes, RecordWaitMs());
        if (got < 0) return QM_DOWNLOAD_CUT;
        if (got == 0) break;
        if (const int error = WriteAllTo(part, piece.data(), got)) return WriteFailed(error);
        received += got;
        Report(QM_MSG_DOWNLOAD_POS, static_cast<std::uint32_t>(received));
        if (received > expected) return QM_DOWNLOAD_CUT;  // more than announced: not the listed file
    }
    return received == expected ? 0 : QM_DOWNLOAD_CUT;
}

void Download::Run() {
    const std::string partPath = target + ".part";
    int failure = QM_DOWNLOAD_CONNECT;
    if (http.Get(site, path, RecordWaitMs()) && http.Status() == 200) {
        const long long expected = http.ContentLength() >= 0 ? http.ContentLength() : listedSize;
        // Written with a count and synced, its length checked: the target is named only whole.
        const int part = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        failure = part >= 0 ? Copy(part, expected) : WriteFailed(errno);
        if (failure == 0)
            if (const int error = SyncWithLength(part, expected)) failure = WriteFailed(error);
        if (part >= 0 && ::close(part) != 0 && failure == 0) failure = WriteFailed(errno);
        if (failure == 0 && !PublishWithoutReplacing(partPath, target)) failure = QM_DOWNLOAD_WRITE;
        if (failure == 0) {
            Report(QM_MSG_DOWNLOAD_END, static_cast<std::uint32_t>(expected));
            return;
        }
    }
    std::remove(partPath.c_str());
    Report(QM_MSG_DOWNLOAD_FAILED, static_cast<std::uint32_t>(failure));
}

void Finish(const std::shared_ptr<Download>& download) {
    download->stopped = true;
    download->http.Stop();
    if (download->worker.get_id() == std::this_thread::get_id())
        download->worker.detach();  // stopped from its own callback: the thread holds the object
    else if (download->worker.joinable())
        download->worker.join();
    std::remove((download->target + ".part").c_str());
}

}  // namespace

long QM_NET_DownloadRecordFileStart(long loginHandle, const media::DeviceLoginInfo* info,
                                    const RecordFileResult* file, const char* target) {
    if (!info || !file || !target || !*target || QM_NET_LoginRefCount(loginHandle) == 0) return 0;
    const std::string_view name(file->name, strnlen(file->name, sizeof file->name));
    auto download = std::make_shared<Download>();
    download->site = devrecords::RecordSite::FromLogin(*info);
    if (!devrecords::IsSafeRecordName(name) || !download->site.IsUsable()) return 0;
    download->path = devrecords::RecordFilePath(file->name);
    download->target = target;
    download->listedSize = file->size;
    download->user = info->userValue;
    download->callback = info->callback;
    download->handle = StreamTable::Instance().ReserveHandle();
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_downloads[download->handle] = download;
    }
    download->worker = std::thread([download] { download->Run(); });
    return download->handle;
}

int QM_NET_GetDownloadError(long downloadHandle) {
    std::lock_guard<std::mutex> guard(s_lock);
    auto found = s_downloads.find(downloadHandle);
    return found == s_downloads.end() ? 0 : found->second->writeError.load();
}

int QM_NET_DownloadRecordFileStop(long downloadHandle) {
    std::shared_ptr<Download> download;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        auto found = s_downloads.find(downloadHandle);
        if (found == s_downloads.end()) return 0;
        download = found->second;
        s_downloads.erase(found);
    }
    Finish(download);
    return 1;
}

void StopAllDownloads() {
    std::map<long, std::shared_ptr<Download>> downloads;
    {
        std::lock_guard<std::mutex> guard(s_lock);
        downloads.swap(s_downloads);
    }
    for (auto& entry : downloads) Finish(entry.second);
}
