#include "AviRepair.h"

#include "AviChunkScan.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace media {

namespace {

constexpr std::uint32_t kIndexKeyframe = 0x10;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr int kRoomAttempts = 12;
// Written data is flushed every so often: the final flush of a copy of several GB then takes
// no long time in which a cancel goes unanswered, and live recordings on the disk do not wait
// behind gigabytes of dirty pages.
constexpr std::uint64_t kSyncEvery = std::uint64_t(64) << 20;
// A RIFF list's size is 32 bits, and all ones means "not yet known".
constexpr std::uint64_t kLargestRiffFile = 8 + std::uint64_t(0xfffffffeu);
constexpr auto kClaimPoll = std::chrono::milliseconds(50);

bool FitsOneRiff(std::uint64_t fileBytes) { return fileBytes <= kLargestRiffFile; }

std::uint64_t IndexBytes(const AviLayout& layout) { return 8 + 16 * std::uint64_t(layout.chunks.size()); }

// The repaired copy: the headers, every whole chunk in one "movi" list, the index.
std::uint64_t CopyBytes(const AviLayout& layout) {
    std::uint64_t bytes = layout.moviAt + 4 + IndexBytes(layout);
    for (const AviChunk& chunk : layout.chunks) bytes += chunk.end() - chunk.at;
    return bytes;
}

// The file repaired in place: cut after its last whole chunk, the index appended.
std::uint64_t InPlaceBytes(const AviLayout& layout) {
    return (layout.chunks.empty() ? layout.moviAt + 4 : layout.chunks.back().end()) + IndexBytes(layout);
}

bool Asked(const std::function<bool()>& cancelled) { return cancelled && cancelled(); }

// The files being repaired in this process, by device and inode: the disk server's start-up
// pass and every record search may meet the same file at once.
class RepairClaim {
public:
    RepairClaim(dev_t device, ino_t inode) : m_file(device, inode) {}
    ~RepairClaim() {
        if (!m_held) return;
        {
            std::lock_guard lock(s_lock);
            s_claimed.erase(m_file);
        }
        s_freed.notify_all();
    }
    RepairClaim(const RepairClaim&) = delete;
    RepairClaim& operator=(const RepairClaim&) = delete;

