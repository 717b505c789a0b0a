#pragma once
// What the request handler reads of one request: the decoded path, the raw query string
// (absent when the request had no "?"), the headers in the order they came, and the address
// of the client that sent it.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct HttpServerRequest {
    std::string_view path;
    std::optional<std::string_view> query;
    std::vector<std::pair<std::string_view, std::string_view>> headers;
    std::string client;
};
