/*
 * Serves a main and a sub video stream and a talk path for each channel from one GStreamer RTSP
 * server, whose main loop runs on a thread of its own. start() mounts a factory per path; when a
 * client makes a factory build a pipeline, the media-configure handlers attach the clock, the
 * garbage feeder or the talk counter to it. Each PLAY is counted in the path's Mount and asks its
 * encoder for a keyframe. Later changes to mounts and questions about clients go through
 * RunOnServerThread, while the play and talk counts are atomics read directly.
 */
#include "SimRtspServer.h"

#include "ClockOverlay.h"
#include "GarbageFeeder.h"
#include "GstLaunchElements.h"

#include <gst/gst.h>
#include <gst/rtsp-server/rtsp-server.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace {

// One mounted stream: where it is served and the encoder of its running pipeline,
// kept so a client that starts playing can be sent a keyframe at once.
struct Mount {
    std::string path;
    // Guards encoder, which is replaced when a pipeline is configured and cleared on removal while
    // play requests use it.
    std::mutex lock;
    // Holds a reference of its own, or null when no pipeline was configured or the pipeline has no
    // element named "enc", as with garbage video.
    GstElement* encoder = nullptr;
    std::atomic<int> plays{0};  // PLAY requests so far: a client that reconnects plays anew
    // Null for test pictures; OnMediaConfigure decides by this whether to feed the pipeline.
    GarbageFeeder* feeder = nullptr;  // garbage video: what feeds the stream's pipelines
    std::uint64_t streamKey = 0;
    GarbageVideoShape shape;
};

std::string StreamPath(int channel, int stream) {
    return "/ch" + std::to_string(channel) + "/" + std::to_string(stream);
}

// Garbage video comes from the feeder through an app source, framed by GStreamer's own payloader.
constexpr const char* kGarbageLaunchLine =
    "( appsrc name=garbage is-live=true format=time caps=video/x-h264,stream-format=byte-stream,alignment=au ! "
    "rtph264pay name=pay0 pt=96 )";

// The element names are a contract: the RTSP factory finds the payloaders by pay0 and pay1, and
// OnMediaConfigure looks up "clock" and "enc". Garbage video ignores the size, the bitrate and the
// audio setting.
std::string LaunchLine(const SimRtspConfig& c, int width, int height, int kbps) {
    if (c.video == SimVideo::Garbage) return kGarbageLaunchLine;
    std::string video =
        "videotestsrc name=clock is-live=true pattern=ball ! video/x-raw,format=I420,width=" + std::to_string(width) +
        ",height=" + std::to_string(height) + ",framerate=" + std::to_string(c.fps) +
        "/1 ! x264enc name=enc tune=zerolatency speed-preset=ultrafast key-int-max=" + std::to_string(c.gopFrames) +
        " bitrate=" + std::to_string(kbps) + " ! rtph264pay name=pay0 pt=96 config-interval=-1";
    // 320 samples at 8000 Hz make a 40 ms packet; payload type 8 is the static RTP number of
    // A-law.
    std::string audio =
        " audiotestsrc is-live=true wave=sine freq=440 volume=0.2 samplesperbuffer=320 ! "
        "audio/x-raw,format=S16LE,rate=8000,channels=1 ! alawenc ! rtppcmapay name=pay1 pt=8";
    return "( " + video + (c.audio ? audio : std::string()) + " )";
}

// Talk sound only has to arrive: it is counted and dropped.
constexpr const char* kTalkLaunchLine =
    "( rtppcmadepay name=depay0 ! fakesink name=talk signal-handoffs=true sync=false async=false )";

// What GStreamer's RTSP server builds around each pipeline for its sessions and transports.
constexpr const char* kServerElements = "rtpbin udpsrc multiudpsink appsrc appsink funnel tee queue";

bool IsInstalled(const std::string& element) {
    GstElementFactory* factory = gst_element_factory_find(element.c_str());
    if (!factory) return false;
    gst_object_unref(factory);
    return true;
}

