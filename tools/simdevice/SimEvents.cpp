/*
 * Feeds event connections with text records and steers them through control requests. An
 * authorized Serve call lasts as long as its connection: it registers a Client, then takes turns
 * between NextBytes, which waits on m_wake under m_lock, and mg_write, which runs without the
 * lock. Control requests change the alarm map, the flood or the clients' queues under that same
 * lock and wake the waiting connections. An empty result from NextBytes tells Serve to end.
 */
#include "SimEvents.h"

#include <civetweb.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <chrono>

namespace {

const char* const kKinds[] = {"motion", "event201", "videolost", "alarmin", "event301"};

bool IsKnownKind(const QByteArray& kind) {
    for (const char* known : kKinds)
        if (kind == known) return true;
    return false;
}

// Longest raw text a test may send in one control request.
constexpr size_t kMaxRawBytes = 8192;

// The capacity includes the ending NUL, so by default a value may have 63 bytes; a longer or
// missing one comes back empty and is then handled like an absent one.
QByteArray ControlValue(const QByteArray& query, const char* name, size_t capacity = 64) {
    QByteArray value(static_cast<qsizetype>(capacity), '\0');
    const int length = mg_get_var(query.constData(), static_cast<size_t>(query.size()), name, value.data(), capacity);
    return length < 0 ? QByteArray() : value.left(length);
}

QByteArray PlainAnswer(int status, const QByteArray& contentType, const QByteArray& body) {
    return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Bad Request") +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray AlarmLine(int channel, const QByteArray& kind, bool on) {
    return "alarm ch=" + QByteArray::number(channel) + " kind=" + kind + " on=" + (on ? "1" : "0") + "\n";
}

// A name travels as one token: no spaces or control bytes, at most 63 bytes.
QByteArray NameToken(const QString& name) {
    // The cut may split a multi-byte character, but the loop below turns each non-ASCII byte into
    // an underscore, so no broken UTF-8 is left.
    QByteArray token = name.toUtf8().left(63);
    for (char& c : token)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '_';
    return token.isEmpty() ? QByteArray("device") : token;
}

}  // namespace

SimEvents::SimEvents(const QString& deviceName, int channelCount)
    : m_name(NameToken(deviceName)), m_channelCount(channelCount) {}

void SimEvents::Serve(mg_connection* connection, bool authorized) {
    if (!authorized) {
        {
            std::lock_guard lock(m_lock);
            ++m_refused;
        }
        const QByteArray refusal = "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"" + m_name +
                                   "\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        mg_write(connection, refusal.constData(), static_cast<size_t>(refusal.size()));
        return;
    }
    // Lives on this call's stack while m_clients holds a pointer to it, so it must leave the list
    // before the function returns.
    Client client;
    QByteArray first = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nCache-Control: no-cache\r\n"
                       "Connection: close\r\n\r\n";
    {
        // The greeting is built and the client registered under one lock, so an alarm raised
        // meanwhile is either in the greeting or in the queue, and is neither lost nor sent twice.
        std::lock_guard lock(m_lock);
        if (m_stopping) return;
        first += Greeting();
        m_clients.push_back(&client);
        ++m_accepted;
    }
    QByteArray bytes = first;
    // The write may block on a slow client, so it runs without m_lock; a result of 0 or less means
    // the client is gone.
    while (!bytes.isEmpty() && mg_write(connection, bytes.constData(), static_cast<size_t>(bytes.size())) > 0)
        bytes = NextBytes(client);
    std::lock_guard lock(m_lock);
    m_clients.remove(&client);
}

// The greeting and the alarms that are on now, so a client that connects again learns them.
QByteArray SimEvents::Greeting() const {
    QByteArray bytes = "hello name=" + m_name + " channels=" + QByteArray::number(m_channelCount) + "\n";
    // A cleared alarm stays in the map as false, so the value has to be checked, not just the key.
    for (const auto& [key, on] : m_active)
        if (on) bytes += AlarmLine(key.first, key.second, true);
    return bytes;
}

QByteArray SimEvents::NextBytes(Client& client) {
    std::unique_lock lock(m_lock);
    if (m_flood.active && !m_stopping && !client.dropped) {
        QByteArray bytes;
        // Queued alarms and raw bytes go out ahead of the flood's records, so a flood does not
        // hide them.
        while (!client.pending.empty()) {
            bytes += client.pending.front();
            client.pending.pop_front();
        }
        return bytes + FloodBytes(client, lock);
    }
    m_wake.wait_for(lock, std::chrono::milliseconds(kPingIntervalMs),
                    [&] { return m_stopping || client.dropped || !client.pending.empty(); });
    // The order matters: a drop or a stop wins over bytes still queued, and an empty queue here
    // can only mean that the interval ran out.
    if (m_stopping || client.dropped) return {};
    if (client.pending.empty()) return "ping\n";
    QByteArray bytes;
    while (!client.pending.empty()) {
        bytes += client.pending.front();
        client.pending.pop_front();
    }
    return bytes;
}

