// The simulated RTSP server names a missing GStreamer element at start instead of serving
// streams that never play: the element list of a pipeline as a table, and one real run on a
// plugin set without the encoder, as a machine without gstreamer1.0-plugins-ugly has.
#include "GstLaunchElements.h"
#include "common/TempDir.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <gtest/gtest.h>

#include <set>

TEST(SimRtspElementCheck, FindsTheElementsOfAPipelineDescription) {
    using Names = std::vector<std::string>;
    const struct {
        const char* description;
        Names elements;
    } cases[] = {
        {"", {}},
        {"( videotestsrc is-live=true ! video/x-raw,width=640,height=360 ! x264enc name=enc ! rtph264pay name=pay0 )",
         {"videotestsrc", "x264enc", "rtph264pay"}},
        {"(videotestsrc!timeoverlay!fakesink)", {"videotestsrc", "timeoverlay", "fakesink"}},
        {"timeoverlay font-desc=\"Sans 24 ! queue\" halignment=left ! fakesink", {"timeoverlay", "fakesink"}},
        {"a ! b pt=96 audiotestsrc wave=sine ! alawenc", {"a", "b", "audiotestsrc", "alawenc"}},
        {"tee name=t t. ! queue t. ! fakesink", {"tee", "queue", "fakesink"}},
        {"audio/x-raw ! identity", {"identity"}},
    };
    for (const auto& c : cases) EXPECT_EQ(LaunchElementNames(c.description), c.elements) << c.description;
}

TEST(SimRtspElementCheck, NamesTheFirstElementThatIsNotInstalled) {
    const std::set<std::string> installed = {"videotestsrc", "x264enc", "fakesink", "queue"};
    const auto isInstalled = [&](const std::string& e) { return installed.count(e) != 0; };
    EXPECT_EQ(FirstMissingElement({"videotestsrc ! x264enc", "queue ! fakesink"}, isInstalled), "");
    EXPECT_EQ(FirstMissingElement({"videotestsrc ! timeoverlay ! x264enc ! rtph264pay"}, isInstalled), "timeoverlay");
    EXPECT_EQ(FirstMissingElement({"videotestsrc", "queue ! alawenc", "rtpbin"}, isInstalled), "alawenc");
    EXPECT_EQ(FirstMissingElement({}, isInstalled), "");
}

// GStreamer is pointed at a plugin folder holding only the core and test-picture plugins, with a
// registry of its own, so the run sees the machine as a fresh one without the encoder package.
TEST(SimRtspElementCheck, WithoutTheEncoderPluginTheServerEndsAtOnceNamingIt) {
    TempDir plugins;
    for (const char* plugin : {"libgstcoreelements.so", "libgstvideotestsrc.so"})
        ASSERT_TRUE(QFile::link(QStringLiteral(GST_PLUGINS_DIR "/") + QLatin1String(plugin), plugins.file(plugin)));
    TempDir cache;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), plugins.path());
    environment.insert(QStringLiteral("GST_PLUGIN_PATH_1_0"), QString());
    environment.insert(QStringLiteral("GST_REGISTRY_1_0"), cache.file(QStringLiteral("registry.bin")));
    QProcess server;
    server.setProcessEnvironment(environment);
    server.start(QStringLiteral(SIMRTSP_EXECUTABLE), {"--port", "0", "--password", "x"});
    ASSERT_TRUE(server.waitForStarted(10000));
    // A server that does not end would wait for its commands; the limit only keeps a failure from hanging.
    const bool ended = server.waitForFinished(30000);
    if (!ended) server.kill();
    ASSERT_TRUE(ended);
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(server.exitCode(), 1);
    EXPECT_EQ(server.readAllStandardError().toStdString(), "missing GStreamer element x264enc\n");
    EXPECT_EQ(server.readAllStandardOutput().toStdString(), "");
}

