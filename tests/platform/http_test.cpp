// The HTTP client against real loopback servers: round trips, failures, ordering and delivery.
#include "platform/http.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

constexpr auto kPatience = 10s; // a bound for a broken client, never a timing expectation

// A one-shot signal between threads.
class Gate {
public:
    // Sets the flag under the lock, so a waiter can't check it and fall asleep between the change
    // and the notification. Nothing ever closes the gate again, so opening it twice is harmless:
    // TearDown opens release_ even when the test already has.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    void Wait() {
        std::unique_lock lock(mutex_);
        // The predicate covers both spurious wakeups and an Open that came before the Wait; in
        // that second case the call returns at once.
        changed_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

// A server on a free loopback port, serving on its own thread until destroyed.
class Loopback {
public:
    // Held through the base class, so the same wrapper serves the plain server and the SSLServer
    // of the TLS test.
    explicit Loopback(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {}
    ~Loopback() {
        // Without a thread there is nothing to stop: Start was never called, or its bind failed
        // before the thread was made.
        if (!thread_.joinable()) return;
        // stop() acts only on a server that is already running. Calling it while the new thread is
        // still on its way into listen_after_bind would have no effect, and the join below would
        // then wait forever.
        while (!server_->is_running())
            std::this_thread::yield();
        server_->stop();
        thread_.join();
    }
    httplib::Server& Routes() { return *server_; }
    void Start() {
        // Binds on the calling thread, before the serving thread exists, so Port() is valid as
        // soon as Start returns.
        port_ = server_->bind_to_any_port("127.0.0.1");
        // The assertion leaves only Start, not the calling test, and it leaves before thread_ is
        // assigned, which the destructor allows for.
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
    }
    int Port() const { return port_; }

private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
};

using Form = std::vector<std::pair<std::string, std::string>>;

HttpRequest Get(std::string url) {
    HttpRequest request;
    request.url = std::move(url);
    // The method stays at the default of HttpRequest, which has to be a GET for the Get routes of
    // the fixture to answer.
    return request;
}

HttpRequest Post(std::string url, Form form) {
    return {HttpMethod::Post, std::move(url), std::move(form)};
}

// Sends one request and hands back its reply once delivered.
HttpReply Fetch(HttpClient& client, HttpRequest request) {
    // Empty until the callback runs, which keeps "no reply at all" apart from a reply with an
    // empty body.
    std::optional<HttpReply> got;
    client.Send(std::move(request), [&](const HttpReply& reply) { got = reply; });
    // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(client.WaitIdle(kPatience));
    // WaitIdle only waits for the replies to come in; the callback that fills got runs inside this
    // call, on this thread.
    client.Deliver();
    // Status -1 differs from the 0 that the failure tests expect, so a lost reply can't pass for a
    // refused connection.
    return got.value_or(HttpReply{-1, "", "never delivered"});
}

// Starts a fresh server and client for each test. Handlers run on the server's threads and leave
// what they saw in lastForm_ and logged_, which tests read under mutex_ once the reply is in. The
// /hold route and its two gates let a test act while a request is known to be unanswered.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        httplib::Server& routes = server_.Routes();
        routes.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("hi " + req.get_param_value("who"), "text/plain");
        });
        routes.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Copies the whole request, since the original is gone by the time the test looks at
            // its method, headers and body.
            lastForm_ = req;
            res.set_content("ok", "text/plain");
        });
        routes.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            // The status comes from the path: /status/404 answers 404 with "body of 404". The
            // pattern admits digits only, so stoi has a number to read.
            res.status = std::stoi(req.matches[1]);
            res.set_content("body of " + req.matches[1].str(), "text/plain");
        });
        routes.Post("/log", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex_);
            // Appended in the order of handling, which the ordering test compares with the order
            // of sending.
            logged_.push_back(req.get_param_value("n"));
            res.set_content(req.get_param_value("n"), "text/plain");
        });
        routes.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            // Tells the test that the request has reached the server, then parks this server
            // thread until release_ opens.
            arrived_.Open();
            release_.Wait();
            res.set_content("released", "text/plain");
        });
        // Comes after the routes, because the server reads its route tables from its own threads
        // without a lock.
        server_.Start();
    }
    // Frees a handler still parked in /hold. It must happen before the members are destroyed, or
    // the join in ~Loopback would never return.
    void TearDown() override { release_.Open(); }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(server_.Port()) + path;
    }

    HttpClient client_;
    // Guards lastForm_ and logged_, which server threads write and the test thread reads.
    std::mutex mutex_;
    httplib::Request lastForm_;
    std::vector<std::string> logged_;
    Gate arrived_, release_;
    Loopback server_{std::make_unique<httplib::Server>()}; // last: stops before what its handlers use
};

