#include "SimPtz.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {
constexpr int kRecordSize = 2;  // channel index, operation code
}

bool IsPtzRecordStopCode(int code) {
    switch (code) {
    case 2: case 4: case 6: case 8: case 10: case 12: case 14: case 16:
    case 21: case 23: case 25: case 27: case 29: case 31: case 42: return true;
    default: return false;
    }
}

void SimPtz::OnCgi(int channel, int speed, int code) {
    Apply(SimPtzCommand{QStringLiteral("cgi"), channel, speed, code}, code == kCgiStopCode);
}

bool SimPtz::OnRecord(const QByteArray& body) {
    if (body.size() != kRecordSize) return false;
    const int code = static_cast<unsigned char>(body[1]);
    Apply(SimPtzCommand{QStringLiteral("record"), static_cast<unsigned char>(body[0]), -1, code},
          IsPtzRecordStopCode(code));
    return true;
}

void SimPtz::Apply(const SimPtzCommand& command, bool stops) {
    std::lock_guard lock(m_mutex);
    if (m_commands.size() >= kMaxCommands) m_commands.removeFirst();
    m_commands.append(command);
    if (stops) {
        m_moving = 0;
        m_movingChannel = -1;
    } else if (command.code != 0) {  // 0 names no operation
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
                                    {QStringLiteral("code"), c.code}});
    const QJsonObject state{{QStringLiteral("moving"), m_moving},
                            {QStringLiteral("channel"), m_movingChannel},
                            {QStringLiteral("commands"), commands}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

void SimPtz::Clear() {
    std::lock_guard lock(m_mutex);
    m_commands.clear();
}
