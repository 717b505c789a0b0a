#pragma once
// A raw HTTP client for the server tests: sends the request bytes exactly as given, so a test
// can send what no well-behaved client would, and reads the answer until the server closes.
#include <string>
#include <vector>

class HttpServerTestClient {
public:
    // from: the loopback address the client connects from ("127.0.0.2" ...); empty for any.
    explicit HttpServerTestClient(int port, std::string from = std::string()) : m_port(port), m_from(std::move(from)) {}

    // The whole answer; empty when the connection fails or nothing comes back.
    std::string Exchange(const std::string& request) const;
    // "GET <target> HTTP/1.1" with a Host line, the extra header lines (each ending in
    // CR LF) and an empty line.
    std::string Get(const std::string& target, const std::string& extraHeaders = std::string()) const;

    // Opens a connection to the server; -1 on failure. The caller closes it.
    int Open() const;
    static bool SendAll(int socket, const std::string& bytes);
    static std::string ReadToEnd(int socket);

    static std::string BasicHeader(const std::string& user, const std::string& password);

private:
    int m_port;
    std::string m_from;
};
