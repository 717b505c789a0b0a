#pragma once
// What the request handler needs from the rest of the program. The handler runs on the
// server's own threads, so each of these must be safe to call from any thread.
#include <ctime>
#include <functional>
#include <optional>
#include <string>

// The outcome of a user check: the UserRight of the matching user, none for wrong credentials.
// busy: a check for the same client address was running already, every hash slot it may take
// was taken, or the address must wait after failing too often, so this one was not made and the
// peer may ask again after retryAfterSeconds; right is then empty.
struct HttpUserCheckResult {
    std::optional<int> right;
    bool busy = false;
    int retryAfterSeconds = 1;
};

struct HttpServerServices {
    // The UI language index of the application (0: Chinese).
    std::function<int()> languageIndex;
    // The current time, for the Date lines.
    std::function<std::time_t()> now;
    // The UserRight of the first user whose name and password both match; none otherwise.
    // Names and passwords arrive as 8-bit text in the system code page; client is the address
    // the request came from.
    std::function<HttpUserCheckResult(const std::string& user, const std::string& password, const std::string& client)>
        checkUser;
    // The device list export text of a user (empty for an unknown user or nothing to show).
    std::function<std::string(const std::string& user)> exportDeviceList;

    // The program's own: users from UserList, the export over the database and the
    // transfer-server cache with the transfer login from the settings, the system clock, and a
    // memory of the logins checked that belongs to these services alone.
    // languageIndex is read on the server's threads (keep it an atomic read).
    static HttpServerServices ForProgram(std::function<int()> languageIndex);
};
