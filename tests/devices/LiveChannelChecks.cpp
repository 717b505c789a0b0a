#include "LiveChannelChecks.h"

#include "devices/CIDevice.h"

#include <mutex>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

struct DeviceMessage {
    int code;
    uint32_t userValue;
};

std::mutex s_lock;
std::vector<DeviceMessage> s_messages;

void CollectMessage(intptr_t, int message, intptr_t, uint32_t userValue) {
    std::lock_guard<std::mutex> guard(s_lock);
    s_messages.push_back({message, userValue});
}

}  // namespace

DeviceMessages::DeviceMessages() {
    {
        std::lock_guard<std::mutex> guard(s_lock);
        s_messages.clear();
    }
    CIDevice::SetMsgCallback(&CollectMessage);
}

DeviceMessages::~DeviceMessages() { CIDevice::SetMsgCallback(nullptr); }

int DeviceMessages::Count(int code, uint32_t userValue) const {
    std::lock_guard<std::mutex> guard(s_lock);
    int count = 0;
    for (const DeviceMessage& m : s_messages) count += m.code == code && m.userValue == userValue;
    return count;
}

int VideoPacketsIn(const QString& path) {
    AVFormatContext* input = nullptr;
    if (avformat_open_input(&input, path.toLocal8Bit().constData(), nullptr, nullptr) < 0) return -1;
    int packets = 0;
    if (avformat_find_stream_info(input, nullptr) >= 0) {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(input, packet) >= 0) {
            if (input->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) ++packets;
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&input);
    return packets;
}
