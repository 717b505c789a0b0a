/*
 * Reads the IR-cut window from the XML file and answers whether a minute of the day lies inside
 * it. Load parses into locals and changes the record only when both times are valid.
 */
#include "shell/ircut/TaskConfig.h"

#include "foundation/XmlDoc.h"
#include "platform/AtomicFile.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>
#include <cstdlib>

bool TaskConfig::Load(const std::string& path) {
    TXmlDoc doc;
    if (!doc.LoadFile(path) || !doc.IsWellFormed()) {
        // A cut or damaged file is kept for the operator; the timetable stays off.
        const QString file = QFile::decodeName(QByteArray::fromStdString(path));
        // Only an existing file is set aside; a missing one just returns false.
        if (QFileInfo(file).isFile()) SetAsideUnreadableFile(file, QString::fromStdString(doc.GetResult()));
        return false;
    }
    if (!doc.FindElement("TimingTask")) return false;
    doc.EnterElement();
    if (doc.FindElement("ircut")) {
        const int enable = std::atoi(doc.GetAttribute("enable").c_str());
        int start = 0;
        int stop = 0;
        if (ParseTime(doc.GetAttribute("starttime"), &start) && ParseTime(doc.GetAttribute("stoptime"), &stop)) {
            enabled = enable;
            startMinute = start;
            stopMinute = stop;
        }
    }
    doc.LeaveElement();
    return true;
}

bool TaskConfig::IsInside(int minuteOfDay) const {
    // With 08:00 to 17:00, that is 480 to 1020, minute 480 is inside and 1020 is already outside.
    if (startMinute < stopMinute) return startMinute <= minuteOfDay && minuteOfDay < stopMinute;
    // A night window such as 18:30 to 06:00 runs over midnight; equal times make no window.
    if (startMinute > stopMinute) return minuteOfDay >= startMinute || minuteOfDay < stopMinute;
    return false;
}

bool TaskConfig::ParseTime(const std::string& text, int* minuteOfDay) {
    int hour = -1;
    int minute = -1;
    char rest = 0;
    // The trailing %c catches leftovers: "18:30" converts two items and gives 1110, while "18:30x"
    // converts three and is refused.
    if (std::sscanf(text.c_str(), "%d:%d%c", &hour, &minute, &rest) != 2) return false;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    *minuteOfDay = hour * 60 + minute;
    return true;
}
