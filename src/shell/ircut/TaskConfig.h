#pragma once
// The IR-cut timetable of "TaskConfig.xml" beside the program:
//   <TimingTask><ircut enable="1" starttime="18:30" stoptime="06:00"/></TimingTask>
// Inside the window (start inclusive, stop exclusive) cameras want IR-cut mode 2, outside
// it mode 3. A stop earlier than the start means the window runs over midnight.
#include <string>

class TaskConfig {
public:
    static constexpr int kModeInside = 2;
    static constexpr int kModeOutside = 3;

    int enabled = 0;
    int startMinute = 0;  // minutes after midnight
    int stopMinute = 0;

    // Reads the first ircut element of the first TimingTask. True when TimingTask was found.
    // The timetable is only taken when both times read as "H:M" (0-23, 0-59); otherwise,
    // and for a missing or unreadable file, the record stays as it was.
    bool Load(const std::string& path);

    bool IsInside(int minuteOfDay) const;
    int WantedMode(int minuteOfDay) const { return IsInside(minuteOfDay) ? kModeInside : kModeOutside; }

    // "H:M" as minutes after midnight; false for anything else.
    static bool ParseTime(const std::string& text, int* minuteOfDay);
};
