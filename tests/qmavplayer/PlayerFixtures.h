#pragma once
// Record files made by the test itself: every picture carries its number as a
// bar code, every second starts with a tone burst, written through the record
// file writer as the recorder and the download converter write them.
#include <QtCore/QString>
#include <QtGui/QImage>
#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

constexpr int kFps = 25;
constexpr int kBits = 10;  // picture numbers up to 1023

enum class Video { H264, Mpeg4, H263 };
enum class Sound { None, ALaw, MuLaw, Aac };

struct Recording {
    Video video = Video::H264;
    Sound sound = Sound::ALaw;
    int width = 320;
    int height = 240;
    int pictures = 250;
    int gop = 25;
    // Copy the file away at this picture while it is still being written, as a
    // crash would leave it; empty for none.
    QString crashCopy;
    int crashAt = 0;
    bool downloadHeader = false;  // the converter's scale 40,000 / rate 1,000,000
    // Each picture shows the second it belongs to rather than its own number, so a
    // recording of many minutes (up to 1023 s) still tells where it is.
    bool secondNumbers = false;
};

// False when the codec is missing or the file cannot be written.
bool WriteAvi(const QString& path, const Recording& recording);
// A small, silent recording of the given seconds whose pictures show their second: long
// recordings written in a moment.
Recording LongRecording(int seconds);
// The encoder's units one after another, as a downloaded ".h264" file; each picture
// cut into the given number of slices, as many cameras send them.
bool WriteRawH264(const QString& path, int pictures, int width = 320, int height = 240, int slices = 1);

// The picture number a bar code reads as, -1 when the image shows none.
int ReadNumber(const QImage& image);

// One fed unit: an H.264 unit without start code, with its picture's time.
struct FedUnit {
    std::vector<unsigned char> bytes;
    std::uint32_t frameTimeMs = 0;
    bool key = false;
};
// The units of a recording's video, in order, split at their start codes.
std::vector<FedUnit> DemuxUnits(const QString& path);

}  // namespace fixtures
