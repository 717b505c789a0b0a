#pragma once
// A configuration database holding a small installation, the device registry start-up makes,
// and a preview grid double that records what the trees send it.
#include "devices/CChannel.h"
#include "devices/DeviceDbFixture.h"
#include "devices/TDeviceCache.h"
#include "foundation/MyMessageBox.h"
#include "foundation/TGlobal.h"
#include "platform/Messages.h"
#include "trees/IVideoGrid.h"
#include "trees/TBaseTree.h"
#include "trees/TreeHooks.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <map>
#include <ostream>
#include <memory>
#include <vector>

// Readable failures for texts and lists of texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

struct ReceivedMsg {
    unsigned msg;
    WPARAM wParam;
    LPARAM lParam;
};

class FakePreviewWnd : public IPreviewWnd {
public:
    CIDevice* channel = nullptr;
    int stops = 0, plays = 0, titles = 0, detaches = 0;
    CIDevice* CurrentChannel() override { return channel; }
    int PlayChannel(CIDevice* c) override {
        ++plays;
        channel = c;
        return 1;
    }
    void StopPlay() override { ++stops; channel = nullptr; }
    void DetachChannel() override { ++detaches; channel = nullptr; }
    void UpdateTitle() override { ++titles; }
};

// A channel whose streams open without a device: the stream owner opens, shares, reopens and
// closes them as real ones, and each open is counted. The handles are far from any the stream
// library hands out, so closing one stops nothing real.
class OfflineStreamChannel : public CChannel {
public:
    explicit OfflineStreamChannel(const DeviceRecord& record) : CChannel(record) {}
    intptr_t ConnectDevice(int, uint32_t, int*) override { return kFirstHandle + ++opens; }
    // Opens the view's stream with no window, as a channel shown nowhere yet connected.
    void HoldViewStream() { StartLiveView(nullptr, nullptr); }
    int opens = 0;

private:
    static constexpr intptr_t kFirstHandle = 0x7f000000;
};

// Stands where the preview grid will be: a window that takes the trees' messages.
class FakeGrid : public QWidget, public IVideoGrid, public MessageTarget {
public:
    explicit FakeGrid(QWidget* parent = nullptr) : QWidget(parent) {}
    QWidget* GridWindow() override { return this; }
    int HitTest(const QPoint&) override { return hitIndex; }
    void SelectWnd(int index) override { selected = index; }
    void ChangeLayout(int count, int variant) override { layouts.push_back({count, variant}); }
    void StopAll() override { ++stopAlls; }
    IPreviewWnd* GetWnd(int index) override {
        auto it = windows.find(index);
        return it == windows.end() ? nullptr : &it->second;
    }
    LPARAM OnMessage(const MsgEvent& msg) override {
        received.push_back({msg.message(), msg.wParam(), msg.lParam()});
        return 0;
    }
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QWidget::event(e); }

    int hitIndex = 0;
    int selected = -1;
    int stopAlls = 0;
    std::vector<std::pair<int, int>> layouts;
    std::map<int, FakePreviewWnd> windows;
    std::vector<ReceivedMsg> received;
};

// Runs the posted messages.
inline void DeliverPosted() { QCoreApplication::sendPostedEvents(); }

inline void SendMouse(QWidget* target, QEvent::Type type, const QPoint& pos, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
    QMouseEvent event(type, QPointF(pos), QPointF(target->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A database with the registry and the hooks of the trees; every test starts as the
// administrator (level 1, every right) in live view.
class TreeDbTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // The registry as start-up leaves it for the trees (published, and empty unless start-up
        // fills it): the trees are tested against what the program gives them.
        m_cache = CreateDeviceRegistry();
        SetUser(1, 1, 0x7FFF);
        GetTreeHooks().previewMode = [this] { return previewMode; };
        MyMessageBox::SetAnswerFunction([this](const QString& message, const QString&, unsigned) {
            boxes.append(message);
            return boxAnswer;
        });
        m_tick = 1000;
        TBaseTree::SetTickSource([this] { return m_tick += 20; });
    }
    void TearDown() override {
        TBaseTree::SetTickSource({});
        MyMessageBox::SetAnswerFunction({});
        SetTreeVideoGrid(nullptr);
        ResetTreeHooks();
        SetGlobalDeviceCache(nullptr);
        m_cache.reset();
        DbTest::TearDown();
    }
    void SetUser(int userId, int level, unsigned rights) {
        GetTreeHooks().loggedInUser = [=] { return TreeUser{userId, level, rights}; };
    }

    int previewMode = PREVIEW_MODE_LIVE;
    int boxAnswer = IDOK;
    QStringList boxes;
    std::unique_ptr<TDeviceCache> m_cache;
    uint32_t m_tick = 0;
};
