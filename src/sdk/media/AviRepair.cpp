#include "AviRepair.h"

#include "AviChunkScan.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace media {

namespace {

constexpr std::uint32_t kIndexKeyframe = 0x10;
constexpr std::size_t kCopyBlock = 1 << 20;
constexpr int kRoomAttempts = 12;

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
    if (!layout.valid || !layout.oneMovi) return false;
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

// Copies the header and every whole chunk into `out`, one "movi" list, then the index.
bool WriteRepairedCopy(int in, int out, const AviLayout& layout) {
    std::vector<unsigned char> buffer(kCopyBlock);
    std::uint64_t outPos = 0;
    auto copy = [&](std::uint64_t from, std::uint64_t bytes) {
        while (bytes > 0) {
            const std::size_t part = std::size_t(std::min<std::uint64_t>(bytes, buffer.size()));
            const ssize_t got = pread(in, buffer.data(), part, off_t(from));
            if (got <= 0 || !WriteAllAt(out, buffer.data(), std::size_t(got), outPos)) return false;
            from += std::uint64_t(got);
            outPos += std::uint64_t(got);
            bytes -= std::uint64_t(got);
        }
        return true;
    };
    if (!copy(0, layout.moviAt + 4)) return false;
    std::vector<std::uint64_t> placed(layout.chunks.size());
    for (std::size_t i = 0; i < layout.chunks.size(); ++i) {
        const AviChunk& chunk = layout.chunks[i];
        placed[i] = outPos;
        if (!copy(chunk.at, 8 + std::uint64_t(chunk.size))) return false;
        if (chunk.size & 1) {
            const unsigned char pad = 0;
            if (!WriteAllAt(out, &pad, 1, outPos)) return false;
            ++outPos;
        }
    }
    const std::uint64_t moviEnd = outPos;
    const std::vector<unsigned char> index = IndexChunk(layout, layout.chunks.size(), [&](std::size_t i) { return placed[i]; });
    if (!WriteAllAt(out, index.data(), index.size(), outPos)) return false;
    return PatchSizesAndCounts(out, layout, layout.chunks.size(), moviEnd, outPos + index.size()) && fsync(out) == 0;
}

bool ReplaceWithCopy(const std::string& path, int in, const AviLayout& layout, bool& noRoom) {
    const std::string temporary = path + ".repair";
    const int out = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        noRoom = errno == ENOSPC;
        return false;
    }
    const bool written = WriteRepairedCopy(in, out, layout);
    noRoom = !written && (errno == ENOSPC || errno == EDQUOT);
    struct stat info {};
    if (written && fstat(in, &info) == 0) {
        const timespec times[2] = {info.st_atim, info.st_mtim};  // the recording keeps its time
        futimens(out, times);
    }
    ::close(out);
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    ::unlink(temporary.c_str());
    return false;
}

}  // namespace

bool CloseCutAviInPlace(int fd) { return RepairInPlace(fd, ScanAviFile(fd)); }

AviRepairResult RepairAviFile(const std::string& path) {
    if (AviFileIsWhole(path)) return AviRepairResult::AlreadyWhole;
    const int in = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (in < 0) return AviRepairResult::Failed;
    const AviLayout layout = ScanAviFile(in);
    AviRepairResult result = AviRepairResult::NotRepairable;
    if (layout.valid) {
        bool noRoom = false;
        if (ReplaceWithCopy(path, in, layout, noRoom)) result = AviRepairResult::Repaired;
        else result = noRoom && RepairInPlace(in, layout) ? AviRepairResult::Repaired : AviRepairResult::Failed;
    }
    ::close(in);
    return result;
}

}  // namespace media
