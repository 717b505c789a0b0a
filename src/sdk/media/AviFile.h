#pragma once
// One AVI file written by remuxing received packets (no re-encoding). The video
// stream header always carries the frame rate as rate / 1,000,000 and its current
// frame count, rewritten about once a second, so a file cut short by a crash or a
// pulled cable still tells its length and plays up to its last packet (and is given
// its index by a repair later). A write that fails (a full disk) ends the file: it is
// cut back to its last whole chunk and closed with the sizes and index of what it
// holds, so a player reads and seeks every frame that reached the disk.
#include <cstdint>
#include <string>

struct AVCodecParameters;
struct AVFormatContext;
struct AVPacket;

namespace media {

struct AviStreams {
    const AVCodecParameters* video = nullptr;
    int width = 0;  // from the decoder when the stream description has none
    int height = 0;
    int fps = 25;
    const AVCodecParameters* audio = nullptr;  // null: video only
};

class AviFile {
public:
    AviFile() = default;
    ~AviFile();
    AviFile(const AviFile&) = delete;
    AviFile& operator=(const AviFile&) = delete;

    // Whether open makes the file's missing folders. A recording's folders are made where its
    // disk was found there; one whose disk went away meanwhile must fail, not make them again on
    // whatever now lies under the disk's place.
    enum class Folders { Make, MustExist };
    // Creates the file (and, unless told otherwise, its missing folders). False when it cannot be
    // written.
    bool open(const std::string& path, const AviStreams& streams, Folders folders = Folders::Make);
    // One whole video frame, in the next slot of the frame-rate grid: the file's length is
    // always its pictures' count over its rate, whatever their times.
    bool writeVideo(const AVPacket* frame);
    bool writeAudio(const AVPacket* packet);
    // Finishes the index and the final header, and waits until the file is on the disk itself.
    // Safe to call twice. False when a write failed or the trailer did not reach the disk whole:
    // the file is then closed as one cut short.
    bool close();
    // A write failed: the file takes no more; its close cuts it to what reached the disk.
    bool failed() const { return m_failed; }
    // Why the file failed or its close did not complete it: the system's error number (ENOSPC a
    // full disk, ENOENT the file or its folder removed while written); 0 while all is well.
    // Kept after close, until the next open.
    int error() const { return m_error; }
    // Frames whose bytes are in the file whole; after a close, those the closed file holds.
    std::int64_t framesOnDisk() const { return m_framesOnDisk; }

    bool isOpen() const { return m_context != nullptr; }
    bool hasAudio() const { return m_audioIndex >= 0; }
    std::int64_t framesWritten() const { return m_nextFrame; }
    int fps() const { return m_fps; }
    const std::string& path() const { return m_path; }

private:
    bool locateHeaderFields();
    void patchHeader();
    // Writes out the muxer's buffer and checks that every byte of it is in the file.
    bool flushToDisk();
    bool fail(int error);
    std::string m_path;
    AVFormatContext* m_context = nullptr;
    bool m_headerWritten = false;
    int m_fd = -1;  // second handle on the file, for rewriting header fields in place
    long m_vidsAt = -1;
    long m_avihAt = -1;
    int m_fps = 25;
    int m_audioIndex = -1;
    int m_audioBlockAlign = 1;
    std::int64_t m_nextFrame = 0;
    std::int64_t m_audioSamples = 0;
    std::int64_t m_framesAtLastPatch = 0;
    std::int64_t m_framesOnDisk = 0;  // frames whose bytes are in the file whole
    bool m_failed = false;
    int m_error = 0;
};

}  // namespace media
