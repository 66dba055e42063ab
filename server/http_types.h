// A request as the services see it and the reply they give, free of any HTTP library.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace knifecase::server {

// A client's IP address, IPv4 as an IPv4-mapped IPv6 address.
struct ClientAddress {
    std::array<std::uint8_t, 16> bytes{};

    bool IsV4() const;
    // 127.0.0.0/8 or ::1.
    bool IsLoopback() const;
    // "192.0.2.1" or "2001:db8::1".
    std::string Text() const;
    bool operator==(const ClientAddress&) const = default;
};

// An IP literal without brackets or port; nullopt when the text is none.
std::optional<ClientAddress> ParseClientAddress(const std::string& text);

struct HttpRequest {
    std::string method;
    std::string path;
    std::string query; // what follows the path's "?", without it
    std::string contentType;
    std::string authorization;
    std::string ifNoneMatch;
    std::string host;         // empty when the request has none (HTTP/1.0)
    std::string origin;       // empty when the request has none
    std::string secFetchSite; // empty when the request has none
    std::string acceptEncoding;
    std::string forwardedFor; // every X-Forwarded-For value, joined by commas
    std::string body;
    ClientAddress peer;        // the connection's other end
    ClientAddress client;      // who asked: the peer, or behind a trusted proxy the forwarded address
    std::int64_t received = 0; // the order in which the server received it (ReceivedOrder); 0: none given
};

// A file sent as a reply's body, read from the disk while the client takes it; closed when the last
// reply that holds it is gone.
struct FileBody {
    FileBody(int fd, std::uint64_t size) : fd(fd), size(size) {}
    ~FileBody();
    FileBody(const FileBody&) = delete;
    FileBody& operator=(const FileBody&) = delete;

    int fd;
    std::uint64_t size;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::shared_ptr<const FileBody> file; // when set, the body instead of `body`
    // Always text of static storage (a literal, a table's entry): a reply is made on every request.
    std::string_view contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;

    std::uint64_t BodySize() const { return file ? file->size : body.size(); }
};

// Completes a request: called once, from any thread.
using Respond = std::function<void(HttpReply)>;

inline HttpReply TextReply(int status, std::string body) {
    HttpReply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

} // namespace knifecase::server
