/*
 * Starts the whole program for a test and swaps the views of two of its parts for a recorder that
 * turns each call into a line of text. Tests add cameras to the program's registry, post window
 * messages to the main frame and compare the recorded lines. Both parts share one recorder, so its
 * list keeps the order of calls across them. A test that needs another part recorded must hand it
 * the same views itself.
 */
#pragma once
// A started program whose device-event and recording parts show into a recorder instead of the
// tree, the grid and the notification window, with a camera and its channel in the registry.
#include "devices/CChannel.h"
#include "devices/CIPCamera.h"
#include "devices/TDeviceCache.h"
#include "e2e/StartupFixture.h"
#include "shell/devicelink/ChannelRecorder.h"
#include "shell/frame/ChannelViews.h"
#include "shell/devicelink/DeviceLinkEvents.h"
#include "shell/frame/MainFrameEventList.h"

#include <QtCore/QCoreApplication>
#include <string>
#include <vector>

class ViewLog : public ChannelViews {
public:
    std::vector<std::string> calls;
    void ChangeChIcon(CIDevice*, int state, int flag) override { Add("icon", state, flag); }
    // Recorded only for a channel that has a play window; an index of -1 leaves no line.
    void SetWindowState(CIDevice* channel, int state, int flag) override {
        if (channel->GetPlayWndIndex() != -1) Add("window", state, flag);
    }
    void ShowInfo(const QString& text) override { calls.push_back("info " + text.toStdString()); }
    void PopupPicture(const QString& path) override { calls.push_back("picture " + path.toStdString()); }
    // Matches the whole line, so "icon 6 1" must be given with both numbers.
    bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

private:
    void Add(const char* what, int state, int flag) {
        calls.push_back(std::string(what) + " " + std::to_string(state) + " " + std::to_string(flag));
    }
};

class ChannelEventsTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        app = std::make_unique<CVantrelApp>(Seams());
        // A failed start leaves SetUp here with frame and views still null; the test body is
        // skipped, but TearDown runs.
        ASSERT_TRUE(app->InitInstance({"vantrel", "--nosplash"}));
        frame = app->GetMainWnd();
        views = std::make_shared<ViewLog>();
        frame->Parts().Find<DeviceLinkEvents>()->SetViews(views);
        frame->Parts().Find<ChannelRecorder>()->SetViews(views);
    }
    void TearDown() override {
        CloseProgram(app, frame);
        StartupFixture::TearDown();
    }
    // Registers a camera and its channel 1; the registry owns both.
    template <class Channel = CChannel>
    Channel* AddCamera(const QString& name, int port, int model = 0, uint32_t channelId = kChannelId) {
        DeviceRecord cameraRow;
        cameraRow.Name = name;
        cameraRow.DevIP = QStringLiteral("127.0.0.1");
        cameraRow.DevPort = port;
        cameraRow.LoginName = QStringLiteral("admin");
        cameraRow.LoginPsw = QStringLiteral("secret");
        cameraRow.DevModel = model;
        // The camera takes the identifier after its channel's, 0x40003 for the default. A second
        // camera needs a channelId that avoids both, such as kChannelId + 0x10.
        cameraRow.UniqueID = channelId + 1;
        auto* camera = new CIPCamera(cameraRow);
        DeviceRecord channelRow;
        channelRow.ChNo = 1;
        channelRow.ProtocolType = 1;
        channelRow.UniqueID = channelId;
        auto* channel = new Channel(channelRow);
        channel->SetParent(camera);
        app->m_pDeviceCache->AddDevice(camera);
        app->m_pDeviceCache->AddDevice(channel);
        return channel;
    }
    // Delivers the message before returning, so its direct effects can be checked on the next
    // line. The payload is copied and the caller keeps its string.
    void Post(unsigned msg, WPARAM w, LPARAM l = 0, const std::string* payload = nullptr) {
        if (payload)
            PostMsg(frame, msg, w, l, std::make_unique<std::string>(*payload));
        else
            PostMsg(frame, msg, w, l);
        QCoreApplication::sendPostedEvents(frame);
    }

    // Above 16 bits, so a cut identifier would miss the channel.
    static constexpr uint32_t kChannelId = 0x40002;
    std::unique_ptr<CVantrelApp> app;
    CMainFrame* frame = nullptr;
    std::shared_ptr<ViewLog> views;
};