TEST_F(HttpClientTest, GetReturnsTheBody) {
    const std::string server = "127.0.0.1:" + std::to_string(server_.Port());
    struct Case {
        std::string url;
        std::string body;
    };
    // The cases cover %20 and + both arriving as a space, an upper-case scheme, a fragment that
    // must not reach the server as part of the value, and raw UTF-8 with a bare space that the
    // client has to escape itself.
    for (const Case& c : std::vector<Case>{
             {"http://" + server + "/hello?who=you%20all", "hi you all"},
             {"HTTP://" + server + "/hello?who=a+b#top", "hi a b"},
             {"http://" + server + "/hello?who=d\xC3\xA9j\xC3\xA0 vu", "hi d\xC3\xA9j\xC3\xA0 vu"}}) {
        const HttpReply reply = Fetch(client_, Get(c.url));
        EXPECT_FALSE(reply.failed()) << c.url << ": " << reply.error;
        EXPECT_EQ(reply.status, 200) << c.url;
        EXPECT_EQ(reply.body, c.body) << c.url;
    }
}

TEST_F(HttpClientTest, FormPostSendsFieldsInOrderAndEncoded) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> form;
        std::string body;
    };
    // An empty form gives an empty body. In the other case a space becomes +, while a literal + in
    // a name becomes %2B and % becomes %25, so "100%" travels as 100%25; the hyphen of -5 stays as
    // it is.
    const std::vector<Case> cases = {
        {{}, ""},
        {{{"Id", "a b"}, {"SaveFile", R"({"k":"x&y=z"})"}, {"Name", "пётр"}, {"Coins", "-5"}, {"A+", "100%"}},
         "Id=a+b&SaveFile=%7B%22k%22%3A%22x%26y%3Dz%22%7D&Name=%D0%BF%D1%91%D1%82%D1%80&Coins=-5&A%2B=100%"
         "25"},
    };
    for (const Case& c : cases) {
        const HttpReply reply = Fetch(client_, Post(Url("/form"), c.form));
        EXPECT_EQ(reply.body, "ok") << reply.error;
        // Taken after Fetch and dropped at the end of each pass. Holding it across the next Fetch
        // would block the /form handler on the same mutex.
        std::lock_guard lock(mutex_);
        EXPECT_EQ(lastForm_.method, "POST");
        EXPECT_EQ(lastForm_.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(lastForm_.body, c.body);
        // Besides the exact bytes, the server's own decoding has to give back each original value.
        for (const auto& [name, value] : c.form)
            EXPECT_EQ(lastForm_.get_param_value(name.c_str()), value);
    }
}

