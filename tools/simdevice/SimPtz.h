#pragma once
// The pan-tilt-zoom head of a simulated device: the commands it received over either wire
// (the "vb.htm" CGI or the login library's PTZ record, see docs/device-protocol.md "PTZ")
// and the movement under way. One motor: a new start replaces the movement, and any stop
// code ends every movement. Thread-safe.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <mutex>

struct SimPtzCommand {
    QString via;  // "cgi" or "record"
    int channel = -1;
    int speed = -1;  // the CGI's speed in tens; -1 for a record, which carries none
    int code = 0;
    int parameter = -1;  // the CGI's "setptzpreset"; a long record's parameter word; -1 for a short record
};

// Library record codes that stop: each start code plus 1.
bool IsPtzRecordStopCode(int code);

class SimPtz {
public:
    static constexpr int kCgiStopCode = 2;
    static constexpr int kMaxCommands = 10000;

    // Presets, patterns, area scan and cruise (operation 33 and 100 and above) move nothing.
    void OnCgi(int channel, int speed, int preset, int code);
    // body: the record's bytes; false (nothing changes) unless it is a 2-byte movement record or
    // a 12-byte record (channel, command, 0, 0, speed and parameter little-endian), which moves nothing.
    bool OnRecord(const QByteArray& body);
    // {"moving": code under way or 0, "channel": its channel or -1,
    //  "commands": [{"via", "channel", "speed", "code", "parameter"}...]}
    QByteArray ToJson() const;
    void Clear();

private:
    void Apply(const SimPtzCommand& command, bool stops, bool movesNothing);

    mutable std::mutex m_mutex;
    QList<SimPtzCommand> m_commands;
    int m_moving = 0;
    int m_movingChannel = -1;
};
