#pragma once
// What the media engine tells its callers: message codes with the caller's user
// value, link states, and how a stream is reached.
#include <cstdint>
#include <functional>
#include <string>

namespace media {

// Message codes handed to the message callback. Link messages carry no text (but see
// kLinkFailedAskingFirst);
// record messages carry the file name, the picture message the picture path.
enum MessageCode : int {
    MSG_LINK_OK = 0,
    MSG_LINK_CONNECTING = 1,
    MSG_LINK_RECONNECT = 2,
    MSG_LINK_FAILED = 3,
    MSG_LINK_CLOSED = 4,
    MSG_RECORD_BEGIN = 0x100,
    MSG_RECORD_WRITE_ERROR = 0x101,
    MSG_RECORD_FORMAT_CHANGED = 0x102,
    MSG_RECORD_PACKET_FINISH = 0x103,
    MSG_RECORD_BEGIN_ANOTHER = 0x104,
    MSG_RECORD_WRITE_ERROR_ANOTHER = 0x105,
    MSG_RECORD_FORMAT_CHANGED_ANOTHER = 0x106,
    MSG_RECORD_PACKET_FINISH_ANOTHER = 0x107,
    MSG_MOTION_DETECT = 0x200,  // device alarms from the event channel; the value points to
    MSG_EVENT_201 = 0x201,      // the device's alarm state (QmAlarmState), valid during the call
    MSG_VIDEO_LOST = 0x202,
    MSG_ALARM_INPUT = 0x203,
    MSG_PICTURE_CAPTURED = 0x300,
    MSG_EVENT_301 = 0x301,
};

// The text of MSG_LINK_FAILED says why, when the stream can tell: the other device it asks
// first (an NVR about its camera) did not answer, the device refused the connection or the
// login, did not answer at all, or answered without a video stream. Any other failure carries
// no text.
inline constexpr const char kLinkFailedAskingFirst[] = "asking-first";
inline constexpr const char kLinkFailedRefused[] = "refused";
inline constexpr const char kLinkFailedLogin[] = "login";
inline constexpr const char kLinkFailedNoAnswer[] = "no-answer";
inline constexpr const char kLinkFailedNoVideo[] = "no-video";

// Link state of a stream as the device libraries report it (callers add one).
enum LinkState : int {
    LINK_OK = 0,
    LINK_CONNECTING = 1,
    LINK_RECONNECTING = 2,
    LINK_FAILED = 3,
    LINK_CLOSED = 4,
};

// Runs on the stream's own thread; it should only post a message onwards.
using MessageCallback = std::function<void(int message, const std::string& text, std::uint32_t userValue)>;

// Transport by the protocol code of the connection record: 0 RTP over UDP,
// anything else RTSP-interleaved over TCP (the default code is 1).
enum class Transport { Udp, Tcp };
inline Transport TransportFromProtocolCode(int code) { return code == 0 ? Transport::Udp : Transport::Tcp; }

struct StreamOptions;
// Runs on the stream's thread before its first connection, for what must be asked of another
// device first (an NVR names its camera's address and login): fills those fields in options and
// says whether it could. stopping turns true once the stream is stopped; a long question should
// end then. A stream whose preparation failed reports the failed link and tries again later.
using StreamPrepare =
    std::function<bool(StreamOptions& options, const std::function<bool()>& stopping)>;

struct StreamOptions {
    std::string address;
    int port = 554;
    int channelCode = 0;  // stream type + (channel number - 1) * 10
    std::string pathPrefix;  // before "/ch<N>/<S>": set when a transfer server relays the device
    std::string user;
    std::string password;
    Transport transport = Transport::Tcp;
    int waitMs = 5000;       // longest any single network step may block
    int retryDelayMs = 500;  // pause between two connection attempts
    std::uint32_t userValue = 0;
    MessageCallback callback;
    StreamPrepare prepare;  // none: the fields above are all there is to know
};

// Bit-stream information of a running stream.
struct BitStreamInfo {
    int kbps = 0;
    int fps = 0;
    int width = 0;
    int height = 0;
};

// Picture parameters applied on the client, each 0..255 with 128 neutral.
struct ShowParams {
    int brightness = 128;
    int contrast = 128;
    int saturation = 128;
    int hue = 128;
    bool operator==(const ShowParams&) const = default;
};

}  // namespace media
