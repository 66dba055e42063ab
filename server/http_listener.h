// One HTTP or HTTPS listener on the shared event loops: accepts connections within the connection
// limit, reads requests by the framing rules and hands each to a handler.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/config.h"
#include "server/http_types.h"

namespace knifecase::server {

class EventLoops;
class ClientLimits;

struct ListenerOptions {
    ListenAddress address;
    std::string certFile; // both set: HTTPS
    std::string keyFile;
    size_t maxBody = 0;
    ClientLimits* clientLimits = nullptr; // the connections per address and who a request is from
};

// Answers a request by calling `respond` once, at once or later from any thread.
using RequestHandler = std::function<void(HttpRequest request, Respond respond)>;
// Told of every answer, including those the HTTP layer gives by itself (a malformed request), with
// the time from the whole request to its answer.
using ResponseObserver = std::function<void(const std::string& method, const std::string& path, int status,
                                            std::chrono::microseconds)>;

class HttpListener {
public:
    static std::unique_ptr<HttpListener> Start(EventLoops& loops, const ListenerOptions& options,
                                               RequestHandler handler, ResponseObserver observer,
                                               std::string* error);
    ~HttpListener();

    // "http://HOST:PORT" or "https://HOST:PORT" with the port actually bound.
    std::string Url() const;
    // Reads the certificate and key again for new connections; the old ones stay on failure.
    bool ReloadTls(std::string* error);
    // Stops accepting.
    void Stop();

    struct Shared;

private:
    explicit HttpListener(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> shared_;
    bool stopped_ = false;
};

} // namespace knifecase::server
