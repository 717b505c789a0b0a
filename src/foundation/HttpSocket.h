#pragma once
// A small HTTP/1.1 GET client over one TCP connection, driven step by step by its caller:
// create, connect with a time-out, set time-outs, build and send the request (which reads the
// answer header), look at the status and header fields, then read the body in pieces.
// One object serves one request on one thread.
#include "platform/SocketWaker.h"

#include <netinet/in.h>
#include <memory>

class CHttpSocket {
public:
    static constexpr int kRequestSize = 1024;
    static constexpr int kHeaderSize = 4096;
    static constexpr int kHeaderLimit = 1024;  // bytes of the answer header read at most

    CHttpSocket();
    virtual ~CHttpSocket();
    CHttpSocket(const CHttpSocket&) = delete;
    CHttpSocket& operator=(const CHttpSocket&) = delete;

    // Creates a TCP stream socket; 0 when already connected.
    int CreateSocket(int family = AF_INET);
    // 1 when connected within timeoutMs. An open connection is closed first.
    int Connect(const char* host, int port, int timeoutMs);
    // kind above 0: send time-out; otherwise receive time-out. Also bounds the whole header read.
    bool SetTimeout(int milliseconds, int kind);
    // Builds the request in the object and returns it (null when it would not fit or a part
    // holds a line break); length receives its byte count.
    const char* BuildRequest(const char* host, const char* path, long& length, const char* credentials = nullptr,
                             const char* cookie = nullptr, const char* referer = nullptr, long rangeStart = 0,
                             long rangeEnd = 0);
    // Sends data (the object's own request when length is 0) and reads the answer header.
    // 1 when header bytes arrived; 0 when not connected, the send failed or nothing came back.
    int SendRequest(const char* data = nullptr, long length = 0);
    const char* ReceiveHeader(long& length);
    // Status number of the answer line; -1 before a header was read or when it has none.
    int GetStatusCode() const;
    // Copies the value of a field ("Content-Length:") into out, at most outSize bytes and without
    // terminating zero; its length, or -1 when there is no header or no such field.
    int GetHeaderField(const char* name, char* out, int outSize) const;
    // The announced body length: -1 when missing, -2 when malformed or above maxLength.
    long GetContentLength(long maxLength) const;
    // One receive call; 0 or less closes the connection and is returned unchanged.
    int Receive(char* buffer, int size);
    // 0 when the platform refuses the close.
    int CloseSocket();

private:
    void ReadHeader();

    char m_request[kRequestSize];
    long m_requestLength = 0;
    char m_header[kHeaderSize];
    int m_port = 80;
    char m_hostAddress[256];
    bool m_connected = false;
    int m_socket = -1;
    // Lets the owner of the calling thread stop a request the device keeps waiting.
    std::unique_ptr<SocketWaker::AttachedSocket> m_attached;
    in_addr m_hostEntry{};
    bool m_headerReceived = false;
    long m_headerLength = -1;
    int m_receiveTimeoutMs = -1;  // -1: wait without limit
};
