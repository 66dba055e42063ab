// Static files: path checks, content types, compressed variants and caching.
//
// A name with a content hash in it ("knifecase.0123456789abcdef.wasm") never changes its content, so
// browsers keep it a year without asking; every other name (index.html, the service worker, the
// manifest) is sent with "no-cache" and an ETag, so a browser asks each time whether its copy holds.
// The build writes FILE.br and FILE.gz beside FILE; the best one the client accepts is sent.
#include "server/web_files.h"

#include "server/form.h"

#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace knifecase::server {
namespace fs = std::filesystem;
namespace {

constexpr std::uintmax_t maxFileBytes = 256 * 1024 * 1024;

constexpr const char* contentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; media-src 'self' blob:; connect-src 'self'; worker-src 'self'; "
    "manifest-src 'self'; frame-ancestors 'self'; base-uri 'none'; object-src 'none'; form-action 'self'";

struct Encoding {
    const char* token;  // as Accept-Encoding names it
    const char* suffix; // of the file the build wrote beside the plain one
};
// Best first.
constexpr Encoding encodings[] = {{"br", ".br"}, {"gzip", ".gz"}};

// Segments that are empty (a doubled slash), "." or "..", or start with a dot are never served.
bool SafeSegments(const std::string& path) {
    std::stringstream segments(path.substr(1));
    for (std::string segment; std::getline(segments, segment, '/');) {
        if (segment.empty() || segment.front() == '.') return false;
    }
    return true;
}

std::string_view ContentType(const fs::path& file) {
    static const std::map<std::string, std::string_view> types = {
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
    return found != types.end() ? found->second : std::string_view("application/octet-stream");
}

// Size and modification time of the file sent, and its encoding, so that no two variants share a tag.
std::string ETag(const struct stat& info, const char* encoding) {
    char tag[96];
    std::snprintf(tag, sizeof tag, "\"%llx-%llx%s%s\"", static_cast<unsigned long long>(info.st_size),
                  static_cast<unsigned long long>(info.st_mtim.tv_sec) * 1000000000ull +
                      static_cast<unsigned long long>(info.st_mtim.tv_nsec),
                  *encoding ? "-" : "", encoding);
    return tag;
}

std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// True when Accept-Encoding names the coding (or "*") without q=0.
bool Accepts(const std::string& acceptEncoding, const std::string& coding) {
    std::stringstream items(Lower(acceptEncoding));
    bool star = false, named = false, refused = false, starRefused = false;
    for (std::string item; std::getline(items, item, ',');) {
        size_t semicolon = item.find(';');
        std::string name = Trimmed(item.substr(0, semicolon));
        bool zero = false;
        if (semicolon != std::string::npos) {
            std::string parameter = Trimmed(item.substr(semicolon + 1));
            if (parameter.starts_with("q=")) zero = std::strtod(parameter.c_str() + 2, nullptr) <= 0;
        }
        bool same = name == coding || (coding == "gzip" && name == "x-gzip");
        if (same) (zero ? refused : named) = true;
        if (name == "*") (zero ? starRefused : star) = true;
    }
    if (refused) return false;
    return named || (star && !starRefused);
}

// If-None-Match holds the tag among its list (weak tags compare by their value), or is "*".
bool Matches(const std::string& ifNoneMatch, const std::string& tag) {
    std::stringstream items(ifNoneMatch);
    for (std::string item; std::getline(items, item, ',');) {
        std::string given = Trimmed(item);
        if (given.starts_with("W/")) given.erase(0, 2);
        if (given == tag || given == "*") return true;
    }
    return false;
}

// The regular file at the path, open for reading; nullptr when there is none.
std::shared_ptr<FileBody> OpenRegular(const std::string& path, int flags, struct stat* info) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0) return nullptr;
    auto opened = std::make_shared<FileBody>(fd, 0);
    if (fstat(fd, info) != 0 || !S_ISREG(info->st_mode)) return nullptr;
    return opened;
}

bool ContentHashed(const std::string& file) {
    static const std::regex hashed(R"(.+\.[0-9a-f]{16}\.[A-Za-z0-9]+)");
    return std::regex_match(fs::path(file).filename().string(), hashed);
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
    if (file.empty()) return TextReply(404, "Not found");
    // A file is looked at once opened, so that what is sent is what was measured.
    const char* encoding = "";
    struct stat info {};
    std::shared_ptr<FileBody> opened;
    for (const auto& candidate : encodings) {
        if (!Accepts(request.acceptEncoding, candidate.token)) continue;
        if ((opened = OpenRegular(file + candidate.suffix, O_NOFOLLOW, &info))) {
            encoding = candidate.token;
            break;
        }
    }
    if (!opened) opened = OpenRegular(file, 0, &info);
    if (!opened || static_cast<std::uintmax_t>(info.st_size) > maxFileBytes)
        return TextReply(404, "Not found");
    HttpReply reply;
    std::string tag = ETag(info, encoding);
    reply.headers = {
        {"ETag", tag},
        {"Cache-Control", ContentHashed(file) ? "public, max-age=31536000, immutable" : "no-cache"},
        {"Vary", "Accept-Encoding"},
        {"X-Content-Type-Options", "nosniff"},
        {"Content-Security-Policy", contentSecurityPolicy},
        {"X-Frame-Options", "SAMEORIGIN"},
        {"Referrer-Policy", "no-referrer"},
    };
    if (*encoding) reply.headers.emplace_back("Content-Encoding", encoding);
    if (Matches(request.ifNoneMatch, tag)) {
        reply.status = 304;
        return reply;
    }
    reply.contentType = ContentType(file);
    opened->size = static_cast<std::uint64_t>(info.st_size);
    reply.file = std::move(opened);
    return reply;
}

} // namespace knifecase::server
