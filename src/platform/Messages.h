#pragma once
// Private window messages. A window's message numbers are part of its interface
// and keep their values; workers post them, the UI thread handles them.
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <any>
#include <cstdint>
#include <memory>

constexpr unsigned WM_USER = 0x0400;

constexpr unsigned WM_CHECKLIST_CHECK_CHANGED = WM_USER + 300;
constexpr unsigned WM_RECSEARCH_BEGIN = WM_USER + 303;
constexpr unsigned WM_RECSEARCH_END = WM_USER + 304;
constexpr unsigned WM_RECORD_TIME_PICKED = WM_USER + 400;
constexpr unsigned WM_CALENDAR_DATE_CHANGED = WM_USER + 900;
constexpr unsigned WM_TRAY_NOTIFY = WM_USER + 1001;
constexpr unsigned WM_TREE_ITEM_DROPPED = WM_USER + 1002;
constexpr unsigned WM_MAPPIN_MOVED = WM_USER + 1004;
constexpr unsigned WM_CHANGE_LAYOUT = WM_USER + 1007;
constexpr unsigned WM_RESTORE_LAYOUT = WM_USER + 1008;
constexpr unsigned WM_ICONCELL_CLICKED = WM_USER + 1011;
constexpr unsigned WM_RELOAD_MAP_TREE = WM_USER + 1012;
constexpr unsigned WM_ALARM_ACTION = WM_USER + 1024;
// wParam 1: no record disk has room; stop all local recording and raise the disk alarm.
constexpr unsigned WM_DISK_STOP_RECORD = WM_USER + 1025;
// The record disk was switched; close every recording file and go on in a new one.
constexpr unsigned WM_DISK_RESTART_RECORD = WM_USER + 1026;
// A record disk's folder is missing or its disk not mounted (wParam: the letter): it takes no
// recordings until it is back.
constexpr unsigned WM_DISK_ABSENT = WM_USER + 1210;
constexpr unsigned WM_PLAY_IN_SELECTED_WINDOW = WM_USER + 1029;
constexpr unsigned WM_TOGGLE_TALK = WM_USER + 1033;
constexpr unsigned WM_TOGGLE_SOUND = WM_USER + 1034;
constexpr unsigned WM_STOP_ALARM = WM_USER + 1035;
constexpr unsigned WM_PING_RESULT = WM_USER + 1043;
constexpr unsigned WM_DEV_LINK_OK = WM_USER + 1050;
constexpr unsigned WM_DEV_LINK_CONNECTING = WM_USER + 1051;
constexpr unsigned WM_DEV_LINK_RECONNECT = WM_USER + 1052;
constexpr unsigned WM_DEV_LINK_FAILED = WM_USER + 1053;
constexpr unsigned WM_DEV_RECORD_BEGIN = WM_USER + 1057;
// A record file could not be written: that recording has ended (the payload names the file).
constexpr unsigned WM_DEV_RECORD_WRITE_ERROR = WM_USER + 1058;
constexpr unsigned WM_DEV_RECORD_PACKET_FINISH = WM_USER + 1060;
constexpr unsigned WM_DEV_RECORD_BEGIN_ANOTHER = WM_USER + 1061;
constexpr unsigned WM_DEV_RECORD_WRITE_ERROR_ANOTHER = WM_USER + 1062;
constexpr unsigned WM_DEV_RECORD_PACKET_FINISH_ANOTHER = WM_USER + 1064;
constexpr unsigned WM_DEV_MOTION_DETECT = WM_USER + 1065;
constexpr unsigned WM_DEV_EVENT_201 = WM_USER + 1066;
constexpr unsigned WM_DEV_VIDEO_LOST = WM_USER + 1067;
constexpr unsigned WM_DEV_ALARM_INPUT = WM_USER + 1068;
constexpr unsigned WM_DEV_SHOT_FINISHED = WM_USER + 1069;
constexpr unsigned WM_DEV_EVENT_301 = WM_USER + 1070;
constexpr unsigned WM_NETSEARCH_REPLY = WM_USER + 1094;
constexpr unsigned WM_IRCUT_REFRESH = WM_USER + 1099;
constexpr unsigned WM_FRAME_READY = WM_USER + 1100;
// The extended PTZ panel's back button asks its PTZ panel for the simple form.
constexpr unsigned WM_PTZ_SIMPLE_PANEL = WM_USER + 1101;
// The video colour dialog to itself: read the four values, and send them.
constexpr unsigned WM_LOAD_VIDEO_COLOR = WM_USER + 1005;
constexpr unsigned WM_APPLY_VIDEO_COLOR = WM_USER + 1006;
constexpr unsigned WM_RECORD_STREAM_CHANGED = WM_USER + 1201;
constexpr unsigned WM_SLIDER_POS_CHANGING = WM_USER + 9425;
constexpr unsigned WM_SLIDER_POS_CHANGED = WM_USER + 9426;

// The registered shell message "TaskbarCreated" has no counterpart on most Linux desktops;
// it keeps a fixed private number so a window can still switch on it.
constexpr unsigned WM_TASKBAR_CREATED = WM_USER + 0x7F00;

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

// One private message: the number, the two values, and optionally an owned payload
// (the heap record of a posted message). The receiver takes the payload; when the
// target is gone the event is dropped and the payload freed with it.
class MsgEvent : public QEvent {
public:
    static QEvent::Type eventType();

    MsgEvent(unsigned msg, WPARAM wParam, LPARAM lParam, std::any payload = {});

    unsigned message() const { return m_msg; }
    WPARAM wParam() const { return m_wParam; }
    LPARAM lParam() const { return m_lParam; }

    // The payload, when it holds a T (std::unique_ptr<T> payloads are stored as shared_ptr).
    template <class T> std::shared_ptr<T> payload() const {
        if (auto p = std::any_cast<std::shared_ptr<T>>(&m_payload)) return *p;
        return nullptr;
    }
    bool hasPayload() const { return m_payload.has_value(); }

private:
    unsigned m_msg;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::any m_payload;
};

// A window that takes private messages overrides this one handler and switches on the number.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual LPARAM OnMessage(const MsgEvent& msg) = 0;
};

// Posts a message to the target's thread; safe from any thread. False when the target is null.
bool PostMsg(QObject* target, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

bool PostMsgAny(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam, std::any payload);

// Posts with a heap record that the receiver owns.
template <class T>
bool PostMsg(QObject* target, unsigned msg, WPARAM wParam, LPARAM lParam, std::unique_ptr<T> record) {
    return PostMsgAny(target, msg, wParam, lParam, std::shared_ptr<T>(std::move(record)));
}

// Runs the target's handler at once; UI thread only. Returns the handler's result (0 when none).
LPARAM SendMsg(QObject* target, unsigned msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Dispatches a MsgEvent to a QObject that is also a MessageTarget. Call it from event().
// Returns true when the event was a private message.
bool DispatchMsgEvent(QObject* receiver, QEvent* e);
