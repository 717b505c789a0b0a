#pragma once
// The user check behind the HTTP interface: which UserList row, if any, a name and a
// password belong to. Safe on the server's threads (the database connection has its lock).
#include <optional>
#include <string>

class HttpServerUserCheck {
public:
    // The UserRight of the first row, in UserID order, whose UserName equals the name
    // exactly and whose stored password (hash) accepts the password; none otherwise,
    // also when the database cannot be read. Texts are 8-bit in the system code page.
    static std::optional<int> UserRight(const std::string& user, const std::string& password);
};
