#pragma once
// The road of every request the handler leaves alone: the files of the home folder. The server
// library would open the home folder plus the request's path as it stands, following any link,
// and would ask for the password in a ".htpasswd" file of the folder; here a file is served only
// when its real path, links resolved, lies inside the real home folder, and the library's
// password files change nothing. Whatever the road does not serve itself (a folder asked without
// its closing slash, a folder without an index file, methods that send no file) goes on to the
// library, and only once its real path lies inside the folder too.
#include <string>
#include <string_view>

struct mg_connection;
struct mg_request_info;

class HttpServerFileRoad {
public:
    enum class Kind {
        NotFound,  // outside the home folder, missing, hidden or not a plain file: 404
        File,      // path: the real path of the plain file to send
        Library,   // the server library answers (it sends no file's content for these)
    };
    struct Target {
        Kind kind = Kind::NotFound;
        std::string path;
    };

    // Where a request leads. documentRoot: the home folder as the library has it; localUri: the
    // decoded, cleaned path of the request; sendsFile: the method is GET or HEAD.
    static Target Resolve(const std::string& documentRoot, std::string_view localUri, bool sendsFile);

    // Answers the request when its road ends here (a file sent, or 404); false leaves it to
    // the library. Runs on the server's threads.
    static bool Serve(mg_connection* connection, const mg_request_info& info);
};
