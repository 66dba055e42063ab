// One HTTP or HTTPS listener: accepts connections, reads bodies within limits and hands each request
// to a handler.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server/config.h"
#include "server/http_types.h"

namespace httplib {
class Server;
}

namespace knifecase::server {

struct ListenerOptions {
    ListenAddress address;
    std::string certFile; // both set: HTTPS
    std::string keyFile;
    Limits limits;
    size_t maxBody = 0;
};

using RequestHandler = std::function<HttpReply(const HttpRequest&)>;
// Told of every response, including those the HTTP layer gives by itself (a malformed request).
using ResponseObserver = std::function<void(const std::string& method, const std::string& path, int status,
                                            std::chrono::microseconds)>;

class HttpListener {
public:
    static std::unique_ptr<HttpListener> Start(const ListenerOptions& options, RequestHandler handler,
                                               ResponseObserver observer, std::string* error);
    ~HttpListener();

    // "http://HOST:PORT" or "https://HOST:PORT" with the port actually bound.
    std::string Url() const { return url_; }
    // Stops accepting; returns once the requests in progress have been answered.
    void Stop();

private:
    HttpListener() = default;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> ended_{false};
    std::string url_;
};

} // namespace knifecase::server