    // Waits while another repair of the file runs; false when the caller gave up waiting.
    bool Acquire(const std::function<bool()>& cancelled) {
        std::unique_lock lock(s_lock);
        while (s_claimed.count(m_file)) {
            if (Asked(cancelled)) return false;
            s_freed.wait_for(lock, kClaimPoll);
        }
        s_claimed.insert(m_file);
        m_held = true;
        return true;
    }

private:
    using FileId = std::pair<dev_t, ino_t>;
    static inline std::mutex s_lock;
    static inline std::condition_variable s_freed;
    static inline std::set<FileId> s_claimed;
    FileId m_file;
    bool m_held = false;
};

void PutLe32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

bool WriteLe32At(int fd, std::uint64_t at, std::uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return pwrite(fd, bytes, 4, off_t(at)) == 4;
}

bool WriteAllAt(int fd, const unsigned char* data, std::size_t bytes, std::uint64_t at) {
    while (bytes > 0) {
        const ssize_t done = pwrite(fd, data, bytes, off_t(at));
        if (done <= 0) return false;
        data += done;
        bytes -= std::size_t(done);
        at += std::uint64_t(done);
    }
    return true;
}

// The "idx1" chunk for the first `count` chunks; `placeOf` gives a chunk's tag position in the
// new file. Offsets count from the "movi" tag, as the muxer writes them.
template <class Place>
std::vector<unsigned char> IndexChunk(const AviLayout& layout, std::size_t count, Place placeOf) {
    std::vector<unsigned char> out;
    out.reserve(8 + count * 16);
    PutLe32(out, AviTag("idx1"));
    PutLe32(out, std::uint32_t(count * 16));
    for (std::size_t i = 0; i < count; ++i) {
        const AviChunk& chunk = layout.chunks[i];
        PutLe32(out, chunk.tag);
        PutLe32(out, chunk.key ? kIndexKeyframe : 0);
        PutLe32(out, std::uint32_t(placeOf(i) - layout.moviAt));
        PutLe32(out, chunk.size);
    }
    return out;
}

// Sizes of the RIFF and "movi" lists and every count of the headers, for the first `count`
// chunks in a file of `fileSize` bytes whose chunks end at `moviEnd`.
bool PatchSizesAndCounts(int fd, const AviLayout& layout, std::size_t count, std::uint64_t moviEnd,
                         std::uint64_t fileSize) {
    std::vector<std::uint64_t> chunksOf(layout.streams.size()), bytesOf(layout.streams.size());
    for (std::size_t i = 0; i < count; ++i) {
        ++chunksOf[std::size_t(layout.chunks[i].stream)];
        bytesOf[std::size_t(layout.chunks[i].stream)] += layout.chunks[i].size;
    }
    std::uint64_t videoFrames = 0;
    bool ok = WriteLe32At(fd, 4, std::uint32_t(fileSize - 8)) &&
              WriteLe32At(fd, layout.moviAt - 4, std::uint32_t(moviEnd - layout.moviAt));
    for (std::size_t s = 0; s < layout.streams.size(); ++s) {
        const AviStreamHeader& stream = layout.streams[s];
        const std::uint64_t length =
            !stream.video && stream.sampleSize > 0 ? bytesOf[s] / stream.sampleSize : chunksOf[s];
        if (stream.video) videoFrames = std::max(videoFrames, chunksOf[s]);
        ok = WriteLe32At(fd, stream.strhAt + 32, std::uint32_t(length)) && ok;
    }
    if (layout.avihAt) ok = WriteLe32At(fd, layout.avihAt + 16, std::uint32_t(videoFrames)) && ok;
    if (layout.dmlhAt) ok = WriteLe32At(fd, layout.dmlhAt, std::uint32_t(videoFrames)) && ok;
    return ok;
}

bool RepairInPlace(int fd, const AviLayout& layout) {
    if (!layout.valid || !layout.oneMovi || !FitsOneRiff(InPlaceBytes(layout))) return false;
    std::size_t keep = layout.chunks.size();
    for (int attempt = 0; attempt < kRoomAttempts; ++attempt) {
        const std::uint64_t end = keep ? layout.chunks[keep - 1].end() : layout.moviAt + 4;
        if (ftruncate(fd, off_t(end)) != 0) return false;
        const std::vector<unsigned char> index =
            IndexChunk(layout, keep, [&](std::size_t i) { return layout.chunks[i].at; });
        if (WriteAllAt(fd, index.data(), index.size(), end)) {
            const bool ok = PatchSizesAndCounts(fd, layout, keep, end, end + index.size());
            return fdatasync(fd) == 0 && ok;
        }
        if (errno != ENOSPC && errno != EFBIG && errno != EDQUOT) return false;
        // No room even for the index: the last chunks make it, more each time the disk refuses.
        const std::uint64_t need = index.size() + (std::uint64_t(4096) << attempt);
        std::uint64_t freed = 0;
        while (keep > 0 && freed < need) {
            --keep;
            freed += layout.chunks[keep].end() - layout.chunks[keep].at;
        }
    }
    return false;
}

enum class CopyOutcome { Written, NoRoom, Cancelled, Failed };

CopyOutcome FailureOfWrite() { return errno == ENOSPC || errno == EDQUOT ? CopyOutcome::NoRoom : CopyOutcome::Failed; }

// Copies the header and every whole chunk into `out`, one "movi" list, then the index.
CopyOutcome WriteRepairedCopy(int in, int out, const AviLayout& layout, const std::function<bool()>& cancelled) {
    std::vector<unsigned char> buffer(kCopyBlock);
    std::uint64_t outPos = 0, unsynced = 0;
    CopyOutcome outcome = CopyOutcome::Written;
    auto copy = [&](std::uint64_t from, std::uint64_t bytes) {
        while (bytes > 0) {
            if (Asked(cancelled)) {
                outcome = CopyOutcome::Cancelled;
                return false;
            }
            const std::size_t part = std::size_t(std::min<std::uint64_t>(bytes, buffer.size()));
            const ssize_t got = pread(in, buffer.data(), part, off_t(from));
            if (got <= 0 || !WriteAllAt(out, buffer.data(), std::size_t(got), outPos)) {
                outcome = got <= 0 ? CopyOutcome::Failed : FailureOfWrite();
                return false;
            }
            from += std::uint64_t(got);
            outPos += std::uint64_t(got);
            bytes -= std::uint64_t(got);
            unsynced += std::uint64_t(got);
            if (unsynced >= kSyncEvery) {
                if (fdatasync(out) != 0) {
                    outcome = FailureOfWrite();
                    return false;
                }
                unsynced = 0;
            }
        }
        return true;
    };
    if (!copy(0, layout.moviAt + 4)) return outcome;
    std::vector<std::uint64_t> placed(layout.chunks.size());
    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        const AviChunk& chunk = layout.chunks[i];
        placed[i] = outPos;
        if (!copy(chunk.at, 8 + std::uint64_t(chunk.size))) return outcome;
        if (chunk.size & 1) {
            const unsigned char pad = 0;
            if (!WriteAllAt(out, &pad, 1, outPos)) return FailureOfWrite();
            ++outPos;
        }
    }
    const std::uint64_t moviEnd = outPos;
    const std::vector<unsigned char> index = IndexChunk(layout, layout.chunks.size(), [&](std::size_t i) { return placed[i]; });
    if (!WriteAllAt(out, index.data(), index.size(), outPos)) return FailureOfWrite();
    if (!PatchSizesAndCounts(out, layout, layout.chunks.size(), moviEnd, outPos + index.size()) || fsync(out) != 0)
        return FailureOfWrite();
    return CopyOutcome::Written;
}

