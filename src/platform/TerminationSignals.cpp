#include "platform/TerminationSignals.h"

#include "platform/Trace.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_pipe[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = savedErrno;
}

void setHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    for (int signalNumber : kSignals) setHandler(signalNumber, onSignal);
    // The session manager's "die" reaches the program as a quit of the application object. Left
    // to Qt, it asks every window to close: the exit question would wait for an operator who is
    // logging out, and a locked screen would refuse.
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

bool TerminationSignals::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
    VTRACE("the session asks the program to quit: shutting down");
    emit sessionEnding();
    return true;
}

TerminationSignals::~TerminationSignals() {
    if (!m_notifier) return;
    for (int signalNumber : kSignals) setHandler(signalNumber, SIG_DFL);
    delete m_notifier;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void TerminationSignals::readPipe() {
    char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        VTRACE("signal %d: shutting down", int(byte));
        emit received(int(byte));
    }
}
