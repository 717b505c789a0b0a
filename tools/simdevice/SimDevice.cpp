/*
 * Runs one simulated device on a civetweb server, whose worker threads call OnRequest
 * concurrently. OnRequest splits requests by path: device pages go through BuildReply, which picks
 * the bytes and the manner of delivery, then into the log, then to Deliver, while the "/sim/"
 * controls bypass the login, the log and the simulated misbehaviour. Start brings up the web
 * server first, then the relay, recordings and record server as configured, and undoes everything
 * if one fails. m_mutex covers the state and the settings that "/sim/mode" changes during a run;
 * m_stopping ends the waits and endless answers so that Stop can finish.
 */
#include "SimDevice.h"

#include "SimLan.h"

#include <civetweb.h>

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <chrono>
#include <thread>

namespace {

constexpr int kNoAnswerHoldMs = 120000;  // longer than any client waits
constexpr int kEndlessChunk = 8192;

QByteArray StatusText(int status) {
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 503: return "Service Unavailable";
    default: return "Error";
    }
}

// extraHeaders is placed directly before the blank line that ends the headers, so each header in
// it must bring its own "\r\n". The length is counted from body in bytes: "busy\n" gives 5.
QByteArray HttpReply(int status, const QByteArray& contentType, const QByteArray& body,
                     const QByteArray& extraHeaders = QByteArray()) {
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + StatusText(status) + "\r\nContent-Type: " + contentType +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders +
           "\r\n" + body;
}

// Rebuilds the line from civetweb's parsed parts, with the path still percent-encoded as the
// client sent it. query_string is null when the request has no "?".
QByteArray RequestLine(const mg_request_info* info) {
    QByteArray line = QByteArray(info->request_method) + ' ' + info->local_uri_raw;
    if (info->query_string) line += '?' + QByteArray(info->query_string);
    return line + " HTTP/" + info->http_version;
}

// Gives the URL-decoded value. A missing variable, an empty one and one longer than 63 characters
// all come back empty, so callers cannot tell them apart.
QByteArray QueryVariable(const QByteArray& query, const char* name) {
    char value[64] = {};
    if (mg_get_var(query.constData(), static_cast<size_t>(query.size()), name, value, sizeof value) < 0) return {};
    return QByteArray(value);
}

}  // namespace

SimDevice::SimDevice(const SimDeviceConfig& config)
    : m_config(config), m_events(config.name, config.channelCount()) {
    m_state.ircutMode = config.ircutMode;
}

SimDevice::~SimDevice() { Stop(); }

bool SimDevice::Start(QString& error) {
    const QByteArray ports = m_config.address.toLatin1() + ":" + QByteArray::number(m_config.httpPort);
    // Name and value pairs, closed by nullptr. A delayed, held or endless answer occupies its
    // worker thread the whole time, so the thread count limits how many of them can run while
    // other requests are still served. Keep-alive is off to match the "Connection: close" in the
    // replies.
    const char* options[] = {"listening_ports", ports.constData(), "num_threads", "32", "enable_keep_alive", "no",
                             "request_timeout_ms", "30000", nullptr};
    mg_callbacks callbacks{};
    m_context = mg_start(&callbacks, this, options);
    if (!m_context) {
        error = QStringLiteral("%1: cannot listen on %2").arg(m_config.name, QString::fromLatin1(ports));
        return false;
    }
    mg_set_request_handler(m_context, "/", &SimDevice::OnRequest, this);
    mg_server_port port{};
    // With httpPort 0 the system picks the port, so the real number is known only after the server
    // has started and is read back here.
    if (mg_get_server_ports(m_context, 1, &port) != 1) {
        error = QStringLiteral("%1: no listening port").arg(m_config.name);
        Stop();
        return false;
    }
    m_port = port.port;
    m_config.httpPort = m_port;  // what ini.htm reports
    // For other kinds m_relay stays null, which Stop and "/sim/transfer" both test for.
    if (m_config.kind == QLatin1String("transfer")) {
        m_relay = std::make_unique<SimTransferRelay>();
        if (!m_relay->Start(m_config.streamPort, error, m_config.address)) {
            Stop();
            return false;
        }
    }
    if (!m_records.Make(m_config.channelCount(), m_config.recordCount, m_config.recordSeconds, m_config.recordDay,
                        error)) {
        error = m_config.name + QStringLiteral(": ") + error;
        Stop();
        return false;
    }
    // Depends on the port alone, not on kind: -1 starts no record server, 0 takes any free port.
    if (m_config.recordPort >= 0) {
        m_nvr = std::make_unique<SimNvr>(m_config.nvrForm == QLatin1String("linux"), m_config.channelCount(),
                                         m_config.recordSource);
        if (!m_nvr->Start(m_config.recordPort, error, m_config.address)) {
            Stop();
            return false;
        }
    }
    return true;
}