// Whether the disk keeps `keepFree` bytes beyond a copy of the file; a disk that cannot tell
// gets the copy tried (a write that finds no room still ends in the repair in place).
bool RoomForCopy(int in, const AviLayout& layout, std::uint64_t keepFree) {
    struct statvfs disk {};
    if (fstatvfs(in, &disk) != 0) return true;
    const std::uint64_t available = std::uint64_t(disk.f_bavail) * std::uint64_t(disk.f_frsize);
    return available >= CopyBytes(layout) + keepFree;
}

// The copy is made under a name of its own in the same folder (never one a second repair or a
// leftover of an earlier run could share) and renamed over the original once it is whole.
CopyOutcome ReplaceWithCopy(const std::string& path, int in, const struct stat& original, const AviLayout& layout,
                            const std::function<bool()>& cancelled) {
    std::string temporary = path + ".repair-XXXXXX";
    const int out = mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) return FailureOfWrite();
    fchmod(out, original.st_mode & 07777);
    CopyOutcome outcome = WriteRepairedCopy(in, out, layout, cancelled);
    if (outcome == CopyOutcome::Written) {
        const timespec times[2] = {original.st_atim, original.st_mtim};  // the recording keeps its time
        futimens(out, times);
    }
    ::close(out);
    if (outcome == CopyOutcome::Written && std::rename(temporary.c_str(), path.c_str()) != 0) outcome = CopyOutcome::Failed;
    if (outcome != CopyOutcome::Written) ::unlink(temporary.c_str());
    return outcome;
}

// Nothing at all, or a record file's headers and no picture.
bool HoldsNoPicture(const AviLayout& layout) { return layout.fileSize == 0 || (layout.valid && layout.chunks.empty()); }

// Whether the name is the open file itself, a regular file, and not a link to it.
bool NamesItWithoutLink(const std::string& path, const struct stat& open) {
    struct stat named {};
    return ::lstat(path.c_str(), &named) == 0 && S_ISREG(named.st_mode) && named.st_dev == open.st_dev &&
           named.st_ino == open.st_ino;
}

// The repair of an open file whose claim the caller holds.
AviRepairResult RepairOpenFile(const std::string& path, int in, const struct stat& original,
                               const AviRepairOptions& options) {
    const AviLayout layout = ScanAviFile(in);
    if (options.removeWhenNoPicture && HoldsNoPicture(layout) && NamesItWithoutLink(path, original))
        return ::unlink(path.c_str()) == 0 ? AviRepairResult::HeldNothing : AviRepairResult::Failed;
    if (!layout.valid || !FitsOneRiff(CopyBytes(layout))) return AviRepairResult::NotRepairable;
    const CopyOutcome outcome = RoomForCopy(in, layout, options.keepFreeBytes)
                                    ? ReplaceWithCopy(path, in, original, layout, options.cancelled)
                                    : CopyOutcome::NoRoom;
    if (outcome == CopyOutcome::Written) return AviRepairResult::Repaired;
    if (outcome == CopyOutcome::Cancelled) return AviRepairResult::Cancelled;
    if (outcome == CopyOutcome::Failed) return AviRepairResult::Failed;
    if (Asked(options.cancelled)) return AviRepairResult::Cancelled;
    if (!RepairInPlace(in, layout)) return AviRepairResult::Failed;
    const timespec times[2] = {original.st_atim, original.st_mtim};
    futimens(in, times);
    return AviRepairResult::Repaired;
}

}  // namespace

bool CloseCutAviInPlace(int fd) { return RepairInPlace(fd, ScanAviFile(fd)); }

AviRepairResult RepairAviFile(const std::string& path, const AviRepairOptions& options) {
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0) return AviRepairResult::Failed;
    RepairClaim claim(named.st_dev, named.st_ino);
    if (!claim.Acquire(options.cancelled)) return AviRepairResult::Cancelled;
    // A repair this one waited for has replaced the file by now.
    if (AviFileIsWhole(path)) return AviRepairResult::AlreadyWhole;
    const int in = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (in < 0) return AviRepairResult::Failed;
    struct stat original {};
    AviRepairResult result = AviRepairResult::Failed;
    if (fstat(in, &original) == 0 && original.st_dev == named.st_dev && original.st_ino == named.st_ino)
        result = RepairOpenFile(path, in, original, options);
    ::close(in);
    return result;
}

}  // namespace media