GstEvent* ForceKeyUnitEvent() {
    // No running time means as soon as possible, and all-headers asks for the parameter sets
    // again, so a decoder that joins now can start on this picture.
    GstStructure* s = gst_structure_new("GstForceKeyUnit", "running-time", G_TYPE_UINT64, GST_CLOCK_TIME_NONE,
                                        "all-headers", G_TYPE_BOOLEAN, TRUE, "count", G_TYPE_UINT, 0u, nullptr);
    return gst_event_new_custom(GST_EVENT_CUSTOM_UPSTREAM, s);
}

// Takes over the caller's reference to the encoder; null just releases the old one.
void SetEncoder(Mount* mount, GstElement* encoder) {
    std::lock_guard<std::mutex> guard(mount->lock);
    if (mount->encoder) gst_object_unref(mount->encoder);
    mount->encoder = encoder;
}

// Which pipeline's source the feeder lets go when the pipeline is torn down.
struct FedSource {
    GarbageFeeder* feeder;
    // Only the key that forget() compares; the reference that keeps the source alive is the
    // feeder's.
    GstElement* source;
};

void OnGarbageMediaUnprepared(GstRTSPMedia*, gpointer data) {
    auto* fed = static_cast<FedSource*>(data);
    fed->feeder->forget(fed->source);
}

void FeedGarbage(Mount* mount, GstRTSPMedia* media, GstElement* bin) {
    GstElement* source = gst_bin_get_by_name(GST_BIN(bin), "garbage");
    if (!source) return;
    mount->feeder->add(source, mount->streamKey, mount->shape);
    // Each pipeline gets its own FedSource, which GLib deletes together with the signal
    // connection.
    g_signal_connect_data(media, "unprepared", G_CALLBACK(OnGarbageMediaUnprepared),
                          new FedSource{mount->feeder, source},
                          [](gpointer data, GClosure*) { delete static_cast<FedSource*>(data); }, GConnectFlags(0));
    // The feeder took its own reference in add(), so the one from the lookup goes here.
    gst_object_unref(source);
}

// Runs once for each pipeline the factory builds, not for each client, since the stream factories
// are shared. A pipeline built later replaces the encoder of the one before.
void OnMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer data) {
    GstElement* bin = gst_rtsp_media_get_element(media);
    auto* mount = static_cast<Mount*>(data);
    if (mount->feeder) FeedGarbage(mount, media, bin);
    // The lookup returns a new reference, or null, and SetEncoder takes it over, so it is not
    // released here.
    SetEncoder(mount, gst_bin_get_by_name(GST_BIN(bin), "enc"));
    if (GstElement* clock = gst_bin_get_by_name(GST_BIN(bin), "clock")) {
        AddClockOverlay(clock);
        gst_object_unref(clock);
    }
    gst_object_unref(bin);
}

// A client that joins a running shared pipeline would otherwise wait for the next regular
// keyframe: with 50 frames a group at 25 fps, up to two seconds. The lock is held while sending so
// that the encoder cannot be released meanwhile.
void SendKeyframe(Mount* mount) {
    std::lock_guard<std::mutex> guard(mount->lock);
    if (!mount->encoder) return;
    GstPad* pad = gst_element_get_static_pad(mount->encoder, "src");
    if (pad) {
        // An upstream event enters an element through its source pad.
        gst_pad_send_event(pad, ForceKeyUnitEvent());
        gst_object_unref(pad);
    }
}

// Collects whether a client has a session on one path.
struct PathFilter {
    std::string path;
    bool hit = false;
};

GstRTSPFilterResult MediaOnPath(GstRTSPSession*, GstRTSPSessionMedia* media, gpointer data) {
    auto* filter = static_cast<PathFilter*>(data);
    gint matched = 0;
    // The match also succeeds when the session's path is only a leading part of the one asked for,
    // so the matched length must cover it all: 6 characters for "/ch1/0".
    if (gst_rtsp_session_media_matches(media, filter->path.c_str(), &matched) &&
        matched == static_cast<gint>(filter->path.size()))
        filter->hit = true;
    return GST_RTSP_FILTER_KEEP;
}

