#pragma once
// SIGTERM and SIGINT (the desktop's logout, the system's shut-down, Ctrl+C) delivered as a Qt
// signal on the UI thread. The handler itself only writes the signal's number into a pipe; the
// event loop that watches the pipe runs the shut-down, so nothing unsafe runs inside the handler.
// One object per process; the default handlers come back when it is destroyed.
#include <QtCore/QObject>

class QSocketNotifier;

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up.
    bool IsWatching() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};
