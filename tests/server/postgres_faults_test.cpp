// PostgreSQL faults met by a server process on a real cluster: every fault is answered within its
// bound while it lasts, the server is whole again once it ends, and no acknowledged upload is lost or
// overwritten by an older one that lands late. Also the order of uploads on both stores, and fetches
// read together.
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "protocol/paths.h"
#include "tests/server/backend_fixture.h"

namespace knifecase::server::support {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Waits up to `seconds` for `done`.
bool WaitFor(const std::function<bool()>& done, int seconds) {
    auto deadline = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// The lines of a server's log that report errors.
std::string ErrorLines(const std::string& log) {
    std::istringstream lines(log);
    std::string errors;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" error ") != std::string::npos) errors += line + "\n";
    }
    return errors;
}

// Fetches from `clients` clients at once: the status they all got, or 0 when they differ.
Answer Crowd(const std::string& url, int clients) {
    std::vector<int> statuses(clients);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            statuses[client] = Post(url, paths::GetUser, {{"Id", "p"}, {"SaveFile", ""}}).status;
        });
    }
    for (auto& thread : threads)
        thread.join();
    Answer answer;
    bool alike =
        std::all_of(statuses.begin(), statuses.end(), [&](int status) { return status == statuses[0]; });
    answer.status = alike ? statuses[0] : 0;
    return answer;
}

// ---- The order of uploads ----

class UploadOrder : public BackendTest {};
KNIFECASE_ON_BOTH_BACKENDS(UploadOrder);

// An upload that lands after one received later (a statement held up, a retried one) changes nothing.
TEST_P(UploadOrder, TheLatestReceivedWinsHoweverLateAnOlderOneLands) {
    auto server = StartServer(Config());
    ASSERT_TRUE(server);
    Store& store = server->Storage();
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::int64_t>> uploads; // record seed, order of receipt
        int held;                                          // the seed of the record held after them
    };
    const Case cases[] = {
        {"in order", {{1, 100}, {2, 200}}, 2},
        {"an older one lands last", {{2, 200}, {1, 100}}, 2},
        {"one sent again after it was stored", {{1, 100}, {2, 200}, {2, 200}}, 2},
        {"an older one between newer ones", {{1, 100}, {3, 300}, {2, 200}, {4, 400}}, 4},
    };
    int account = 0;
    for (const auto& test : cases) {
        std::string id = "order-" + std::to_string(++account);
        for (auto [seed, received] : test.uploads) {
            std::string error;
            StoreWrite write{StoreWrite::Kind::Upload, id, SaveRecord(seed), std::nullopt, received};
            ASSERT_EQ(store.WriteAndWait(write, &error), WriteResult::Stored) << test.what << ": " << error;
        }
        EXPECT_EQ(store.Fetch(id).value, SaveRecord(test.held)) << test.what;
    }
    // The record before the latest is kept as the previous one, not the late one.
    std::string error;
    ASSERT_EQ(store.WriteAndWait({StoreWrite::Kind::Undo, "order-4", "", std::nullopt}, &error),
              WriteResult::Stored)
        << error;
    EXPECT_EQ(store.Fetch("order-4").value, SaveRecord(3));
}

// ---- Faults while the server runs ----

// The servers' statement timeout in seconds.
constexpr int dbTimeout = 2;

class PostgresFaults : public ::testing::Test {
public:
    void SetUp() override {
        std::string error;
        bool installed = false;
        cluster_ = PostgresCluster::Start(&error, &installed);
        if (!cluster_ && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
        ASSERT_TRUE(cluster_) << error;
    }

    void TearDown() override { Continue(); }

    std::unique_ptr<ServerProcess> StartServer(const std::vector<std::string>& more) {
        std::vector<std::string> args = {"--db",
                                         cluster_->Url(),
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port_),
                                         "--allow-unproved",
                                         "--db-timeout",
                                         std::to_string(dbTimeout)};
        args.insert(args.end(), more.begin(), more.end());
        std::string error;
        auto server =
            ServerProcess::Start(args, dir_.File("server-" + std::to_string(++starts_) + ".log"), &error);
        EXPECT_TRUE(server) << error;
        return server;
    }

    void Stop(std::vector<pid_t> pids) {
        for (pid_t pid : pids)
            kill(pid, SIGSTOP);
        stopped_.insert(stopped_.end(), pids.begin(), pids.end());
    }

