#pragma once
// The text work of a transfer server's RTSP relay, without sockets: where a message ends in a
// byte stream, which device a transfer path names, and rewriting the URLs of one message from
// the client's form to the device's and back.
#include <cstddef>
#include <string>

// The device a client asked for with "rtsp://<server>/transfer/<address>/<port>/ch<N>/<S>".
struct TransferDestination {
    std::string address;     // decoded
    int port = 0;
    std::string clientBase;  // "rtsp://<server>/transfer/<encoded address>/<port>/"
    std::string deviceBase;  // "rtsp://<address>:<port>/"
};

constexpr std::size_t kRtspMaxHead = 16 * 1024;
constexpr std::size_t kRtspMaxBody = 1024 * 1024;

// Length of the first whole message in data: an interleaved frame ("$", channel, 16-bit
// length, payload) or an RTSP request or answer with its Content-Length body. 0 while it is
// incomplete, -1 when it can never be one (head or body beyond the limits).
long RtspMessageLength(const char* data, std::size_t size);

// The request URI of an RTSP request ("DESCRIBE rtsp://... RTSP/1.0"); empty when there is none.
std::string RtspRequestUri(const std::string& message);
// The CSeq header's value, empty when there is none.
std::string RtspCSeq(const std::string& message);

// False when the URI is not a transfer path or names no usable address and port.
bool ParseTransferUri(const std::string& uri, TransferDestination& destination);

// Every occurrence of from in the head and body of a text message replaced by to, with the
// Content-Length set to the new body's size. Interleaved frames come back unchanged.
std::string RewriteRtspMessage(const std::string& message, const std::string& from, const std::string& to);

// A complete answer of the relay itself: "RTSP/1.0 <status> <reason>", the CSeq echoed.
std::string RtspRelayAnswer(int status, const std::string& reason, const std::string& cseq);
