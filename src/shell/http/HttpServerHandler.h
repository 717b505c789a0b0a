#pragma once
// Answers the program's own requests on "/vb.htm": the user check ("paratest=authority"),
// the device list export ("cmd=get&device=all&username=<name>") and the language query
// ("getweblanguage"). Everything else is left to the server library, which serves files.
// Keeps no state between calls, so the server's threads share one handler.
#include "shell/http/HttpServerReply.h"
#include "shell/http/HttpServerRequest.h"
#include "shell/http/HttpServerServices.h"

#include <optional>
#include <string>
#include <string_view>

class HttpServerHandler {
public:
    // Longest "user:password" a Basic header may decode to; longer ones are refused.
    static constexpr std::size_t kMaxCredentialBytes = 127;

    explicit HttpServerHandler(HttpServerServices services);

    // True when the answer was written; false leaves the request to the server library.
    bool Handle(const HttpServerRequest& request, HttpServerReply& reply) const;

private:
    struct Credentials {
        std::string user;
        std::string password;
    };
    enum class Decoded { Ok, NoColon, TooLong, ZeroByte };

    void AnswerNotFound(HttpServerReply& reply) const;
    void AnswerUserCheck(const HttpServerRequest& request, HttpServerReply& reply) const;
    void AnswerExport(const HttpServerRequest& request, std::string_view userName, HttpServerReply& reply) const;
    void AnswerLanguage(HttpServerReply& reply) const;

    // The credentials of a Basic "Authorization" value: the scheme word and its blank are
    // skipped, the rest is Base64 of "user:password".
    static Decoded DecodeBasic(std::string_view value, Credentials* out);
    // The check of the request's credentials when they are the named user's; not accepted otherwise.
    HttpUserCheckResult CheckHolder(const HttpServerRequest& request, std::string_view userName) const;
    std::string DateText() const;

    HttpServerServices m_services;
};
