#pragma once
// The user check behind the HTTP interface: which UserList row, if any, a name and a
// password belong to. Safe on the server's threads (the database connection has its lock).
//
// A password hash costs a good part of a CPU on one of the server's five threads, so peers that
// send wrong passwords must not be able to occupy them: a pair already verified or failed a
// moment ago is answered from memory, and a client address gets one hash at a time; a second
// request from an address being checked is answered busy at once instead of queueing on a
// thread, so a flood from one address leaves the other threads to everyone else; no more than
// three hashes run at once, so a flood from many addresses leaves two threads. An address whose
// logins keep failing waits longer and longer for its next hash, and addresses that failed
// lately share one hash slot, leaving the others to those that have not, so a flood from many
// addresses slows the flooders, not the next right login. An unknown name is checked against a hash too, so
// the time of the answer tells no names apart.
#include "shell/http/HttpServerServices.h"

#include <QtCore/QString>
#include <functional>

class HttpServerCredentialCache;
#include <string>

class HttpServerUserCheck {
public:
    // The password check a row costs: true when the password is right for the stored text.
    using Verifier = std::function<bool(int userId, const QString& stored, const QString& password)>;

    // The UserRight of the first row, in UserID order, whose UserName equals the name
    // exactly and whose stored password (hash) accepts the password; none otherwise,
    // also when the database cannot be read. Texts are 8-bit in the system code page; client is
    // the address the request came from; memory is what the server remembers of its checks.
    static HttpUserCheckResult Check(HttpServerCredentialCache& memory, const std::string& user,
                                     const std::string& password, const std::string& client);

    // Replaces PasswordHash::VerifyUser (tests count the hashes; an unknown name's check comes
    // with user id -1); an empty one restores it.
    static void SetVerifier(Verifier verifier);
};
