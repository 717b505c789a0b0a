#include "shell/http/HttpServerHandler.h"

#include "foundation/global.h"
#include "platform/Trace.h"
#include "shell/http/HttpServerDate.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr std::string_view kPath = "/vb.htm";
constexpr std::string_view kUserCheckQuery = "paratest=authority";
constexpr std::string_view kExportPrefix = "cmd=get&device=all&username=";
constexpr std::string_view kLanguageQuery = "getweblanguage";
constexpr std::string_view kAuthorization = "Authorization";
constexpr std::size_t kSchemeLength = 6;  // "Basic "

constexpr std::string_view kPlainOkHeader =
    "HTTP/1.1 200 OK\r\nPragma: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
constexpr std::string_view kUnauthorizedReply =
    "HTTP/1.1 401 Unauthorized\r\nPragma: no-cache\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
// The check was not made (the address has one running, or must wait after failing): not a
// verdict on the password.
constexpr const char* kBusyFormat =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: %d\r\nPragma: no-cache\r\nCache-Control: no-store\r\n"
    "Connection: close\r\n\r\n";
// Peers read these two exactly as they are, two blanks after "Connection:" included.
constexpr const char* kExportHeaderFormat =
    "HTTP/1.1 200 OK\r\nDate: %s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\nConnection:  close\r\n\r\n";
constexpr const char* kNotFoundFormat =
    "HTTP/1.1 404 OK\r\nDate: %s\r\nContent-Type: text/plain\r\nContent-Length: %d\r\nConnection:  close\r\n\r\n";

std::string FormatHeader(const char* format, const std::string& date, std::size_t length) {
    char header[256];
    const int written = std::snprintf(header, sizeof header, format, date.c_str(), int(length));
    return std::string(header, written > 0 ? std::min(std::size_t(written), sizeof header - 1) : 0);
}

// The answer to credentials that were not accepted: busy, or unauthorised.
std::string RefusalOf(const HttpUserCheckResult& check) {
    if (!check.busy) return std::string(kUnauthorizedReply);
    char reply[256];
    const int length = std::snprintf(reply, sizeof reply, kBusyFormat, check.retryAfterSeconds);
    return std::string(reply, std::size_t(std::clamp(length, 0, int(sizeof reply) - 1)));
}

// The first Authorization header, null when there is none. Later ones are not looked at: each
// costs a password hash, and one request gets one answer.
const std::string_view* FirstAuthorization(const HttpServerRequest& request) {
    for (const auto& [name, value] : request.headers)
        if (name == kAuthorization) return &value;
    return nullptr;
}

// Base64 text that cannot decode to more than the longest credentials allowed.
constexpr std::size_t kMaxCredentialBase64 = (HttpServerHandler::kMaxCredentialBytes + 2) / 3 * 4;

}  // namespace

HttpServerHandler::HttpServerHandler(HttpServerServices services) : m_services(std::move(services)) {}

bool HttpServerHandler::Handle(const HttpServerRequest& request, HttpServerReply& reply) const {
    if (request.path != kPath) return false;
    if (!request.query) {
        AnswerNotFound(reply);
        return true;
    }
    const std::string_view query = *request.query;
    if (query == kUserCheckQuery) {
        AnswerUserCheck(request, reply);
        return true;
    }
    const std::size_t prefixAt = query.find(kExportPrefix);
    if (prefixAt != std::string_view::npos) {
        AnswerExport(request, query.substr(prefixAt + kExportPrefix.size()), reply);
        return true;
    }
    if (query == kLanguageQuery) {
        AnswerLanguage(reply);
        return true;
    }
    return false;
}

void HttpServerHandler::AnswerNotFound(HttpServerReply& reply) const {
    reply.Write(FormatHeader(kNotFoundFormat, DateText(), 0));
}

void HttpServerHandler::AnswerUserCheck(const HttpServerRequest& request, HttpServerReply& reply) const {
    // A request without usable credentials is refused rather than left without any answer.
    const std::string_view* value = FirstAuthorization(request);
    Credentials credentials;
    if (!value || DecodeBasic(*value, &credentials) != Decoded::Ok) {
        reply.Write(kUnauthorizedReply);
        return;
    }
    const HttpUserCheckResult check = m_services.checkUser(credentials.user, credentials.password, request.client);
    if (!check.right) {
        reply.Write(RefusalOf(check));
        return;
    }
    char line[64];
    const int length = std::snprintf(line, sizeof line, "OK authority=%d\r\n", *check.right);
    reply.Write(kPlainOkHeader);
    reply.Write(std::string_view(line, std::size_t(length)));
}

void HttpServerHandler::AnswerExport(const HttpServerRequest& request, std::string_view userName,
                                     HttpServerReply& reply) const {
    // The list holds device logins, so only the user it is written for may fetch it.
    const HttpUserCheckResult holder = CheckHolder(request, userName);
    if (!holder.right) {
        reply.Write(RefusalOf(holder));
        return;
    }
    std::string text = m_services.exportDeviceList(std::string(userName));
    text.resize(std::char_traits<char>::length(text.c_str()));  // the body ends at the first zero byte
    reply.Write(FormatHeader(kExportHeaderFormat, DateText(), text.size()));
    if (!text.empty()) reply.Write(text);
}

void HttpServerHandler::AnswerLanguage(HttpServerReply& reply) const {
    reply.Write(kPlainOkHeader);
    reply.Write(m_services.languageIndex() == 0 ? std::string_view("OK getweblanguage=4-2\r\n")
                                                : std::string_view("OK getweblanguage=9-1\r\n"));
}

HttpServerHandler::Decoded HttpServerHandler::DecodeBasic(std::string_view value, Credentials* out) {
    // The scheme word is not looked at: peers have always sent "Basic " and nothing else.
    const std::string_view encoded = value.size() > kSchemeLength ? value.substr(kSchemeLength) : std::string_view();
    if (encoded.size() > kMaxCredentialBase64) return Decoded::TooLong;
    const std::string text = Base64Decode(encoded);
    if (text.size() > kMaxCredentialBytes) return Decoded::TooLong;
    // A zero byte would end the name or the password early for whoever reads it as C text:
    // "pass\0junk" must not pass as "pass".
    if (text.find('\0') != std::string::npos) return Decoded::ZeroByte;
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) return Decoded::NoColon;
    out->user = text.substr(0, colon);
    out->password = text.substr(colon + 1);
    VTRACE("get user : %s\n", out->user.c_str());  // never the password
    return Decoded::Ok;
}

HttpUserCheckResult HttpServerHandler::CheckHolder(const HttpServerRequest& request, std::string_view userName) const {
    const std::string_view* value = FirstAuthorization(request);
    Credentials credentials;
    if (!value || DecodeBasic(*value, &credentials) != Decoded::Ok || credentials.user != userName) return {};
    return m_services.checkUser(credentials.user, credentials.password, request.client);
}

std::string HttpServerHandler::DateText() const {
    char date[64];
    return FormatHttpDate(date, sizeof date, m_services.now());
}
