// Asynchronous HTTP(S) client on cpp-httplib: one FIFO worker thread per server, replies collected
// for the main loop.
#include "platform/http.h"
#include "platform/httptarget.h"

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include <httplib.h>
#include <openssl/x509.h>
#include <pthread.h>

namespace platform {
namespace {

// A player waits at most about this long for any one answer, the sign-in's fetch included.
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr auto kTransferTimeout = std::chrono::seconds(15);
constexpr auto kStopRetry = std::chrono::milliseconds(20);
constexpr const char* kCaBundle = "/etc/ssl/certs/ca-certificates.crt";

struct Job {
    std::uint64_t id;
    HttpRequest request;
    std::string path;
    std::string body;
};

struct Arrival {
    std::uint64_t id;
    HttpRequest request;
    HttpReply reply;
};

std::unique_ptr<httplib::ClientImpl> MakeConnection(const HttpTarget& target) {
    std::unique_ptr<httplib::ClientImpl> client;
    if (target.https) {
        auto tls = std::make_unique<httplib::SSLClient>(target.host, target.port);
        // Without the bundle OpenSSL's default verify paths are used; verification stays on either way.
        if (std::filesystem::exists(kCaBundle)) tls->set_ca_cert_path(kCaBundle);
        tls->enable_server_certificate_verification(true);
        client = std::move(tls);
    } else {
        client = std::make_unique<httplib::ClientImpl>(target.host, target.port);
    }
    client->set_connection_timeout(kConnectTimeout);
    client->set_read_timeout(kTransferTimeout);
    client->set_write_timeout(kTransferTimeout);
    // A small form post would otherwise wait for the server's delayed acknowledgement.
    client->set_tcp_nodelay(true);
    // The target is escaped already, and a '+' in a query must reach the server as it was written.
    client->set_url_encode(false);
    return client;
}

// What the main thread and the workers share, under one mutex.
struct Mailbox {
    std::mutex mutex;
    std::condition_variable changed; // a reply arrived or a worker finished
    std::deque<Arrival> ready;
    std::size_t pending = 0; // queued or on the wire, reply not yet ready
    bool stopping = false;

    void Post(Arrival arrival) {
        std::lock_guard lock(mutex);
        ready.push_back(std::move(arrival));
        changed.notify_all();
    }
    std::size_t ReadyCount() {
        std::lock_guard lock(mutex);
        return ready.size();
    }
    std::optional<Arrival> Take() {
        std::lock_guard lock(mutex);
        if (ready.empty()) return std::nullopt;
        Arrival arrival = std::move(ready.front());
        ready.pop_front();
        return arrival;
    }
};

// Sends the requests of one server one after another, in the order they were queued.
class Worker {
public:
    Worker(const HttpTarget& target, Mailbox& mailbox)
        : mailbox_(mailbox), server_(target.server), connection_(MakeConnection(target)),
          thread_([this] { Run(); }) {}

    void Enqueue(Job job) {
        std::lock_guard lock(mailbox_.mutex);
        jobs_.push_back(std::move(job));
        ++mailbox_.pending;
        wake_.notify_one();
    }

    // Called once Mailbox::stopping is set. Closing the socket ends a request on the wire early; it
    // is repeated until the worker is out, since a request may start just after a close.
    void Stop() {
        std::unique_lock lock(mailbox_.mutex);
        wake_.notify_one();
        while (!finished_) {
            lock.unlock();
            connection_->stop();
            lock.lock();
            mailbox_.changed.wait_for(lock, kStopRetry, [this] { return finished_; });
        }
        lock.unlock();
        thread_.join();
    }

private:
    void Run() {
        // A peer closing mid-write must give an error, not kill the game with SIGPIPE.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        std::unique_lock lock(mailbox_.mutex);
        for (;;) {
            wake_.wait(lock, [this] { return mailbox_.stopping || !jobs_.empty(); });
            if (mailbox_.stopping) break;
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            lock.unlock();
            bool unreachable = false;
            HttpReply reply = Perform(job, unreachable);
            lock.lock();
            const std::string error = reply.error;
            mailbox_.ready.push_back({job.id, std::move(job.request), std::move(reply)});
            --mailbox_.pending;
            // What waits behind a server that took no connection or gave no answer in time would wait
            // as long for the same: it gets that answer now, so no request waits more than one timeout.
            if (unreachable)
                for (Job& waiting : std::exchange(jobs_, {})) {
                    mailbox_.ready.push_back(
                        {waiting.id, std::move(waiting.request), HttpReply{0, "", error}});
                    --mailbox_.pending;
                }
            mailbox_.changed.notify_all();
        }
        finished_ = true;
        mailbox_.changed.notify_all();
    }