GstRTSPFilterResult SessionOnPath(GstRTSPClient*, GstRTSPSession* session, gpointer data) {
    gst_rtsp_session_filter(session, MediaOnPath, data);
    return GST_RTSP_FILTER_KEEP;
}

GstRTSPFilterResult DropClientOnPath(GstRTSPServer*, GstRTSPClient* client, gpointer data) {
    auto* filter = static_cast<PathFilter*>(data);
    // One filter object serves every client in turn, so the last client's hit must be cleared
    // first.
    filter->hit = false;
    gst_rtsp_client_session_filter(client, SessionOnPath, data);
    // Removal closes the whole connection, including sessions the client has on other paths.
    return filter->hit ? GST_RTSP_FILTER_REMOVE : GST_RTSP_FILTER_KEEP;
}

GstRTSPFilterResult DropClient(GstRTSPServer*, GstRTSPClient*, gpointer) { return GST_RTSP_FILTER_REMOVE; }

// Counts the connected clients that have a session on one path.
struct PathCount {
    PathFilter filter;
    int clients = 0;
};

GstRTSPFilterResult CountClientOnPath(GstRTSPServer*, GstRTSPClient* client, gpointer data) {
    auto* count = static_cast<PathCount*>(data);
    count->filter.hit = false;
    gst_rtsp_client_session_filter(client, SessionOnPath, &count->filter);
    // Adds one per client, even if several of its sessions are on the path.
    if (count->filter.hit) ++count->clients;
    return GST_RTSP_FILTER_KEEP;
}

// Talk sound received on one channel.
struct TalkCounter {
    // Added to while talk sound flows and read by talkBytes() from the caller's thread.
    std::atomic<long long> bytes{0};
};

// The depayloader stands before the sink, so RTP headers are not in the count.
void OnTalkBuffer(GstElement*, GstBuffer* buffer, GstPad*, gpointer data) {
    static_cast<TalkCounter*>(data)->bytes += static_cast<long long>(gst_buffer_get_size(buffer));
}

void OnTalkMediaConfigure(GstRTSPMediaFactory*, GstRTSPMedia* media, gpointer data) {
    GstElement* bin = gst_rtsp_media_get_element(media);
    if (GstElement* sink = gst_bin_get_by_name(GST_BIN(bin), "talk")) {
        g_signal_connect(sink, "handoff", G_CALLBACK(OnTalkBuffer), data);
        gst_object_unref(sink);
    }
    gst_object_unref(bin);
}

}  // namespace

struct SimRtspServer::Impl {
    SimRtspConfig config;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GstRTSPServer* server = nullptr;
    GstRTSPMountPoints* mounts = nullptr;
    guint sourceId = 0;
    int boundPort = 0;
    std::thread thread;
    // Entries are never erased: the signal handlers of the factories keep plain pointers to the
    // Mounts, and the play counts outlive a stopped channel.
    std::map<std::string, std::unique_ptr<Mount>> mountByPath;
    std::map<int, std::unique_ptr<TalkCounter>> talkByChannel;
    std::unique_ptr<GarbageFeeder> feeder;  // garbage video only