    // Lets the stopped processes go on, and waits until the backends among them have worked off what
    // they were sent meanwhile: a late write has landed or been skipped by then.
    void Continue() {
        for (pid_t pid : stopped_)
            kill(pid, SIGCONT);
        if (stopped_.empty() || !cluster_) return;
        std::string pids;
        for (pid_t pid : stopped_)
            pids += (pids.empty() ? "" : ",") + std::to_string(pid);
        stopped_.clear();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        std::string sql =
            "SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid IN (" + pids + ")";
        std::string error;
        EXPECT_TRUE(WaitFor([&] { return cluster_->Sql(sql, &error) == "0"; }, 30)) << error;
    }

    TempDir dir_{"knifecase-pg-faults"};
    std::unique_ptr<PostgresCluster> cluster_;
    int port_ = FreePort();
    int starts_ = 0;
    std::vector<pid_t> stopped_;
};

// What a client asks while a fault lasts, the answer it must get and how soon.
struct Probe {
    // A crowd: fetches from many clients at once, answered alike.
    enum class Kind { Upload, Fetch, Health, Day, Crowd } kind;
    int status;
    double withinSeconds;
    bool retried = false; // asked again until the status comes, within the time
};

struct RunningFault {
    const char* name;
    std::function<void(PostgresFaults&, PostgresCluster&)> inflict;
    std::vector<Probe> probes;
    const char* logged; // the cause the server's log must name, or nullptr
    bool tablesKept = true;
    std::vector<std::string> args = {}; // the server's, beside the database's
};

void PrintTo(const RunningFault& fault, std::ostream* out) {
    *out << fault.name;
}

class RunningFaults : public PostgresFaults, public ::testing::WithParamInterface<RunningFault> {
public:
    void StopBackends() { Stop(cluster_->Backends("knifecase-server")); }
    void StopDatabase() {
        std::string error;
        auto pids = cluster_->Sql("SELECT pid FROM pg_stat_activity WHERE pid <> pg_backend_pid()", &error);
        ASSERT_TRUE(pids) << error;
        // The main process first, so that it starts no new one meanwhile.
        std::vector<pid_t> all = {cluster_->Postmaster()};
        std::istringstream lines(*pids);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty()) all.push_back(static_cast<pid_t>(std::stol(line)));
        }
        Stop(all);
    }
};

// The statement deadline plus the second after which the connection is given up, plus margin.
constexpr double statementBound = dbTimeout + 1 + 3;

const RunningFault runningFaults[] = {
    {"restart",
     [](PostgresFaults&, PostgresCluster& cluster) {
         cluster.Stop();
         ASSERT_TRUE(cluster.Resume());
     },
     {{Probe::Kind::Fetch, 200, 10}, {Probe::Kind::Upload, 200, 10}, {Probe::Kind::Fetch, 200, 10}},
     nullptr},
    {"stalled statements",
     [](PostgresFaults& test, PostgresCluster&) { static_cast<RunningFaults&>(test).StopBackends(); },
     {{Probe::Kind::Upload, 503, statementBound},
      {Probe::Kind::Day, 200, 1},
      {Probe::Kind::Upload, 200, 3 * statementBound, true}},
     "no answer within"},
    {"stalled database",
     [](PostgresFaults& test, PostgresCluster&) { static_cast<RunningFaults&>(test).StopDatabase(); },
     {{Probe::Kind::Health, 503, 2.5},
      {Probe::Kind::Day, 200, 1},
      {Probe::Kind::Upload, 503, statementBound},
      {Probe::Kind::Fetch, 503, statementBound}},
     "no answer within"},
    // Without a bound on the wait for a storage thread, the last of the crowd would wait for every one
    // before it to time out.
    {"a crowd on a stalled database",
     [](PostgresFaults& test, PostgresCluster&) { static_cast<RunningFaults&>(test).StopDatabase(); },
     {{Probe::Kind::Crowd, 503, statementBound + 2}},
     nullptr,
     true,
     {"--storage-threads", "2"}},
    {"dropped table",
     [](PostgresFaults&, PostgresCluster& cluster) {
         std::string error;
         ASSERT_TRUE(cluster.Sql("DROP TABLE accounts", &error)) << error;
     },
     {{Probe::Kind::Fetch, 503, 5}, {Probe::Kind::Upload, 503, 5}, {Probe::Kind::Health, 503, 2.5}},
     "relation \"accounts\" does not exist",
     false},
};

