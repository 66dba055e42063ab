// A backend of fixed answers on loopback, for tests of replies the real backend never gives; a path it
// does not answer fails with 404.
#pragma once

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace testing_support {

class StubBackend {
public:
    ~StubBackend() {
        server_.stop();
        if (thread_.joinable()) thread_.join();
    }

    // The same answer to a GET and a POST of the path. A path answered before Start may change its
    // answer later.
    void Answer(const std::string& path, int status, const std::string& body) {
        std::lock_guard lock(mutex_);
        const bool known = answers_.contains(path);
        answers_[path] = {status, body};
        if (known) return;
        const auto reply = [this, path](const httplib::Request&, httplib::Response& r) {
            std::lock_guard lock(mutex_);
            r.status = answers_[path].first;
            r.set_content(answers_[path].second, "text/plain");
        };
        server_.Get(path, reply);
        server_.Post(path, reply);
    }

    // Starts serving and returns the base address, or the empty text when no port could be had.
    std::string Start() {
        const int port = server_.bind_to_any_port("127.0.0.1");
        if (port <= 0) return {};
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return "http://127.0.0.1:" + std::to_string(port);
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::pair<int, std::string>> answers_;
    httplib::Server server_;
    std::thread thread_;
};

} // namespace testing_support
