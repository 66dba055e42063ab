// The HTTP client in the browser: requests go out through emscripten's fetch, one server's requests one
// after another, and replies wait for the main loop's Deliver like the desktop client's.
#include <emscripten/fetch.h>

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "platform/http.h"
#include "platform/httptarget.h"

namespace platform {

namespace {

// A player waits at most this long for any one answer, the sign-in's fetch included.
constexpr unsigned long kTimeoutMilliseconds = 15000;

struct Arrival {
    std::uint64_t id;
    HttpRequest request;
    HttpReply reply;
};

} // namespace

struct HttpClient::State {
    // One request of a server's queue; the first of each queue is on the wire.
    struct Job {
        std::uint64_t id;
        HttpRequest request;
        std::string url, body;
    };
    // What a fetch in flight points back to; the client forgets it when it goes away first.
    struct Flight {
        State* state;
        std::string server;
    };

    std::map<std::string, std::deque<Job>> queues; // by HttpTarget::server
    std::deque<Arrival> ready;
    std::set<Flight*> flights;

    ~State() {
        for (Flight* flight : flights)
            flight->state = nullptr;
    }

    void Enqueue(const std::string& server, Job job) {
        std::deque<Job>& queue = queues[server];
        queue.push_back(std::move(job));
        if (queue.size() == 1) Start(server);
    }

    void Start(const std::string& server) {
        Job& job = queues[server].front();
        auto* flight = new Flight{this, server};
        flights.insert(flight);
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        const bool post = job.request.method == HttpMethod::Post;
        std::strcpy(attr.requestMethod, post ? "POST" : "GET");
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = kTimeoutMilliseconds;
        static const char* const formHeaders[] = {"Content-Type", kFormContentType, nullptr};
        if (post) {
            attr.requestHeaders = formHeaders;
            attr.requestData = job.body.data();
            attr.requestDataSize = job.body.size();
        }
        attr.userData = flight;
        attr.onsuccess = Finished;
        attr.onerror = Finished;
        emscripten_fetch(&attr, job.url.c_str());
    }

    static void Finished(emscripten_fetch_t* fetch) {
        auto* flight = static_cast<Flight*>(fetch->userData);
        if (State* state = flight->state) {
            state->flights.erase(flight);
            state->Arrived(flight->server, ReplyOf(*fetch, flight->server));
        }
        delete flight;
        emscripten_fetch_close(fetch);
    }

    static HttpReply ReplyOf(const emscripten_fetch_t& fetch, const std::string& server) {
        HttpReply reply;
        reply.status = fetch.status;
        if (fetch.data && fetch.numBytes > 0)
            reply.body.assign(fetch.data, static_cast<std::size_t>(fetch.numBytes));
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