QByteArray SimEvents::FloodBytes(Client& client, std::unique_lock<std::mutex>& lock) {
    // Enough records per write that a fast client is fed at TCP's pace, few enough that a stop
    // or a drop is heard soon.
    constexpr int kMostPerWrite = 256;
    // FloodControl raises the generation before a flood can be active and a new client starts at
    // 0, so each client begins each flood with its own clock at zero and its own record 0.
    if (client.floodGeneration != m_floodGeneration) {
        client.floodGeneration = m_floodGeneration;
        client.floodStart = std::chrono::steady_clock::now();
        client.floodSent = 0;
    }
    const auto elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - client.floodStart)
            .count();
    };
    int due = m_flood.Due(elapsed(), client.floodSent, kMostPerWrite);
    while (due == 0) {
        const int generation = m_floodGeneration;
        // The wait gives up the lock, so the flood may be replaced meanwhile; the generation taken
        // before it shows that. A ping is returned then because empty bytes would end the
        // connection; the next NextBytes call sees the new state.
        m_wake.wait_for(lock, std::chrono::milliseconds(5));
        if (m_stopping || client.dropped || generation != m_floodGeneration || !m_flood.active) return "ping\n";
        due = m_flood.Due(elapsed(), client.floodSent, kMostPerWrite);
    }
    QByteArray bytes = m_flood.Records(client.floodSent, due);
    // Counted before the write, so the last batch of a connection that breaks is included in the
    // total.
    client.floodSent += static_cast<std::uint64_t>(due);
    m_flooded += static_cast<std::uint64_t>(due);
    return bytes;
}

QByteArray SimEvents::FloodControl(const QByteArray& query) {
    SimEventFlood flood;
    QByteArray why;
    if (!SimEventFlood::Parse(query, m_channelCount, flood, why)) return PlainAnswer(400, "text/plain", why);
    std::lock_guard lock(m_lock);
    m_flood = flood;
    // Raised for a stop as well, so connections waiting in FloodBytes notice the change and leave
    // the old flood.
    ++m_floodGeneration;
    m_wake.notify_all();
    return PlainAnswer(200, "text/plain", "OK\n");
}

void SimEvents::Broadcast(const QByteArray& bytes) {
    for (Client* client : m_clients) client->pending.push_back(bytes);
    m_wake.notify_all();
}

// True means only that the path was handled; a bad query still gives true, with a 400 answer in
// `reply`.
bool SimEvents::Control(const QByteArray& path, const QByteArray& query, QByteArray& reply) {
    if (path == "/sim/alarm")
        reply = RaiseAlarm(query);
    else if (path == "/sim/events")
        reply = EventsControl(query);
    else if (path == "/sim/flood")
        reply = FloodControl(query);
    else
        return false;
    return true;
}

QByteArray SimEvents::RaiseAlarm(const QByteArray& query) {
    bool channelOk = false;
    const int channel = ControlValue(query, "ch").toInt(&channelOk);
    const QByteArray kind = ControlValue(query, "kind");
    const QByteArray on = ControlValue(query, "on");
    if (!channelOk || channel < 1 || channel > m_channelCount || !IsKnownKind(kind) || (on != "0" && on != "1"))
        return PlainAnswer(400, "text/plain", "need ch=1..channels, a known kind and on=0|1\n");
    std::lock_guard lock(m_lock);
    // The map changes and the line is queued under one lock, which is what lets Serve pair its
    // greeting with the queue without a gap.
    m_active[{channel, kind}] = on == "1";
    Broadcast(AlarmLine(channel, kind, on == "1"));
    return PlainAnswer(200, "text/plain", "OK\n");
}

QByteArray SimEvents::EventsControl(const QByteArray& query) {
    const QByteArray raw = ControlValue(query, "raw", kMaxRawBytes);
    std::lock_guard lock(m_lock);
    if (!raw.isEmpty()) Broadcast(raw);
    if (ControlValue(query, "drop") == "1") {
        // Only marks the clients; each connection removes itself in Serve after it wakes. The
        // count of clients below therefore still includes those just dropped.
        for (Client* client : m_clients) client->dropped = true;
        m_wake.notify_all();
    }
    QJsonArray active;
    for (const auto& [key, on] : m_active)
        if (on)
            active.append(QJsonObject{{QStringLiteral("ch"), key.first},
                                      {QStringLiteral("kind"), QString::fromLatin1(key.second)}});
    const QJsonObject state{{QStringLiteral("clients"), static_cast<int>(m_clients.size())},
                            {QStringLiteral("accepted"), m_accepted},
                            {QStringLiteral("refused"), m_refused},
                            {QStringLiteral("flooded"), static_cast<qint64>(m_flooded)},
                            {QStringLiteral("active"), active}};
    return PlainAnswer(200, "application/json", QJsonDocument(state).toJson(QJsonDocument::Compact));
}

// Sets the flag and wakes the connections but does not wait for them: Serve calls may still be
// using this object when it returns.
void SimEvents::Stop() {
    std::lock_guard lock(m_lock);
    m_stopping = true;
    m_wake.notify_all();
}
