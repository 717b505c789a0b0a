/*
 * One mutex guards the list, and Append, ToJson and Clear each hold it for their whole run, so a
 * reader gets one consistent snapshot while other threads append.
 */
#include "SimRequestLog.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

void SimRequestLog::Append(const SimRequest& request) {
    std::lock_guard lock(m_mutex);
    // Drops the oldest entry first, so the list stays at 10000 after the append.
    if (m_entries.size() >= kMaxEntries) m_entries.removeFirst();
    m_entries.append(request);
}

QByteArray SimRequestLog::ToJson() const {
    std::lock_guard lock(m_mutex);
    QJsonArray list;
    for (const SimRequest& entry : m_entries) {
        QJsonArray headers;
        // Pairs in an array, since a JSON object would merge repeated header names.
        for (const auto& [name, value] : entry.headers)
            headers.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
        list.append(QJsonObject{{QStringLiteral("request"), QString::fromLatin1(entry.requestLine)},
                                {QStringLiteral("headers"), headers},
                                {QStringLiteral("authorized"), entry.authorized},
                                {QStringLiteral("status"), entry.status}});
    }
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void SimRequestLog::Clear() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}