TEST_P(RunningFaults, AnsweredInTimeAndNoAcknowledgedUploadLost) {
    const RunningFault& fault = GetParam();
    std::vector<std::string> args = {"--db-connections", "4"};
    args.insert(args.end(), fault.args.begin(), fault.args.end());
    auto server = StartServer(args);
    ASSERT_TRUE(server);
    const std::string url = server->Urls().front();
    int seed = 1;
    int acked = 0;
    auto upload = [&] {
        Answer answer = Post(url, paths::SetCoin, {{"Id", "p"}, {"SaveFile", SaveRecord(1, "Player", seed)}});
        if (answer.status == 200) acked = seed;
        ++seed;
        return answer;
    };
    // Every pooled connection open and idle, as after a busy spell.
    std::vector<std::thread> busy;
    for (int i = 0; i < 8; ++i)
        busy.emplace_back([&] { Post(url, paths::GetUser, {{"Id", "p"}, {"SaveFile", ""}}); });
    for (auto& thread : busy)
        thread.join();
    ASSERT_EQ(upload().status, 200);

    fault.inflict(*this, *cluster_);
    for (const auto& probe : fault.probes) {
        auto start = Clock::now();
        Answer answer;
        do {
            switch (probe.kind) {
            case Probe::Kind::Upload:
                answer = upload();
                break;
            case Probe::Kind::Fetch:
                answer = Post(url, paths::GetUser, {{"Id", "p"}, {"SaveFile", ""}});
                break;
            case Probe::Kind::Health:
                answer = Get(url, paths::Health);
                break;
            case Probe::Kind::Day:
                answer = Get(url, paths::Day);
                break;
            case Probe::Kind::Crowd:
                answer = Crowd(url, 64);
                break;
            }
        } while (probe.retried && answer.status != probe.status && SecondsSince(start) < probe.withinSeconds);
        double took = SecondsSince(start);
        EXPECT_EQ(answer.status, probe.status)
            << fault.name << ", probe " << &probe - fault.probes.data() << ": " << answer.body << "\n"
            << ErrorLines(server->Log());
        EXPECT_LE(took, probe.withinSeconds) << fault.name << ", probe " << &probe - fault.probes.data();
    }
    Continue();
    if (fault.logged) {
        EXPECT_NE(server->Log().find(fault.logged), std::string::npos) << server->Log();
    }
    if (!fault.tablesKept) return;
    EXPECT_TRUE(WaitFor([&] { return Get(url, paths::Health).status == 200; }, 10)) << fault.name;
    // An upload answered 503 may still have landed, being the latest received; none older than the
    // latest acknowledged one may.
    auto held = nlohmann::json::parse(Fetch(url, "p"), nullptr, false);
    ASSERT_TRUE(held.is_object()) << fault.name;
    EXPECT_GE(held["money"].get<int>(), acked) << fault.name << ": the latest acknowledged upload";
    EXPECT_EQ(upload().status, 200) << fault.name;
    EXPECT_EQ(Fetch(url, "p"), SaveRecord(1, "Player", acked)) << fault.name;
}

INSTANTIATE_TEST_SUITE_P(Postgres, RunningFaults, ::testing::ValuesIn(runningFaults), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

// The store's own connection stops before it reads an upload; the upload fails at its deadline, a
// newer one is stored through a fresh connection, and then the old one lands: it must change nothing.
TEST_F(PostgresFaults, AStalledUploadThatLandsLateReplacesNoNewerOne) {
    std::string error;
    auto store = OpenPostgresStore(cluster_->Url(), 1, &error, {3, dbTimeout});
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Upload("p", SaveRecord(1), &error)) << error;
    Stop(cluster_->Backends("knifecase-server"));
    auto start = Clock::now();
    EXPECT_FALSE(store->Upload("p", SaveRecord(2), &error));
    EXPECT_LE(SecondsSince(start), statementBound);
    EXPECT_NE(error.find("no answer within"), std::string::npos) << error;
    ASSERT_TRUE(store->Upload("p", SaveRecord(3), &error)) << error;
    Continue();
    Lookup held = store->Fetch("p");
    ASSERT_TRUE(held.ok) << held.error;
    EXPECT_EQ(held.value, SaveRecord(3));
}

