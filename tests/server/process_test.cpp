// The knifecase-server program: flags, config file, admin command, logs, signals, HTTPS, durability
// across kill -9, and several processes on one PostgreSQL database.
#include <filesystem>
#include <gtest/gtest.h>
#include <httplib.h>
#include <mutex>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <sys/stat.h>
#include <thread>

#include "protocol/paths.h"
#include "protocol/simulated_sign_in.h"
#include "tests/server/backend_fixture.h"

namespace knifecase::server::support {
namespace {

// Runs the server binary as a child process and judges it from outside, by exit status, log text,
// HTTP answers and what a restart finds in the database. Run serves invocations that end by
// themselves; StartServer serves those that stay up. Listeners are given port 0, so the tests ask
// the running process for its real URLs before they send anything. Signals drive the later stages:
// SIGTERM for an orderly stop, SIGHUP for a certificate reload, SIGKILL for a crash. The
// parameterised suites further down use BackendTest instead and take their database from it.
class Program : public ::testing::Test {
protected:
    // Runs the program to its end; its exit status, with its output in *output.
    int Run(const std::vector<std::string>& args, std::string* output) {
        // The binary's path goes first, as argv[0], so callers pass only what follows it.
        std::vector<std::string> argv = {ServerBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        // The counter is raised before use and shared with StartServer, so no two runs of a test
        // write to the same log: a first Run gives run-1.log, a server after it server-2.log.
        std::string log = dir_.File("run-" + std::to_string(++runs_) + ".log");
        // The exit status is in hand before the log is read, so *output is the whole text and not
        // a part of it.
        int status = RunProgram(argv, log);
        *output = ReadWholeFile(log);
        return status;
    }

    // A failed start is reported here with its reason, but EXPECT does not end the test and null
    // is still returned. Callers must ASSERT on the pointer before they use it.
    std::unique_ptr<ServerProcess> StartServer(const std::vector<std::string>& args) {
        std::string error;
        auto server =
            ServerProcess::Start(args, dir_.File("server-" + std::to_string(++runs_) + ".log"), &error);
        EXPECT_TRUE(server) << error;
        return server;
    }

    // googletest builds a new fixture for each test, so neither files nor the run counter carry
    // over between tests.
    TempDir dir_{"knifecase-program"};
    int runs_ = 0;
};

// The table expects 2 where arguments, or files they name, cannot be understood or read, and 1
// where well-formed settings are turned down later: an unsupported database URL, or a TLS listener
// without a certificate.
TEST_F(Program, HelpAndBadSettings) {
    std::string output;
    EXPECT_EQ(Run({"--help"}, &output), 0);
    for (const char* flag : {"--config", "--listen", "--tls-listen", "--db", "--admin-listen", "--log-level",
                             "--web", "--header-timeout", "--max-connections", "--version", "admin",
                             "--token-issuer", "--allow-unproved", "--trust-simulated-sign-in"}) {
        EXPECT_NE(output.find(flag), std::string::npos) << flag;
    }
    EXPECT_EQ(Run({"--version"}, &output), 0);
    // Compared whole rather than searched, so anything printed beside the version line fails.
    EXPECT_EQ(output, std::string("knifecase-server ") + KNIFECASE_VERSION + "\n");
    // Every token-issuer line counts, not only the last: the first one's missing file stops the start.
    WriteFile(dir_.File("games.pem"), simulated_sign_in::PublicKeyPem);
    WriteFile(dir_.File("issuers.conf"),
              "token-issuer = https://a.example.com,knifecase," + dir_.File("gone.pem") +
                  "\ntoken-issuer = https://b.example.com,knifecase," + dir_.File("games.pem") + "\n");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* mentions;
    };
    // The last case holds two faults. An unsupported --db alone ends with 1, as in the fourth
    // case, so status 2 with gone.pem shows that the issuers' key files are read before the
    // database is opened.
    const Case cases[] = {
        {{"--set", "colour=blue"}, 2, "unknown setting colour"},
        {{"--set", "dailycase"}, 2, "NAME=VALUE"},
        {{"--config", dir_.File("missing.conf")}, 2, "cannot read config file"},
        {{"--db", "mysql://somewhere", "--listen", "127.0.0.1:0"}, 1, "sqlite:PATH or postgresql://"},
        {{"--db", "sqlite:" + dir_.File("x.db"), "--tls-listen", "127.0.0.1:0"}, 1, "tls-cert"},
        {{"admin", "--url", "http://127.0.0.1:1", "list"}, 2, "admin-token-file"},
        {{"--token-issuer", "https://id.example.com,knifecase"}, 2, "ISSUER,AUDIENCE,KEYFILE"},
        {{"--token-issuer", "https://id.example.com,knifecase," + dir_.File("none.pem")}, 2, "none.pem"},
        {{"--config", dir_.File("issuers.conf"), "--db", "mysql://never-reached"}, 2, "gone.pem"},
    };
    for (const auto& c : cases) {
        // The failure label reads args[0] and args[1], so a new case needs at least two arguments.
        EXPECT_EQ(Run(c.args, &output), c.status) << c.args[0] << " " << c.args[1];
        EXPECT_NE(output.find(c.mentions), std::string::npos) << output;
    }
}

// One server goes through all the steps in order, and later checks rely on the values that earlier
// ones left behind.
TEST_F(Program, ConfigFileAdminCommandAndQuietLog) {
    // The process id makes this a text that the log would not hold by chance; the log is searched
    // for it at the end.
    const std::string token = "admin-token-" + std::to_string(getpid()) + "-0123456789abcdef";
    WriteFile(dir_.File("token"), token + "\n");
    WriteFile(dir_.File("wrong-token"), "not-the-admin-token-at-all\n");
    WriteFile(dir_.File("banner.png"), TinyPng());
    // The usual mask, under which files are made readable by everyone unless their maker says otherwise.
    struct Umask {
        // The initialiser sets the mask and keeps the old one, and the destructor puts it back
        // even when an ASSERT leaves the test early. Child processes inherit the mask, so it must
        // be set before the server starts; under a stricter one such as 077 the 0600 check below
        // would prove nothing.
        mode_t previous = umask(022);
        ~Umask() { umask(previous); }
    } usualMask;
    const std::string conf = dir_.File("server.conf");
    // The 12 is what unset must bring back later. The quotes keep the spaces at both ends of the
    // promo text, which the answer must still have.
    WriteFile(conf, "listen = 127.0.0.1:0\n"
                    "admin-listen = 127.0.0.1:0\n"
                    "admin-token-file = " +
                        dir_.File("token") +
                        "\n"
                        "db = sqlite:" +
                        dir_.File("knifecase.db") +
                        "\n"
                        "dailycase = 12\n"
                        "allow-unproved = true\n"
                        "promo.015 = \"  SPACED  \"\n");
    auto server = StartServer({"--config", conf});
    ASSERT_TRUE(server);
    const std::string url = server->Urls().front();
    EXPECT_EQ(Get(url, paths::DailyCase).body, "12");
    // The form field 015 selects the setting promo.015, leading zero included.
    EXPECT_EQ(Post(url, paths::PromoCode, {{"Promo", "015"}, {"Idpromo", "1"}}).body, "  SPACED  ");

    std::string output;
    // The command's words go after the options. Without a tokenFile the config's admin-token-file
    // is used; with one, the flag outranks it. Each call replaces output, so a check on it must
    // come before the next call.
    auto admin = [&](std::vector<std::string> words, const std::string& tokenFile = "") {
        std::vector<std::string> args = {"admin", "--config", conf, "--url", server->AdminUrl()};
        if (!tokenFile.empty()) args.insert(args.end(), {"--token-file", tokenFile});
        args.insert(args.end(), words.begin(), words.end());
        return Run(args, &output);
    };
    EXPECT_EQ(admin({"set", "dailycase", "20"}), 0) << output;
    EXPECT_EQ(Get(url, paths::DailyCase).body, "20");
    // A refused value ends with 1 and must leave the earlier 20 in place, which the fetch after
    // the wrong token confirms for both refusals.
    EXPECT_EQ(admin({"set", "dailycase", "none"}), 1);
    EXPECT_NE(output.find("dailycase must be"), std::string::npos) << output;
    EXPECT_EQ(admin({"set", "dailycase", "30"}, dir_.File("wrong-token")), 1);
    EXPECT_NE(output.find("token"), std::string::npos) << output;
    EXPECT_EQ(Get(url, paths::DailyCase).body, "20");
    // The value given here is a file's path, but what gets served is the file's content, byte for
    // byte.
    EXPECT_EQ(admin({"set", "promotion.image", dir_.File("banner.png")}), 0) << output;
    EXPECT_EQ(Get(url, paths::PromotionImage).body, TinyPng());
    EXPECT_EQ(admin({"list"}), 0) << output;
    // The newline is part of the search, so a longer value such as 200 would not pass for 20.
    EXPECT_NE(output.find("dailycase = 20\n"), std::string::npos) << output;
    EXPECT_NE(output.find("version (not set)\n"), std::string::npos) << output;
    // Unsetting drops the value set by the admin command, and the config file's 12 shows through
    // again.
    EXPECT_EQ(admin({"unset", "dailycase"}), 0) << output;
    EXPECT_EQ(Get(url, paths::DailyCase).body, "12");
    // An unknown command word is a usage error, 2, unlike the 1 of a request that was refused.
    EXPECT_EQ(admin({"frobnicate"}), 2);

    const std::string marker = "SecretMarker" + std::to_string(getpid());
    ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", "player"}, {"SaveFile", SaveRecord(3, marker)}}).status, 200);
    EXPECT_EQ(Fetch(url, "player"), SaveRecord(3, marker));
    // This overwrites the marked record with an empty object, so undo has a previous record to
    // bring back: marked, then {}, then marked again.
    ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", "player"}, {"SaveFile", "{}"}}).status, 200);
    EXPECT_EQ(admin({"undo", "player"}), 0) << output;
    EXPECT_EQ(Fetch(url, "player"), SaveRecord(3, marker));
    EXPECT_EQ(admin({"undo", "nobody"}), 1);
    EXPECT_NE(output.find("No previous record"), std::string::npos) << output;

    // The database and its companions, made by this run, are the server's user's alone.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        struct stat info {};
        // This has to happen while the server runs: SQLite deletes the -wal and -shm files when
        // the last connection closes, and stat would then fail.
        ASSERT_EQ(stat((dir_.File("knifecase.db") + suffix).c_str(), &info), 0) << suffix;
        // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }

    server->Process().Signal(SIGTERM);
    // Waiting for the exit before reading the log makes sure that its last line, the one about
    // stopping, has been written.
    EXPECT_EQ(server->Process().Wait(), 0);
    std::string log = server->Log();
    EXPECT_NE(log.find("POST /db/getdata7.php 200"), std::string::npos) << log;
    EXPECT_NE(log.find("info stopped"), std::string::npos) << log;
    EXPECT_EQ(log.find(token), std::string::npos) << "the admin token leaked into the log";
    EXPECT_EQ(log.find(marker), std::string::npos) << "a save record leaked into the log";
    // Shorter than the marker on purpose of the search: a log line that cut the record off inside
    // the marker would get past the check above but not past this one.
    EXPECT_EQ(log.find("Secret"), std::string::npos);
}

// A flag wins over the config file before the file's value is used: a token file the config names
// but this machine lacks does not stop the server or the admin command given another one.
TEST_F(Program, FlagsWinOverTheConfigFilesTokenFile) {
    WriteFile(dir_.File("token"), "flag-admin-token-0123456789abcdef\n");
    const std::string conf = dir_.File("server.conf");
    // missing-token is never written, so any attempt to read it would fail.
    WriteFile(conf, "listen = 127.0.0.1:0\nadmin-listen = 127.0.0.1:0\nadmin-token-file = " +
                        dir_.File("missing-token") + "\ndb = sqlite:" + dir_.File("knifecase.db") + "\n");
    auto server = StartServer({"--config", conf, "--admin-token-file", dir_.File("token")});
    ASSERT_TRUE(server);
    std::string output;
    // The server's flag is --admin-token-file and the admin command's is --token-file; both must
    // outrank the same config line.
    EXPECT_EQ(Run({"admin", "--config", conf, "--url", server->AdminUrl(), "--token-file", dir_.File("token"),
                   "list"},
                  &output),
              0)
        << output;
    EXPECT_NE(output.find("dailycase"), std::string::npos) << output;
}

// True when an HTTPS fetch succeeds with `caFile` as the only trusted certificate.
bool TrustedBy(const std::string& url, const std::string& caFile) {
    // A new client for each call forces a new TLS handshake. A connection kept from before a
    // reload would still carry the old certificate.
    httplib::Client client(url);
    client.set_ca_cert_path(caFile.c_str());
    client.enable_server_certificate_verification(true);
    auto reply = client.Get(paths::Day);
    // A failed connection counts as false just like an untrusted certificate, so a false result
    // means little unless another certificate is shown to work at the same time.
    return reply && reply->status == 200;
}

TEST_F(Program, ServesHttpsBesidePlainHttp) {
    std::string output;
    ASSERT_TRUE(MakeCertificate(dir_, "first", &output)) << output;
    ASSERT_TRUE(MakeCertificate(dir_, "second", &output)) << output;
    // The server knows only cert.pem and key.pem, which are overwritten later. The first- and
    // second- files stay unchanged, to be copied from and to serve as trusted certificates.
    std::filesystem::copy_file(dir_.File("first-cert.pem"), dir_.File("cert.pem"));
    std::filesystem::copy_file(dir_.File("first-key.pem"), dir_.File("key.pem"));
    auto server = StartServer({"--db", "sqlite:" + dir_.File("knifecase.db"), "--listen", "127.0.0.1:0",
                               "--tls-listen", "127.0.0.1:0", "--tls-cert", dir_.File("cert.pem"),
                               "--tls-key", dir_.File("key.pem"), "--allow-unproved"});
    ASSERT_TRUE(server);
    ASSERT_EQ(server->Urls().size(), 2u);
    // The plain URL comes first and the HTTPS one second; the next check guards that order.
    const std::string https = server->Urls()[1];
    ASSERT_TRUE(https.starts_with("https://127.0.0.1:")) << https;
    httplib::Client client(https);
    client.set_ca_cert_path(dir_.File("first-cert.pem").c_str());
    client.enable_server_certificate_verification(true);
    auto upload = client.Post(paths::SetCoin, FormBody({{"Id", "tls"}, {"SaveFile", SaveRecord(2)}}),
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(upload) << httplib::to_string(upload.error());
    EXPECT_EQ(upload->status, 200);
    EXPECT_EQ(Fetch(server->Urls()[0], "tls"), SaveRecord(2)) << "the plain listener serves the same store";

    // SIGHUP reads the certificate and key again; a broken pair leaves the working one in use.
    auto logged = [&](const char* mark) {
        // A signal is handled at some later moment, so this polls for up to 500 × 10 ms, about 5
        // seconds, and then looks once more. The log is never cleared, so a mark that was already
        // logged would be found at once; wait for each mark only once.
        for (int i = 0; i < 500 && server->Log().find(mark) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return server->Log().find(mark) != std::string::npos;
    };
    using std::filesystem::copy_options;
    // Both files must be replaced before the signal. A reload between the two copies would find a
    // certificate and a key that do not match.
    std::filesystem::copy_file(dir_.File("second-cert.pem"), dir_.File("cert.pem"),
                               copy_options::overwrite_existing);
    std::filesystem::copy_file(dir_.File("second-key.pem"), dir_.File("key.pem"),
                               copy_options::overwrite_existing);
    server->Process().Signal(SIGHUP);
    ASSERT_TRUE(logged("TLS certificate and key reloaded")) << server->Log();
    EXPECT_TRUE(TrustedBy(https, dir_.File("second-cert.pem")));
    EXPECT_FALSE(TrustedBy(https, dir_.File("first-cert.pem")));
    // Only the key is spoilt, while cert.pem still holds the second certificate. The reload must
    // fail as a whole and the second pair stay in use.
    WriteFile(dir_.File("key.pem"), "not a key");
    server->Process().Signal(SIGHUP);
    ASSERT_TRUE(logged("TLS reload failed")) << server->Log();
    EXPECT_TRUE(TrustedBy(https, dir_.File("second-cert.pem")));
    EXPECT_TRUE(server->Process().Running());

    // At startup there is no earlier pair to fall back on, so a key that cannot be loaded ends the
    // program with 1 instead of just being logged.
    EXPECT_EQ(Run({"--db", "sqlite:" + dir_.File("other.db"), "--listen", "127.0.0.1:0", "--tls-listen",
                   "127.0.0.1:0", "--tls-cert", dir_.File("cert.pem"), "--tls-key", dir_.File("missing.pem")},
                  &output),
              1);
    EXPECT_NE(
        output.find("cannot load the TLS key " + dir_.File("missing.pem") + ": No such file or directory"),
        std::string::npos)
        << output;
}

TEST_F(Program, DaysFollowTheConfiguredZone) {
    // Twenty-five hours apart all year, so that their dates never agree.
    const std::pair<const char*, int> zones[] = {{"Pacific/Kiritimati", 14}, {"Pacific/Pago_Pago", -11}};
    std::vector<std::string> served;
    for (const auto& [zone, offsetHours] : zones) {
        if (!std::filesystem::exists(std::string("/usr/share/zoneinfo/") + zone))
            GTEST_SKIP() << "no time zone data";
        // Each zone gets a server and a database of its own; the server goes away at the end of
        // the loop's pass.
        auto server =
            StartServer({"--db", "sqlite:" + dir_.File(std::string("days-") + std::to_string(offsetHours)),
                         "--listen", "127.0.0.1:0", "--timezone", zone});
        ASSERT_TRUE(server);
        // The expected answer is the count of whole local days since 1 January 1970. At 34 hours
        // after that epoch, +14 gives 48 hours and day 2, while -11 gives 23 hours and day 0.
        auto dayAt = [offset = offsetHours](std::chrono::system_clock::time_point time) {
            using namespace std::chrono;
            return std::to_string(floor<days>(time + hours(offset)).time_since_epoch().count());
        };
        // Midnight may pass while the request is under way, so the day is worked out before and
        // after it and either one is accepted.
        std::string before = dayAt(std::chrono::system_clock::now());
        served.push_back(Get(server->Urls().front(), paths::Day).body);
        std::string after = dayAt(std::chrono::system_clock::now());
        EXPECT_TRUE(served.back() == before || served.back() == after) << zone << ": " << served.back();
    }
    // With 25 hours between the zones the dates differ even if up to an hour passes between the
    // two fetches.
    EXPECT_NE(served[0], served[1]);
}

class Durability : public BackendTest {};
KNIFECASE_ON_BOTH_BACKENDS(Durability);

// Uploads until the server stops answering; remembers every upload answered with success.
struct UploadStream {
    // Guards both containers while the workers run. Once the workers are joined, the test reads
    // them without it.
    std::mutex mutex;
    std::vector<std::pair<std::string, std::string>> answered; // id, record
    std::map<std::string, int> latestMoney;                    // per repeatedly updated id

    // Ends only when an upload gets no answer or one other than 200, so the server has to be
    // killed before the worker is joined.
    void Run(const std::string& url, int worker) {
        httplib::Client client(url);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        client.set_read_timeout(10);
        for (int n = 0;; ++n) {
            // Even n creates an account and odd n updates a shared one. Worker 2 sends w2-0,
            // again-2, w2-2, again-2 and so on, which covers both inserts and overwrites.
            bool repeated = n % 2 == 1;
            std::string id = repeated ? "again-" + std::to_string(worker)
                                      : "w" + std::to_string(worker) + "-" + std::to_string(n);
            std::string record = SaveRecord(n % 7, id, n);
            auto reply = client.Post(paths::SetCoin, FormBody({{"Id", id}, {"SaveFile", record}}),
                                     "application/x-www-form-urlencoded");
            // The upload that was cut off is not noted: the database may or may not hold it, and
            // the test must accept both.
            if (!reply || reply->status != 200) return;
            std::lock_guard lock(mutex);
            if (repeated)
                latestMoney[id] = n;
            else
                answered.emplace_back(id, record);
        }
    }

    // Counts only the ids written once, which is about half of the uploads answered.
    size_t Count() {
        std::lock_guard lock(mutex);
        return answered.size();
    }
};

TEST_P(Durability, EveryAnsweredUploadSurvivesKill9) {
    TempDir logs("knifecase-durability");
    std::vector<std::string> args = {"--db", Database(), "--listen", "127.0.0.1:0", "--allow-unproved"};
    std::string error;
    auto server = ServerProcess::Start(args, logs.File("first.log"), &error);
    ASSERT_TRUE(server) << error;
    UploadStream stream;
    std::vector<std::thread> workers;
    for (int worker = 0; worker < 4; ++worker) {
        // The worker number is copied because the loop changes it; the server and the stream are
        // shared by reference. No ASSERT may stand between here and the joins: returning early
        // would destroy joinable threads and end the whole test program.
        workers.emplace_back([&, worker] { stream.Run(server->Urls().front(), worker); });
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (stream.Count() < 300 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The workers are still uploading at this point, so the kill lands amid writes.
    server->Process().Signal(SIGKILL);
    for (auto& worker : workers)
        worker.join();
    // A death by signal is reported as 128 plus the signal's number, here 128 + 9 = 137.
    EXPECT_EQ(server->Process().Wait(), 128 + SIGKILL);
    ASSERT_GE(stream.Count(), 300u);

    // The same args name the same database, so this server sees just what the killed one left.
    auto restarted = ServerProcess::Start(args, logs.File("second.log"), &error);
    ASSERT_TRUE(restarted) << error;
    const std::string url = restarted->Urls().front();
    for (const auto& [id, record] : stream.answered)
        ASSERT_EQ(Fetch(url, id), record) << id;
    for (const auto& [id, money] : stream.latestMoney) {
        // With exceptions turned off, text that is not JSON gives a discarded value, which the
        // is_object check reports as a failure.
        auto stored = nlohmann::json::parse(Fetch(url, id), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << id;
        // Money rises with n, so a higher value is fine. If 41 was answered and 43 was cut off,
        // the store may hold 41 or 43, but anything lower means a loss.
        EXPECT_GE(stored["money"].get<int>(), money) << id << ": an answered update was lost";
    }
}

// googletest hands out parameters per suite, so a fixture name of its own lets this test run on
// PostgreSQL alone.
class SharedDatabase : public BackendTest {};
INSTANTIATE_TEST_SUITE_P(Storage, SharedDatabase, ::testing::Values(Backend::Postgres), BackendName);

TEST_P(SharedDatabase, TwoProcessesServeTheSamePlayers) {
    const std::string token = "shared-admin-token-0123456789";
    WriteFile(dir_.File("token"), token);
    std::vector<std::string> common = {"--db", Database(), "--listen", "127.0.0.1:0", "--allow-unproved"};
    std::vector<std::string> withAdmin = common;
    withAdmin.insert(withAdmin.end(),
                     {"--admin-listen", "127.0.0.1:0", "--admin-token-file", dir_.File("token")});
    // Started together, so that both create the tables at once.
    std::string error;
    std::thread other;
    std::unique_ptr<ServerProcess> b;
    std::string errorB;
    // The two starts overlap, so each has its own error text. b is written by the thread and may
    // be read only after the join, which also comes before the ASSERTs so that an early return
    // cannot leave the thread joinable.
    other = std::thread([&] { b = ServerProcess::Start(common, dir_.File("b.log"), &errorB); });
    auto a = ServerProcess::Start(withAdmin, dir_.File("a.log"), &error);
    other.join();
    ASSERT_TRUE(a) << error;
    ASSERT_TRUE(b) << errorB;
    const std::string urlA = a->Urls().front();
    const std::string urlB = b->Urls().front();

    ASSERT_EQ(Post(urlA, paths::RegisterUser, {{"Id", "shared"}, {"SaveFile", ""}}).status, 200);
    // There is no wait between a write through one process and the fetch through the other:
    // records must be visible at once, unlike the settings below.
    EXPECT_EQ(Fetch(urlB, "shared"), "");
    ASSERT_EQ(Post(urlA, paths::SetCoin, {{"Id", "shared"}, {"SaveFile", SaveRecord(1)}}).status, 200);
    EXPECT_EQ(Fetch(urlB, "shared"), SaveRecord(1));
    ASSERT_EQ(Post(urlB, paths::SetCoin, {{"Id", "shared"}, {"SaveFile", SaveRecord(2)}}).status, 200);
    EXPECT_EQ(Fetch(urlA, "shared"), SaveRecord(2));

    std::string log = dir_.File("admin.log");
    ASSERT_EQ(RunProgram({ServerBinary(), "admin", "--url", a->AdminUrl(), "--token-file", dir_.File("token"),
                          "set", "dailymoney", "777"},
                         log),
              0)
        << ReadWholeFile(log);
    // The other process reads the values again every second.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Get(urlB, paths::DailyMoney).body != "777" && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Decides the outcome with a fresh fetch, since the loop above also ends when its 10 seconds
    // run out.
    EXPECT_EQ(Get(urlB, paths::DailyMoney).body, "777") << "a value set through one process holds for all";
}

} // namespace
} // namespace knifecase::server::support
