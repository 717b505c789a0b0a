#pragma once
// A stand-in main frame for the service tests: records every private message it is posted,
// keeping the alarm records it receives.
#include "devices/TActionServer.h"
#include "platform/Messages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QObject>
#include <functional>
#include <vector>

class ServiceReceiver : public QObject, public MessageTarget {
public:
    struct Seen {
        unsigned msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Seen> messages;
    std::vector<_tagALARM_UINT> alarms;

    bool event(QEvent* e) override { return DispatchMsgEvent(this, e) || QObject::event(e); }
    LPARAM OnMessage(const MsgEvent& msg) override {
        messages.push_back({msg.message(), msg.wParam(), msg.lParam()});
        if (auto alarm = msg.payload<_tagALARM_UINT>()) alarms.push_back(*alarm);
        return 1;
    }
    int count(unsigned msg) const {
        int n = 0;
        for (const auto& m : messages) n += m.msg == msg;
        return n;
    }
};

// Delivers posted messages until the condition holds; the long deadline only keeps a broken
// build from hanging the test run.
inline bool ProcessUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(60000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
