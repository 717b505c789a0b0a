#pragma once
// The embedded HTTP server that other programs ask for user checks, the device list and
// the language (see HttpServerHandler); every other path is a file of the server's own
// document root, without directory listings. Start and Stop run on the UI thread; the
// server answers on five threads of its own, behind a gate (HttpGate) that hands them only
// requests that have arrived whole; all end with Stop. The server's own loopback port answers
// only the gate's connections.
//
// The main frame owns one: Start(config) after LoadWebServerConfig when EnableServer is set,
// and whenever the settings page enables it; Stop() when it is disabled and at shut-down.
#include "shell/http/HttpGate.h"
#include "shell/http/HttpServerHandler.h"
#include "shell/http/WebServerConfig.h"

#include <QtCore/QString>
#include <string>
#include <vector>

struct mg_context;
struct mg_connection;

class HttpServer {
public:
    explicit HttpServer(HttpServerServices services);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Starts serving with the settings. A running server keeps its settings and reports
    // success (stop it first to apply new ones). False when the server cannot start.
    bool Start(const WebServerConfig& config);
    // Ends the server and its threads; nothing happens when it is not running.
    void Stop();
    bool IsRunning() const { return m_context != nullptr; }

    // Listen on this address only ("127.0.0.1" in tests); empty, the default, means every address.
    void SetListenAddress(const std::string& address) { m_listenAddress = address; }
    // The gate's limits for the next start (tests shorten its waits).
    void SetGateLimits(const HttpGate::Limits& limits) { m_gateLimits = limits; }
    // The port the server listens on (the one the system chose when 0 was configured); 0 when stopped.
    int ListeningPort() const;
    // The server library's own loopback port, behind the gate.
    int ServerPort() const;
    QString DocumentRoot() const { return m_documentRoot; }
    const HttpGate& Gate() const { return m_gate; }

    // The folder served for a configured home folder: the home folder itself, unless it is
    // empty or holds the program folder (whose database and settings must never be served),
    // then the program's own web folder "www/".
    static QString DocumentRootFor(const QString& homePath);

    // The option list the server library starts with (name, value, name, value ...): the names of
    // its script handlers that this build of the library knows (validNames) are set to match no file.
    static std::vector<std::string> ServerOptions(const std::string& documentRoot,
                                                  const std::vector<std::string>& validNames);

private:
    static int BeginRequest(mg_connection* connection);
    static int LogMessage(const mg_connection* connection, const char* message);
    static std::vector<std::string> ValidServerOptionNames();

    HttpServerHandler m_handler;
    mg_context* m_context = nullptr;
    HttpGate m_gate;
    HttpGate::Limits m_gateLimits;
    std::string m_listenAddress;
    QString m_documentRoot;
};
