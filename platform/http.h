// Asynchronous HTTP(S) client: I/O on worker threads, replies handed back to the main loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

enum class HttpMethod { Get, Post };

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url; // absolute: http:// or https://
    std::vector<std::pair<std::string, std::string>>
        form; // POST only: URL-encoded in this order; may be empty
};

struct HttpReply {
    int status = 0;    // HTTP status, 0 when no reply came
    std::string body;  // response body bytes (text, or a PNG for picture downloads)
    std::string error; // empty on success; a clear message otherwise
    bool failed() const { return !error.empty(); }
};

// Requests to one server (scheme, host, port) leave one after another in the order they were sent,
// so two uploads of one player cannot swap; different servers proceed in parallel. Send, Deliver,
// InFlight and SetReachable belong to the main thread, and callbacks only ever run inside Deliver.
class HttpClient {
public:
    using Callback = std::function<void(const HttpReply&)>;

    HttpClient();
    ~HttpClient(); // stops the workers and drops replies not yet delivered
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues the request and returns at once. A bad URL, a GET with form fields or an unreachable
    // network gives a failure reply without I/O, ready for the next Deliver.
    void Send(HttpRequest request, Callback onReply);
    // Runs the callbacks of the replies that had arrived when it was called, in arrival order.
    void Deliver();
    // Blocks until every sent request has its reply ready for Deliver (true) or the timeout passes.
    bool WaitIdle(std::chrono::milliseconds timeout);
    // Sent and not yet delivered.
    std::size_t InFlight() const { return callbacks_.size(); }
    // false: "no network", every request sent from now on fails at once without I/O.
    void SetReachable(bool reachable) { reachable_ = reachable; }

    // Optional observer, called in Deliver just before each callback (the console logs requests).
    std::function<void(const HttpRequest&, const HttpReply&)> onComplete;

private:
    struct State;

    std::unique_ptr<State> state_;
    std::unordered_map<std::uint64_t, Callback> callbacks_;
    std::uint64_t nextId_ = 1;
    bool reachable_ = true;
};

} // namespace platform