// Uploads that a server's event loops write together, one of them a row the database refuses: that
// one fails alone, the others are stored. Many clients at once, so that the refused row shares its
// statement with others.
TEST_F(PostgresFaults, ARowTheDatabaseRefusesFailsAloneAmongUploadsWrittenTogether) {
    std::string error;
    auto server = StartServer({});
    ASSERT_TRUE(server);
    ASSERT_TRUE(cluster_->Sql("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                              " IF NEW.id LIKE 'refused%' THEN RAISE EXCEPTION 'refused row'; END IF;"
                              " RETURN NEW; END $$;"
                              "CREATE TRIGGER refuse BEFORE INSERT OR UPDATE ON accounts"
                              " FOR EACH ROW EXECUTE FUNCTION refuse()",
                              &error))
        << error;
    const std::string url = server->Urls().front();
    constexpr int clients = 48;
    for (int round = 0; round < 4; ++round) {
        std::vector<int> statuses(clients);
        std::vector<std::thread> threads;
        for (int client = 0; client < clients; ++client) {
            threads.emplace_back([&, client] {
                std::string id = (client % 16 == 0 ? "refused-" : "taken-") + std::to_string(client);
                statuses[client] =
                    Post(url, paths::SetCoin, {{"Id", id}, {"SaveFile", SaveRecord(round, id)}}).status;
            });
        }
        for (auto& thread : threads)
            thread.join();
        for (int client = 0; client < clients; ++client) {
            std::string id = (client % 16 == 0 ? "refused-" : "taken-") + std::to_string(client);
            EXPECT_EQ(statuses[client], client % 16 == 0 ? 503 : 200) << id << ", round " << round;
            if (client % 16 != 0) {
                EXPECT_EQ(Fetch(url, id), SaveRecord(round, id)) << id;
            }
        }
    }
    EXPECT_NE(server->Log().find("refused row"), std::string::npos);
}

