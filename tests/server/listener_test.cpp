// The HTTP layer: framing, pipelining, half-closed clients, slow and silent clients, the connection
// limit, and many keep-alive clients at once.
#include <barrier>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>
#include <thread>

#include "protocol/paths.h"
#include "server/event_loops.h"
#include "server/server.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

// Runs a server inside the test process on a loopback port and checks it mostly from outside, by
// raw bytes where framing or timing matters and by an ordinary HTTP client elsewhere. A Listener
// test calls Start first, which fills in server_, url_ and port_; requests then go out over the
// network, while Stored looks straight into the server's store to see what a request left behind.
// The placement tests at the top need no sockets: they drive EventLoops directly and compare the
// loops it hands out.
const std::string form = "application/x-www-form-urlencoded";

// extraHeaders is spliced between two header lines, so a header passed in must bring its own line
// end. Content-Length is taken from the finished body, which lets another request follow directly
// on the same connection.
std::string Upload(const std::string& id, const std::string& extraHeaders = "") {
    std::string body = FormBody({{"Id", id}, {"SaveFile", SaveRecord(1, id)}});
    return "POST /db/getdata7.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + form + "\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string FetchRequest(const std::string& id) {
    std::string body = FormBody({{"Id", id}});
    return "POST /db/lognew4.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + form +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// New connections fill a loop to four before the next is used, go to the least loaded once every loop
// holds four, and a loop that some have left takes new ones again.
// Where `count` new connections go, in turn, on three loops that spin `spin` microseconds.
class EventLoopPlacement : public ::testing::Test {
protected:
    // Each pick is reported with Joined before the next Next, so that the choice is made on
    // up-to-date counts. The result lists the loops in the order they were handed out, with
    // repeats.
    std::vector<EventLoop*> Place(int spin, int count) {
        limits_.threads = 3;
        limits_.loopSpinMicroseconds = spin;
        loops_ = std::make_unique<EventLoops>(limits_, metrics_);
        std::vector<EventLoop*> placed;
        for (int i = 0; i < count; ++i) {
            placed.push_back(&loops_->Next());
            placed.back()->Joined();
        }
        return placed;
    }

    // limits_ and metrics_ go into building loops_, so they are declared before it and destroyed
    // after it.
    Limits limits_;
    ServerMetrics metrics_{{}};
    std::unique_ptr<EventLoops> loops_;
};

TEST_F(EventLoopPlacement, ConnectionsGatherBeforeTheNextLoopIsUsedByLoopsThatSleep) {
    // 13 is three loops of four and one more: picks 0 to 3 share the first loop, 4 to 7 the
    // second, 8 to 11 the third, and pick 12 returns to the first, which then holds five.
    std::vector<EventLoop*> placed = Place(0, 13);
    EventLoop* first = placed[0];
    EXPECT_EQ(std::count(placed.begin(), placed.begin() + 4, first), 4);
    EXPECT_NE(placed[4], first);
    EXPECT_EQ(placed[4]->Connections(), 4);
    EXPECT_EQ(placed[12], first) << "all three held four: the first of the fewest";
    EXPECT_EQ(first->Connections(), 5);
    // Pick 5 lies on the second loop. Two departures take it from four to two, below the filling
    // mark, so it is chosen again although the loads are now 5, 2 and 4.
    placed[5]->Left();
    placed[5]->Left();
    EXPECT_EQ(&loops_->Next(), placed[5]);
}

TEST_F(EventLoopPlacement, ConnectionsSpreadEvenlyOverLoopsThatLookForWork) {
    // Seven picks go round the loops as 0 1 2, 0 1 2, 0, leaving loads of 3, 2 and 2. The two
    // departures below empty the second loop, which makes it the least loaded.
    std::vector<EventLoop*> placed = Place(1000, 7);
    EXPECT_NE(placed[0], placed[1]);
    EXPECT_NE(placed[1], placed[2]);
    EXPECT_NE(placed[0], placed[2]);
    EXPECT_EQ(placed[3], placed[0]) << "all three held one: the first of the fewest";
    EXPECT_EQ(placed[6], placed[0]);
    EXPECT_EQ(placed[0]->Connections(), 3);
    placed[1]->Left();
    placed[1]->Left();
    EXPECT_EQ(&loops_->Next(), placed[1]);
}

class Listener : public ::testing::Test {
protected:
    void Start(Limits limits = {}) {
        ServerConfig config;
        // Port 0 lets the system choose a free port, so the real address is known only after the
        // start and is read back from Urls().
        config.listen = {{"127.0.0.1", 0}};
        config.store.database = "sqlite:" + dir_.File("knifecase.db");
        config.logLevel = LogLevel::Warn;
        config.limits = limits;
        // The listener's own rules, without those per client address.
        config.clientLimits.enabled = false;
        // The metrics are fetched through url_, the same address as the game's endpoints.
        config.metricsOnGamePort = true;
        // The uploads and fetches here carry an Id but no secret, so the server has to accept
        // requests without proof.
        config.proofs.allowUnproved = true;
        std::string error;
        server_ = Server::Start(std::move(config), &error);
        ASSERT_TRUE(server_) << error;
        url_ = server_->Urls().front();
        port_ = PortOf(url_);
    }

    // Asks the store itself rather than an endpoint, so the answer does not pass through the HTTP
    // layer under test.
    bool Stored(const std::string& id) { return server_->Storage().Fetch(id).value.has_value(); }

    // One request on a fresh connection; the first reply, waiting at most `seconds`.
    RawClient::Reply Exchange(const std::string& request, int seconds = 5) {
        RawClient client(port_);
        client.Send(request);
        auto replies = client.Read(1, seconds);
        // When nothing arrived in time an empty Reply is returned, so callers can compare its
        // fields without first checking for a reply.
        return replies.empty() ? RawClient::Reply{} : replies.front();
    }

    // Declared before server_, so the server is destroyed first and its database directory
    // outlives it.
    TempDir dir_{"knifecase-listener"};
    std::unique_ptr<Server> server_;
    std::string url_;
    int port_ = 0;
};

TEST_F(Listener, FramingByTheRulesAndNothingStoredWhenRefused) {
    Start();
    // 200 lines of 114 to 116 bytes make a head of about 23 KB spread over many headers; the case
    // after the next sends 40,000 bytes in a single header instead.
    std::string manyHeaders;
    for (int i = 0; i < 200; ++i)
        manyHeaders += "X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f') + "\r\n";
    // The refused uploads and the accepted chunked one share this body. That it is stored at the
    // end shows that the refusals came from the framing and not from the form.
    std::string body = FormBody({{"Id", "smuggled"}, {"SaveFile", SaveRecord(1)}});
    std::string length = std::to_string(body.size());
    // Only the start of a head: it has no length, no encoding and no closing blank line, so each
    // case adds the framing it wants to test.
    std::string chunked =
        "POST /db/getdata7.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + form + "\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
        // False only for the multipart form. Its framing is right, with exactly 60 bytes of body
        // as declared, so it is turned down for its type and the connection may stay open.
        bool malformed = true; // answered by the HTTP layer, which then closes the connection
    };
    // Two lengths, or a length beside chunked, would give one body two possible ends, so the
    // request is refused whatever the order of the headers. The oversized body must be judged by
    // its declared length, as far fewer bytes are ever sent.
    const Case cases[] = {
        {"garbage request line", "HELLO\r\n\r\n", 400},
        {"unknown method", "BREW /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"too many headers", "GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\n" + manyHeaders + "\r\n", 431},
        {"head without its end",
         "GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Long: " + std::string(40000, 'a'), 431},
        {"multipart form",
         "POST /db/getdata7.php HTTP/1.1\r\nHost: 127.0.0.1\r\n"
         "Content-Type: multipart/form-data; boundary=B\r\nContent-Length: 60\r\n\r\n"
         "--B\r\nContent-Disposition: form-data; name=Id\r\n\r\nabc\r\n--B--\r\n",
         415, false},
        {"two different lengths",
         chunked + "Content-Length: " + length + "\r\nContent-Length: 5\r\n\r\n" + body, 400},
        {"length then chunked",
         chunked + "Content-Length: " + length + "\r\nTransfer-Encoding: chunked\r\n\r\n" + body, 400},
        {"chunked then length",
         chunked + "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n\r\n" + body, 400},
        {"an encoding other than chunked", chunked + "Transfer-Encoding: gzip, chunked\r\n\r\n" + body, 400},
        {"header line without a colon",
         chunked + "X-Broken header\r\nContent-Length: " + length + "\r\n\r\n" + body, 400},
        {"bare line feeds",
         "POST /db/getdata7.php HTTP/1.1\nHost: 127.0.0.1\nContent-Type: " + form +
             "\nContent-Length: " + length + "\n\n" + body,
         400},
        {"NUL in the path", std::string("GET /db/day.php\0x HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 40), 400},
        {"HTTP/2 version", "GET /db/day.php HTTP/2.0\r\nHost: 127.0.0.1\r\n\r\n", 400},
        {"body over the limit", chunked + "Content-Length: 99999999\r\n\r\n" + body, 413},
    };
    for (const auto& c : cases) {
        // Answered at once: the head's time is 10 s, the wait 5 s.
        RawClient::Reply reply = Exchange(c.request);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.head;
        EXPECT_EQ(reply.head.find("Connection: close") != std::string::npos, c.malformed) << c.what;
    }
    EXPECT_FALSE(Stored("smuggled"));

    std::string chunkedBody = chunked + "Transfer-Encoding: chunked\r\n\r\n";
    // Cuts the body into chunks of at most 1000 bytes, each led by its size in hex: 2500 bytes
    // would go as 3e8, 3e8 and 1f4. The closing chunk of size 0 is added when the request is sent.
    for (size_t at = 0; at < body.size(); at += 1000) {
        std::string piece = body.substr(at, 1000);
        char size[16];
        std::snprintf(size, sizeof size, "%zx", piece.size());
        chunkedBody += std::string(size) + "\r\n" + piece + "\r\n";
    }
    EXPECT_EQ(Exchange(chunkedBody + "0\r\n\r\n").status, 200) << "a chunked body alone is fine";
    EXPECT_TRUE(Stored("smuggled"));
    EXPECT_EQ(Exchange("GET /db/day.php HTTP/1.0\r\n\r\n").status, 200) << "HTTP/1.0 without Host";
}

TEST_F(Listener, PipelinedRequestsAreAnsweredInOrder) {
    Start();
    RawClient client(port_);
    // Five requests leave in one write without waiting for replies. The fetches rely on the
    // uploads ahead of them having taken effect, and the two ids differ, so swapped replies would
    // be noticed.
    ASSERT_TRUE(client.Send(Upload("first") + Upload("second") + FetchRequest("first") +
                            "GET /db/dailycase3.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n" +
                            FetchRequest("second")));
    auto replies = client.Read(5, 10);
    ASSERT_EQ(replies.size(), 5u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_EQ(replies[1].status, 200);
    EXPECT_EQ(replies[2].body, SaveRecord(1, "first"));
    EXPECT_EQ(replies[3].body, "10");
    EXPECT_EQ(replies[4].body, SaveRecord(1, "second"));
}

TEST_F(Listener, HalfClosedClientStillGetsItsReply) {
    Start();
    RawClient client(port_);
    // The body follows at once, without waiting for the server's go-ahead that the Expect header
    // asks for.
    ASSERT_TRUE(client.Send(Upload("half", "Expect: 100-continue\r\n")));
    // Has to come after the send: the server then meets the end of the input while it still owes
    // the reply, and must not take that for a client that has gone.
    client.CloseWrite();
    auto replies = client.Read(1, 10);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].status, 200);
    EXPECT_TRUE(Stored("half"));
    EXPECT_TRUE(client.ClosedByServer(5));
}

TEST_F(Listener, SlowAndSilentClientsAreDroppedWhileAPlayerIsServed) {
    Limits limits;
    // One second each for the head and for idling, so the bad clients fall due while the player is
    // still being served.
    limits.headerTimeoutSeconds = 1;
    limits.keepAliveSeconds = 1;
    limits.minBodyRate = 1000;
    Start(limits);
    // Three ways to hold a connection: sending nothing, sending a head byte by byte, and sending a
    // full head that promises 100000 bytes of body but only 7 of them.
    std::vector<std::unique_ptr<RawClient>> silent, trickling, slowBody;
    for (int i = 0; i < 300; ++i)
        silent.push_back(std::make_unique<RawClient>(port_));
    for (int i = 0; i < 40; ++i) {
        trickling.push_back(std::make_unique<RawClient>(port_));
        slowBody.push_back(std::make_unique<RawClient>(port_));
        slowBody.back()->Send("POST /db/getdata7.php HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + form +
                              "\r\nContent-Length: 100000\r\n\r\nId=slow");
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
        // 45 bytes at one per 300 ms take about 13.5 seconds, far beyond the one second allowed
        // for a head. Bytes that keep arriving must not extend that time.
        const std::string request = "GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        for (size_t at = 0; !stop && at < request.size(); ++at) {
            for (auto& client : trickling) {
                client->Send(request.substr(at, 1));
                // Runs once per trickling client, so the first slow body gets 40 bytes every 300
                // ms, about 133 a second against a minBodyRate of 1000. It is dropped for being
                // slow, not for being silent.
                slowBody.front()->Send("x");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    httplib::Client player(url_);
    player.set_keep_alive(true);
    player.set_read_timeout(5);
    int served = 0;
    // Twenty rounds with 100 ms pauses last at least two seconds, which spans the one-second
    // limits, while each pause is too short for the player's own connection to count as idle.
    for (int i = 0; i < 20; ++i) {
        auto upload =
            player.Post(paths::SetCoin, FormBody({{"Id", "player"}, {"SaveFile", SaveRecord(i)}}), form);
        // A round counts only if the fetch returns the record uploaded in that same round.
        if (upload && upload->status == 200 && Fetch(url_, "player") == SaveRecord(i)) ++served;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(served, 20);
    for (auto* group : {&silent, &trickling, &slowBody}) {
        for (auto& client : *group)
            EXPECT_TRUE(client->ClosedByServer(10));
    }
    // Set only after the drops were checked, so the trickling goes on during the checks. The join
    // must come before the client lists go out of scope, as the thread uses them by reference.
    stop = true;
    trickle.join();
    // The id did arrive, but the body was never completed, so nothing may be stored under it.
    EXPECT_FALSE(Stored("slow"));
    EXPECT_EQ(Get(url_, paths::Day).status, 200);
}

TEST_F(Listener, AtTheConnectionLimitTheOldestIdleGivesWayElse503) {
    Limits limits;
    limits.maxConnections = 8;
    Start(limits);
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<RawClient>(port_));
        // Spaces out the arrivals so that their order of age is clear and idle[0] is the oldest.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Each newcomer, kept open, makes the oldest idle connection give way.
    std::vector<std::unique_ptr<RawClient>> newcomers;
    // Three newcomers push out idle 0, 1 and 2 in turn, which leaves five old and three new
    // connections, again the full eight.
    for (size_t i = 0; i < 3; ++i) {
        newcomers.push_back(std::make_unique<RawClient>(port_));
        newcomers.back()->Send("GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        auto replies = newcomers.back()->Read(1, 5);
        ASSERT_EQ(replies.size(), 1u) << i;
        EXPECT_EQ(replies[0].status, 200) << i;
        EXPECT_TRUE(idle[i]->ClosedByServer(5)) << i;
    }
    // With every connection in the middle of a request, there is no room.
    for (size_t i = 3; i < idle.size(); ++i)
        idle[i]->Send("GET /db/day.php HTTP/1.1\r\n");
    for (auto& client : newcomers)
        client->Send("GET /db/day.php HTTP/1.1\r\n");
    // Gives the server time to read the partial heads. A connection whose bytes are still unread
    // would look idle and could give way to the next client.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    RawClient::Reply refused = Exchange("GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(refused.status, 503) << refused.head;
    // Closes the five remaining old connections from the client's side to make room for the
    // metrics request.
    idle.clear();
    Answer metrics;
    // The server may need a moment to notice the closed connections, so the request is repeated
    // for up to 50 rounds of 100 ms.
    for (int i = 0; i < 50 && metrics.status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        metrics = Get(url_, paths::Metrics);
    }
    ASSERT_EQ(metrics.status, 200);
    // Checks only that the counter is not zero: a metrics request tried too early may be refused
    // as well, so the exact number is not fixed.
    EXPECT_EQ(metrics.body.find("knifecase_connections_refused_total 0\n"), std::string::npos)
        << metrics.body;
}

TEST_F(Listener, SixtyFourKeepAliveClientsAreServedTogether) {
    Limits limits;
    // Idle connections stay open far longer than the test.
    limits.keepAliveSeconds = 60;
    Start(limits);
    constexpr int clients = 64;
    // Expects one arrival from each of the 64 threads. The upload's result is therefore checked
    // only after the barrier; a thread that left early would keep the others waiting.
    std::barrier allAnswered(clients);
    std::atomic<int> served{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i) {
        // i is copied because the loop goes on changing it; the rest is captured by reference and
        // lives until the threads are joined.
        threads.emplace_back([&, i] {
            httplib::Client client(url_);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(20);
            std::string id = "client-" + std::to_string(i);
            auto upload =
                client.Post(paths::SetCoin, FormBody({{"Id", id}, {"SaveFile", SaveRecord(1, id)}}), form);
            // Every client holds its connection open until all have had their first answer.
            allAnswered.arrive_and_wait();
            auto fetch = client.Post(paths::GetUser, FormBody({{"Id", id}}), form);
            if (upload && upload->status == 200 && fetch && fetch->body == SaveRecord(1, id)) ++served;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(served.load(), clients);
}

TEST_F(Listener, PostWithoutBodyHeadersIsAnsweredAtOnce) {
    Start();
    // No version is set: 204, whose head names no body.
    const RawClient::Reply reply =
        Exchange("POST /db/version5.php HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    // With neither a length nor chunked encoding a request has no body, so the server must not
    // wait for one; Exchange gives up after five seconds.
    EXPECT_EQ(reply.status, 204);
    EXPECT_EQ(reply.head.find("Content-Length"), std::string::npos) << reply.head;
}

TEST_F(Listener, MetricsShowLatencyByPathAndOpenConnections) {
    Start();
    ASSERT_EQ(Post(url_, paths::SetCoin, {{"Id", "m"}, {"SaveFile", SaveRecord(1)}}).status, 200);
    ASSERT_EQ(Get(url_, paths::Day).status, 200);
    RawClient idle(port_);
    // Lets the server accept the silent connection before the open ones are counted.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::string metrics = Get(url_, paths::Metrics).body;
    // The metrics request sees itself: it is the one request in flight and, with the silent
    // client, one of the two open connections. The +Inf bucket is cumulative, so it holds the
    // path's single upload however long that took.
    for (const char* expected : {
             "# HELP knifecase_requests_total ",
             "# TYPE knifecase_request_duration_seconds histogram\n",
             "knifecase_request_duration_seconds_bucket{path=\"/db/getdata7.php\",le=\"+Inf\"} 1\n",
             "knifecase_request_duration_seconds_count{path=\"/db/day.php\"} 1\n",
             "# TYPE knifecase_open_connections gauge\nknifecase_open_connections 2\n",
             "knifecase_requests_in_flight 1\n",
         }) {
        EXPECT_NE(metrics.find(expected), std::string::npos) << expected << "\n" << metrics;
    }
}

} // namespace
} // namespace knifecase::server::support
