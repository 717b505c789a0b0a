// The random operator's midnight: the program's clock is set to two seconds before the next
// midnight of its own day and runs over it, the frame's day with it.
#include "e2e/RandomOperatorWorld.h"

#include "common/FrameClocks.h"
#include "common/MediaFileFacts.h"
#include "common/WaitFor.h"
#include "e2e/RunningClock.h"
#include "shell/frame/CMainFrame.h"

#include <cstdlib>

namespace {

// A picture group of the simulator is 0.4 s: the new day's file begins with the picture group the
// old day's file ended in, so their drawn seconds differ by one at most, either way.
constexpr int kCutSeconds = 1;

QString Text(const QStringList& list) { return list.join(QStringLiteral(", ")); }

}  // namespace

void RandomOperatorWorld::PassMidnight() {
    // The frame's day follows the program's clock, as both follow the machine's.
    frame->SetDateSource(&ClockDay);
    const QDate day = ClockDay();
    const QStringList before = Look().growing;
    SetRunningClock(day, 23, 59, 58);
    ASSERT_TRUE(WaitFor([&] { return ClockDay() != day; }, 10000)) << "the program's clock did not pass midnight";
    if (before.size() != 1) return;  // nothing recorded: the look after the step tells whether anything should

    const QString newDay = QStringLiteral("/") + ClockDay().toString(QStringLiteral("yyyy_MM_dd")) + QStringLiteral("/");
    QStringList after;
    const bool cut = WaitFor([&] {
        after = Look().growing;
        return after.size() == 1 && after.front() != before.front();
    }, 20000);
    ASSERT_TRUE(cut) << "the recording in " << before.front().toStdString()
                     << " did not go on into a new file after midnight; growing: " << Text(after).toStdString();
    EXPECT_TRUE(after.front().contains(newDay)) << after.front().toStdString() << " is not in the new day's folder " << newDay.toStdString();

    const MediaFileFacts ended = ReadMediaFile(before.front());
    EXPECT_TRUE(ended.opened && ended.videoPackets > 0) << "the day's file " << before.front().toStdString() << " is not whole";
    const FileFrameClocks endedClocks = ReadFrameClocks(before.front());
    const FileFrameClocks goingClocks = ReadFrameClocks(after.front());
    ASSERT_GT(endedClocks.readable, 0) << "no drawn clock readable in " << before.front().toStdString();
    ASSERT_GT(goingClocks.readable, 0) << "no drawn clock readable in " << after.front().toStdString();
    const int gap = goingClocks.firstSecond - endedClocks.lastSecond;
    EXPECT_LE(std::abs(gap), kCutSeconds) << "across midnight the device's clock goes from " << endedClocks.lastSecond
                                               << " s (the end of " << before.front().toStdString() << ") to "
                                               << goingClocks.firstSecond << " s (the start of "
                                               << after.front().toStdString() << ")";
}
