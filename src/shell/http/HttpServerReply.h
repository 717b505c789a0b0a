#pragma once
// Where the request handler writes its answer: the bytes go out unchanged, in order.
#include <string_view>

class HttpServerReply {
public:
    virtual ~HttpServerReply() = default;
    virtual void Write(std::string_view bytes) = 0;
};
