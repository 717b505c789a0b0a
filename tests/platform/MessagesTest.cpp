/*
 * Checks that a sent message runs its handler before the call returns, while a posted one waits
 * for the event loop and owns its record until it is delivered or dropped.
 */
#include "platform/Messages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <gtest/gtest.h>

namespace {
// Counts live instances to expose leaks. Only the int constructor adds to the count, so a copy
// would unbalance it.
struct Record {
    int value = 0;
    static inline int alive = 0;
    explicit Record(int v) : value(v) { ++alive; }
    ~Record() { --alive; }
};

class Receiver : public QObject, public MessageTarget {
public:
    std::vector<unsigned> seen;
    int lastRecord = -1;
    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QObject::event(e); }
    LPARAM OnMessage(const MsgEvent& msg) override {
        seen.push_back(msg.message());
        // A message without a record leaves lastRecord at -1.
        if (auto r = msg.payload<Record>()) lastRecord = r->value;
        return static_cast<LPARAM>(msg.wParam() + msg.lParam());
    }
};
}  // namespace

TEST(Messages, DiskMessagesKeepTheirNumbers) {
    EXPECT_EQ(WM_DISK_STOP_RECORD, WM_USER + 1025);
    EXPECT_EQ(WM_DISK_RESTART_RECORD, WM_USER + 1026);
    EXPECT_EQ(WM_ALARM_ACTION, 0x400u + 1024);
}

TEST(Messages, SendRunsHandlerAtOnce) {
    Receiver r;
    EXPECT_EQ(SendMsg(&r, WM_STOP_ALARM, 2, 3), 5);
    ASSERT_EQ(r.seen.size(), 1u);
}

TEST(Messages, PostFromWorkerDeliversOwnedRecordOnUiThread) {
    Receiver r;
    QThread* worker = QThread::create([&r] {
        PostMsg(&r, WM_ALARM_ACTION, 0, 0, std::make_unique<Record>(42));
    });
    worker->start();
    worker->wait();
    delete worker;
    // The receiver belongs to the test's thread, so nothing arrives until that thread processes
    // events, even though the worker has finished.
    EXPECT_TRUE(r.seen.empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.lastRecord, 42);
    EXPECT_EQ(Record::alive, 0);
}

TEST(Messages, RecordFreedWhenTargetDiesFirst) {
    auto* r = new Receiver;
    PostMsg(r, WM_ALARM_ACTION, 0, 0, std::make_unique<Record>(7));
    EXPECT_EQ(Record::alive, 1);
    // Qt discards the events still queued for a destroyed object, and the record must go with
    // them.
    delete r;
    QCoreApplication::processEvents();
    EXPECT_EQ(Record::alive, 0);
    EXPECT_FALSE(PostMsg(nullptr, WM_STOP_ALARM));
}