// Fetches that reach one event loop together are read in one statement: each still gets its own
// account, one nobody stored nothing, and a bound one only with its proof.
TEST_F(PostgresFaults, FetchesReadTogetherEachGetTheirOwnAccount) {
    auto server = StartServer({"--threads", "1", "--no-client-limits"});
    ASSERT_TRUE(server);
    const std::string url = server->Urls().front();
    const std::string secret(64, 'c');
    for (int n = 0; n < 6; ++n) {
        std::string id = "together-" + std::to_string(n);
        ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", id}, {"SaveFile", SaveRecord(n, id)}}).status, 200);
    }
    ASSERT_EQ(
        Post(url, paths::RegisterUser, {{"Id", "bound"}, {"Secret", secret}, {"SaveFile", SaveRecord(9)}})
            .status,
        200);
    struct Case {
        Fields fields;
        int status;
        std::string body;
    };
    std::vector<Case> cases;
    for (int n = 0; n < 6; ++n) {
        std::string id = "together-" + std::to_string(n);
        cases.push_back({{{"Id", id}, {"SaveFile", ""}}, 200, SaveRecord(n, id)});
    }
    cases.push_back({{{"Id", "nobody"}, {"SaveFile", ""}}, 200, ""});
    cases.push_back({{{"Id", "bound"}, {"Secret", secret}, {"SaveFile", ""}}, 200, SaveRecord(9)});
    cases.push_back({{{"Id", "bound"}, {"SaveFile", ""}}, 403, ""});
    constexpr int clients = 24;
    std::vector<std::string> wrong(clients);
    std::vector<std::thread> threads;
    for (int client = 0; client < clients; ++client) {
        threads.emplace_back([&, client] {
            for (int n = 0; n < 30 && wrong[client].empty(); ++n) {
                const Case& test = cases[(client + n) % cases.size()];
                Answer answer = Post(url, paths::GetUser, test.fields);
                bool right =
                    answer.status == test.status && (answer.status != 200 || answer.body == test.body);
                if (!right) wrong[client] = test.fields.front().second + ": " + std::to_string(answer.status);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (const auto& failure : wrong)
        EXPECT_EQ(failure, "");
}

// ---- Faults while the server starts ----

// A port that completes TCP handshakes (the kernel does) and never says a word: a database host that
// accepts connections and does not answer.
class SilentListener {
public:
    SilentListener() {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 16) == 0 &&
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentListener() { close(fd_); }
    std::string Url() const {
        return "postgresql://knifecase@127.0.0.1:" + std::to_string(port_) + "/knifecase";
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

struct StartFault {
    const char* name;
    std::vector<std::string> args;
    bool terminated; // SIGTERM sent while the server waits
    double withinSeconds;
    const char* logged;
};

void PrintTo(const StartFault& fault, std::ostream* out) {
    *out << fault.name;
}

class StartFaults : public ::testing::TestWithParam<StartFault> {};

TEST_P(StartFaults, TheServerEndsInTimeAndSaysWhy) {
    const StartFault& fault = GetParam();
    SilentListener database;
    ASSERT_NE(database.Port(), 0);
    TempDir dir("knifecase-pg-start");
    std::vector<std::string> argv = {ServerBinary(), "--db", database.Url(), "--listen", "127.0.0.1:0"};
    argv.insert(argv.end(), fault.args.begin(), fault.args.end());
    std::string error;
    auto start = Clock::now();
    auto child = ChildProcess::Spawn(argv, dir.File("server.log"), &error);
    ASSERT_TRUE(child) << error;
    if (fault.terminated) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        child->Signal(SIGTERM);
    }
    EXPECT_TRUE(WaitFor([&] { return !child->Running(); }, static_cast<int>(fault.withinSeconds) + 1));
    EXPECT_LE(SecondsSince(start), fault.withinSeconds) << fault.name;
    child->Signal(SIGKILL);
    EXPECT_EQ(child->Wait(), 1) << fault.name;
    EXPECT_NE(ReadWholeFile(dir.File("server.log")).find(fault.logged), std::string::npos)
        << ReadWholeFile(dir.File("server.log"));
}

const StartFault startFaults[] = {
    {"silent_database", {}, false, 3 + 3, "cannot connect to PostgreSQL: no answer within 3 s"},
    {"SIGTERM_while_connecting", {"--db-connect-timeout", "60"}, true, 0.5 + 3, "stopped while waiting"},
};

INSTANTIATE_TEST_SUITE_P(Postgres, StartFaults, ::testing::ValuesIn(startFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Crashes under load ----

// Uploads from several clients until told to stop, through every failure; remembers what was
// acknowledged: each upload of a fresh account, and the latest of one account per client.
struct Load {
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> answered;
    std::map<std::string, int> latestMoney;
    std::atomic<bool> stopping{false};
    std::atomic<int> acked{0};

    void Run(const std::string& url, int worker) {
        httplib::Client client(url);
        client.set_keep_alive(true);
        client.set_connection_timeout(2);
        client.set_read_timeout(15);
        for (int n = 0; !stopping; ++n) {
            bool repeated = n % 2 == 1;
            std::string id = repeated ? "again-" + std::to_string(worker)
                                      : "w" + std::to_string(worker) + "-" + std::to_string(n);
            std::string record = SaveRecord(n % 7, id, n);
            auto reply = client.Post(paths::SetCoin, FormBody({{"Id", id}, {"SaveFile", record}}),
                                     "application/x-www-form-urlencoded");
            if (!reply || reply->status != 200) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            std::lock_guard lock(mutex);
            if (repeated)
                latestMoney[id] = n;
            else
                answered.emplace_back(id, record);
            ++acked;
        }
    }
};

TEST_F(PostgresFaults, CrashesOfServerAndDatabaseUnderLoadLoseNoAcknowledgedUpload) {
    auto server = StartServer({});
    ASSERT_TRUE(server);
    const std::string url = server->Urls().front();
    Load load;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker)
        workers.emplace_back([&, worker] { load.Run(url, worker); });
    auto moreAcked = [&](int more) {
        int target = load.acked + more;
        return WaitFor([&] { return load.acked >= target; }, 60);
    };
    for (int round = 0; round < 4; ++round) {
        ASSERT_TRUE(moreAcked(200)) << "round " << round;
        if (round % 2 == 0) {
            server->Process().Signal(SIGKILL);
            EXPECT_EQ(server->Process().Wait(), 128 + SIGKILL);
            server = StartServer({});
            ASSERT_TRUE(server);
        } else {
            // The database crashes: every process ends at once, without a shutdown.
            cluster_->Stop();
            ASSERT_TRUE(cluster_->Resume());
        }
    }
    ASSERT_TRUE(moreAcked(200));
    load.stopping = true;
    for (auto& worker : workers)
        worker.join();
    for (const auto& [id, record] : load.answered)
        ASSERT_EQ(Fetch(url, id), record) << id;
    for (const auto& [id, money] : load.latestMoney) {
        auto stored = nlohmann::json::parse(Fetch(url, id), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << id;
        EXPECT_GE(stored["money"].get<int>(), money) << id << ": an acknowledged update was lost";
    }
}

} // namespace
} // namespace knifecase::server::support