// The flag must be set before mg_stop, which waits for the worker threads: a held request would
// otherwise keep it waiting for up to 120 seconds. The relay and record server go last because
// request handlers use them until mg_stop returns. A second call, as from the destructor after a
// failed Start, finds m_context null and skips mg_stop. The flag is not cleared again, so an
// object serves for one run.
void SimDevice::Stop() {
    m_stopping = true;
    m_events.Stop();
    if (m_context) mg_stop(m_context);
    m_context = nullptr;
    if (m_relay) m_relay->Stop();
    if (m_nvr) m_nvr->Stop();
}

int SimDevice::OnRequest(mg_connection* connection, void* self) {
    auto* device = static_cast<SimDevice*>(self);
    const mg_request_info* info = mg_get_request_info(connection);
    const QByteArray path = info->local_uri_raw ? QByteArray(info->local_uri_raw) : QByteArray("/");
    const QByteArray query = info->query_string ? QByteArray(info->query_string) : QByteArray();
    // The simulated behaviour is applied only on the last branch's way through BuildReply. "/sim/"
    // is answered without it, so a device in mode "noanswer" can still be switched back. Unknown
    // paths also end in the last branch and get their status from SimCgi.
    if (path == "/event.cgi")
        device->m_events.Serve(connection, device->IsAuthorized(info));
    else if (path.startsWith("/sim/"))
        device->ServeControl(connection, path, query);
    else if (path == "/qm/ptz")
        device->ServePtzRecord(connection, info);
    else if (path == "/qm/records" || path.startsWith("/qm/record/"))
        device->ServeRecords(connection, info, path);
    else
        device->ServeDevicePage(connection, info);
    // Non-zero tells civetweb that the request is answered; 0 would make it go on with its own
    // handling.
    return 1;
}

// Leaves status to the caller, who sets it before appending the entry to the log. The header texts
// are copied, as civetweb's request info does not outlive the request.
SimRequest SimDevice::LogEntry(const mg_request_info* info) const {
    SimRequest entry;
    entry.requestLine = RequestLine(info);
    for (int i = 0; i < info->num_headers; ++i)
        entry.headers.append(qMakePair(QByteArray(info->http_headers[i].name), QByteArray(info->http_headers[i].value)));
    entry.authorized = IsAuthorized(info);
    return entry;
}

void SimDevice::ServeRecords(mg_connection* connection, const mg_request_info* info, const QByteArray& path) {
    SimRequest entry = LogEntry(info);
    // The entry is written before the recordings answer, so its status tells only whether the
    // login was accepted, not what m_records sends afterwards.
    entry.status = entry.authorized ? 200 : 401;
    m_log.Append(entry);
    if (!entry.authorized) {
        const QByteArray reply = HttpReply(401, "text/plain", "unauthorized\n",
                                           "WWW-Authenticate: Basic realm=\"" + m_config.name.toUtf8() + "\"\r\n");
        mg_write(connection, reply.constData(), static_cast<size_t>(reply.size()));
        return;
    }
    const QByteArray query = info->query_string ? QByteArray(info->query_string) : QByteArray();
    // The prefix "/qm/record/" is 11 characters long; the rest is the file name, decoded only now,
    // so "/qm/record/a%20b" asks for "a b". The Range header is null when the client sent none.
    if (path == "/qm/records")
        m_records.ServeAnswer(connection, query);
    else
        m_records.ServeFile(connection, QByteArray::fromPercentEncoding(path.mid(11)),
                            mg_get_header(connection, "Range"));
}

void SimDevice::ServeDevicePage(mg_connection* connection, const mg_request_info* info) {
    const QByteArray path = info->local_uri_raw;
    const QByteArray query = info->query_string ? QByteArray(info->query_string) : QByteArray();
    SimRequest entry = LogEntry(info);
    const Reply reply = BuildReply(info, path, query);
    entry.status = reply.status;
    // Logged before delivery, so "/sim/requests" shows a request while its answer is still held
    // back. A request that is never answered is logged with status 0, the default of Reply.
    m_log.Append(entry);
    Deliver(connection, reply);
}

