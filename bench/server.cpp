// Load benchmark of knifecase-server over loopback, the server running as its own process with its
// default logging (an access line per request, to a file):
//
//   - fetches and uploads of 4 KiB records per second with latency percentiles at 1, 16 and 64
//     keep-alive connections (the median of --rounds runs), on SQLite and (with --pg) PostgreSQL, beside
//     nginx serving a 200-byte file from all cores with its access log off (when nginx is installed), the
//     same client for both (wrk when installed, picking each request from a table made once, else a
//     built-in one);
//   - behind nginx as a load balancer with upstream keep-alive, 256 clients on one server process, and
//     with --pg on one and on three server processes sharing the PostgreSQL database;
//   - with --pg and pgbench installed, PostgreSQL's own figure for the same fetch statement from as many
//     pgbench clients, prepared, on the same database: what the database gives any client here;
//   - a player's fetches while 10,000 silent and 1,000 trickling connections are held open;
//   - a player's fetches while 200 connections ask for a 10 MiB web file and never read it, with the
//     peak resident memory of a freshly started server and the time until it has closed them all.
//
//   bench_server [--seconds N] [--rounds N] [--pg postgresql://USER@HOST:PORT/DB] [--fetches-only]
//
// --fetches-only measures the fetch rows and their baseline alone, for a quicker look at reads.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <random>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "protocol/paths.h"
#include "server/form.h"
#include "server/sql_store.h"
#include "server/store.h"
#include "tests/server/support.h"

using namespace knifecase::server;
using namespace knifecase::server::support;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

// Runs the server under test as a child process, fills it with accounts and prints how fast and
// how evenly it answers several kinds of load. main prepares a temporary directory and the
// servers, then for each connection count passes the rows to Measure or RunPgbench, which turn a
// client's figures into a Result; Median picks one run and Report prints it. OtherFigures follows
// with the proxied, hostile and stalled loads. The clients share the request bodies from Bodies,
// and their scripts and logs live in the temporary directory, which is therefore removed last.
constexpr int accounts = 1000;
constexpr int connectionCounts[] = {1, 16, 64};
constexpr int upstreamClients = 256;
// With the trickling ones this makes 11,000 sockets in this process, which is why main raises its
// descriptor limit. The total stays below the 19,000 connections StartServer allows the server.
constexpr int silentConnections = 10000;
constexpr int tricklingConnections = 1000;
constexpr int stalledReaders = 200;
constexpr size_t largeFileBytes = 10 * 1024 * 1024;
const char* const formType = "application/x-www-form-urlencoded";

// ---- Workload ----

// A save record of about 4 KiB: 26 knives.
std::string Record(int seed) {
    // The seed varies sprites, price and money, so accounts hold different records of nearly the
    // same size. With seed 31 the first knife gets sprite 31 and all 26 cost 1031; the remainder
    // by 977 keeps prices between 1000 and 1976.
    std::string knives;
    for (int i = 0; i < 26; ++i) {
        if (i) knives += ",";
        knives += "{\"knifeID\":" + std::to_string(i) + ",\"SpriteName\":\"karambit_" +
                  std::to_string((seed + i) % 40) + "\",\"knifePrice\":" + std::to_string(1000 + seed % 977) +
                  ",\"bought\":false,\"stattrack\":true,\"type\":\"purple\",\"weapName\":\"Karambit | "
                  "Doppler Phase " +
                  std::to_string(i) + "\"}";
    }
    return "{\"shopList\":[" + knives +
           "],\"promo\":[],\"rank\":4,\"exp\":1250,\"money\":" + std::to_string(seed) +
           ",\"weaps\":26,\"cases\":61,\"dailyrew\":3,\"today\":20458,\"roulette\":0,\"like\":0,\"lastrekl\":"
           "2,"
           "\"name\":\"Player\",\"name2\":\"\",\"fortunetimedata\":\"2026-01-05 09:00:00\"}";
}

std::string FormFor(int account, int seed, bool withRecord) {
    // The id has to keep the form "player-" and a number below accounts, because RunPgbench builds
    // the same ids in SQL. A fetch still sends SaveFile, with an empty value.
    std::string body = "Id=player-" + std::to_string(account) + "&SaveFile=";
    if (withRecord) body += EncodeFormValue(Record(seed));
    return body;
}

enum class Operation { Static, Fetch, Upload };

// The name is both the column in the report and the base of the script and body file names in
// RunWrk.
const char* Name(Operation operation) {
    return operation == Operation::Static ? "static" : operation == Operation::Fetch ? "fetch" : "upload";
}

struct Workload {
    std::vector<std::string> fetches;
    std::vector<std::string> uploads;
};

const Workload& Bodies() {
    // Built on the first call and only read afterwards; a local static is initialised once even
    // when RunBuiltIn's threads arrive together. The seed account * 31 makes an upload differ from
    // the record StartServer stored, except for account 0: account 2 starts with money 2 and
    // uploads 62.
    static const Workload bodies = [] {
        Workload made;
        for (int account = 0; account < accounts; ++account) {
            made.fetches.push_back(FormFor(account, 0, false));
            made.uploads.push_back(FormFor(account, account * 31, true));
        }
        return made;
    }();
    return bodies;
}