TEST_F(HttpClientTest, ErrorStatusFailsButKeepsStatusAndBody) {
    struct Case {
        int status;
        bool failed;
    };
    // 302 is not a failure: its status and body come back like those of a 200. The listed codes
    // from 400 up fail, yet keep both as well.
    for (const Case c :
         {Case{200, false}, Case{302, false}, Case{400, true}, Case{404, true}, Case{503, true}}) {
        const std::string code = std::to_string(c.status);
        const HttpReply reply = Fetch(client_, Get(Url("/status/" + code)));
        EXPECT_EQ(reply.failed(), c.failed) << code << ": " << reply.error;
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, "body of " + code);
        if (c.failed) {
            EXPECT_THAT(reply.error, HasSubstr(code));
        }
    }
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    // A port that was free a moment ago and has nobody listening on it.
    const int sock = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays 0 from the zeroed struct, which asks the system to pick a free one.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Reads back the port that bind chose, in network byte order; ntohs converts it for the URL.
    ASSERT_EQ(getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length), 0);
    close(sock);

    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/";
    const HttpReply reply = Fetch(client_, Post(url, {{"Id", "1"}}));
    EXPECT_TRUE(reply.failed());
    // Status 0 means that no HTTP response arrived, unlike an error status sent by a server.
    EXPECT_EQ(reply.status, 0);
    EXPECT_THAT(reply.error, HasSubstr("connect"));
}

TEST_F(HttpClientTest, MalformedRequestsFail) {
    const std::string port = std::to_string(server_.Port());
    // Covers a missing or unsupported scheme, a missing host, a space in the host, ports that are
    // zero, above 65535 or not numeric, user info, and an unclosed IPv6 bracket. The user@ case
    // names the live server's port, so its failure can't be put down to a refused connection.
    for (const std::string& url :
         std::vector<std::string>{"", "hello", "ftp://127.0.0.1/", "http://", "http:///path", "http://ho st/",
                                  "http://127.0.0.1:0/", "http://127.0.0.1:99999/", "http://127.0.0.1:8a/",
                                  "http://user@127.0.0.1:" + port + "/hello", "http://[::1/"}) {
        const HttpReply reply = Fetch(client_, Get(url));
        EXPECT_TRUE(reply.failed()) << url;
        EXPECT_EQ(reply.status, 0) << url;
    }
    // The address is good and /hello would answer it; the form fields on a GET are what makes the
    // request invalid.
    const HttpReply getWithForm = Fetch(client_, HttpRequest{HttpMethod::Get, Url("/hello"), {{"who", "x"}}});
    EXPECT_TRUE(getWithForm.failed());
}

TEST_F(HttpClientTest, RequestsToOneServerLeaveInTheOrderSent) {
    constexpr int kCount = 200;
    std::vector<std::string> delivered;
    for (int i = 0; i < kCount; ++i) {
        // Queues all 200 without waiting for replies, so requests overtaking one another would
        // show up in either list.
        client_.Send(Post(Url("/log"), {{"n", std::to_string(i)}}),
                     [&](const HttpReply& reply) { delivered.push_back(reply.body); });
    }
    ASSERT_TRUE(client_.WaitIdle(kPatience));
    client_.Deliver();

    std::vector<std::string> expected;
    for (int i = 0; i < kCount; ++i)
        expected.push_back(std::to_string(i));
    EXPECT_EQ(delivered, expected);
    std::lock_guard lock(mutex_);
    EXPECT_EQ(logged_, expected);
}

TEST_F(HttpClientTest, UnreachableFailsAtOnceWithoutIo) {
    client_.SetReachable(false);
    std::optional<HttpReply> got;
    client_.Send(Post(Url("/log"), {{"n", "offline"}}), [&](const HttpReply& r) { got = r; });
    // A request counts as in flight until its reply is delivered, even when it failed without
    // touching the network.
    EXPECT_EQ(client_.InFlight(), 1u);
    // No WaitIdle first: the failed reply must already be waiting when Send returns.
    client_.Deliver();
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->failed());
    EXPECT_EQ(got->status, 0);

    client_.SetReachable(true);
    EXPECT_EQ(Fetch(client_, Post(Url("/log"), {{"n", "online"}})).body, "online");
    std::lock_guard lock(mutex_);
    // Only the second post arrived, so the offline one was neither sent nor kept for a later
    // retry.
    EXPECT_EQ(logged_, std::vector<std::string>{"online"});
}

