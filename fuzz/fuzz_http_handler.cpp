// libFuzzer target for the HTTP request handler. The input is read as a request: the first
// line is the path, the second the query ("-" for none), every further line one header
// ("Name: value"). Checks, beyond the sanitizers: an answered request always starts with a
// status line, and the device list only ever goes to the user whose credentials came with
// the request.
#include "shell/http/HttpServerHandler.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

class CollectingReply : public HttpServerReply {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

const char* const kClient = "192.0.2.7";
thread_local std::string g_lastAuthorizedUser;
thread_local bool g_exportCalled = false;

HttpServerServices FuzzServices() {
    HttpServerServices services;
    services.languageIndex = [] { return 0; };
    services.now = [] { return std::time_t(784111777); };
    services.checkUser = [](const std::string& user, const std::string& password,
                            const std::string& client) -> HttpUserCheckResult {
        if (client != kClient) std::abort();  // one hash at a time is counted per asking address
        if (password == "busy") return {std::nullopt, true};
        if (password != "pw") return {};
        g_lastAuthorizedUser = user;
        return {int(user.size()), false};
    };
    services.exportDeviceList = [](const std::string& user) {
        g_exportCalled = true;
        if (user != g_lastAuthorizedUser) std::abort();  // a list handed to someone else
        return "<node1>\r\nname=" + user + "\r\n";
    };
    return services;
}

std::vector<std::string_view> Lines(std::string_view input) {
    std::vector<std::string_view> lines;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        lines.push_back(input.substr(0, end));
        if (end == std::string_view::npos) break;
        input.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const HttpServerHandler handler(FuzzServices());
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string_view> lines = Lines(input);
    if (lines.empty()) return 0;
    HttpServerRequest request;
    request.client = kClient;
    request.path = lines[0];
    if (lines.size() > 1 && lines[1] != "-") request.query = lines[1];
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::size_t colon = lines[i].find(": ");
        if (colon == std::string_view::npos) continue;
        request.headers.emplace_back(lines[i].substr(0, colon), lines[i].substr(colon + 2));
    }
    g_lastAuthorizedUser.clear();
    g_exportCalled = false;
    CollectingReply reply;
    const bool answered = handler.Handle(request, reply);
    if (answered && reply.text.rfind("HTTP/1.1 ", 0) != 0) std::abort();
    if (!answered && !reply.text.empty()) std::abort();  // a passed-on request must be untouched
    return 0;
}