// A perSecond of 0 also stands for a client that gave no figures, which is how RunWrk notices a
// failed run.
struct Result {
    double perSecond = 0;
    double p50 = 0, p90 = 0, p99 = 0, max = 0; // milliseconds
    long errors = 0;
};

// ---- Processes ----

bool Installed(const std::string& program) {
    // Looks in these four directories alone, so a program installed elsewhere counts as missing
    // and its rows are left out or measured with the built-in client.
    for (const char* dir : {"/usr/sbin/", "/usr/bin/", "/usr/local/bin/", "/usr/local/sbin/"}) {
        if (access((dir + program).c_str(), X_OK) == 0) return true;
    }
    return false;
}

struct RunningServer {
    std::unique_ptr<ServerProcess> process;
    std::string url;
};

std::optional<RunningServer> StartServer(const std::string& database, const fs::path& dir,
                                         const std::string& name, int threads = 0) {
    std::string error;
    // Port 0 lets the system pick a free port, so several servers can run side by side; the real
    // address is read back from Urls below.
    std::vector<std::string> flags = {"--listen", "127.0.0.1:0", "--db",
                                      database,   "--web",       (dir / "web").string()};
    // The metrics have to be on the game's port because TimedOut reads them from the same url the
    // players use. The 64 database connections equal the largest of connectionCounts.
    for (const char* flag : {"--db-connections", "64", "--max-connections", "19000", "--allow-unproved",
                             "--no-client-limits", "--metrics-on-game-port"})
        flags.push_back(flag);
    // Zero leaves the flag out and the number of threads to the server; ScaledOut passes a number
    // to divide the processors.
    if (threads > 0) flags.insert(flags.end(), {"--threads", std::to_string(threads)});
    auto process = ServerProcess::Start(flags, (dir / (name + ".log")).string(), &error);
    if (!process) {
        std::printf("%s: %s\n", name.c_str(), error.c_str());
        return std::nullopt;
    }
    std::string url = process->Urls().front();
    httplib::Client client(url);
    // Each account is stored once before anything is timed, so that fetches have a record to
    // return instead of an unknown player.
    for (int account = 0; account < accounts; ++account)
        client.Post(knifecase::paths::SetCoin, FormFor(account, account, true), formType);
    return RunningServer{std::move(process), url};
}

// nginx on all cores: a static file on one port, a keep-alive proxy to `upstream` on the other.
struct Nginx {
    std::unique_ptr<ChildProcess> child;
    std::string staticUrl;
    std::string proxyUrl;
};

// `tag` names its files, so that several may run at once.
std::optional<Nginx> StartNginx(const fs::path& dir, const std::vector<std::string>& upstreams,
                                const std::string& tag = "nginx") {
    if (!Installed("nginx")) return std::nullopt;
    int staticPort = FreePort();
    int proxyPort = FreePort();
    std::string servers;
    for (const auto& upstream : upstreams)
        servers += " server " + upstream.substr(upstream.find("//") + 2) + ";";
    // nginx reuses an upstream connection only when it speaks HTTP/1.1 to it and does not send
    // "Connection: close", hence the version and the emptied header. Started as root, it would run
    // its workers under an unprivileged account; "user root" keeps them on the account that owns
    // the directory.
    std::ofstream(dir / (tag + ".conf"))
        << (geteuid() == 0 ? "user root;\n" : "") << "worker_processes auto;\n"
        << "worker_rlimit_nofile 20000;\n"
        << "error_log " << (dir / (tag + "-error.log")).string() << ";\npid "
        << (dir / (tag + ".pid")).string()
        << ";\nevents { worker_connections 10000; }\nhttp {\n  access_log off;\n"
        << "  client_body_temp_path " << dir.string() << "/body;\n  proxy_temp_path " << dir.string()
        << "/proxy;\n  upstream knifecase {" << servers << " keepalive 512; keepalive_timeout 4s; }\n"
        << "  server { listen 127.0.0.1:" << staticPort << "; root " << (dir / "static").string()
        << "; keepalive_requests 1000000; }\n"
        << "  server { listen 127.0.0.1:" << proxyPort << "; keepalive_requests 1000000;\n"
        << "    location / { proxy_pass http://knifecase; proxy_http_version 1.1;"
        << " proxy_set_header Connection \"\"; proxy_set_header Host $host; } }\n}\n";
    std::string error;
    // With "daemon off" the child is nginx's master itself and not a launcher that exits, so
    // StopNginx's signal reaches the right process.
    auto child = ChildProcess::Spawn({"nginx", "-c", (dir / (tag + ".conf")).string(), "-g", "daemon off;"},
                                     (dir / (tag + ".out")).string(), &error);
    if (!child) return std::nullopt;
    std::string staticUrl = "http://127.0.0.1:" + std::to_string(staticPort);
    // Asks for the static file up to 500 times, 10 ms apart, so nginx gets at least five seconds.
    // After that its error log is printed and the caller goes on without it.
    for (int i = 0; i < 500; ++i) {
        auto reply = httplib::Client(staticUrl).Get("/file.txt");
        if (reply && reply->status == 200)
            return Nginx{std::move(child), staticUrl, "http://127.0.0.1:" + std::to_string(proxyPort)};
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("nginx did not start: %s\n", ReadWholeFile((dir / (tag + "-error.log")).string()).c_str());
    return std::nullopt;
}

// ---- Clients ----

double Milliseconds(const std::string& text) {
    // atof stops at the unit, which then sets the factor: "250.00us" gives 0.25, "1.50ms" 1.5,
    // "2.00m" 120000 and "1.20s" 1200. The two units that also end in "s" have to be tested before
    // the last line takes the value for seconds.
    double value = std::atof(text.c_str());
    if (text.ends_with("us")) return value / 1000;
    if (text.ends_with("ms")) return value;
    if (text.ends_with("m")) return value * 60000;
    return value * 1000; // "s"
}

// What a shell command prints, standard error included when the command asks for it.
std::string CommandOutput(const std::string& command) {
    // Reads until the command closes its output, and pclose then waits for it to end, so a call
    // lasts as long as the whole client run. If the pipe cannot be opened the text is empty, which
    // the callers report as no figures.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t got; (got = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, got);
        pclose(pipe);
    }
    return output;
}

