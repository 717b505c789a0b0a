#include "shell/http/HttpServerFileRoad.h"

#include <algorithm>
#include <civetweb.h>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kIndexFile = "index.html";       // the only index file the server knows
constexpr std::string_view kPasswordFileName = ".htpasswd";  // the library's; never sent

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Component by component, so "/srv/www2" is not taken for a place inside "/srv/www".
bool LiesInside(const fs::path& root, const fs::path& real) {
    return std::mismatch(root.begin(), root.end(), real.begin(), real.end()).first == root.end();
}

// The real path of a path that may not exist: its longest existing part with every link
// resolved, the rest appended as it stands. Empty when even that cannot be worked out.
fs::path RealPathOf(const fs::path& path) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    return error ? fs::path() : real;
}

bool IsPlainFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

// The path itself, a link not followed: a link whose target is gone still counts.
bool NameExists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

HttpServerFileRoad::Target NotFound() { return {HttpServerFileRoad::Kind::NotFound, {}}; }
HttpServerFileRoad::Target Library() { return {HttpServerFileRoad::Kind::Library, {}}; }

// A folder's own page: its index file when that is a plain file inside the home folder; the
// library refuses the folder itself (no listings) when it has none.
HttpServerFileRoad::Target IndexOf(const fs::path& root, const fs::path& folder) {
    const fs::path index = folder / kIndexFile;
    if (!NameExists(index)) return Library();
    const fs::path real = RealPathOf(index);
    if (real.empty() || !LiesInside(root, real) || !IsPlainFile(real)) return NotFound();
    return {HttpServerFileRoad::Kind::File, real.string()};
}

}  // namespace

HttpServerFileRoad::Target HttpServerFileRoad::Resolve(const std::string& documentRoot, std::string_view localUri,
                                                       bool sendsFile) {
    std::error_code error;
    const fs::path root = fs::canonical(documentRoot, error);
    if (error) return NotFound();
    const std::string_view relative = localUri.substr(std::min(localUri.find_first_not_of('/'), localUri.size()));
    const fs::path asked = root / fs::path(relative);
    const fs::path real = RealPathOf(asked);
    if (real.empty() || !LiesInside(root, real)) return NotFound();
    if (!sendsFile) return Library();
    if (EndsWith(asked.filename().string(), kPasswordFileName) || EndsWith(real.filename().string(), kPasswordFileName))
        return NotFound();
    if (IsFolder(real)) return EndsWith(localUri, "/") ? IndexOf(root, real) : Library();
    if (!IsPlainFile(real)) return NotFound();
    return {Kind::File, real.string()};
}

bool HttpServerFileRoad::Serve(mg_connection* connection, const mg_request_info& info) {
    const char* root = mg_get_option(mg_get_context(connection), "document_root");
    if (!root || !info.local_uri || !info.request_method) return false;
    const bool sendsFile = std::strcmp(info.request_method, "GET") == 0 || std::strcmp(info.request_method, "HEAD") == 0;
    const Target target = Resolve(root, info.local_uri, sendsFile);
    switch (target.kind) {
    case Kind::Library:
        return false;
    case Kind::File:
        mg_send_mime_file(connection, target.path.c_str(), nullptr);
        return true;
    case Kind::NotFound:
        break;
    }
    mg_send_http_error(connection, 404, "%s", "Not Found");
    return true;
}
