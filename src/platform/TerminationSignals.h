#pragma once
// The requests to end the run that come from outside the program, delivered as Qt signals on the
// UI thread: SIGTERM and SIGINT (the system's shut-down, Ctrl+C), SIGHUP (the end of the terminal
// or of the login session), and the application quit that the desktop's session manager sends
// when the session ends. The signal handler itself only writes the signal's number into a pipe;
// the event loop that watches the pipe runs the shut-down, so nothing unsafe runs inside the
// handler. One object per process; the default handlers come back when it is destroyed.
#include <QtCore/QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool IsWatching() const { return m_notifier != nullptr; }

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void received(int signalNumber);
    // The session is ending (the application was asked to quit): the run ends as for a signal.
    void sessionEnding();

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