TEST_F(HttpClientTest, CallbacksRunOnlyInDeliverOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::string> events;
    // Sees every reply just before that request's own callback, as the expected list below shows.
    client_.onComplete = [&](const HttpRequest& request, const HttpReply& reply) {
        // Cuts off the scheme, host and port, because the port differs from run to run.
        events.push_back("seen " + request.url.substr(request.url.find("/hello")) + " " + reply.body);
    };
    for (const std::string who : {"a", "b", "c"}) {
        // The name is captured by value, since the loop variable is gone by the time Deliver runs
        // the callback.
        client_.Send(Get(Url("/hello?who=" + who)), [&, who](const HttpReply&) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            events.push_back("callback " + who);
        });
    }
    ASSERT_TRUE(client_.WaitIdle(kPatience));
    // All three replies are in, yet nothing has run, and the count stays at 3 until Deliver.
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(client_.InFlight(), 3u);

    client_.Deliver();
    EXPECT_EQ(events,
              (std::vector<std::string>{"seen /hello?who=a hi a", "callback a", "seen /hello?who=b hi b",
                                        "callback b", "seen /hello?who=c hi c", "callback c"}));
    EXPECT_EQ(client_.InFlight(), 0u);
}

TEST_F(HttpClientTest, WaitIdleWaitsForEveryReply) {
    std::optional<HttpReply> got;
    client_.Send(Get(Url("/hold")), [&](const HttpReply& r) { got = r; });
    // Makes sure the handler is parked, so the short wait below must time out and Deliver has
    // nothing to hand over.
    arrived_.Wait();
    EXPECT_FALSE(client_.WaitIdle(1ms));
    client_.Deliver();
    EXPECT_FALSE(got);

    release_.Open();
    ASSERT_TRUE(client_.WaitIdle(kPatience));
    client_.Deliver();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->body, "released");
}

TEST_F(HttpClientTest, DestroyingWithARequestOnTheWireDropsItsReply) {
    bool called = false;
    {
        HttpClient client;
        client.Send(Get(Url("/hold")), [&](const HttpReply&) { called = true; });
        client.Send(Get(Url("/hello")), [&](const HttpReply&) { called = true; });
        // The first request is now held by the server, and release_ opens only in TearDown. The
        // client is therefore destroyed with its reply outstanding, and its destructor must finish
        // without that reply.
        arrived_.Wait();
    }
    EXPECT_FALSE(called);
}

// A self-signed certificate that no system CA vouches for.
struct SelfSigned {
    SelfSigned() : key(EVP_EC_gen("P-256")), cert(X509_new()) {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from now for 3600 seconds, so the dates give no reason to reject it.
        X509_gmtime_adj(X509_getm_notBefore(cert), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, and the certificate is signed with its own key,
        // which makes it self-signed.
        X509_set_issuer_name(cert, name);
        // Signing comes last because the signature covers the fields set above.
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    EVP_PKEY* key;
    X509* cert;
};

TEST(HttpClientTls, UntrustedCertificateFails) {
    SelfSigned identity;
    Loopback server(std::make_unique<httplib::SSLServer>(identity.cert, identity.key));
    // Would answer with a 200 if the handshake succeeded, so the failure has to come from the TLS
    // check.
    server.Routes().Get(
        "/", [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain"); });
    server.Start();

    HttpClient client;
    const HttpReply reply = Fetch(client, Get("https://127.0.0.1:" + std::to_string(server.Port()) + "/"));
    EXPECT_TRUE(reply.failed());
    EXPECT_EQ(reply.status, 0);
    // Tells a rejected certificate from other failures that also leave the status at 0, such as a
    // refused connection.
    EXPECT_THAT(reply.error, HasSubstr("certificate"));
}

} // namespace
} // namespace platform
