// The HTTP layer's limits: many keep-alive clients at once, bodies without a length, oversized headers.
#include <arpa/inet.h>
#include <barrier>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "server/paths.h"
#include "server/server.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

class Listener : public ::testing::Test {
protected:
    void SetUp() override {
        ServerConfig config;
        config.listen = {{"127.0.0.1", 0}};
        config.store.database = "sqlite:" + dir_.File("knifecase.db");
        config.logLevel = LogLevel::Warn;
        // Idle connections stay open far longer than the test, so none frees its thread early.
        config.limits.keepAliveSeconds = 60;
        std::string error;
        server_ = Server::Start(std::move(config), &error);
        ASSERT_TRUE(server_) << error;
        url_ = server_->Urls().front();
        port_ = std::stoi(url_.substr(url_.rfind(':') + 1));
    }

    // Sends raw bytes and reads the reply's head (and what came with it), waiting at most `seconds`.
    std::string Exchange(const std::string& request, int seconds) const {
        int sock = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval timeout{seconds, 0};
        setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string reply;
        if (connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            send(sock, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
            char buffer[4096];
            for (ssize_t got; reply.find("\r\n\r\n") == std::string::npos &&
                              (got = recv(sock, buffer, sizeof buffer, 0)) > 0;) {
                reply.append(buffer, size_t(got));
            }
        }
        close(sock);
        return reply;
    }

    TempDir dir_{"knifecase-listener"};
    std::unique_ptr<Server> server_;
    std::string url_;
    int port_ = 0;
};

TEST_F(Listener, SixtyFourKeepAliveClientsAreServedTogether) {
    constexpr int clients = 64;
    std::barrier allAnswered(clients);
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client(url_);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(20);
            std::string id = "client-" + std::to_string(i);
            auto upload = client.Post(paths::SetCoin, FormBody({{"Id", id}, {"SaveFile", SaveRecord(1, id)}}),
                                      "application/x-www-form-urlencoded");
            // Every client holds its connection open until all have had their first answer.
            allAnswered.arrive_and_wait();
            auto fetch =
                client.Post(paths::GetUser, FormBody({{"Id", id}}), "application/x-www-form-urlencoded");
            if (upload && upload->status == 200 && fetch && fetch->body == SaveRecord(1, id)) ++served;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(served.load(), clients);
}

TEST_F(Listener, PostWithoutBodyHeadersIsAnsweredAtOnce) {
    std::string reply = Exchange("POST /db/version5.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 5);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 404")) << reply;
}

TEST_F(Listener, MalformedRequestsGetErrorStatuses) {
    struct Case {
        const char* what;
        std::string request;
        const char* status;
    };
    std::string manyHeaders;
    for (int i = 0; i < 200; ++i)
        manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
    const Case cases[] = {
        {"garbage request line", "HELLO\r\n\r\n", "HTTP/1.1 400"},
        {"unknown method", "BREW /db/day.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 400"},
        {"too many headers",
         "GET /db/day.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + manyHeaders + "\r\n",
         "HTTP/1.1 431"},
        {"multipart form",
         "POST /db/getdata7.php HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
         "Content-Type: multipart/form-data; boundary=B\r\nContent-Length: 60\r\n\r\n"
         "--B\r\nContent-Disposition: form-data; name=Id\r\n\r\nabc\r\n--B--\r\n",
         "HTTP/1.1 415"},
    };
    for (const auto& c : cases) {
        std::string reply = Exchange(c.request, 5);
        EXPECT_TRUE(reply.starts_with(c.status)) << c.what << ": " << reply.substr(0, 200);
    }
    EXPECT_EQ(Get(url_, paths::Health).status, 200) << "the server carries on";
}

} // namespace
} // namespace knifecase::server::support