// wrk with `connections` connections (four threads, as many as there are connections below that).
Result RunWrk(const std::string& url, Operation operation, int connections, double seconds,
              const fs::path& dir) {
    std::string path = operation == Operation::Static  ? "/file.txt"
                       : operation == Operation::Fetch ? knifecase::paths::GetUser
                                                       : knifecase::paths::SetCoin;
    fs::path script = dir / (std::string(Name(operation)) + ".lua");
    // Every request is made once, when each client thread starts, and picked from a table as it is
    // sent, the static file's too: the client spends the same on each request whichever server it
    // measures, and little, so that on a busy machine it is not the client that sets the pace.
    std::ofstream out(script);
    // wrk calls init in each of its threads, so each fills its own table; request then only picks
    // an entry.
    out << "local requests = {}\ninit = function(args)\n";
    if (operation == Operation::Static) {
        out << "  requests[1] = wrk.format(\"GET\", \"" << path << "\")\n";
    } else {
        fs::path bodies = dir / (std::string(Name(operation)) + ".txt");
        // The script reads one body per line, so a body must not contain a line break. This stream
        // is closed at the end of the block, before wrk opens the file.
        std::ofstream lines(bodies);
        for (const auto& body : operation == Operation::Fetch ? Bodies().fetches : Bodies().uploads)
            lines << body << "\n";
        out << "  local headers = {[\"Content-Type\"] = \"" << formType << "\"}\n"
            << "  for line in io.lines(\"" << bodies.string() << "\") do\n"
            << "    requests[#requests + 1] = wrk.format(\"POST\", \"" << path
            << "\", headers, line)\n  end\n";
    }
    out << "end\nrequest = function()\n  return requests[math.random(#requests)]\nend\n";
    // wrk reads the script from disk, so the buffered text has to be written out before the
    // command starts.
    out.close();
    // wrk wants at least one connection per thread: 1 connection runs on one thread, 64 on four
    // with 16 each.
    int threads = std::min(4, connections);
    // wrk gets whole seconds, so 2.5 runs for 2. The rate comes from wrk's own output and not from
    // this number.
    std::string command = "wrk -t" + std::to_string(threads) + " -c" + std::to_string(connections) + " -d" +
                          std::to_string(static_cast<int>(seconds)) + "s --latency --timeout 10s " + "-s " +
                          script.string() + " " + url + path + " 2>&1";
    std::string output = CommandOutput(command);
    Result result;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Words a line does not have stay empty, so the tests below can tell short lines from full
        // ones.
        std::istringstream words(line);
        std::string first, second, third, fourth;
        words >> first >> second >> third >> fourth;
        if (first == "Requests/sec:") result.perSecond = std::atof(second.c_str());
        // The row reads average, deviation, maximum and a share after its name, so the fourth word
        // is the maximum. The heading "Latency Distribution" starts alike but has no fourth word
        // and is passed over.
        if (first == "Latency" && !fourth.empty()) result.max = Milliseconds(fourth);
        if (first == "50%") result.p50 = Milliseconds(second);
        if (first == "90%") result.p90 = Milliseconds(second);
        if (first == "99%") result.p99 = Milliseconds(second);
        // The count is the last word of the line, whatever stands between.
        if (first == "Non-2xx") result.errors += std::atol(line.substr(line.rfind(' ') + 1).c_str());
        // In "Socket errors: connect 0, read 3, write 0, timeout 2" the fourth word is already
        // "0,", and the loop takes the rest. atol gives 0 for the names and stops at the commas,
        // so the sum is 5.
        if (first == "Socket" && second == "errors:") {
            for (std::string word; words >> word;)
                result.errors += std::atol(word.c_str());
            result.errors += std::atol(fourth.c_str());
        }
    }
    if (result.perSecond == 0) std::printf("wrk gave no figures:\n%s\n", output.c_str());
    return result;
}

