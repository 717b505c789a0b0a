#pragma once
// Blocks and callbacks of the player library, laid out byte for byte as the
// NVR stream source fills them.
#include <cstddef>
#include <cstdint>
#include <functional>

// Message codes of the message callback.
constexpr int QM_MSG_SHOT_FINISHED = 0x300;  // parameter: the picture's path (char*)
constexpr int QM_MSG_FILE_END = 0x400;       // the last picture has been shown

// Answers of QM_InputData when the player's buffer is full: the caller retries.
constexpr int QM_ERR_BUFFER_FULL = -8;
constexpr int QM_ERR_TOO_MANY_PICTURES = -9;
constexpr int QM_ERR_REFUSED = -2;

// The 20-byte stream description handed to QM_OpenStream.
struct QM_STREAM_PARAM {
    std::uint16_t paramA;
    std::uint16_t paramB;
    std::uint16_t frameRate;  // frames a second; 0 reads as 25
    std::uint16_t paramC;
    std::uint16_t width;
    std::uint16_t height;
    std::uint8_t reserved[6];
    std::uint16_t codec;  // 1: H.264
};
static_assert(sizeof(QM_STREAM_PARAM) == 20);
static_assert(offsetof(QM_STREAM_PARAM, frameRate) == 4);
static_assert(offsetof(QM_STREAM_PARAM, width) == 8 && offsetof(QM_STREAM_PARAM, height) == 10);
static_assert(offsetof(QM_STREAM_PARAM, codec) == 18);

// The 24-byte description of one unit handed to QM_InputData.
struct QM_FRAME_DESC {
    std::uint16_t paramA;
    std::uint16_t paramB;
    std::uint16_t frameRate;
    std::uint16_t paramC;
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t reserved1;
    std::uint16_t keyFrame;  // non-zero: a keyframe
    std::uint16_t frameKind;
    std::uint16_t reserved2;
    std::uint32_t frameTime;  // in the caller's unit, handed back with the decoded picture
};
static_assert(sizeof(QM_FRAME_DESC) == 24);
static_assert(offsetof(QM_FRAME_DESC, keyFrame) == 14);
static_assert(offsetof(QM_FRAME_DESC, frameKind) == 16);
static_assert(offsetof(QM_FRAME_DESC, frameTime) == 20);

// What the decode callback's seventh argument points to; writable by the callback.
struct QM_FRAME_INFO {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t frameTime;  // streams: as fed with the picture's first unit; files: ms from the start
    std::uint32_t frameRate;
    std::uint32_t keyFrame;
    std::uint32_t pictureNumber;  // counted from 0 since the stream was opened
};
static_assert(sizeof(QM_FRAME_INFO) == 24);
static_assert(offsetof(QM_FRAME_INFO, frameTime) == 8);

// port, message code, parameter, user value.
using QM_MsgCallBack = void (*)(int port, int message, std::intptr_t parameter, void* user);
// port, Y plane, its size, width, height, line length, picture information, user value.
using QM_DecodeCallBack = void (*)(int port, const unsigned char* luma, int lumaSize, int width, int height,
                                   int lineSize, QM_FRAME_INFO* info, void* user);

// What became of a snapshot, called once on the port's thread: written once the whole file is on
// disk; otherwise error is the system's error number that stopped the write (ENOSPC a full disk,
// ENOENT a missing folder ...), or 0 when there was no picture to save. It may run after the
// caller's window is gone, so it holds no raw pointer to one.
using QM_SnapshotDone = std::function<void(bool written, int error)>;

// How a clip ended when it did not reach the disk whole: error is the system's error number
// (ENOSPC a full disk, ENOENT the file or its folder removed while written), keptSeconds what the
// file holds of the askedSeconds played while the clip ran.
struct QM_ClipEnd {
    int error = 0;
    double keptSeconds = 0;
    double askedSeconds = 0;
};
