#pragma once
// One blocking HTTP/1.1 request to a device's web server (its "ini.htm" and "vb.htm" pages).
// Plain HTTP over IPv4 only; Basic authorization is always sent. Answers are taken as they
// come (no redirects, no chunked decoding); only the identity encoding is offered, so the
// body arrives as the device wrote it.
#include <cstddef>
#include <functional>
#include <string>

struct HttpRequestResult {
    std::string request;  // the request text as sent
    std::string header;   // the answer's header block, ending with its empty line
    std::string body;     // the answer's body
    long bodyLength = 0;
};

class CHttpRequest {
public:
    // Limits on what a peer can make us hold; a device's CGI answers stay far below them.
    static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;
    static constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
    static constexpr std::size_t kMaxRequestBytes = 4096;
    static constexpr int kConnectTimeoutMs = 4000;

    CHttpRequest() = default;
    virtual ~CHttpRequest() = default;

    // GET (post false) or POST of data as a form. On success: data = request text as sent,
    // header and body = the answer, result 1. On failure 0 and the three strings stay as they were.
    // credentials: Base64 of "user:password", sent unchanged.
    int DoRequest(bool post, std::string url, std::string& data, std::string& header, std::string& body,
                  const std::string& credentials);

    // 0 on success, 1 on any failure. extraHeaders: whole "Name: value\r\n" lines or null.
    virtual int Request(std::string url, const char* extraHeaders, const char* body, long bodyLength,
                        HttpRequestResult& result, const std::string& credentials);

    // Splits "http://HOST[:PORT]/path?query". The host comes back upper-cased, the path as given
    // ("/" when empty), the port 80 unless the URL names one. False when a part does not fit or
    // the port is not a number from 1 to 65535.
    static bool ParseUrl(const std::string& url, std::string& protocol, std::string& host, std::string& path,
                         int& port);

    // Receive and send time-out chosen from the URL, in milliseconds: formatting an SD card
    // answers late, SD queries and time-frequency settings less so.
    static int TimeoutForUrl(const std::string& url);

    // The request text; empty when it would exceed kMaxRequestBytes or a part holds a line break.
    static std::string BuildRequestText(const std::string& path, const std::string& host,
                                        const std::string& credentials, const char* extraHeaders,
                                        const char* body, long bodyLength);

    // A request counts as accepted when the answer's header holds "200 OK".
    static bool IsAccepted(const std::string& header) { return header.find("200 OK") != std::string::npos; }

    // Asked during every wait of a request; true ends the request at once as a failure (the
    // caller no longer wants the answer: its window moved on, the program stops).
    void SetCancel(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }

    // Shorter waits for tests and tools; 0 keeps the normal ones.
    void SetTimeoutsForTesting(int connectMs, int answerMs) {
        m_connectMs = connectMs > 0 ? connectMs : kConnectTimeoutMs;
        m_answerOverrideMs = answerMs;
    }

private:
    int m_connectMs = kConnectTimeoutMs;
    int m_answerOverrideMs = 0;
    std::function<bool()> m_cancelled;
};
