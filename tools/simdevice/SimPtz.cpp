/*
 * Keeps the movement of one simulated camera head and a log of the commands that reached it. OnCgi
 * and OnRecord bring the two wire forms into one SimPtzCommand and judge whether it stops the head
 * or moves nothing; Apply then logs it and changes the movement under the same lock that ToJson
 * takes, so a reader sees both in step.
 */
#include "SimPtz.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {
constexpr int kShortRecordSize = 2;  // channel index, operation code
constexpr int kLongRecordSize = 12;  // channel index, command, 0, 0, speed, parameter
constexpr int kCgiGotoPreset = 33;
constexpr int kCgiExtendedBase = 100;

// Little-endian, and FF FF FF FF reads as -1. The caller makes sure that four bytes exist at this
// place. Without the unsigned cast a byte such as 0x80 would fill the higher bits with ones.
int Word(const QByteArray& body, int at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t(static_cast<unsigned char>(body[at + i])) << (8 * i);
    return static_cast<int>(word);
}
}

bool IsPtzRecordStopCode(int code) {
    switch (code) {
    case 2: case 4: case 6: case 8: case 10: case 12: case 14: case 16:
    case 21: case 23: case 25: case 27: case 29: case 31: case 42: return true;
    default: return false;
    }
}

void SimPtz::OnCgi(int channel, int speed, int preset, int code) {
    const bool movesNothing = code == kCgiGotoPreset || code >= kCgiExtendedBase;
    Apply(SimPtzCommand{QStringLiteral("cgi"), channel, speed, code, preset}, code == kCgiStopCode, movesNothing);
}

bool SimPtz::OnRecord(const QByteArray& body) {
    // The length alone tells the two records apart, and checking it first keeps the reads below
    // within the body.
    if (body.size() != kShortRecordSize && body.size() != kLongRecordSize) return false;
    const int channel = static_cast<unsigned char>(body[0]);
    const int code = static_cast<unsigned char>(body[1]);
    if (body.size() == kLongRecordSize) {
        // A long record is only logged: its code may equal a stop code and still ends no movement.
        Apply(SimPtzCommand{QStringLiteral("record"), channel, Word(body, 4), code, Word(body, 8)}, false, true);
        return true;
    }
    Apply(SimPtzCommand{QStringLiteral("record"), channel, -1, code}, IsPtzRecordStopCode(code), false);
    return true;
}

void SimPtz::Apply(const SimPtzCommand& command, bool stops, bool movesNothing) {
    std::lock_guard lock(m_mutex);
    // Past 10000 entries the oldest one makes room.
    if (m_commands.size() >= kMaxCommands) m_commands.removeFirst();
    m_commands.append(command);
    if (stops) {
        m_moving = 0;
        m_movingChannel = -1;
    } else if (command.code != 0 && !movesNothing) {  // 0 names no operation
        m_moving = command.code;
        m_movingChannel = command.channel;
    }
}

QByteArray SimPtz::ToJson() const {
    std::lock_guard lock(m_mutex);
    QJsonArray commands;
    for (const SimPtzCommand& c : m_commands)
        commands.append(QJsonObject{{QStringLiteral("via"), c.via},
                                    {QStringLiteral("channel"), c.channel},
                                    {QStringLiteral("speed"), c.speed},
                                    {QStringLiteral("code"), c.code},
                                    {QStringLiteral("parameter"), c.parameter}});
    const QJsonObject state{{QStringLiteral("moving"), m_moving},
                            {QStringLiteral("channel"), m_movingChannel},
                            {QStringLiteral("commands"), commands}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

// Empties the log only; a movement under way goes on and ToJson still reports it.
void SimPtz::Clear() {
    std::lock_guard lock(m_mutex);
    m_commands.clear();
}