    void AddTalk(int channel) {
        auto& counter = talkByChannel[channel];
        // A new start() begins again at zero; the handler below gets a plain pointer to this
        // counter.
        counter = std::make_unique<TalkCounter>();
        GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
        // RECORD turns the direction round: the client sends and the server's pipeline receives.
        gst_rtsp_media_factory_set_transport_mode(factory, GST_RTSP_TRANSPORT_MODE_RECORD);
        gst_rtsp_media_factory_set_launch(factory, kTalkLaunchLine);
        gst_rtsp_media_factory_add_role(factory, "user", GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                        GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
        g_signal_connect(factory, "media-configure", G_CALLBACK(OnTalkMediaConfigure), counter.get());
        // The mount points take over the factory's reference, so it is not released here.
        gst_rtsp_mount_points_add_factory(mounts, ("/ch" + std::to_string(channel) + "/talk").c_str(), factory);
    }

    // Gives back the same entry for a path mounted again, so its play count goes on.
    Mount* MountFor(const std::string& path) {
        auto& slot = mountByPath[path];
        if (!slot) {
            slot = std::make_unique<Mount>();
            slot->path = path;
        }
        return slot.get();
    }

    Mount* StreamMount(int channel, int stream) {
        Mount* mount = MountFor(StreamPath(channel, stream));
        // Set on each mounting, because a start() after a stop() makes a new feeder.
        mount->feeder = feeder.get();
        mount->streamKey = GarbageStreamKey(channel, stream);
        mount->shape = GarbageStreamShape(stream, config.fps);
        return mount;
    }

    void AddStream(int channel, int stream) {
        const bool main = stream == 0;
        std::string path = StreamPath(channel, stream);
        GstRTSPMediaFactory* factory = gst_rtsp_media_factory_new();
        gst_rtsp_media_factory_set_launch(
            factory, LaunchLine(config, main ? config.mainWidth : config.subWidth,
                                main ? config.mainHeight : config.subHeight, main ? 2000 : 384)
                         .c_str());
        // One pipeline per stream however many clients watch it, as a camera has one encoder.
        gst_rtsp_media_factory_set_shared(factory, TRUE);
        // The role must be the one SetUpAuth puts in the token. A client needs access to see the
        // path and construct to have its pipeline built.
        gst_rtsp_media_factory_add_role(factory, "user", GST_RTSP_PERM_MEDIA_FACTORY_ACCESS, G_TYPE_BOOLEAN, TRUE,
                                        GST_RTSP_PERM_MEDIA_FACTORY_CONSTRUCT, G_TYPE_BOOLEAN, TRUE, nullptr);
        g_signal_connect(factory, "media-configure", G_CALLBACK(OnMediaConfigure), StreamMount(channel, stream));
        gst_rtsp_mount_points_add_factory(mounts, path.c_str(), factory);
    }

    void RemoveStream(int channel, int stream) {
        std::string path = StreamPath(channel, stream);
        // The path goes first, so a dropped client that reconnects at once finds nothing to play.
        gst_rtsp_mount_points_remove_factory(mounts, path.c_str());
        PathFilter filter{path};
        gst_rtsp_server_client_filter(server, DropClientOnPath, &filter);
        // Lets go of the old pipeline's encoder; the Mount itself stays in the map.
        SetEncoder(MountFor(path), nullptr);
    }

    // Links the credentials to the mounts: the right user and password yield a token with the role
    // "user", which the factories admit.
    void SetUpAuth() {
        GstRTSPAuth* auth = gst_rtsp_auth_new();
        GstRTSPToken* token = gst_rtsp_token_new(GST_RTSP_TOKEN_MEDIA_FACTORY_ROLE, G_TYPE_STRING, "user", nullptr);
        gchar* basic = gst_rtsp_auth_make_basic(config.user.c_str(), config.password.c_str());
        gst_rtsp_auth_add_basic(auth, basic, token);
        g_free(basic);
        // The auth object keeps its own reference to the token, and the server one to the auth
        // object.
        gst_rtsp_token_unref(token);
        gst_rtsp_server_set_auth(server, auth);
        g_object_unref(auth);
    }

    // Runs a step on the server's own thread and waits for it, so mounts and
    // clients are only ever changed where the server handles its requests.
    void RunOnServerThread(std::function<void()> step) {
        // Lives on the caller's stack, which holds only because this method does not return before
        // the step has finished.
        struct Call {
            std::function<void()> step;
            std::mutex lock{};
            std::condition_variable done{};
            bool finished = false;
        } call{std::move(step)};
        // Called on the thread that runs the loop, this executes the step at once instead of
        // queueing it, so the wait below does not block. From another thread the loop has to be
        // running, or the wait never ends.
        g_main_context_invoke(
            context,
            [](gpointer data) -> gboolean {
                auto* c = static_cast<Call*>(data);
                c->step();
                // Notifying under the lock keeps the waiter from returning, and destroying the
                // call, while notify_all is still at work.
                std::lock_guard<std::mutex> guard(c->lock);
                c->finished = true;
                c->done.notify_all();
                return G_SOURCE_REMOVE;
            },
            &call);
        std::unique_lock<std::mutex> wait(call.lock);
        // The flag covers a step that finished before the wait began, and wakeups without a cause.
        call.done.wait(wait, [&] { return call.finished; });
    }
};

using MountMap = std::map<std::string, std::unique_ptr<Mount>>;

static void OnPlayRequest(GstRTSPClient*, GstRTSPContext* ctx, gpointer data) {
    auto* mounts = static_cast<MountMap*>(data);
    if (!ctx || !ctx->uri || !ctx->uri->abspath) return;
    auto it = mounts->find(ctx->uri->abspath);
    // Only exact video paths are in the map, so a request on a talk path is neither counted nor
    // sent a keyframe.
    if (it == mounts->end()) return;
    ++it->second->plays;
    SendKeyframe(it->second.get());
}

// A camera's live stream has no position to go to, so the range a client asks to play from is
// dropped. Left in, it makes the server seek the shared pipeline, which waits for a buffer
// that a pipeline still prerolling for another client never sends: every client of that
// stream hangs from then on.
static GstRTSPStatusCode OnPrePlayRequest(GstRTSPClient*, GstRTSPContext* ctx, gpointer) {
    // -1 removes every Range header, not just the first.
    if (ctx && ctx->request) gst_rtsp_message_remove_header(ctx->request, GST_RTSP_HDR_RANGE, -1);
    return GST_RTSP_STS_OK;
}

static void OnClientConnected(GstRTSPServer*, GstRTSPClient* client, gpointer data) {
    g_signal_connect(client, "pre-play-request", G_CALLBACK(OnPrePlayRequest), nullptr);
    g_signal_connect(client, "play-request", G_CALLBACK(OnPlayRequest), data);
}

// An unknown name leaves `video` as it was.
bool ParseSimVideo(const std::string& name, SimVideo& video) {
    if (name == "normal") video = SimVideo::TestPicture;
    else if (name == "garbage") video = SimVideo::Garbage;
    else return false;
    return true;
}

SimRtspServer::SimRtspServer(SimRtspConfig config) : m(std::make_unique<Impl>()) { m->config = std::move(config); }

SimRtspServer::~SimRtspServer() { stop(); }

std::string SimRtspServer::missingElement() const {
    // Can be called before start(), and looking up factories needs GStreamer initialised.
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    const SimRtspConfig& c = m->config;
    // kServerElements is no pipeline, but a list of names parted by blanks splits the same way.
    return FirstMissingElement({LaunchLine(c, c.mainWidth, c.mainHeight, 2000), LaunchLine(c, c.subWidth, c.subHeight, 384),
                                kTalkLaunchLine, kServerElements},
                               &IsInstalled);
}

bool SimRtspServer::start() {
    if (m->server) return true;
    // A stream that could never play must not look like a device that is merely slow.
    if (!missingElement().empty()) return false;
    m->context = g_main_context_new();
    m->loop = g_main_loop_new(m->context, FALSE);
    m->server = gst_rtsp_server_new();
    gst_rtsp_server_set_address(m->server, m->config.address.c_str());
    gst_rtsp_server_set_service(m->server, std::to_string(m->config.port).c_str());
    m->mounts = gst_rtsp_server_get_mount_points(m->server);
    m->SetUpAuth();
    if (m->config.video == SimVideo::Garbage) {
        // Must exist before AddStream, which copies its pointer into each Mount.
        m->feeder = std::make_unique<GarbageFeeder>(m->config.seed, m->config.fps);
        m->feeder->start();
    }
    for (int channel = 1; channel <= m->config.channels; ++channel) {
        m->AddStream(channel, 0);
        m->AddStream(channel, 1);
        m->AddTalk(channel);
    }
    // Every path exists before the server thread starts, so the play handler only reads the map.
    g_signal_connect(m->server, "client-connected", G_CALLBACK(OnClientConnected), &m->mountByPath);
    m->sourceId = gst_rtsp_server_attach(m->server, m->context);
    // Attaching fails when, for example, the port is taken. The server thread does not exist yet,
    // so stop() skips the client step and only releases what was made.
    if (m->sourceId == 0) {
        stop();
        return false;
    }
    // With port 0 configured the system picks a free one, and this is how port() learns it.
    m->boundPort = gst_rtsp_server_get_bound_port(m->server);
    m->thread = std::thread([loop = m->loop] { g_main_loop_run(loop); });
    return true;
}

// The order matters: clients are dropped while the loop still runs, then the loop ends and its
// thread is joined, and only then are the source, encoders, feeder and server released. A second
// call, such as the destructor's, returns at once.
void SimRtspServer::stop() {
    if (!m->server) return;
    if (m->thread.joinable()) {
        m->RunOnServerThread([this] { gst_rtsp_server_client_filter(m->server, DropClient, nullptr); });
        g_main_loop_quit(m->loop);
        m->thread.join();
    }
    if (m->sourceId) {
        if (GSource* source = g_main_context_find_source_by_id(m->context, m->sourceId)) g_source_destroy(source);
        m->sourceId = 0;
    }
    for (auto& [path, mount] : m->mountByPath) SetEncoder(mount.get(), nullptr);
    // Only its thread and sources go; the object stays, so a late "unprepared" can still call
    // forget(), which then finds nothing.
    if (m->feeder) m->feeder->stop();
    g_object_unref(m->mounts);
    g_object_unref(m->server);
    g_main_loop_unref(m->loop);
    g_main_context_unref(m->context);
    m->mounts = nullptr;
    // A null server is what the other methods take as stopped.
    m->server = nullptr;
    m->loop = nullptr;
    m->context = nullptr;
}

// Zero before the first successful start(); stop() does not reset it.
int SimRtspServer::port() const { return m->boundPort; }

// Returns once both video paths are gone and their clients dropped. The talk path stays mounted,
// and a channel outside 1 to `channels` is ignored.
void SimRtspServer::stopChannel(int channel) {
    if (!m->server || channel < 1 || channel > m->config.channels) return;
    m->RunOnServerThread([this, channel] {
        m->RemoveStream(channel, 0);
        m->RemoveStream(channel, 1);
    });
}

// Mounts new factories on the same paths; the next client gets a newly built pipeline, and garbage
// video begins again with picture 0.
void SimRtspServer::restartChannel(int channel) {
    if (!m->server || channel < 1 || channel > m->config.channels) return;
    m->RunOnServerThread([this, channel] {
        m->AddStream(channel, 0);
        m->AddStream(channel, 1);
    });
}

int SimRtspServer::clientCount(int channel, int stream) {
    if (!m->server || channel < 1 || channel > m->config.channels) return 0;
    PathCount count{PathFilter{StreamPath(channel, stream)}};
    // `count` can be captured by reference because the call waits for the step.
    m->RunOnServerThread([this, &count] { gst_rtsp_server_client_filter(m->server, CountClientOnPath, &count); });
    return count.clients;
}

// Needs no server thread: restarting a channel reuses its map entries, so the map keeps its shape
// while the server runs, and the count is atomic.
int SimRtspServer::playCount(int channel, int stream) const {
    auto it = m->mountByPath.find(StreamPath(channel, stream));
    return it == m->mountByPath.end() ? 0 : it->second->plays.load();
}

// A-law has one byte a sample, so a second of talk at 8000 Hz adds 8000. An unknown channel gives
// 0.
long long SimRtspServer::talkBytes(int channel) const {
    auto it = m->talkByChannel.find(channel);
    return it == m->talkByChannel.end() ? 0 : it->second->bytes.load();
}
