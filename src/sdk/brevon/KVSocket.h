#pragma once
// The blocking connection of the search and the downloads. Every call waits at most its
// time-out; Close from another thread wakes a reader blocked in BlockRecv (the socket is shut
// down at once and its descriptor released once no call is inside it any more).
#include <atomic>
#include <mutex>

class CKVSocket {
public:
    CKVSocket();
    ~CKVSocket();
    CKVSocket(const CKVSocket&) = delete;
    CKVSocket& operator=(const CKVSocket&) = delete;

    // Makes a fresh TCP socket (any earlier one is closed); 0 on success. The argument says a
    // stream socket, the only kind used.
    int Create(int type = 1);
    // 0 when connected within timeoutMs; creates the socket when Create was not called.
    // A Close from another thread ends the wait at once.
    int Connect(const char* ip, unsigned short port, int timeoutMs);
    // The number of bytes sent; less than len means the connection failed.
    int BlockSend(const void* data, int len, int flags);
    // The number of bytes received before the time-out (waited afresh for each piece), the
    // peer's close or an error; negative when nothing arrived because of an error or a close.
    int BlockRecv(void* buffer, int len, int timeoutMs, void* reserved);
    void Close();
    // Close for good: a Connect under way or still to come fails at once (the owner goes).
    void Abandon();

private:
    int acquire();
    void release();

    std::mutex m_mutex;
    int m_fd = -1;
    int m_users = 0;
    bool m_closePending = false;
    bool m_abandoned = false;
};
