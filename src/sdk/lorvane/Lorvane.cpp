/*
 * Keeps the open servers in one process-wide table and maps the integer handles of the C-style
 * functions to them. Opening adds a server and starts it, the calls in between look it up, and
 * closing takes it out and stops it. The table's lock covers only the map and the handle counter;
 * work on a server itself happens after it is released.
 */
#include "sdk/lorvane/Lorvane.h"

#include "sdk/lorvane/LorvaneServer.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

struct ServerTable {
    std::mutex lock;
    std::map<std::intptr_t, std::shared_ptr<LorvaneServer>> servers;
    std::intptr_t nextHandle = 1;

    ~ServerTable() {
        // Threads still open at the end of the process are joined, never left running.
        for (auto& entry : servers) entry.second->Stop();
    }

    // Returns a shared pointer, so a server found here stays alive for its caller even if another
    // thread closes the handle meanwhile.
    std::shared_ptr<LorvaneServer> Find(std::intptr_t handle) {
        std::lock_guard<std::mutex> guard(lock);
        auto found = servers.find(handle);
        return found == servers.end() ? nullptr : found->second;
    }
};

ServerTable& Table() {
    static ServerTable table;
    return table;
}

}  // namespace

int LORVANE_OpenServer(const char*, const char* address, int port, const char* user, const char* password,
                       std::intptr_t* handle, int, int) {
    if (!handle) return 0;
    *handle = -1;
    if (!address || address[0] == '\0' || port <= 0 || port > 65535) return 0;
    devevents::ChannelTarget target{address, port, user ? user : "", password ? password : "", 5000};
    std::shared_ptr<LorvaneServer> server;
    {
        std::lock_guard<std::mutex> guard(Table().lock);
        // Counts up from 1 and is never wound back, so -1 cannot name a server and an old handle
        // cannot reach a newer one.
        const std::intptr_t newHandle = Table().nextHandle++;
        server = std::make_shared<LorvaneServer>(newHandle, std::move(target));
        Table().servers[newHandle] = server;
        *handle = newHandle;
    }
    server->Start();
    return 1;
}

int LORVANE_RegServerMsgCallback(std::intptr_t handle, LorvaneServerMsgCallback callback, std::uint32_t userValue) {
    std::shared_ptr<LorvaneServer> server = Table().Find(handle);
    if (!server) return 0;
    server->SetCallback(callback, userValue);
    return 1;
}

int LORVANE_CloseServer(std::intptr_t handle) {
    std::shared_ptr<LorvaneServer> server;
    {
        std::lock_guard<std::mutex> guard(Table().lock);
        auto found = Table().servers.find(handle);
        if (found == Table().servers.end()) return 0;
        // Taken out of the map before stopping, so a second close of the same handle finds nothing
        // and returns 0.
        server = std::move(found->second);
        Table().servers.erase(found);
    }
    // Joined outside the table's lock: its thread may be asking for the server information.
    server->Stop();
    return 1;
}

int LORVANE_GetServerInfo(std::intptr_t handle, LorvaneServerInfo* info) {
    if (!info || info->size < sizeof(LorvaneServerInfo)) return 0;
    std::shared_ptr<LorvaneServer> server = Table().Find(handle);
    if (!server) return 0;
    server->FillInfo(*info);
    return 1;
}
