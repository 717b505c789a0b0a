#pragma once
// The AVI file a download writes: the NVR's H.264 units, each given its start code, gathered into
// one sample per picture on the 25-a-second grid, so a player reads the right number of frames
// and the right length. The media engine's AVI file grows past 1 GB in OpenDML form, so a long
// recording is never cut short.
#include "sdk/media/AviFile.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <span>

namespace quaylet {

// Whether a unit (with or without its start code) may begin a new picture after the units gathered
// so far: a parameter set, SEI or delimiter after a slice (which the next slice confirms when it
// starts at macroblock 0), or a slice that starts at macroblock 0 after a slice.
bool UnitStartsPicture(std::span<const std::uint8_t> unit, bool slicesGathered);

class AviFileWriter {
public:
    static constexpr int kFramesPerSecond = 25;

    AviFileWriter() = default;
    ~AviFileWriter();
    AviFileWriter(const AviFileWriter&) = delete;
    AviFileWriter& operator=(const AviFileWriter&) = delete;

    // Creates the file at path; false when it cannot be written.
    bool Open(const QString& path);
    // Codec code 0 "XVID" (MPEG-4), 2 "H263", 3 "H264"; any other code creates no stream (-1).
    // 0, or -1 when the stream cannot be created.
    int CreateVideoStream(int width, int height, int codecCode);
    // One unit as the NVR sent it; 0, or -1 when there is no stream or the file took no more.
    int WriteFrame(std::uint32_t length, const std::uint8_t* data, bool keyFrame);
    // Writes the last picture, finishes the index and the header. False when the last picture or
    // the trailer did not reach the disk: the file is then not whole.
    bool CloseStreams();
    void Release() { CloseStreams(); }

    std::int64_t FramesWritten() const { return m_frames; }
    // Why the file could not be created or took no more: the system's error number (ENOSPC a
    // full disk ...), 0 when none failed.
    int WriteError() const { return m_file.error(); }
    std::uint64_t BytesWritten() const { return m_bytes; }

private:
    bool writePicture();

    QString m_path;
    media::AviFile m_file;
    bool m_streamCreated = false;
    QByteArray m_picture;  // the units of the picture being gathered, with start codes
    QByteArray m_held;     // parameter sets, SEI or delimiter after its slices, until the next slice
    bool m_heldKey = false;
    bool m_pictureKey = false;
    bool m_slicesGathered = false;
    std::int64_t m_frames = 0;
    std::uint64_t m_bytes = 0;
};

}  // namespace quaylet
