// Static files: path checks, content types and revalidation.
//
// The browser build keeps the same file names from one build to the next, so every file is sent
// with "no-cache" and an ETag: a browser keeps its copy and asks each time whether it still holds.
#include "server/web_files.h"

#include "server/form.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <sys/stat.h>

namespace knifecase::server {
namespace fs = std::filesystem;
namespace {

constexpr std::uintmax_t maxFileBytes = 256 * 1024 * 1024;

// Segments that are empty (a doubled slash), "." or "..", or start with a dot are never served.
bool SafeSegments(const std::string& path) {
    std::stringstream segments(path.substr(1));
    for (std::string segment; std::getline(segments, segment, '/');) {
        if (segment.empty() || segment.front() == '.') return false;
    }
    return true;
}

std::string ContentType(const fs::path& file) {
    static const std::map<std::string, std::string> types = {
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".webmanifest", "application/manifest+json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".ogg", "audio/ogg"},
        {".wav", "audio/wav"},
        {".mp3", "audio/mpeg"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
    };
    auto found = types.find(file.extension().string());
    return found != types.end() ? found->second : "application/octet-stream";
}

std::string ETag(const struct stat& info) {
    char tag[64];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec));
    return tag;
}

// The decoded request path; none for a bad escape, a NUL or a path that does not start with a slash.
std::optional<std::string> RequestedName(const std::string& path) {
    auto decoded = PercentDecode(path, false);
    if (!decoded || decoded->empty() || decoded->front() != '/' || decoded->find('\0') != std::string::npos)
        return std::nullopt;
    return decoded;
}

// What `relative` names below `root` with every link followed; empty when a segment is unsafe or the
// result lies outside the root.
fs::path CanonicalBelow(const std::string& root, const std::string& relative) {
    if (!SafeSegments(relative)) return {};
    std::error_code failure;
    fs::path found = fs::canonical(root + relative, failure);
    if (failure || !(found.string() + "/").starts_with(root + "/")) return {};
    return found;
}

} // namespace

WebFiles::WebFiles(std::string root) : root_(std::move(root)) {}

std::string WebFiles::Resolve(const std::string& path) const {
    auto name = RequestedName(path);
    if (!name) return "";
    std::string relative = *name;
    if (relative.back() == '/') relative += "index.html";
    fs::path file = CanonicalBelow(root_, relative);
    std::error_code failure;
    if (!file.empty() && fs::is_directory(file, failure))
        file = CanonicalBelow(root_, relative + "/index.html");
    if (file.empty() || !fs::is_regular_file(file, failure)) return "";
    return file.string();
}

bool WebFiles::IsFolder(const std::string& path) const {
    auto name = RequestedName(path);
    if (!name) return false;
    fs::path folder = CanonicalBelow(root_, *name);
    std::error_code failure;
    return !folder.empty() && fs::is_directory(folder, failure);
}

HttpReply WebFiles::Handle(const HttpRequest& request) const {
    if (request.method != "GET" && request.method != "HEAD") {
        HttpReply reply = TextReply(405, "Method not allowed; use GET");
        reply.headers.emplace_back("Allow", "GET, HEAD");
        return reply;
    }
    if (!request.path.ends_with('/') && IsFolder(request.path)) {
        HttpReply reply = TextReply(301, "Moved to the folder's own address");
        reply.headers.emplace_back("Location",
                                   request.path + "/" + (request.query.empty() ? "" : "?" + request.query));
        return reply;
    }
    std::string file = Resolve(request.path);
    struct stat info {};
    if (file.empty() || stat(file.c_str(), &info) != 0) return TextReply(404, "Not found");
    if (static_cast<std::uintmax_t>(info.st_size) > maxFileBytes) return TextReply(404, "Not found");
    HttpReply reply;
    std::string tag = ETag(info);
    reply.headers = {{"ETag", tag}, {"Cache-Control", "no-cache"}, {"X-Content-Type-Options", "nosniff"}};
    if (request.ifNoneMatch == tag) {
        reply.status = 304;
        return reply;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return TextReply(404, "Not found");
    std::stringstream content;
    content << in.rdbuf();
    reply.body = content.str();
    reply.contentType = ContentType(file);
    return reply;
}

} // namespace knifecase::server
