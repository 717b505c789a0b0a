// simrtsp: the simulated device's RTSP server on its own.
//   simrtsp [--address A] [--port P] [--channels N] [--user U] [--password W] [--main WxH] [--sub WxH] [--fps F] [--gop G]
//           [--audio 0|1] [--video normal|garbage] [--seed S]
// --video garbage: every stream sends H.264 framed as a camera frames it but random inside, which
// a decoder rejects, at the frame rate, without sound; the same --seed sends the same bytes.
// Prints "READY <port>" once it serves (or the one line "missing GStreamer element X" and ends
// with 1 when a plugin it needs is not installed), then reads commands from standard input:
//   "stop N" / "start N" take channel N's streams off the air and back; "talk N" prints
//   "TALK N <bytes>", the talk sound received on channel N; "clients N" prints "CLIENTS N <main> <sub>",
//   the clients playing channel N's main and sub stream; "plays N" prints "PLAYS N <main> <sub>", the
//   PLAY requests each stream had so far; "quit" or end of input ends it.
#include "SimRtspServer.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool ParseSize(const char* text, int& width, int& height) {
    return std::sscanf(text, "%dx%d", &width, &height) == 2 && width > 0 && height > 0;
}

bool ParseArgs(int argc, char** argv, SimRtspConfig& config) {
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string key = argv[i];
        const char* value = argv[i + 1];
        if (key == "--address") config.address = value;  // a loopback address of the device's own, 127.0.0.N
        else if (key == "--port") config.port = std::atoi(value);
        else if (key == "--channels") config.channels = std::atoi(value);
        else if (key == "--user") config.user = value;
        else if (key == "--password") config.password = value;
        else if (key == "--fps") config.fps = std::atoi(value);
        else if (key == "--gop") config.gopFrames = std::atoi(value);
        else if (key == "--audio") config.audio = std::atoi(value) != 0;
        else if (key == "--video") {
            if (!ParseSimVideo(value, config.video)) return false;
        } else if (key == "--seed") config.seed = std::strtoull(value, nullptr, 10);
        else if (key == "--main") {
            if (!ParseSize(value, config.mainWidth, config.mainHeight)) return false;
        } else if (key == "--sub") {
            if (!ParseSize(value, config.subWidth, config.subHeight)) return false;
        } else
            return false;
    }
    return (argc % 2) == 1 && config.channels > 0 && config.fps > 0 && config.gopFrames > 0;
}

}  // namespace

// Every client that comes to an idle stream starts a new pipeline (encoder, picture pools, their
// threads), and the last one to leave tears it down. glibc raises its mmap threshold to the size
// of the largest block freed, so after the first teardown the 720p pictures and the encoder's
// buffers come from the heap arenas of threads that end soon after; what they free stays with
// the process. A device that is reconnected to for an hour grew by hundreds of megabytes that
// malloc_trim gave back. A fixed threshold keeps such blocks mapped on their own and returns
// them when freed; fewer arenas keep what small blocks leave behind in few places.
static void KeepFreedMemoryReturned() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_ARENA_MAX, 2);
}

int main(int argc, char** argv) {
    KeepFreedMemoryReturned();
    SimRtspConfig config;
    if (!ParseArgs(argc, argv, config)) {
        std::cerr << "usage: simrtsp [--address A] [--port P] [--channels N] [--user U] [--password W] [--main WxH] [--sub WxH]"
                     " [--fps F] [--gop G] [--audio 0|1] [--video normal|garbage] [--seed S]\n";
        return 2;
    }
    SimRtspServer server(config);
    // A missing plugin package ends the run at once with its element's name, not as a stream that never comes.
    const std::string missing = server.missingElement();
    if (!missing.empty()) {
        std::cerr << "missing GStreamer element " << missing << std::endl;
        return 1;
    }
    if (!server.start()) {
        std::cerr << "simrtsp: cannot serve on " << config.address << ":" << config.port << "\n";
        return 1;
    }
    std::cout << "READY " << server.port() << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command;
        int channel = 0;
        words >> command >> channel;
        if (command == "quit") break;
        if (command == "stop") server.stopChannel(channel);
        else if (command == "start") server.restartChannel(channel);
        else if (command == "talk") std::cout << "TALK " << channel << " " << server.talkBytes(channel) << "\n";
        else if (command == "plays")
            std::cout << "PLAYS " << channel << " " << server.playCount(channel, 0) << " " << server.playCount(channel, 1)
                      << "\n";
        else if (command == "clients")
            std::cout << "CLIENTS " << channel << " " << server.clientCount(channel, 0) << " "
                      << server.clientCount(channel, 1) << "\n";
        else continue;
        std::cout << "OK " << command << " " << channel << std::endl;
    }
    server.stop();
    return 0;
}
