#pragma once
// What the gate needs to know of a request before the server may see it: how long the whole
// request is (its head and the body the head declares), whether it is one of the interface's own
// requests, and the answer it gets instead when it must not reach the server at all.
#include <cstddef>
#include <string_view>

struct HttpRequestHead {
    std::size_t bodyBytes = 0;
    bool forInterface = false;  // its path is the interface's own ("/vb.htm"), not a file's
    // Empty: the request may go on once its body is in. Otherwise the gate's whole answer.
    std::string_view refusal;
};

// The end of the head in the bytes received so far (just past its empty line), looked for from
// `from` on; 0 while the head is not whole.
std::size_t HttpHeadEnd(std::string_view received, std::size_t from);

// Reads a whole head (up to and with its empty line). A body longer than maxBodyBytes, one of a
// length not declared in advance (Transfer-Encoding) and a length that is not one plain number
// are refused.
HttpRequestHead ReadHttpRequestHead(std::string_view head, std::size_t maxBodyBytes);

// The gate's own answers.
inline constexpr std::string_view kHeadTooLargeAnswer =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
inline constexpr std::string_view kBusyAnswer =
    "HTTP/1.1 503 Service Unavailable\r\nRetry-After: 1\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
