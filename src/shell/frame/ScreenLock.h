#pragma once
// Input watched across the whole program (an application event filter): the screen lock and
// the Esc key of the full-screen grid. With the auto-lock switch on, the screen locks after
// the configured minutes without a key press, click or mouse movement: the lock flag is set and
// the main window disabled. While locked, Space or a click on the main window (its title bar
// where the window system reports one) opens the unlock dialog; the right password unlocks.
// Esc leaves the grid's full-screen mode. Every event goes on to its window as before.
#include "shell/frame/MainFrameEvents.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <functional>

class CMainFrame;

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
    void Lock();
    // Runs the unlock dialog unless one is open; true when it unlocked.
    bool TryUnlock();
    // Locks when the idle time has reached the setting.
    void CheckIdle();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool IsFrameWindow(QObject* watched) const;

    CMainFrame* m_frame;
    Options m_options;
    qint64 m_lastInputMs = 0;
    QTimer m_idleTimer;
};