// The order of the checks matters: the modes in the switch answer without looking at the
// credentials, while Normal and Slow require them. A 401 in Slow mode goes out at once, because
// the delay is set only on a normal reply.
SimDevice::Reply SimDevice::BuildReply(const mg_request_info* info, const QByteArray& path, const QByteArray& query) {
    SimBehaviour behaviour;
    {
        // Copied once under the lock, so a mode switch from another thread cannot change the
        // choice halfway through this request.
        std::lock_guard lock(m_mutex);
        behaviour = m_config.behaviour;
    }
    Reply reply;
    switch (behaviour) {
    case SimBehaviour::NoAnswer:
        reply.delivery = Reply::Delivery::Never;
        return reply;
    case SimBehaviour::Not200:
        reply.status = 503;
        reply.bytes = HttpReply(503, "text/plain", "busy\n");
        return reply;
    case SimBehaviour::HugeLength:
        reply.status = 200;
        // Written by hand because HttpReply would state the true length. It announces 2^40 bytes
        // but carries a body of 16, after which the connection closes.
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 1099511627776\r\n"
                      "Connection: close\r\n\r\nircutmode=2<br>\n";
        return reply;
    case SimBehaviour::EndlessBody:
        reply.status = 200;
        // Without a Content-Length the body lasts until the connection closes; Deliver sends these
        // headers and then the filler.
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\n";
        reply.delivery = Reply::Delivery::Endless;
        return reply;
    default:
        break;
    }
    if (behaviour == SimBehaviour::Unauthorized || !IsAuthorized(info)) {
        reply.status = 401;
        reply.bytes = HttpReply(401, "text/plain", "unauthorized\n",
                                "WWW-Authenticate: Basic realm=\"" + m_config.name.toUtf8() + "\"\r\n");
        return reply;
    }
    reply = NormalReply(path, query);
    // The page has already been computed and its settings applied, so in Slow mode the state
    // changes before the client sees the answer.
    if (behaviour == SimBehaviour::Slow) reply.delivery = Reply::Delivery::AfterDelay;
    return reply;
}

SimDevice::Reply SimDevice::NormalReply(const QByteArray& path, const QByteArray& query) {
    Reply reply;
    if (path == "/" || path == "/index.htm") {
        reply.status = 200;
        reply.bytes = HttpReply(200, "text/html; charset=utf-8", WebPage());
        return reply;
    }
    SimCgiAnswer answer;
    {
        // Held over both calls, so the PTZ values passed on belong to this query and not to one
        // handled at the same time.
        std::lock_guard lock(m_mutex);
        answer = SimCgi::Answer(m_config, m_state, path, query);
        // m_state keeps the last PTZ command, so without the test on the query every later
        // successful vb.htm request would pass the old command to m_ptz again.
        if (answer.status == 200 && path == "/vb.htm" && query.contains("setptzopera="))
            m_ptz.OnCgi(m_state.ptzChannel, m_state.ptzSpeed, m_state.ptzPreset, m_state.ptzOperation);
    }
    reply.status = answer.status;
    reply.bytes = HttpReply(answer.status, "text/html", answer.body);
    return reply;
}