    // `unreachable`: the server took no connection, or took it and gave no answer within the time.
    HttpReply Perform(const Job& job, bool& unreachable) {
        const auto start = std::chrono::steady_clock::now();
        httplib::Result result = job.request.method == HttpMethod::Post
                                     ? connection_->Post(job.path, job.body, kFormContentType)
                                     : connection_->Get(job.path);
        if (!result) {
            const bool timedOut = result.error() == httplib::Error::Read &&
                                  std::chrono::steady_clock::now() - start >= kTransferTimeout;
            unreachable = timedOut || result.error() == httplib::Error::Connection ||
                          result.error() == httplib::Error::ConnectionTimeout;
            return HttpReply{0, "", Describe(result.error())};
        }
        HttpReply reply{result->status, result->body, ""};
        if (reply.status >= 400)
            reply.error = "HTTP status " + std::to_string(reply.status) + " from " + server_;
        return reply;
    }

    std::string Describe(httplib::Error error) const {
        switch (error) {
        case httplib::Error::Connection:
            return "could not connect to " + server_;
        case httplib::Error::ConnectionTimeout:
            return "connecting to " + server_ + " timed out";
        case httplib::Error::Read:
            return "no complete reply from " + server_ + " (closed or timed out)";
        case httplib::Error::Write:
            return "sending the request to " + server_ + " failed";
        case httplib::Error::SSLConnection:
            return "TLS handshake with " + server_ + " failed";
        case httplib::Error::SSLLoadingCerts:
            return "could not load the system CA certificates";
        case httplib::Error::SSLServerVerification:
            return "certificate of " + server_ + " rejected: " + VerifyFailure();
        default:
            return "request to " + server_ + " failed: " + httplib::to_string(error);
        }
    }

    std::string VerifyFailure() const {
        const auto* tls = dynamic_cast<const httplib::SSLClient*>(connection_.get());
        const long code = tls ? tls->get_openssl_verify_result() : X509_V_OK;
        return code != X509_V_OK ? X509_verify_cert_error_string(code) : "it is not for this host name";
    }

    Mailbox& mailbox_;
    std::string server_;
    std::unique_ptr<httplib::ClientImpl> connection_;
    std::deque<Job> jobs_;         // under mailbox_.mutex
    std::condition_variable wake_; // a job was queued or the client is stopping
    bool finished_ = false;        // under mailbox_.mutex
    std::thread thread_;           // last: starts once everything above is built
};

} // namespace

struct HttpClient::State {
    Mailbox mailbox;
    std::map<std::string, std::unique_ptr<Worker>> workers; // by HttpTarget::server; main thread only

    Worker& WorkerFor(const HttpTarget& target) {
        std::unique_ptr<Worker>& worker = workers[target.server];
        if (!worker) worker = std::make_unique<Worker>(target, mailbox);
        return *worker;
    }
};

HttpClient::HttpClient() : state_(std::make_unique<State>()) {}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(state_->mailbox.mutex);
        state_->mailbox.stopping = true;
    }
    for (auto& [server, worker] : state_->workers)
        worker->Stop();
}

void HttpClient::Send(HttpRequest request, Callback onReply) {
    const std::uint64_t id = nextId_++;
    callbacks_.emplace(id, std::move(onReply));
    const HttpTarget target = RequestTarget(request, reachable_);
    if (!target.error.empty()) {
        state_->mailbox.Post({id, std::move(request), HttpReply{0, "", target.error}});
        return;
    }
    std::string body = RequestBody(request);
    std::string path = target.path;
    state_->WorkerFor(target).Enqueue({id, std::move(request), std::move(path), std::move(body)});
}

void HttpClient::Deliver() {
    // Only what has arrived by now: a callback that sends again gets its reply in a later Deliver.
    for (std::size_t count = state_->mailbox.ReadyCount(); count > 0; --count) {
        std::optional<Arrival> arrival = state_->mailbox.Take();
        if (!arrival) return;
        auto callback = callbacks_.extract(arrival->id);
        if (onComplete) onComplete(arrival->request, arrival->reply);
        if (!callback.empty() && callback.mapped()) callback.mapped()(arrival->reply);
    }
}

bool HttpClient::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mailbox.mutex);
    return state_->mailbox.changed.wait_for(lock, timeout, [this] { return state_->mailbox.pending == 0; });
}

} // namespace platform
