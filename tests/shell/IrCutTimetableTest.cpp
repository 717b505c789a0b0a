// The IR-cut timetable: reading TaskConfig.xml, the window (also over midnight), the timer's
// start-and-repeat rule and the camera answer parser.
#include "common/TempDir.h"
#include "shell/ircut/IrCutCamera.h"
#include "shell/ircut/IrCutTimetable.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

namespace {

// Writes the text byte for byte and returns the path in the std::string form that Load takes. The
// local QFile is destroyed on return, which flushes and closes it, so the caller always reads a
// complete file. A failed open is only an EXPECT because gtest's ASSERT macros cannot be used in a
// function that returns a value.
std::string WriteTaskConfig(const TempDir& dir, const QByteArray& text) {
    QFile file(dir.file("TaskConfig.xml"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return dir.file("TaskConfig.xml").toStdString();
}

// Minutes since midnight, the unit of startMinute and stopMinute: 18:30 is 1110 and 6:00 is 360.
int Minute(int hour, int minute) { return hour * 60 + minute; }

TEST(TaskConfigTest, ReadsTheFirstIrcutOfTheFirstTimingTask) {
    struct Case {
        const char* xml;
        bool found;
        int enabled, start, stop;
    };
    // found reports the TimingTask root, not the ircut element, so an empty TimingTask still gives
    // true. One unreadable time clears enabled and both times together. A missing enable attribute
    // reads as 0 but keeps its times, and enable 7 is kept as the number 7.
    const Case cases[] = {
        {"<TimingTask><ircut enable=\"1\" starttime=\"18:30\" stoptime=\"6:00\"/></TimingTask>", true, 1,
         Minute(18, 30), Minute(6, 0)},
        {"<TimingTask><other/><ircut enable=\"7\" starttime=\"0:0\" stoptime=\"23:59\"/>"
         "<ircut enable=\"0\" starttime=\"1:00\" stoptime=\"2:00\"/></TimingTask>", true, 7, 0, Minute(23, 59)},
        {"<TimingTask><ircut starttime=\"18:00\" stoptime=\"23:00\"/></TimingTask>", true, 0, Minute(18, 0),
         Minute(23, 0)},
        // Left off: an empty or unreadable time, no ircut, no TimingTask, not XML at all.
        {"<TimingTask><ircut enable=\"1\" starttime=\"18:00\" stoptime=\"\"/></TimingTask>", true, 0, 0, 0},
        {"<TimingTask><ircut enable=\"1\" starttime=\"24:00\" stoptime=\"06:00\"/></TimingTask>", true, 0, 0, 0},
        {"<TimingTask><ircut enable=\"1\" starttime=\"18h\" stoptime=\"06:00\"/></TimingTask>", true, 0, 0, 0},
        {"<TimingTask><ircut enable=\"1\" starttime=\"18:00:00\" stoptime=\"06:00\"/></TimingTask>", true, 0, 0, 0},
        {"<TimingTask/>", true, 0, 0, 0},
        {"<Other><ircut enable=\"1\" starttime=\"18:00\" stoptime=\"06:00\"/></Other>", false, 0, 0, 0},
        {"not xml", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // A fresh config for each row, so the zeros expected of a refused text cannot be mixed up
        // with values from the row before.
        TaskConfig config;
        EXPECT_EQ(config.Load(WriteTaskConfig(dir, c.xml)), c.found) << c.xml;
        EXPECT_EQ(config.enabled, c.enabled) << c.xml;
        EXPECT_EQ(config.startMinute, c.start) << c.xml;
        EXPECT_EQ(config.stopMinute, c.stop) << c.xml;
    }
    TaskConfig missing;
    EXPECT_FALSE(missing.Load("/nonexistent/TaskConfig.xml"));
}

TEST(TaskConfigTest, WantedModeAtTheWindowEdges) {
    struct Case {
        int start, stop, now, mode;
    };
    // Mode 2 is wanted inside the window and 3 outside it; the start minute belongs to the window,
    // the stop minute does not. With 18:30 to 6:00 the start (1110) is above the stop (360), so
    // 1439 and 0 are both inside and 360 is out again.
    const Case cases[] = {
        {Minute(18, 0), Minute(23, 0), Minute(17, 59), 3}, {Minute(18, 0), Minute(23, 0), Minute(18, 0), 2},
        {Minute(18, 0), Minute(23, 0), Minute(22, 59), 2}, {Minute(18, 0), Minute(23, 0), Minute(23, 0), 3},
        // A night window over midnight.
        {Minute(18, 30), Minute(6, 0), Minute(18, 29), 3}, {Minute(18, 30), Minute(6, 0), Minute(18, 30), 2},
        {Minute(18, 30), Minute(6, 0), Minute(23, 59), 2}, {Minute(18, 30), Minute(6, 0), Minute(0, 0), 2},
        {Minute(18, 30), Minute(6, 0), Minute(5, 59), 2},  {Minute(18, 30), Minute(6, 0), Minute(6, 0), 3},
        {Minute(18, 30), Minute(6, 0), Minute(12, 0), 3},
        // Equal times make no window.
        {Minute(8, 0), Minute(8, 0), Minute(8, 0), 3},
    };
    for (const Case& c : cases) {
        TaskConfig config;
        config.startMinute = c.start;
        config.stopMinute = c.stop;
        EXPECT_EQ(config.WantedMode(c.now), c.mode) << c.start << "-" << c.stop << " at " << c.now;
    }
}

// Runs the timetable without a camera or a real clock: the test sets tick and time, and each start
// is noted in starts instead of running a worker.
class IrCutTimetableTest : public ::testing::Test {
protected:
    IrCutTimetableTest()
        : timetable(IrCutClock{[this] { return tick; }, [this] { return time; }},
                    [this](int mode) {
                        starts.push_back(mode);
                        // The value IrCutTask::StartIRcutTask gives when its worker has started.
                        return 1;
                    }) {
        TaskConfig config;
        config.enabled = 1;
        config.startMinute = Minute(18, 30);
        config.stopMinute = Minute(6, 0);
        timetable.SetTaskConfig(config);
    }
    // Moves the two clocks separately: time decides whether the window is open, tick decides when
    // a repeat is due.
    void TickAt(int hour, int minute, qint64 advanceMs = 30000) {
        tick += advanceMs;
        time = QTime(hour, minute);
        timetable.OnTimer();
    }

    qint64 tick = 1000000;
    QTime time;
    std::vector<int> starts;
    // Declared last because its callbacks read the members above through this; it is also
    // destroyed before them.
    IrCutTimetable timetable;
};

TEST_F(IrCutTimetableTest, StartsOnceOnEachCrossingThenEveryFiveMinutes) {
    TickAt(18, 29);
    TickAt(18, 29);
    EXPECT_EQ(starts, (std::vector<int>{3}));
    TickAt(18, 30);  // into the window
    EXPECT_EQ(starts, (std::vector<int>{3, 2}));
    // Ten ticks of 30,000 ms since the start at 18:30 make exactly 300,000; the next tick adds 1
    // ms and triggers the repeat.
    for (int i = 0; i < 10; ++i) TickAt(18, 31);  // 300,000 ms exactly: not yet
    EXPECT_EQ(starts, (std::vector<int>{3, 2}));
    TickAt(18, 36, 1);
    EXPECT_EQ(starts, (std::vector<int>{3, 2, 2}));
    TickAt(0, 10);  // still inside after midnight
    TickAt(6, 0);   // out again
    EXPECT_EQ(starts, (std::vector<int>{3, 2, 2, 3}));
}

TEST_F(IrCutTimetableTest, DisabledTimetableDoesNothing) {
    TaskConfig off = timetable.Config();
    // A copy of the running config, so the window stays and only enabled differs. With it on,
    // 19:00 and 7:00 would start modes 2 and 3.
    off.enabled = 0;
    timetable.SetTaskConfig(off);
    TickAt(19, 0);
    TickAt(7, 0);
    EXPECT_TRUE(starts.empty());
}

TEST(IrCutCameraTest, ParsesTheModeBetweenKeyAndBreak) {
    struct Case {
        const char* body;
        int mode;  // 99: left unchanged
    };
    // The first key wins, its case matters, and the value needs a closing break. Spaces around the
    // number are accepted and an empty value gives 0.
    const Case cases[] = {
        {"ircutmode=3<br>", 3},
        {"name=cam<br>ircutmode=2<br>ircutmode=3<br>", 2},
        {"ircutmode=<br>", 0},
        {"ircutmode= 7 <br>", 7},
        {"ircutmode=123456789012<br>", 99},  // 12 characters: not read
        {"ircutmode=3", 99},
        {"IRCUTMODE=3<br>", 99},
        {"", 99},
    };
    for (const Case& c : cases) {
        // Starts at 99 so that an output left alone can be told from the 0 of an empty value.
        int mode = 99;
        IrCutCamera::ParseIrCutMode(c.body, &mode);
        EXPECT_EQ(mode, c.mode) << c.body;
    }
}

}  // namespace