Result Summarize(std::vector<double> latencies, double elapsed, long errors) {
    // Percentiles are read by position in the sorted list: of 1000 latencies p50 is element 500,
    // p99 element 990 and the maximum the last. Without latencies they are all 0.
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double fraction) {
        return latencies.empty()
                   ? 0.0
                   : latencies[std::min(latencies.size() - 1, size_t(fraction * latencies.size()))];
    };
    Result result;
    // Failed requests are not in the list, so the rate counts answered ones alone. elapsed must be
    // above zero.
    result.perSecond = static_cast<double>(latencies.size()) / elapsed;
    result.p50 = at(0.5);
    result.p90 = at(0.9);
    result.p99 = at(0.99);
    result.max = latencies.empty() ? 0 : latencies.back();
    result.errors = errors;
    return result;
}

// The client used when wrk is missing: a thread per keep-alive connection.
Result RunBuiltIn(const std::string& url, Operation operation, int connections, double seconds) {
    std::atomic<bool> measuring{false}, stop{false};
    // Thread i writes only to element i of both vectors. They get their full size before the first
    // thread starts and are merged after the last has ended, so no lock is needed.
    std::vector<std::vector<double>> latencies(connections);
    std::vector<long> errors(connections, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i) {
        threads.emplace_back([&, i] {
            httplib::Client client(url);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            client.set_read_timeout(30);
            // The seed depends on the thread's number alone: threads pick different accounts, and
            // each run repeats the same choices.
            std::mt19937 random(static_cast<unsigned>(i * 7919 + 1));
            while (!stop) {
                size_t account = random() % accounts;
                auto start = Clock::now();
                auto reply =
                    operation == Operation::Static ? client.Get("/file.txt")
                    : operation == Operation::Fetch
                        ? client.Post(knifecase::paths::GetUser, Bodies().fetches[account], formType)
                        : client.Post(knifecase::paths::SetCoin, Bodies().uploads[account], formType);
                double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                // A request counts by the moment it ends. One begun during the warm-up and
                // answered after it is kept; one answered after measuring is switched off is
                // dropped, in line with the elapsed time taken below.
                if (!measuring) continue;
                if (!reply || reply->status != 200)
                    ++errors[i];
                else
                    latencies[i].push_back(milliseconds);
            }
        });
    }
    // Half a second of unmeasured load lets the connections open and the request bodies be built.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto start = Clock::now();
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    // A thread looks at stop only between requests, so joining waits for the replies still under
    // way. The elapsed time was taken before, so this wait does not lower the rate.
    for (auto& thread : threads)
        thread.join();
    std::vector<double> all;
    long errorCount = 0;
    for (int i = 0; i < connections; ++i) {
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        errorCount += errors[i];
    }
    return Summarize(std::move(all), elapsed, errorCount);
}

// pgbench running the server's fetch statement for a random account on `connections` connections from
// (at most) four threads, as wrk has. Its transaction log, sampled so that writing it costs the client
// little, gives the percentiles.
Result RunPgbench(const std::string& database, int connections, double seconds, const fs::path& dir) {
    std::string fetch = Sql(Statement::FetchAccount);
    // pgbench fills in :account for each transaction, so the parameter becomes an id such as
    // "player-17". The statement must contain "$1": without it replace throws.
    fetch.replace(fetch.find("$1"), 2, "('player-' || :account)");
    fs::path script = dir / "pgbench-fetch.sql";
    // pgbench's random includes both ends, so the upper one is accounts - 1, here 999.
    std::ofstream(script) << "\\set account random(0, " << accounts - 1 << ")\n" << fetch << ";\n";
    fs::path logs = dir / "pgbench-log";
    // A directory of its own, because pgbench writes one log per thread and the loop below reads
    // every file it finds there.
    fs::create_directories(logs);
    // The -n keeps pgbench from vacuuming its own standard tables, which this database need not
    // have.
    std::string command = "pgbench -n -M prepared -c " + std::to_string(connections) + " -j " +
                          std::to_string(std::min(4, connections)) + " -T " +
                          std::to_string(static_cast<int>(seconds)) +
                          " -l --sampling-rate 0.1 --log-prefix " + (logs / "fetch").string() + " -f " +
                          script.string() + " '" + database + "' 2>&1";
    std::string output = CommandOutput(command);
    std::vector<double> latencies;
    for (const auto& entry : fs::directory_iterator(logs)) {
        std::ifstream log(entry.path());
        long client, transaction, microseconds;
        for (std::string line; std::getline(log, line);) {
            // The log's first three columns are the client, its transaction number and the time
            // taken in microseconds; a line without them is skipped.
            if (std::istringstream(line) >> client >> transaction >> microseconds)
                latencies.push_back(static_cast<double>(microseconds) / 1000);
        }
    }
    // The next run uses the same directory, so logs left here would mix their latencies into its
    // percentiles.
    fs::remove_all(logs);
    long failed = 0;
    if (auto at = output.find("number of failed transactions: "); at != std::string::npos)
        failed = std::atol(output.c_str() + at + 32);
    // The sampled log holds about a tenth of the transactions, so the rate computed here is far
    // too low: 20,000 a second would show as about 2,000. It is replaced by the "tps" figure
    // pgbench prints; only the percentiles come from the sample.
    Result result = Summarize(std::move(latencies), seconds, failed);
    if (auto at = output.find("tps = "); at != std::string::npos)
        result.perSecond = std::atof(output.c_str() + at + 6);
    else
        std::printf("pgbench gave no figures:\n%s\n", output.c_str());
    return result;
}

