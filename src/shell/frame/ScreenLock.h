#pragma once
// Input watched across the whole program (an application event filter): the screen lock and
// the Esc key of the full-screen grid. With the auto-lock switch on, the screen locks after
// the configured minutes without a key press, click or mouse movement: the lock flag is set and
// the main window disabled. While locked, Space or a click on one of the program's windows (its
// title bar where the window system reports one) opens the unlock dialog; the right password
// unlocks. Nothing else the operator does acts while locked: keys, clicks and wheel turns end
// here, unless they are aimed at the open unlock dialog, so neither a shortcut nor a window left
// open when the lock came can be used. Unlocked, Esc leaves the grid's full-screen mode and
// every event goes on to its window as before.
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <functional>

class CMainFrame;

// Whether the screen is locked now (the application's lock flag).
bool IsScreenLocked();
// Closes the open pop-ups (menus, the list of a combo box), innermost first: a pop-up keeps the
// keyboard and the mouse to itself while it is open.
void CloseOpenPopups();

class ScreenLock : public QObject, public MainFrameEvents {
    Q_OBJECT
public:
    struct AutoLockSetting {
        bool enabled = false;
        int minutes = 0;
    };
    struct Options {
        std::function<qint64()> clockMs;                  // null: a steady clock
        std::function<AutoLockSetting()> setting;         // null: the local settings
        std::function<int()> runUnlockDialog;             // null: the login dialog in unlock mode
        int checkPeriodMs = 1000;
    };

    explicit ScreenLock(CMainFrame* frame);
    ScreenLock(CMainFrame* frame, Options options);
    ~ScreenLock() override;
    // Tests replace the clock, the setting or the dialog of the frame's own part; the idle
    // time starts again.
    void SetOptions(Options options);

    bool IsLocked() const;
    // Closes the open pop-ups first: one left open would take the Space and the click meant for
    // the unlock, and the lock could never be lifted.
    void Lock();
    // The run is ending (a signal, the session's end): the lock no longer turns closes away.
    void LetTheRunEnd() { m_runEnding = true; }
    // Runs the unlock dialog unless one is open; true when it unlocked.
    bool TryUnlock();
    // Locks when the idle time has reached the setting.
    void CheckIdle();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the unlock road for a key or button press; true when the event must end here.
    bool FilterWhileLocked(QObject* watched, QEvent* event);

    CMainFrame* m_frame;
    Options m_options;
    qint64 m_lastInputMs = 0;
    bool m_runEnding = false;
    QTimer m_idleTimer;
};
