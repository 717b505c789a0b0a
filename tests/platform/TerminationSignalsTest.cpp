// The requests from outside to end the run: SIGHUP (the terminal or the login session ended) and
// the application quit that the desktop's session manager sends at the session's end arrive as
// requests on the UI thread; the quit itself ends no loop, the program's own shut-down does.
#include "platform/TerminationSignals.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

TEST(TerminationSignals, SighupAndTheSessionsQuitAreRequestsToEndTheRun) {
    TerminationSignals requests;
    ASSERT_TRUE(requests.IsWatching());
    std::vector<int> signalNumbers;
    int sessionEnds = 0;
    QObject::connect(&requests, &TerminationSignals::received, [&](int number) {
        signalNumbers.push_back(number);
        QCoreApplication::exit(0);
    });
    QObject::connect(&requests, &TerminationSignals::sessionEnding, [&] {
        ++sessionEnds;
        QCoreApplication::exit(0);
    });
    QTimer watchdog;  // only a request that never arrives meets it
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(1); });

    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    watchdog.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(sessionEnds, 1);

    QTimer::singleShot(0, [] { ::kill(::getpid(), SIGHUP); });
    watchdog.start(20000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(signalNumbers, std::vector<int>{SIGHUP});
}
