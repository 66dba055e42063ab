// The server as strangers on the open network meet it: clients that never read, one address in a
// tight loop beside another, proxies, other sites' pages, unknown host names, the operators'
// endpoints, guessing at the admin token, and a flood of access lines.
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <regex>
#include <signal.h>
#include <sstream>
#include <thread>

#include "protocol/paths.h"
#include "server/request_checks.h"
#include "server/server.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

const std::string form = "application/x-www-form-urlencoded";

// The value of a metric line ("name{labels} value") in Prometheus text; -1 when it is missing.
double Metric(const std::string& text, const std::string& line) {
    // The leading newline and the trailing space make this match a whole sample line, so a metric
    // whose name only begins with the text is passed over, and labels have to be spelled as the
    // server prints them. The 2 added to the offset stands for those two characters, which leaves
    // atof at the value.
    size_t at = text.find("\n" + line + " ");
    return at == std::string::npos ? -1 : std::atof(text.c_str() + at + line.size() + 2);
}

std::string PostRequest(const std::string& path, const std::string& body, const std::string& headers = "",
                        const std::string& host = "127.0.0.1") {
    // Extra headers are pasted in as they are, so each must end with its own line break or it
    // would run into Content-Length. The length is counted from the body given, which therefore
    // has to be form-encoded already.
    return "POST " + path + " HTTP/1.1\r\nHost: " + host + "\r\nContent-Type: " + form + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// One request from `source` on a fresh connection; its reply (status 0 when none came).
RawClient::Reply Exchange(int port, const std::string& request, const std::string& source = "127.0.0.1") {
    // The source address is what the server's per-address limits see. Linux answers for the whole
    // 127 network on loopback, so one machine can play several clients. The client lives only for
    // this call, so no connection is reused between requests.
    RawClient client(port, source);
    client.Send(request);
    auto replies = client.Read(1, 10);
    return replies.empty() ? RawClient::Reply{} : replies.front();
}

std::string RetryAfter(const RawClient::Reply& reply) {
    // A missing header gives the empty text, which atoi turns into 0, so the callers' check for
    // more than 0 fails in that case too.
    std::smatch found;
    return std::regex_search(reply.head, found, std::regex("Retry-After: (\\d+)")) ? found[1].str() : "";
}

// Tests that call Start run the server inside the test process and reach it through port_. Those
// that need its memory, log or exit code run it as a process of its own and use its URL, because
// port_ stays 0 for them.
class OpenNetwork : public ::testing::Test {
protected:
    // The config is taken by value and its listener, database, log level, metrics and proof
    // settings are overwritten here, so a test sets only what it is about, such as clientLimits or
    // serverNames. A failed start is recorded and returns null, which each caller has to check
    // before using port_.
    std::unique_ptr<Server> Start(ServerConfig config) {
        // Port 0 lets the kernel choose a free port; the real one is read back from the server's
        // URL after the start.
        config.listen = {{"127.0.0.1", 0}};
        config.store.database = "sqlite:" + dir_.File("knifecase.db");
        config.logLevel = LogLevel::Warn;
        config.metricsOnGamePort = true;
        // The budgets' own tests: the records they send carry no proof.
        config.proofs.allowUnproved = true;
        std::string error;
        auto server = Server::Start(std::move(config), &error);
        EXPECT_TRUE(server) << error;
        if (server) port_ = PortOf(server->Urls().front());
        return server;
    }

    // Works only after Start, which sets port_ and puts the metrics on the game port.
    std::string Metrics() { return Get("http://127.0.0.1:" + std::to_string(port_), paths::Metrics).body; }

    TempDir dir_{"knifecase-open"};
    int port_ = 0;
};

TEST_F(OpenNetwork, ClientsThatNeverReadAreClosedAndMemoryStaysBounded) {
    // Larger than what the kernel's socket buffers take of it, so the server has to hold the rest.
    std::filesystem::create_directories(dir_.File("web"));
    const size_t fileBytes = 16u * 1024 * 1024;
    // If each of the 200 clients of this file had its own copy in the server's memory, that would
    // take 200 times 16 MiB, about 3.1 GiB, far over the 100 MiB allowed below.
    WriteFile(dir_.File("web/knifecase.data"), std::string(fileBytes, 'k'));
    std::string error;
    // A separate process, so that the resident size measured is the server's alone and does not
    // include this test's file contents and 240 clients.
    auto server =
        ServerProcess::Start({"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir_.File("knifecase.db"),
                              "--web", dir_.File("web"), "--metrics-on-game-port", "--allow-unproved"},
                             dir_.File("server.log"), &error);
    ASSERT_TRUE(server) << error;
    const std::string url = server->Urls().front();
    const int port = PortOf(url);
    ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", "player"}, {"SaveFile", SaveRecord(3)}}).status, 200);
    // A record near the largest allowed, which is answered from memory.
    const std::string large = SaveRecord(6400);
    // Guards the test itself: if SaveRecord made smaller records, the clients that fetch this one
    // would no longer put any load on memory.
    ASSERT_GT(large.size(), 900u * 1024);
    ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", "large"}, {"SaveFile", large}}).status, 200);
    long before = ResidentBytes(server->Process().Pid());

    // 200 clients of the file and 40 of the record on five addresses, each within the per-address
    // cap, none reading a byte.
    std::vector<std::unique_ptr<RawClient>> stalled;
    const std::string fetch = PostRequest(paths::GetUser, FormBody({{"Id", "large"}}));
    // The address follows i % 5 and the request i % 6. That puts 48 connections on each address,
    // and since 5 and 6 share no factor, each address gets 40 clients of the file and 8 of the
    // record.
    for (int i = 0; i < 240; ++i) {
        stalled.push_back(std::make_unique<RawClient>(port, "127.0.0." + std::to_string(10 + i % 5), 4096));
        ASSERT_TRUE(stalled.back()->Connected()) << i;
        stalled.back()->Send(i % 6 == 5 ? fetch : "GET /knifecase.data HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    long peak = 0;
    double timedOut = 0;
    // Up to 900 rounds of 100 ms, so at least 90 seconds for the server to give up on all 240; the
    // loop ends as soon as the counter says so. Memory is sampled every round, because the peak
    // counts and not what is left at the end.
    for (int i = 0; i < 900 && timedOut < 240; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peak = std::max(peak, ResidentBytes(server->Process().Pid()));
        if (i % 10 == 0) {
            EXPECT_EQ(Fetch(url, "player"), SaveRecord(3)) << "a player is served meanwhile";
        }
        timedOut = Metric(Get(url, paths::Metrics).body, "knifecase_connections_timed_out_total");
    }
    EXPECT_GE(timedOut, 240) << "closed by the least rate";
    EXPECT_LT(peak, 100l * 1024 * 1024) << "resident before the clients: " << before;
    // A record may fit whole in the kernel's buffers, which frees the server of it; a file cannot.
    for (size_t i = 0; i < stalled.size(); ++i) {
        // What the kernel had already taken can still be read after the server closes. A file cut
        // off that way is no complete reply, so the list has to be empty; for the record both
        // outcomes are accepted.
        auto replies = stalled[i]->Read(1, 5);
        if (i % 6 != 5) {
            EXPECT_TRUE(replies.empty()) << i << ": the whole file arrived";
        }
        EXPECT_TRUE(stalled[i]->ClosedByServer(5)) << i;
    }
    std::string metrics = Get(url, paths::Metrics).body;
    // Not 0, because the connection that asks for the metrics is itself open while they are
    // counted.
    EXPECT_LE(Metric(metrics, "knifecase_open_connections"), 2) << metrics;
}

TEST_F(OpenNetwork, OneAddressIsSlowedToItsBudgetWhileAnotherIsServed) {
    ServerConfig config;
    // Exactly 25 registrations are expected to pass, so the loop below has to finish before the
    // budget gives anything back.
    config.clientLimits.accounts = {25, 3600};
    config.clientLimits.writeBytes = {512 * 1024, 3600};
    auto server = Start(config);
    ASSERT_TRUE(server);
    auto registration = [&](const std::string& id, const std::string& source) {
        return Exchange(port_, PostRequest(paths::RegisterUser, FormBody({{"Id", id}, {"SaveFile", ""}})),
                        source);
    };
    int registered = 0;
    RawClient::Reply refused;
    // The first address tries 40 times and is refused 15 times. The second registers on even
    // rounds only, 20 times in all, which keeps it inside its own budget of 25, so a refusal there
    // would mean that the two share one.
    for (int i = 0; i < 40; ++i) {
        RawClient::Reply reply = registration("loop-" + std::to_string(i), "127.0.0.1");
        if (reply.status == 200) ++registered;
        if (reply.status == 429) refused = reply;
        if (i % 2 == 0) {
            EXPECT_EQ(registration("other-" + std::to_string(i), "127.0.0.2").status, 200) << i;
        }
    }
    EXPECT_EQ(registered, 25);
    ASSERT_EQ(refused.status, 429);
    EXPECT_GT(std::atoi(RetryAfter(refused).c_str()), 0) << refused.head;

    // Uploads cost their size: about 40 KiB each, so a dozen fit the 512 KiB.
    const std::string record = SaveRecord(150);
    int stored = 0, slowed = 0;
    for (int i = 0; i < 30; ++i) {
        std::string id = "upload-" + std::to_string(i);
        RawClient::Reply reply =
            Exchange(port_, PostRequest(paths::SetCoin, FormBody({{"Id", id}, {"SaveFile", record}})));
        // Looks in the store itself and not only at the reply. Each round uses a new id, so a
        // record found here can only come from this upload, and a refused one must leave nothing
        // behind.
        bool kept = server->Storage().Fetch(id).value.has_value();
        EXPECT_EQ(kept, reply.status == 200) << i << " answered " << reply.status;
        stored += reply.status == 200;
        slowed += reply.status == 429;
    }
    // The bounds are wide because an upload's cost is only known roughly: 512 KiB at about 40 KiB
    // each makes 12. The sum below shows that no reply had a status other than 200 or 429.
    EXPECT_GT(stored, 5);
    EXPECT_LT(stored, 20);
    EXPECT_EQ(stored + slowed, 30);
    RawClient::Reply other = Exchange(
        port_, PostRequest(paths::SetCoin, FormBody({{"Id", "other"}, {"SaveFile", record}})), "127.0.0.2");
    EXPECT_EQ(other.status, 200);
    EXPECT_EQ(Exchange(port_, "GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n").status, 200)
        << "reads are not budgeted";
    std::string metrics = Metrics();
    // The 15 are the 40 attempts less the 25 that passed. Each refusal is counted under the budget
    // that caused it, so the slowed uploads do not show up here.
    EXPECT_EQ(Metric(metrics, "knifecase_refusals_total{reason=\"account_budget\"}"), 15) << metrics;
    EXPECT_EQ(Metric(metrics, "knifecase_refusals_total{reason=\"write_budget\"}"), slowed) << metrics;
}

// Ids and device secrets cost nothing to make up, so the records of the accounts they make are budgeted
// apart from uploads; an account once made uploads as before.
TEST_F(OpenNetwork, NewAccountsCostTheirAddressAndKnownOnesDoNot) {
    ServerConfig config;
    config.clientLimits.newAccountBytes = {100 * 1024, 3600};
    auto server = Start(config);
    ASSERT_TRUE(server);
    const std::string record = SaveRecord(150);
    auto upload = [&](const std::string& id, const std::string& source) {
        // The secret depends only on the last character of the id, so the later uploads to new-0
        // present the same secret that made the account.
        std::string secret(64, id.back() == '0' ? 'a' : 'b');
        return Exchange(port_,
                        PostRequest(paths::SetCoin,
                                    FormBody({{"Id", id}, {"SaveFile", record}, {"Secret", secret}})),
                        source)
            .status;
    };
    int made = 0, slowed = 0;
    for (int i = 0; i < 10; ++i) {
        std::string id = "new-" + std::to_string(i);
        int status = upload(id, "127.0.0.1");
        EXPECT_EQ(server->Storage().Fetch(id).value.has_value(), status == 200)
            << i << " answered " << status;
        made += status == 200;
        slowed += status == 429;
    }
    // The budget is charged with the size of the record, not of the longer form body around it,
    // and an account that does not fit whole is refused. With a record of 30000 bytes, 102400 /
    // 30000 would leave room for 3.
    EXPECT_EQ(made, static_cast<int>(100 * 1024 / record.size()));
    EXPECT_EQ(made + slowed, 10);
    // By now the address has used up its budget for new accounts, so these pass only because new-0
    // exists already and is not charged as new.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(upload("new-0", "127.0.0.1"), 200) << "an account made uploads as before";
    EXPECT_EQ(upload("elsewhere-0", "127.0.0.2"), 200) << "another address makes its own";
    EXPECT_EQ(Metric(Metrics(), "knifecase_refusals_total{reason=\"new_account_bytes\"}"), slowed);
}

TEST_F(OpenNetwork, RefusedProofsMakeAnAddressWait) {
    ServerConfig config;
    config.clientLimits.proofFailures = {3, 600};
    ServerMetrics metrics({});
    // The checks are called directly, without a server, so the test can report any client address
    // and status it likes, including IPv6 addresses this machine does not have.
    RequestChecks checks(config, metrics);
    HttpRequest fetch;
    fetch.method = "POST";
    fetch.path = paths::GetUser;
    fetch.host = "127.0.0.1";
    fetch.client = *ParseClientAddress("2001:db8:1:2::5");
    // The first two addresses agree in their first four groups, which is the /64 one subscriber
    // usually gets, and differ after that. The third differs in the fourth group and so counts as
    // someone else.
    HttpRequest sameSubscriber = fetch, otherSubscriber = fetch;
    sameSubscriber.client = *ParseClientAddress("2001:db8:1:2:ffff::9");
    otherSubscriber.client = *ParseClientAddress("2001:db8:1:3::5");
    // Each round reports one refused proof and one success. The success must not wipe out the
    // failure, or a client could go on for ever by mixing in good requests. The check comes first
    // in each round, so it sees 0, 1 and 2 failures, all under the limit of 3.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(checks.Check(fetch)) << i;
        checks.Answered(fetch.client, 403);
        checks.Answered(fetch.client, 200);
    }
    for (const HttpRequest* request : {&fetch, &sameSubscriber}) {
        auto refusal = checks.Check(*request);
        ASSERT_TRUE(refusal) << request->client.Text();
        EXPECT_EQ(refusal->status, 429);
        EXPECT_EQ(refusal->headers.at(0).first, "Retry-After");
        // Three failures per 600 seconds means one place comes free every 600 / 3 = 200 seconds,
        // and that is the wait announced.
        EXPECT_EQ(refusal->headers.at(0).second, "200");
    }
    EXPECT_FALSE(checks.Check(otherSubscriber)) << "another /64";
    HttpRequest day = fetch;
    day.method = "GET";
    day.path = paths::Day;
    EXPECT_FALSE(checks.Check(day)) << "only requests that carry a proof wait";
}

TEST_F(OpenNetwork, BehindATrustedProxyTheForwardedAddressCounts) {
    ServerConfig config;
    config.clientLimits.trustedProxies = {*ParseClientAddress("127.0.0.1"), *ParseClientAddress("::1")};
    // The table below asks ClientLimits directly; the second half sends the same header through a
    // running server, to show that the budgets are charged to the address found this way.
    ClientLimits limits(config.clientLimits);
    auto address = [](const char* text) { return *ParseClientAddress(text); };
    struct Case {
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    // The header is read from the right, where the nearest proxy adds the peer it saw. Trusted
    // proxies are skipped and the first other address is the client, so whatever a client wrote
    // further left is ignored. When the header is empty, unreadable or names only proxies, the
    // peer itself counts.
    const Case cases[] = {
        {"127.0.0.1", "198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", "203.0.113.1, 198.51.100.7", "198.51.100.7"},
        {"127.0.0.1", "198.51.100.7, 127.0.0.1", "198.51.100.7"},
        {"::1", "2001:db8::7", "2001:db8::7"},
        {"127.0.0.1", "", "127.0.0.1"},
        {"127.0.0.1", "unknown", "127.0.0.1"},
        {"127.0.0.1", "127.0.0.1", "127.0.0.1"},
        {"127.0.0.2", "198.51.100.7", "127.0.0.2"}, // not a proxy of ours: the header is anyone's
    };
    for (const auto& c : cases)
        EXPECT_EQ(limits.ClientOf(address(c.peer), c.forwardedFor).Text(), c.client)
            << c.peer << " " << c.forwardedFor;

    config.clientLimits.accounts = {3, 3600};
    auto server = Start(config);
    ASSERT_TRUE(server);
    auto registration = [&](const std::string& forwardedFor, const std::string& source) {
        // Every registration uses the same id. Repeating it still answers 200 and still costs a
        // place in the budget, so the fourth from one client is refused.
        std::string body = FormBody({{"Id", "p"}, {"SaveFile", ""}});
        return Exchange(port_,
                        PostRequest(paths::RegisterUser, body, "X-Forwarded-For: " + forwardedFor + "\r\n"),
                        source)
            .status;
    };
    // Through the proxy, one forwarded client uses up its 3 places. The other peer is no proxy and
    // names a new client each time, yet all three are charged to the peer's own address, so its
    // next request is refused as well.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(registration("198.51.100.7", "127.0.0.1"), 200);
        EXPECT_EQ(registration("198.51.100." + std::to_string(20 + i), "127.0.0.2"), 200);
    }
    EXPECT_EQ(registration("198.51.100.7", "127.0.0.1"), 429);
    EXPECT_EQ(registration("198.51.100.8", "127.0.0.1"), 200) << "another client behind the proxy";
    EXPECT_EQ(registration("198.51.100.99", "127.0.0.2"), 429) << "a forged header changes nothing";
}

TEST_F(OpenNetwork, OneAddressHoldsOnlyItsShareOfConnections) {
    ServerConfig config;
    config.clientLimits.connectionsPerAddress = 4;
    auto server = Start(config);
    ASSERT_TRUE(server);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i)
        held.push_back(std::make_unique<RawClient>(port_, "127.0.0.3"));
    // A connect succeeds once the kernel has queued the connection, before the server has accepted
    // it. The pause lets the server count all four before the fifth arrives.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const std::string day = "GET /db/day.php HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    RawClient::Reply refused = Exchange(port_, day, "127.0.0.3");
    EXPECT_EQ(refused.status, 429) << refused.head;
    EXPECT_EQ(Exchange(port_, day, "127.0.0.4").status, 200);
    held.pop_back();
    RawClient::Reply again;
    // The server learns of the closed connection a little later, so the test tries again for at
    // least a second. Each try that comes too early is refused and counted, which is why the
    // metric below is checked for at least 1 and not for an exact number.
    for (int i = 0; i < 50 && again.status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        again = Exchange(port_, day, "127.0.0.3");
    }
    EXPECT_EQ(again.status, 200) << "a closed connection gives its place back";
    EXPECT_GE(Metric(Metrics(), "knifecase_refusals_total{reason=\"address_connections\"}"), 1);
}

TEST_F(OpenNetwork, OtherSitesWritesAndForeignHostsAreRefusedAndNothingStored) {
    ServerConfig config;
    config.serverNames = {"knifecase.example"};
    auto server = Start(config);
    ASSERT_TRUE(server);
    const std::string own = "127.0.0.1:" + std::to_string(port_);
    struct Case {
        std::string host;
        std::string headers;
        int status;
    };
    // The host is checked first: an unknown one gets 421 even when the Origin agrees with it.
    // After that, Origin has to name the same host and port, with case ignored and a scheme's
    // default port filled in, so an https origin without a port matches both the bare name and the
    // name with 443. Without an Origin, Sec-Fetch-Site decides, and with neither header the write
    // passes.
    const Case cases[] = {
        {own, "", 200}, // the game sends no Origin
        {own, "Origin: http://" + own + "\r\nSec-Fetch-Site: same-origin\r\n", 200},
        {"localhost:" + std::to_string(port_), "Origin: http://localhost:" + std::to_string(port_) + "\r\n",
         200},
        {"knifecase.example", "Origin: https://knifecase.example\r\n", 200},
        {"knifecase.example:443", "Origin: https://KNIFECASE.example\r\n", 200},
        {own, "Sec-Fetch-Site: none\r\n", 200},
        {own, "Origin: https://evil.example\r\nSec-Fetch-Site: cross-site\r\n", 403},
        {own, "Origin: https://evil.example\r\n", 403},
        {own, "Sec-Fetch-Site: cross-site\r\n", 403},
        {own, "Origin: null\r\n", 403},
        {own, "Origin: http://127.0.0.1:1\r\n", 403},
        {"knifecase.example", "Origin: http://knifecase.example:8080\r\n", 403},
        {"rebind.evil.example", "", 421},
        {"rebind.evil.example:" + std::to_string(port_), "Origin: http://rebind.evil.example\r\n", 421},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new id for each case, so that a record stored by an earlier case cannot be taken for
        // this one's.
        std::string id = "case-" + std::to_string(n++);
        std::string body = FormBody({{"Id", id}, {"SaveFile", SaveRecord(1)}});
        RawClient::Reply reply = Exchange(port_, PostRequest(paths::SetCoin, body, c.headers, c.host));
        EXPECT_EQ(reply.status, c.status) << c.host << " " << c.headers;
        EXPECT_EQ(server->Storage().Fetch(id).value.has_value(), c.status == 200)
            << c.host << " " << c.headers;
    }
    // Reads are for the host check alone: a page elsewhere cannot read the reply anyway.
    EXPECT_EQ(
        Exchange(port_, "GET /db/day.php HTTP/1.1\r\nHost: " + own + "\r\nSec-Fetch-Site: cross-site\r\n\r\n")
            .status,
        200);
    for (const char* path : {"/db/day.php", "/health", "/metrics"})
        EXPECT_EQ(
            Exchange(port_, std::string("GET ") + path + " HTTP/1.1\r\nHost: rebind.evil.example\r\n\r\n")
                .status,
            421)
            << path;
    EXPECT_EQ(Exchange(port_, "GET /db/day.php HTTP/1.1\r\nHost: a\r\nHost: 127.0.0.1\r\n\r\n").status, 400);
    std::string metrics = Metrics();
    // Six cases in the table expect 403. The five unknown hosts are the two 421 cases and the
    // three reads above; the request with two Host headers is malformed and counts as neither.
    EXPECT_EQ(Metric(metrics, "knifecase_refusals_total{reason=\"cross_origin\"}"), 6) << metrics;
    EXPECT_EQ(Metric(metrics, "knifecase_refusals_total{reason=\"unknown_host\"}"), 5) << metrics;
}

TEST_F(OpenNetwork, OperatorsEndpointsAreOnTheAdminSideAndGuessingIsSlowed) {
    // The newline at the end of the file is not part of the token: requests below send it without
    // one and are accepted.
    WriteFile(dir_.File("token"), "an-admin-token-of-some-length\n");
    std::string error;
    auto server =
        ServerProcess::Start({"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir_.File("knifecase.db"),
                              "--admin-listen", "127.0.0.1:0", "--admin-token-file", dir_.File("token")},
                             dir_.File("server.log"), &error);
    ASSERT_TRUE(server) << error;
    const std::string game = server->Urls().front();
    const int admin = PortOf(server->AdminUrl());
    EXPECT_EQ(Get(game, paths::Metrics).status, 404);
    Answer health = Get(game, paths::Health);
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(health.body, "ok");
    Answer metrics = Get(server->AdminUrl(), paths::Metrics);
    EXPECT_EQ(metrics.status, 200);
    // The health request went to the game port and is counted on the admin side, so both listeners
    // share one set of counters.
    EXPECT_NE(metrics.body.find("knifecase_requests_total{path=\"/health\",status=\"2xx\"} 1"),
              std::string::npos)
        << metrics.body;
    EXPECT_EQ(Exchange(admin, "GET /metrics HTTP/1.1\r\nHost: rebind.evil.example\r\n\r\n").status, 421);

    auto list = [&](const std::string& token, const std::string& source) {
        return Exchange(admin,
                        "GET /admin/values HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + token +
                            "\r\n\r\n",
                        source);
    };
    const std::string right = "an-admin-token-of-some-length";
    int refused = 0;
    RawClient::Reply slowed;
    for (int i = 0; i < 30 && slowed.status != 429; ++i) {
        // Odd rounds send a plain guess. Even rounds send the first 28 of the token's 29
        // characters and a wrong last one, so a near miss of the right length is refused and
        // counted like any other.
        RawClient::Reply reply =
            list(i % 2 ? "guess-" + std::to_string(i) : right.substr(0, 28) + "x", "127.0.0.5");
        refused += reply.status == 401;
        if (reply.status == 429) slowed = reply;
    }
    // Ten guesses are answered with 401, the eleventh with 429, and the loop stops there.
    EXPECT_EQ(refused, 10);
    ASSERT_EQ(slowed.status, 429);
    EXPECT_GT(std::atoi(RetryAfter(slowed).c_str()), 0);
    EXPECT_EQ(list(right, "127.0.0.5").status, 429) << "even the right token waits there";
    EXPECT_EQ(list(right, "127.0.0.6").status, 200) << "the operator elsewhere is served";
    std::string log = server->Log();
    EXPECT_NE(log.find("admin: refused a request without the right token from 127.0.0.5"), std::string::npos)
        << log;
    EXPECT_EQ(log.find(right), std::string::npos);
    // The two are the eleventh guess and the right token sent from the same address while it had
    // to wait.
    EXPECT_NE(Get(server->AdminUrl(), paths::Metrics)
                  .body.find("knifecase_refusals_total{reason=\"admin_guessing\"} 2"),
              std::string::npos);
}

TEST_F(OpenNetwork, AccessLinesComeInOrderAndAFloodIsCounted) {
    std::string error;
    // All clients share one address, so the per-address limits are switched off; otherwise they
    // would refuse requests long before the log had to leave lines out.
    auto server = ServerProcess::Start({"--listen", "127.0.0.1:0", "--db",
                                        "sqlite:" + dir_.File("knifecase.db"), "--metrics-on-game-port",
                                        "--access-log-rate", "400", "--no-client-limits", "--allow-unproved"},
                                       dir_.File("server.log"), &error);
    ASSERT_TRUE(server) << error;
    const std::string url = server->Urls().front();
    std::vector<std::thread> clients;
    // 16 clients with 150 requests each make 2400, a third of them uploads, against a log rate of
    // 400.
    for (int t = 0; t < 16; ++t) {
        clients.emplace_back([&, t] {
            httplib::Client client(url);
            client.set_keep_alive(true);
            for (int i = 0; i < 150; ++i) {
                if (i % 3 == 0)
                    client.Post(paths::SetCoin,
                                FormBody({{"Id", "p" + std::to_string(t)}, {"SaveFile", SaveRecord(1)}}),
                                form);
                else
                    client.Get(paths::Day);
            }
        });
    }
    for (auto& client : clients)
        client.join();
    double dropped = 0;
    for (int i = 0; i < 50 && dropped <= 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        dropped = Metric(Get(url, paths::Metrics).body, "knifecase_access_log_dropped_total");
    }
    // The log is read only after the server has ended, so that lines still waiting to be written
    // are in it.
    server->Process().Signal(SIGTERM);
    EXPECT_EQ(server->Process().Wait(), 0);
    std::istringstream lines(server->Log());
    std::string previous;
    int access = 0;
    bool counted = false;
    for (std::string line; std::getline(lines, line);) {
        counted = counted || line.find(" warn access log: ") != std::string::npos;
        if (line.find(" info GET ") == std::string::npos && line.find(" info POST ") == std::string::npos)
            continue;
        ++access;
        // The first 23 characters are the time stamp. Lines are compared as text, which follows
        // time because the stamp has a fixed width. Equal stamps are fine, and the empty start
        // value lets the first line pass.
        std::string stamp = line.substr(0, 23);
        EXPECT_LE(previous, stamp) << "line " << access << ": " << line;
        previous = stamp;
    }
    EXPECT_GT(dropped, 0);
    EXPECT_TRUE(counted) << "the log says how many lines it left out";
    EXPECT_GT(access, 0);
    EXPECT_LT(access, 16 * 150);
}

} // namespace
} // namespace knifecase::server::support
