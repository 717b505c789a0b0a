/*
 * Carries numbered messages to a QObject by two routes: posting queues a heap event that
 * DispatchMsgEvent later hands to the target's handler, while SendMsg calls OnMessage directly and
 * returns its result.
 */
#include "platform/Messages.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

QEvent::Type MsgEvent::eventType() {
    // Registered once, on first use: a second registration would give another type, and
    // DispatchMsgEvent would no longer know the events.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

MsgEvent::MsgEvent(unsigned msg, WPARAM wParam, LPARAM lParam, std::any payload)
    : QEvent(eventType()), m_msg(msg), m_wParam(wParam), m_lParam(lParam), m_payload(std::move(payload)) {}

bool PostMsgAny(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam, std::any payload) {
    if (!target) return false;
    QCoreApplication::postEvent(target, new MsgEvent(msg, wParam, lParam, std::move(payload)));
    return true;
}

bool PostMsg(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam) {
    return PostMsgAny(target, msg, wParam, lParam, {});
}

LPARAM SendMsg(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam) {
    auto* handler = dynamic_cast<MessageTarget*>(target);
    if (!handler) return 0;
    Q_ASSERT(QThread::currentThread() == target->thread());
    MsgEvent event(msg, wParam, lParam);
    return handler->OnMessage(event);
}

bool DispatchMsgEvent(QObject* receiver, QEvent* e) {
    if (e->type() != MsgEvent::eventType()) return false;
    if (auto* handler = dynamic_cast<MessageTarget*>(receiver))
        handler->OnMessage(*static_cast<MsgEvent*>(e));
    // Also true for a receiver that is no MessageTarget: the event counts as handled, and a
    // handler's result is dropped.
    return true;
}
