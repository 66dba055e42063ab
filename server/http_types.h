// A request as the services see it and the reply they give, free of any HTTP library.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace knifecase::server {

struct HttpRequest {
    std::string method;
    std::string path;
    std::string query; // what follows the path's "?", without it
    std::string contentType;
    std::string authorization;
    std::string ifNoneMatch;
    std::string body;
    std::int64_t received = 0; // the order in which the server received it (ReceivedOrder); 0: none given
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;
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