Result Measure(const std::string& url, Operation operation, int connections, double seconds,
               const fs::path& dir) {
    // Decided once, so that all rows of a run come from the same client and can be compared.
    static const bool withWrk = Installed("wrk");
    return withWrk ? RunWrk(url, operation, connections, seconds, dir)
                   : RunBuiltIn(url, operation, connections, seconds);
}

// The result with the median rate of several runs.
Result Median(std::vector<Result> results) {
    // Returns one whole run, so its percentiles belong to its rate and are not mixed from several.
    // Of three runs it takes the second, of four the third. The list must not be empty, which
    // ReadOptions ensures with at least one round.
    std::sort(results.begin(), results.end(),
              [](const Result& a, const Result& b) { return a.perSecond < b.perSecond; });
    return results[results.size() / 2];
}

void Report(const char* backend, const char* operation, int connections, const Result& result,
            double baseline) {
    // The ratio column shows 0.00 when there is no baseline to compare with, which callers say by
    // passing 0.
    std::printf("%-10s %-7s %4d %11.0f %8.2f %8.3f %8.3f %8.3f %9.3f %7ld\n", backend, operation, connections,
                result.perSecond, baseline > 0 ? result.perSecond / baseline : 0.0, result.p50, result.p90,
                result.p99, result.max, result.errors);
    // Shows each row as soon as it is measured, even when the output goes to a file or pipe.
    std::fflush(stdout);
}

// ---- Hostile clients ----

// Holds silent connections open (opening a new one for each the server closes) and connections that
// send their request line one byte every two seconds, on one epoll thread.
class HostileClients {
public:
    HostileClients(int port, int silent, int trickling) : port_(port), epoll_(epoll_create1(0)) {
        for (int i = 0; i < silent + trickling; ++i)
            kinds_.push_back(i < silent ? Kind::Silent : Kind::Trickling);
        // Started last, when kinds_ is filled. From here on connections_ belongs to this thread;
        // the others read only the atomic counters until the destructor has joined it.
        thread_ = std::thread([this] { Loop(); });
    }
    ~HostileClients() {
        // The thread has to end before the descriptors are closed, or it could go on using closed
        // ones. An entry that was never opened still holds -1, for which close merely fails.
        stop_ = true;
        thread_.join();
        for (const auto& connection : connections_)
            close(connection.fd);
        close(epoll_);
    }
    long Reopened() const { return reopened_; }
    // Stays 0 until the whole crowd has been started, which HostileFigure uses as its signal to
    // begin.
    int Open() const { return open_; }

private:
    enum class Kind { Silent, Trickling };
    struct Connection {
        int fd = -1;
        Kind kind;
        size_t sent = 0;
    };

    int Connect() {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The socket does not block, so this returns before the connection is made, and a failure
        // shows up later as an event in Loop. One thread can thus start thousands without waiting
        // for each.
        connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }

    void Reopen(size_t index) {
        Connection& connection = connections_[index];
        // The first opening finds -1 here and is not counted, so reopened_ holds only replacements
        // for connections that had ended.
        if (connection.fd >= 0) {
            epoll_ctl(epoll_, EPOLL_CTL_DEL, connection.fd, nullptr);
            close(connection.fd);
            ++reopened_;
        }
        connection.fd = Connect();
        // A new trickling connection begins again with the first byte of the request.
        connection.sent = 0;
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        // The event carries the place in connections_ and not the descriptor, which changes with
        // each reopening.
        event.data.u64 = index;
        epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event);
    }

    void Loop() {
        // The request has 37 bytes, so at one every two seconds it would take 74 seconds to
        // complete. If the server lets a connection live that long, the remainder in the send
        // below starts the text over.
        static const std::string request = "GET /db/day.php HTTP/1.1\r\nHost: x\r\n\r\n";
        for (Kind kind : kinds_)
            connections_.push_back({-1, kind, 0});
        // Opened in batches, as a crowd would arrive, not all in one burst of the backlog.
        for (size_t i = 0; i < connections_.size() && !stop_; ++i) {
            Reopen(i);
            // With 11,000 connections this pauses 22 times, 440 ms in all.
            if (i % 500 == 499) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        open_ = static_cast<int>(connections_.size());
        auto nextTrickle = Clock::now();
        epoll_event events[256];
        while (!stop_) {
            // Waits at most 50 ms, so that stop_ and the next trickle are noticed even when no
            // connection has news.
            int ready = epoll_wait(epoll_, events, 256, 50);
            for (int i = 0; i < ready; ++i) {
                char buffer[4096];
                size_t index = events[i].data.u64;
                // No bytes or an error means the connection is gone. EPOLLRDHUP tells of the
                // server's close even when a last reply is still unread, so the connection is
                // replaced at once.
                if (recv(connections_[index].fd, buffer, sizeof buffer, 0) <= 0 ||
                    events[i].events & EPOLLRDHUP)
                    Reopen(index);
            }
            if (Clock::now() < nextTrickle) continue;
            // Counts on from the planned time and not from now, so that late rounds do not stretch
            // the two seconds.
            nextTrickle += std::chrono::seconds(2);
            for (auto& connection : connections_) {
                if (connection.kind != Kind::Trickling) continue;
                send(connection.fd, request.data() + connection.sent % request.size(), 1, MSG_NOSIGNAL);
                ++connection.sent;
            }
        }
    }

    int port_;
    int epoll_;
    std::vector<Kind> kinds_;
    std::vector<Connection> connections_;
    std::atomic<bool> stop_{false};
    std::atomic<long> reopened_{0};
    std::atomic<int> open_{0};
    std::thread thread_;
};