// The first Authorization header decides; without one the answer is false. The header name matches
// in any case, but the scheme must be written exactly "Basic ". Malformed base64 is refused, and
// the decoded text is compared whole with "user:password", so a password may itself contain
// colons.
bool SimDevice::IsAuthorized(const mg_request_info* info) const {
    for (int i = 0; i < info->num_headers; ++i) {
        if (qstricmp(info->http_headers[i].name, "Authorization") != 0) continue;
        const QByteArray value = info->http_headers[i].value;
        if (!value.startsWith("Basic ")) return false;
        const auto decoded = QByteArray::fromBase64Encoding(value.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
        return decoded && *decoded == (m_config.user + QLatin1Char(':') + m_config.password).toUtf8();
    }
    return false;
}

QByteArray SimDevice::WebPage() const {
    // Escaped because the name is free text from the settings: "a<b" must appear as "a&lt;b" to
    // leave the page intact.
    const QByteArray name = m_config.name.toHtmlEscaped().toUtf8();
    return "<!DOCTYPE html>\n<html><head><title>" + name + "</title></head><body>\n<h1>" + name +
           "</h1>\n<p>Simulated " + m_config.kind.toHtmlEscaped().toUtf8() + " with " +
           QByteArray::number(m_config.channelCount()) +
           " channel(s).</p>\n<p><a href=\"/ini.htm\">Device parameters</a></p>\n</body></html>\n";
}

QByteArray SimDevice::StateJson() {
    std::lock_guard lock(m_mutex);
    const QJsonObject state{{QStringLiteral("name"), m_config.name},
                            {QStringLiteral("kind"), m_config.kind},
                            {QStringLiteral("mode"), BehaviourName(m_config.behaviour)},
                            {QStringLiteral("ircutmode"), m_state.ircutMode},
                            {QStringLiteral("selectedchannel"), m_state.selectedChannel},
                            {QStringLiteral("ptzchannel"), m_state.ptzChannel},
                            {QStringLiteral("ptzspeed"), m_state.ptzSpeed},
                            {QStringLiteral("ptzpreset"), m_state.ptzPreset},
                            {QStringLiteral("ptzopera"), m_state.ptzOperation}};
    return QJsonDocument(state).toJson(QJsonDocument::Compact);
}

void SimDevice::ServeControl(mg_connection* connection, const QByteArray& path, const QByteArray& query) {
    QByteArray reply;
    int lanStatus = 0;
    QByteArray lanJson;
    // When this returns true, reply already holds a complete HTTP answer, hence the empty branch.
    // The LAN controls differ: they hand back a status and JSON that still need wrapping.
    if (m_events.Control(path, query, reply)) {
    } else if (TheSimLan() && TheSimLan()->Control(path, query, lanStatus, lanJson)) {
        reply = HttpReply(lanStatus, "application/json", lanJson);
    } else if (path == "/sim/requests") {
        reply = HttpReply(200, "application/json", m_log.ToJson());
        if (QueryVariable(query, "clear") == "1") m_log.Clear();
    } else if (path == "/sim/ptz") {
        reply = HttpReply(200, "application/json", m_ptz.ToJson());
        if (QueryVariable(query, "clear") == "1") m_ptz.Clear();
    } else if (path == "/sim/transfer" && m_relay) {
        reply = HttpReply(200, "application/json", m_relay->StateJson());
    } else if (path == "/sim/nvr" && m_nvr) {
        QByteArray json;
        reply = m_nvr->Control(query, json) ? HttpReply(200, "application/json", json)
                                            : HttpReply(400, "text/plain", "unknown mode\n");
    } else if (path == "/sim/records") {
        QByteArray json;
        reply = m_records.Control(QueryVariable(query, "mode"), json) ? HttpReply(200, "application/json", json)
                                                                      : HttpReply(400, "text/plain", "unknown mode\n");
    } else if (path == "/sim/state") {
        reply = HttpReply(200, "application/json", StateJson());
    } else if (path == "/sim/mode") {
        SimBehaviour behaviour;
        bool delayOk = true;
        const QByteArray delay = QueryVariable(query, "delay");
        // -1 stands for "keep the current delay". A missing delay gives it directly, a negative
        // number has the same effect below, and text that is no number clears delayOk and leads to
        // 400.
        const int delayMs = delay.isEmpty() ? -1 : delay.toInt(&delayOk);
        if (!ParseBehaviour(QString::fromLatin1(QueryVariable(query, "set")), behaviour) || !delayOk) {
            reply = HttpReply(400, "text/plain", "unknown mode or delay\n");
        } else {
            // Taken only after both values have been checked, so a refused request changes
            // nothing. The new mode counts from the next BuildReply on.
            std::lock_guard lock(m_mutex);
            m_config.behaviour = behaviour;
            if (delayMs >= 0) m_config.delayMs = delayMs;
            reply = HttpReply(200, "text/plain", "OK\n");
        }
    } else {
        // Also reached by "/sim/transfer" on a device without a relay and by "/sim/nvr" without a
        // record server, since those branches test the pointers.
        reply = HttpReply(404, "text/plain", "unknown control\n");
    }
    mg_write(connection, reply.constData(), static_cast<size_t>(reply.size()));
}

void SimDevice::Deliver(mg_connection* connection, const Reply& reply) {
    int delayMs;
    {
        // The delay is copied and the lock released before any waiting; holding it would block the
        // other requests, "/sim/mode" among them, for the whole delay.
        std::lock_guard lock(m_mutex);
        delayMs = m_config.delayMs;
    }
    switch (reply.delivery) {
    case Reply::Delivery::Never:
        // Returns without writing a byte, so the client sees an open, silent connection until the
        // hold ends or the device stops.
        WaitUnlessStopping(kNoAnswerHoldMs);
        return;
    case Reply::Delivery::AfterDelay:
        if (!WaitUnlessStopping(delayMs)) return;
        break;
    default:
        break;
    }
    if (mg_write(connection, reply.bytes.constData(), static_cast<size_t>(reply.bytes.size())) <= 0) return;
    if (reply.delivery != Reply::Delivery::Endless) return;
    const QByteArray filler(kEndlessChunk, 'x');
    // Ends when a write fails, as after the client has closed the connection, or when Stop sets
    // the flag, which is looked at between chunks.
    while (!m_stopping && mg_write(connection, filler.constData(), static_cast<size_t>(filler.size())) > 0) {
    }
}

// Sleeps in steps of 20 ms so that a stop is noticed within about one step instead of after the
// full time. The steady clock keeps the wait right when the system time is changed.
bool SimDevice::WaitUnlessStopping(int ms) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !m_stopping;
}
