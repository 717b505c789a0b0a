// The login library's PTZ wire on a simulated device: "POST /qm/ptz" with a 2- or 12-byte record.
#include "SimDevice.h"

#include <civetweb.h>

namespace {

constexpr long long kMaxRecordBody = 64;  // a record is 2 or 12 bytes; anything much larger is refused unread

QByteArray PlainReply(int status, const QByteArray& reason, const QByteArray& extraHeaders = QByteArray()) {
    const QByteArray body = reason + '\n';
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\nContent-Type: text/plain\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

// The body as announced, or nothing (ok false) when its length is missing or too large.
QByteArray ReadBody(mg_connection* connection, const mg_request_info* info, bool& ok) {
    ok = info->content_length >= 0 && info->content_length <= kMaxRecordBody;
    if (!ok) return {};
    QByteArray body(static_cast<qsizetype>(info->content_length), '\0');
    qsizetype received = 0;
    while (received < body.size()) {
        const int n = mg_read(connection, body.data() + received, static_cast<size_t>(body.size() - received));
        if (n <= 0) break;
        received += n;
    }
    ok = received == body.size();
    return body;
}

}  // namespace

void SimDevice::ServePtzRecord(mg_connection* connection, const mg_request_info* info) {
    SimRequest entry;
    entry.requestLine = QByteArray(info->request_method) + ' ' + info->local_uri_raw + " HTTP/" + info->http_version;
    for (int i = 0; i < info->num_headers; ++i)
        entry.headers.append(qMakePair(QByteArray(info->http_headers[i].name), QByteArray(info->http_headers[i].value)));
    entry.authorized = IsAuthorized(info);
    QByteArray reply;
    bool bodyOk = false;
    const QByteArray body = ReadBody(connection, info, bodyOk);
    if (!entry.authorized) {
        entry.status = 401;
        reply = PlainReply(401, "Unauthorized", "WWW-Authenticate: Basic realm=\"" + m_config.name.toUtf8() + "\"\r\n");
    } else if (qstrcmp(info->request_method, "POST") != 0 || !bodyOk || !m_ptz.OnRecord(body)) {
        entry.status = 400;
        reply = PlainReply(400, "Bad Request");
    } else {
        entry.status = 200;
        reply = PlainReply(200, "OK");
    }
    m_log.Append(entry);
    mg_write(connection, reply.constData(), static_cast<size_t>(reply.size()));
}