// A player's fetches, one every 10 ms, on a keep-alive connection or a fresh one each time.
Result PlayerFetches(const std::string& url, double seconds, bool keepAlive) {
    httplib::Client client(url);
    client.set_keep_alive(keepAlive);
    client.set_tcp_nodelay(true);
    client.set_connection_timeout(10);
    client.set_read_timeout(10);
    std::vector<double> latencies;
    long errors = 0;
    auto start = Clock::now();
    // The pause comes after each reply, so the pace of this loop sets the rate in the result. The
    // callers print only latencies and errors.
    for (int n = 0; std::chrono::duration<double>(Clock::now() - start).count() < seconds; ++n) {
        auto begin = Clock::now();
        auto reply = client.Post(knifecase::paths::GetUser, Bodies().fetches[n % accounts], formType);
        double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
        if (reply && reply->status == 200)
            latencies.push_back(milliseconds);
        else
            ++errors;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return Summarize(std::move(latencies), std::chrono::duration<double>(Clock::now() - start).count(),
                     errors);
}

void HostileFigure(const std::string& url, double seconds) {
    int port = std::stoi(url.substr(url.rfind(':') + 1));
    HostileClients hostile(port, silentConnections, tricklingConnections);
    // The players must not start while the crowd is still being opened, or their first latencies
    // would come from a lighter load.
    while (hostile.Open() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Long enough for the first silent ones to time out and come back.
    double duration = std::max(seconds, 12.0);
    std::printf(
        "\n%d silent and %d trickling connections held open; a player fetches every 10 ms for %.0f s\n",
        silentConnections, tricklingConnections, duration);
    Result kept, fresh;
    // Both players run at the same time, under the same load. fresh is written by the other thread
    // and may be read only after the join.
    std::thread other([&] { fresh = PlayerFetches(url, duration, false); });
    kept = PlayerFetches(url, duration, true);
    other.join();
    std::printf("%-24s %8s %8s %8s %9s %7s\n", "player", "p50 ms", "p90 ms", "p99 ms", "max ms", "errors");
    std::printf("%-24s %8.3f %8.3f %8.3f %9.3f %7ld\n", "keep-alive connection", kept.p50, kept.p90, kept.p99,
                kept.max, kept.errors);
    std::printf("%-24s %8.3f %8.3f %8.3f %9.3f %7ld\n", "new connection each", fresh.p50, fresh.p90,
                fresh.p99, fresh.max, fresh.errors);
    std::printf("hostile connections the server closed and the crowd opened again: %ld\n",
                hostile.Reopened());
}

double TimedOut(const std::string& url) {
    auto reply = httplib::Client(url).Get(knifecase::paths::Metrics);
    // The line break at the front ties the match to the start of a line, so that comment lines
    // naming the counter are not taken for it; the space at the end rules out longer names.
    const std::string name = "\nknifecase_connections_timed_out_total ";
    size_t at = reply ? reply->body.find(name) : std::string::npos;
    // A failed request gives 0. In the watch loop that makes the difference to the earlier value
    // zero or less, so it cannot pass for closed connections.
    return at == std::string::npos ? 0 : std::atof(reply->body.c_str() + at + name.size());
}

void StalledReadersFigure(const std::string& url, pid_t server) {
    int port = std::stoi(url.substr(url.rfind(':') + 1));
    double before = TimedOut(url);
    long residentBefore = ResidentBytes(server);
    // Holds the clients until the function returns: dropping one earlier would end its connection
    // from this side, and the server would have nothing left to time out.
    std::vector<std::unique_ptr<RawClient>> stalled;
    auto start = Clock::now();
    for (int i = 0; i < stalledReaders; ++i) {
        stalled.push_back(std::make_unique<RawClient>(port, "127.0.0.1", 4096));
        stalled.back()->Send("GET /knifecase.data HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    }
    std::atomic<bool> done{false};
    std::atomic<long> peak{residentBefore};
    // -1 means the server has not yet closed them all. Only the watch thread writes this and peak,
    // so reading and then storing them loses no update.
    std::atomic<double> closedAfter{-1};
    std::thread watch([&] {
        while (!done) {
            peak = std::max(peak.load(), ResidentBytes(server));
            // The counter covers the server's whole life, so only its growth since the start
            // counts. The time is noted once, to within a poll of about 100 ms.
            if (closedAfter < 0 && TimedOut(url) - before >= stalledReaders)
                closedAfter = std::chrono::duration<double>(Clock::now() - start).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    Result player = PlayerFetches(url, 15, true);
    // Gives the server up to another minute after the player's 15 seconds. If that runs out, the
    // figure printed below is -1.0.
    for (int i = 0; i < 600 && closedAfter < 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    done = true;
    watch.join();
    std::printf(
        "\n%d connections ask for a %zu MiB web file and never read; a player fetches every 10 ms for 15 s\n",
        stalledReaders, largeFileBytes >> 20);
    std::printf("player p50 %.3f ms, p90 %.3f ms, p99 %.3f ms, max %.3f ms, errors %ld\n", player.p50,
                player.p90, player.p99, player.max, player.errors);
    std::printf("server resident %ld MiB before, at most %ld MiB meanwhile; all closed after %.1f s\n",
                residentBefore >> 20, peak.load() >> 20, closedAfter.load());
}

void StopNginx(Nginx& nginx) {
    // nginx's workers end with their master only when it is asked to stop.
    nginx.child->Signal(SIGQUIT);
    // Waits for the exit, so that the ports and files are free before the next nginx starts or the
    // directory goes.
    nginx.child->Wait();
}

// Server processes on one PostgreSQL database behind nginx: the total rates through one of them
// and through three.
// Three processes on one machine share its processors: each gets a third of the loops one process runs.
void ScaledOut(const std::string& database, const std::string& first, const fs::path& dir, double seconds) {
    int processors = static_cast<int>(std::thread::hardware_concurrency());
    // A database on the same machine leaves three quarters of the processors to the servers: 16
    // become 12, or 4 threads each, and 5 each when the database runs elsewhere. Small machines
    // still get one.
    int threads = std::max(1, (PostgresOnThisMachine(database) ? processors * 3 / 4 : processors) / 3);
    std::vector<RunningServer> three;
    for (int i = 0; i < 3; ++i) {
        auto server = StartServer(database, dir, "postgresql-" + std::to_string(i + 2), threads);
        if (!server) return;
        three.push_back(std::move(*server));
    }
    std::printf(
        "\nbehind nginx (upstream keep-alive), server processes on one PostgreSQL database, %d clients"
        " (three: %d event loops each)\n",
        upstreamClients, threads);
    // The single process is the server already measured directly, with its own number of threads;
    // the three are new ones and do not include it.
    for (size_t processes : {1, 3}) {
        std::vector<std::string> upstreams;
        if (processes == 1)
            upstreams.push_back(first);
        else
            for (const auto& server : three)
                upstreams.push_back(server.url);
        // The tag changes with the number of processes because main's nginx is still running on
        // its own set of files.
        auto nginx = StartNginx(dir, upstreams, "nginx-pg" + std::to_string(processes));
        if (!nginx) return;
        std::string label = std::to_string(processes) + (processes == 1 ? " process" : " processes");
        for (Operation operation : {Operation::Fetch, Operation::Upload}) {
            Report(label.c_str(), Name(operation), upstreamClients,
                   Measure(nginx->proxyUrl, operation, upstreamClients, seconds, dir), 0);
        }
        StopNginx(*nginx);
    }
    for (auto& server : three)
        server.process->Process().Signal(SIGTERM);
}

// Everything but the direct fetches and uploads.
void OtherFigures(Nginx* nginx, std::vector<std::pair<std::string, RunningServer>>& servers,
                  const std::string& postgres, const fs::path& dir, double seconds) {
    if (nginx) {
        std::printf("\nbehind nginx (upstream keep-alive) on one %s server process, %d clients\n",
                    servers.front().first.c_str(), upstreamClients);
        for (Operation operation : {Operation::Fetch, Operation::Upload}) {
            Report("via nginx", Name(operation), upstreamClients,
                   Measure(nginx->proxyUrl, operation, upstreamClients, seconds, dir), 0);
        }
    }
    // Two servers mean that both databases came up, and SQLite is started first, so the last one
    // is PostgreSQL.
    if (nginx && servers.size() > 1) ScaledOut(postgres, servers.back().second.url, dir, seconds);
    HostileFigure(servers.front().second.url, seconds);
    // A server of its own, so that its resident memory shows what the stalled readers cost and not
    // what the allocator kept from the figures before.
    if (auto fresh = StartServer("sqlite:" + (dir / "stalled.db").string(), dir, "stalled")) {
        StalledReadersFigure(fresh->url, fresh->process->Process().Pid());
        fresh->process->Process().Signal(SIGTERM);
    }
}

struct Options {
    double seconds = 3;
    int rounds = 3;
    std::string postgres;
    bool fetchesOnly = false;
};

// Null, after saying why, for an unknown flag, a missing value or one that is not a number.
std::optional<Options> ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (flag == "--fetches-only") {
            options.fetchesOnly = true;
            continue;
        }
        bool known = flag == "--seconds" || flag == "--rounds" || flag == "--pg";
        // A known flag at the end of the line has no value to take and ends here too, with its own
        // message.
        if (!known || i + 1 >= argc) {
            std::fprintf(stderr,
                         "%s: %s\nusage: bench_server [--seconds N] [--rounds N] "
                         "[--pg postgresql://USER@HOST:PORT/DB] [--fetches-only]\n",
                         flag.c_str(), known ? "needs a value" : "unknown flag");
            return std::nullopt;
        }
        std::string value = argv[++i];
        // stod and stoi throw for text that is no number and for one out of range. Rounds below
        // one become one, as Median needs a result; the database url is taken as it stands.
        try {
            if (flag == "--seconds")
                options.seconds = std::stod(value);
            else if (flag == "--rounds")
                options.rounds = std::max(1, std::stoi(value));
            else
                options.postgres = value;
        } catch (const std::exception&) {
            std::fprintf(stderr, "%s: %s is not a number\n", flag.c_str(), value.c_str());
            return std::nullopt;
        }
    }
    return options;
}

} // namespace

int main(int argc, char** argv) {
    auto options = ReadOptions(argc, argv);
    if (!options) return 2;
    auto [seconds, rounds, postgres, fetchesOnly] = *options;
    // Raises the soft limit to the hard one for the thousands of sockets to come. Child processes
    // inherit it, so this has to come before the servers and nginx start.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // Writing to a connection the other side has closed would otherwise end the whole benchmark;
    // now the write just fails.
    std::signal(SIGPIPE, SIG_IGN);
    auto dir = fs::temp_directory_path() / ("knifecase-bench-" + std::to_string(getpid()));
    fs::create_directories(dir / "static");
    // Execute permission lets nginx's workers pass through to the static file under another
    // account, without being able to list the directory.
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // 199 letters and a line break make the 200 bytes of the baseline file.
    std::ofstream(dir / "static" / "file.txt") << std::string(199, 'x') << "\n";
    fs::create_directories(dir / "web");
    std::ofstream(dir / "web" / "knifecase.data") << std::string(largeFileBytes, 'k');

    std::vector<std::pair<std::string, RunningServer>> servers;
    std::vector<std::pair<std::string, std::string>> databases = {
        {"sqlite", "sqlite:" + (dir / "bench.db").string()}};
    if (!postgres.empty()) databases.emplace_back("postgresql", postgres);
    for (const auto& [name, database] : databases) {
        // A database whose server does not start is left out and the others are still measured, so
        // servers.front() need not be SQLite.
        if (auto server = StartServer(database, dir, name)) servers.emplace_back(name, std::move(*server));
    }
    if (servers.empty()) return 1;
    auto nginx = StartNginx(dir, {servers.front().second.url});

    std::printf(
        "record %zu bytes, %d accounts, %.0f s per run, %u hardware threads, client %s, baseline %s\n",
        Record(0).size(), accounts, seconds, std::thread::hardware_concurrency(),
        Installed("wrk") ? "wrk (4 threads)" : "built-in (a thread per connection)",
        nginx ? "nginx static 200-byte file, all cores, access log off" : "none (nginx not installed)");
    std::printf("%-10s %-7s %4s %11s %8s %8s %8s %8s %9s %7s\n", "backend", "op", "conn", "per second",
                "x nginx", "p50 ms", "p90 ms", "p99 ms", "max ms", "errors");
    // Each group runs its measurements in turn `rounds` times and reports the median of each, so that a
    // machine whose load drifts still compares like with like.
    for (int connections : connectionCounts) {
        struct Line {
            std::string backend, url;
            Operation operation;
            std::vector<Result> results;
            bool pgbench = false;
        };
        std::vector<Line> lines;
        if (nginx) lines.push_back({"nginx", nginx->staticUrl, Operation::Static, {}});
        for (const auto& [name, server] : servers) {
            for (Operation operation : {Operation::Fetch, Operation::Upload}) {
                if (operation == Operation::Fetch || !fetchesOnly)
                    lines.push_back({name, server.url, operation, {}});
            }
        }
        // RunPgbench puts the url between single quotes in a shell command, so a url that contains
        // one gets no row.
        if (!postgres.empty() && Installed("pgbench") && postgres.find('\'') == std::string::npos)
            lines.push_back({"pgbench", postgres, Operation::Fetch, {}, true});
        for (int round = 0; round < rounds; ++round) {
            for (Line& line : lines)
                line.results.push_back(line.pgbench
                                           ? RunPgbench(line.url, connections, seconds, dir)
                                           : Measure(line.url, line.operation, connections, seconds, dir));
        }
        // The nginx row is added first whenever nginx runs, so the front line is the baseline. All
        // rounds have to be finished before its median can be taken.
        double baseline = nginx ? Median(lines.front().results).perSecond : 0;
        for (const Line& line : lines) {
            // Only the nginx row is static; it gets no ratio, as it would be compared with itself.
            bool isBaseline = line.operation == Operation::Static;
            Report(line.backend.c_str(), Name(line.operation), connections, Median(line.results),
                   isBaseline ? 0 : baseline);
        }
    }
    if (!fetchesOnly) OtherFigures(nginx ? &*nginx : nullptr, servers, postgres, dir, seconds);
    if (nginx) StopNginx(*nginx);
    // All servers are asked to stop before the first process object is destroyed, so they can shut
    // down side by side.
    for (auto& [name, server] : servers)
        server.process->Process().Signal(SIGTERM);
    // The processes go before the directory, which holds their logs, web files and the SQLite
    // databases.
    servers.clear();
    fs::remove_all(dir);
    return 0;
}
