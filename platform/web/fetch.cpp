// The HTTP client in the browser: requests go out through the page's fetch, one server's requests one
// after another, and replies wait for the main loop's Deliver like the desktop client's. A form post
// goes out with keepalive, so a save on its way still arrives when the page is closed or reloaded.
#include <emscripten.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/http.h"
#include "platform/httptarget.h"

namespace platform {

namespace {

// A player waits at most this long for any one answer, the sign-in's fetch included.
constexpr int kTimeoutMilliseconds = 15000;
// The browser lets keepalive bodies of 64 KiB be on their way at once; a larger one goes out plainly.
constexpr std::size_t kKeepaliveBytes = 60000;

// Calls knifecase_fetched(flight, status, bytes, length) when the reply is in; status 0 when none came.
// clang-format off
EM_JS(void, StartFetch,
      (int flight, bool post, const char* url, const char* body, int length, bool keepalive, int timeout), {
    const init = {method: post ? "POST" : "GET", credentials: "same-origin", cache: "no-store"};
    if (post) {
        init.headers = {"Content-Type": "application/x-www-form-urlencoded"};
        init.body = UTF8ToString(body, length);
        init.keepalive = keepalive;
    }
    const controller = new AbortController();
    init.signal = controller.signal;
    const timer = setTimeout(function() { controller.abort(); }, timeout);
    const deliver = function(status, buffer) {
        clearTimeout(timer);
        const bytes = new Uint8Array(buffer);
        const pointer = _malloc(bytes.length + 1);
        HEAPU8.set(bytes, pointer);
        _knifecase_fetched(flight, status, pointer, bytes.length);
        _free(pointer);
    };
    fetch(UTF8ToString(url), init)
        .then(function(reply) {
            return reply.arrayBuffer().then(function(buffer) { deliver(reply.status, buffer); });
        })
        .catch(function() { deliver(0, new ArrayBuffer(0)); });
});
// clang-format on

struct Arrival {
    std::uint64_t id;
    HttpRequest request;
    HttpReply reply;
};

} // namespace

// What becomes of each fetch in flight, by its number; a client that goes away first takes its own out.
using Landing = std::function<void(int status, std::string body)>;

std::map<int, Landing>& Flights() {
    static std::map<int, Landing> flights;
    return flights;
}

struct HttpClient::State {
    // One request of a server's queue; the first of each queue is on the wire.
    struct Job {
        std::uint64_t id;
        HttpRequest request;
        std::string url, body;
    };
    std::map<std::string, std::deque<Job>> queues; // by HttpTarget::server
    std::deque<Arrival> ready;
    std::vector<int> flying; // this client's flights

    ~State() {
        for (int id : flying)
            Flights().erase(id);
    }

    void Enqueue(const std::string& server, Job job) {
        std::deque<Job>& queue = queues[server];
        queue.push_back(std::move(job));
        if (queue.size() == 1) Start(server);
    }

    void Start(const std::string& server) {
        const Job& job = queues[server].front();
        static int nextFlight = 1;
        const int id = nextFlight++;
        Flights()[id] = [this, id, server](int status, std::string body) {
            std::erase(flying, id);
            Arrived(server, ReplyOf(status, std::move(body), server));
        };
        flying.push_back(id);
        const bool post = job.request.method == HttpMethod::Post;
        StartFetch(id, post, job.url.c_str(), job.body.data(), static_cast<int>(job.body.size()),
                   job.body.size() <= kKeepaliveBytes, kTimeoutMilliseconds);
    }

    static HttpReply ReplyOf(int status, std::string body, const std::string& server) {
        HttpReply reply;
        reply.status = status;
        reply.body = std::move(body);
        if (reply.status == 0) {
            reply.error = "no reply from " + server;
            reply.body.clear();
        } else if (reply.status >= 400) {
            reply.error = "HTTP status " + std::to_string(reply.status) + " from " + server;
        }
        return reply;
    }

    void Arrived(const std::string& server, HttpReply reply) {
        std::deque<Job>& queue = queues[server];
        Job job = std::move(queue.front());
        queue.pop_front();
        const std::string unanswered = reply.status == 0 ? reply.error : "";
        ready.push_back({job.id, std::move(job.request), std::move(reply)});
        // No answer at all (no connection, or none in time): what waits behind it gets the same one
        // now, so that no request waits more than one timeout.
        if (!unanswered.empty())
            for (Job& waiting : std::exchange(queue, {}))
                ready.push_back({waiting.id, std::move(waiting.request), HttpReply{0, "", unanswered}});
        if (!queue.empty()) Start(server);
    }

    bool Idle() const {
        for (const auto& [server, queue] : queues)
            if (!queue.empty()) return false;
        return true;
    }
};

HttpClient::HttpClient() : state_(std::make_unique<State>()) {}

HttpClient::~HttpClient() = default;

void HttpClient::Send(HttpRequest request, Callback onReply) {
    const std::uint64_t id = nextId_++;
    callbacks_.emplace(id, std::move(onReply));
    const HttpTarget target = RequestTarget(request, reachable_);
    if (!target.error.empty()) {
        state_->ready.push_back({id, std::move(request), HttpReply{0, "", target.error}});
        return;
    }
    std::string body = RequestBody(request);
    std::string url = target.server + target.path;
    state_->Enqueue(target.server, {id, std::move(request), std::move(url), std::move(body)});
}

void HttpClient::Deliver() {
    // Only what has arrived by now: a callback that sends again gets its reply in a later Deliver.
    for (std::size_t count = state_->ready.size(); count > 0 && !state_->ready.empty(); --count) {
        Arrival arrival = std::move(state_->ready.front());
        state_->ready.pop_front();
        auto callback = callbacks_.extract(arrival.id);
        if (onComplete) onComplete(arrival.request, arrival.reply);
        if (!callback.empty() && callback.mapped()) callback.mapped()(arrival.reply);
    }
}

// The page cannot block: this only tells whether every reply is in, and the caller comes back later.
bool HttpClient::WaitIdle(std::chrono::milliseconds) {
    return state_->Idle();
}

} // namespace platform

extern "C" EMSCRIPTEN_KEEPALIVE void knifecase_fetched(int id, int status, const char* bytes, int length) {
    auto& flights = platform::Flights();
    const auto found = flights.find(id);
    if (found == flights.end()) return;
    const platform::Landing land = std::move(found->second);
    flights.erase(found);
    land(status, std::string(bytes, static_cast<std::size_t>(length)));
}
