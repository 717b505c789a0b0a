/*
 * Builds one pipeline that encodes a numbered amount of test video and sound into an AVI file, and
 * blocks the caller until it ends, fails or runs out of time. The source named "clock" is looked
 * up after parsing so that the time can be drawn into its pictures before they reach the encoder.
 */
#include "SimRecordMaker.h"

#include "ClockOverlay.h"

#include <gst/gst.h>

namespace {

constexpr int kFramesPerSecond = 10;
constexpr int kSoundRate = 8000;
constexpr int kSoundPerBuffer = 800;  // 0.1 s

std::string Pipeline(const std::string& path, int seconds) {
    const std::string frames = std::to_string(seconds * kFramesPerSecond);
    // Both sources must cover the same time: 5 seconds give 50 frames at 10 a second and 5 * 8000
    // / 800 = 50 sound buffers.
    const std::string soundBuffers = std::to_string(seconds * kSoundRate / kSoundPerBuffer);
    return "videotestsrc name=clock num-buffers=" + frames + " ! video/x-raw,format=I420,width=320,height=240,framerate=" +
           std::to_string(kFramesPerSecond) +
           "/1 ! x264enc speed-preset=ultrafast tune=zerolatency key-int-max=" + std::to_string(kFramesPerSecond) +
           " bframes=0 ! video/x-h264,profile=constrained-baseline ! queue ! avimux name=mux ! filesink location=\"" +
           path + "\" audiotestsrc wave=sine num-buffers=" + soundBuffers + " samplesperbuffer=" +
           std::to_string(kSoundPerBuffer) + " ! audio/x-raw,format=S16LE,rate=" + std::to_string(kSoundRate) +
           ",channels=1 ! alawenc ! queue ! mux.";
}

}  // namespace

bool MakeSimRecording(const std::string& path, int seconds, std::string& error) {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    GError* parseError = nullptr;
    GstElement* pipeline = gst_parse_launch(Pipeline(path, seconds).c_str(), &parseError);
    // The parser can return a pipeline and an error together; that counts as failure too, so both
    // are released.
    if (!pipeline || parseError) {
        error = parseError ? parseError->message : "cannot build the recording pipeline";
        if (parseError) g_error_free(parseError);
        if (pipeline) gst_object_unref(pipeline);
        return false;
    }
    if (GstElement* clock = gst_bin_get_by_name(GST_BIN(pipeline), "clock")) {
        AddClockOverlay(clock);
        gst_object_unref(clock);
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    // Waits at most 60 seconds of real time; on a timeout the message is null and the error text
    // stays general.
    GstMessage* message = gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND,
                                                     static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    bool done = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!done) {
        error = "recording pipeline failed";
        if (message) {
            GError* runError = nullptr;
            gst_message_parse_error(message, &runError, nullptr);
            if (runError) {
                error += std::string(": ") + runError->message;
                g_error_free(runError);
            }
        }
    }
    if (message) gst_message_unref(message);
    gst_object_unref(bus);
    // An element must be in the NULL state before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return done;
}
