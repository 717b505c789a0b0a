#pragma once
// RTSP server of the simulated device. Each channel N (1-based) serves its main
// stream at /chN/0 and its sub-stream at /chN/1: H.264 of a moving test picture
// with the running time burned in, plus A-law sound, behind Basic authentication.
// Clients talk to channel N by recording A-law sound to /chN/talk (ANNOUNCE, RECORD).
// With garbage video, every stream sends H.264 that is framed as a camera frames it but whose
// content is random (GarbageVideo.h), at the frame rate, and no sound.
#include <cstdint>
#include <memory>
#include <string>

enum class SimVideo { TestPicture, Garbage };

struct SimRtspConfig {
    std::string address = "127.0.0.1";
    int port = 0;  // 0: any free port, see SimRtspServer::port()
    int channels = 1;
    std::string user = "admin";
    std::string password;
    int mainWidth = 1280, mainHeight = 720;
    int subWidth = 352, subHeight = 288;
    int fps = 25;
    int gopFrames = 10;  // short, so a client that joins gets a keyframe fast
    bool audio = true;
    SimVideo video = SimVideo::TestPicture;
    std::uint64_t seed = 1;  // garbage video: the same seed sends the same bytes
};

// "normal" or "garbage"; false for anything else.
bool ParseSimVideo(const std::string& name, SimVideo& video);

class SimRtspServer {
public:
    explicit SimRtspServer(SimRtspConfig config);
    ~SimRtspServer();
    SimRtspServer(const SimRtspServer&) = delete;
    SimRtspServer& operator=(const SimRtspServer&) = delete;

    // The first GStreamer element the server would launch that is not installed; empty when
    // all are. start() refuses to serve without them.
    std::string missingElement() const;

    // Binds and starts serving on a thread of its own; false when an element is missing
    // or the port is taken.
    bool start();
    void stop();
    int port() const;

    // Takes both streams of a channel off the air and drops the clients watching
    // them, as a camera that lost its sensor or rebooted would; restart brings them back.
    void stopChannel(int channel);
    void restartChannel(int channel);

    // Connected clients with a session on channel N's main (0) or sub (1) stream.
    int clientCount(int channel, int stream);
    // PLAY requests channel N's main (0) or sub (1) stream had: each new session plays once.
    int playCount(int channel, int stream) const;

    // Bytes of talk sound (A-law) the device received on /chN/talk so far.
    long long talkBytes(int channel) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
