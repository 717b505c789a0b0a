#include "shell/http/HttpServer.h"

#include "platform/CodePage.h"
#include "platform/ProgramDir.h"
#include "platform/Trace.h"
#include "shell/http/HttpServerFileRoad.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <civetweb.h>

namespace {

constexpr std::size_t kMaxDocumentRootBytes = 254;
constexpr int kMaxPortTextChars = 8;
constexpr std::string_view kGateAddress = "127.0.0.1";
constexpr std::string_view kNotThroughGateAnswer = "HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// Writes the handler's bytes straight to the connection.
class ConnectionReply : public HttpServerReply {
public:
    explicit ConnectionReply(mg_connection* connection) : m_connection(connection) {}
    void Write(std::string_view bytes) override { mg_write(m_connection, bytes.data(), bytes.size()); }

private:
    mg_connection* m_connection;
};

HttpServerRequest RequestOf(const mg_request_info& info) {
    HttpServerRequest request;
    request.path = info.local_uri ? std::string_view(info.local_uri) : std::string_view();
    if (info.query_string) request.query = std::string_view(info.query_string);
    for (int i = 0; i < info.num_headers && i < MG_MAX_HEADERS; ++i) {
        const mg_header& header = info.http_headers[i];
        if (header.name && header.value) request.headers.emplace_back(header.name, header.value);
    }
    return request;
}

// True when folder is the program folder or one of the folders above it.
bool HoldsProgramFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString program = QFileInfo(GetProgramDir()).canonicalFilePath();
    if (canonical.isEmpty() || program.isEmpty()) return false;
    return program == canonical || program.startsWith(QDir(canonical).absolutePath() + QLatin1Char('/')) ||
           canonical == QLatin1String("/");
}

}  // namespace

HttpServer::HttpServer(HttpServerServices services) : m_handler(std::move(services)) {}

HttpServer::~HttpServer() { Stop(); }

QString HttpServer::DocumentRootFor(const QString& homePath) {
    if (homePath.isEmpty() || HoldsProgramFolder(homePath)) return GetProgramDir() + QStringLiteral("www/");
    return homePath;
}

bool HttpServer::Start(const WebServerConfig& config) {
    if (m_context) return true;
    m_documentRoot = DocumentRootFor(config.HttpHomePath);
    const std::string root = WideToAnsi(m_documentRoot);
    const std::string portNumber = std::to_string(config.ListenPort);
    if (root.size() > kMaxDocumentRootBytes || portNumber.size() > std::size_t(kMaxPortTextChars)) return false;
    const std::vector<std::string> options = ServerOptions(root, ValidServerOptionNames());
    std::vector<const char*> optionList;
    for (const std::string& text : options) optionList.push_back(text.c_str());
    optionList.push_back(nullptr);
    mg_callbacks callbacks{};
    callbacks.begin_request = &HttpServer::BeginRequest;
    callbacks.log_message = &HttpServer::LogMessage;
    m_context = mg_start(&callbacks, this, optionList.data());
    if (m_context && !m_gate.Start(m_listenAddress, config.ListenPort, ServerPort(), m_gateLimits)) Stop();
    VTRACE("HTTP server on %s:%s: %s\n", m_listenAddress.c_str(), portNumber.c_str(),
           m_context ? "started" : "failed");
    return m_context != nullptr;
}

std::vector<std::string> HttpServer::ValidServerOptionNames() {
    std::vector<std::string> names;
    for (const mg_option* option = mg_get_valid_options(); option && option->name; ++option)
        names.emplace_back(option->name);
    return names;
}

std::vector<std::string> HttpServer::ServerOptions(const std::string& documentRoot,
                                                   const std::vector<std::string>& validNames) {
    // The server library takes only what the gate passes on, on a loopback port of its own. The
    // gate hands over whole requests and reads the answer as fast as its client takes it, giving up
    // on a client that stops taking it after the same time; the library's time-out is a back-stop.
    // What decides what is served and what runs is set here, never left to the library's defaults.
    std::vector<std::string> options = {
        "document_root", documentRoot,
        "index_files", "index.html",  // never a script as the folder's page
        "listening_ports", "127.0.0.1:0",
        "num_threads", "5",
        "request_timeout_ms", std::to_string(HttpGate::Limits().unreadWait.count()),
        "enable_keep_alive", "no",
        "enable_directory_listing", "no",
        "max_request_size", std::to_string(HttpGate::Limits().maxHeadBytes),
        // Left unset on purpose: without a password file for them PUT and DELETE are refused,
        // and without log files the library writes nothing of its own to disk.
    };
    // The home folder is the operator's choice and may hold anything: a file there is served as
    // it stands, never run. The library runs CGI and server-side includes (and, when built with
    // them, Lua and JavaScript pages) by the file name unless its pattern is empty; an empty
    // pattern matches no name.
    for (const char* name : {"cgi_pattern", "cgi2_pattern", "ssi_pattern", "lua_script_pattern",
                             "lua_server_page_pattern", "lua_websocket_pattern", "duktape_script_pattern"}) {
        if (std::find(validNames.begin(), validNames.end(), name) == validNames.end()) continue;
        options.insert(options.end(), {name, ""});
    }
    return options;
}

void HttpServer::Stop() {
    m_gate.Stop();
    if (!m_context) return;
    mg_stop(m_context);  // returns when every server thread has ended
    m_context = nullptr;
}

int HttpServer::ListeningPort() const { return m_context ? m_gate.Port() : 0; }

int HttpServer::ServerPort() const {
    mg_server_port ports[4] = {};
    const int count = mg_get_server_ports(m_context, 4, ports);
    return count > 0 ? ports[0].port : 0;
}

int HttpServer::BeginRequest(mg_connection* connection) {
    const mg_request_info* info = mg_get_request_info(connection);
    if (!info) return 0;
    auto* server = static_cast<HttpServer*>(mg_get_user_data(mg_get_context(connection)));
    ConnectionReply reply(connection);
    HttpServerRequest request = RequestOf(*info);
    // Any local process may reach the library's port. Only a connection the gate holds open now,
    // from its address and port, is served: everything else would pass by the gate's limits and
    // speak for a client it is not.
    if (std::string_view(info->remote_addr) == kGateAddress) request.client = server->m_gate.ClientOf(info->remote_port);
    if (request.client.empty()) {
        reply.Write(kNotThroughGateAnswer);
        return 1;
    }
    if (server->m_handler.Handle(request, reply)) return 1;
    return HttpServerFileRoad::Serve(connection, *info) ? 1 : 0;
}

int HttpServer::LogMessage(const mg_connection*, const char* message) {
    VTRACE("HTTP server: %s\n", message);
    return 1;  // traced, not printed
}
