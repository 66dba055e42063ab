// Load benchmark of knifecase-server over loopback: fetches and uploads of 4 KiB records per second
// and their latency percentiles at 1, 16 and 64 keep-alive connections, on SQLite and (with --pg)
// PostgreSQL, beside a static 200-byte file served by the same HTTP library on the same machine.
//
//   bench_server [--seconds N] [--pg postgresql://USER@HOST:PORT/DB] 2>/dev/null
//
// The server logs at its default level (an access line per request) to standard error.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/form.h"
#include "server/paths.h"
#include "server/server.h"

using namespace knifecase::server;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int accounts = 1000;
constexpr int connectionCounts[] = {1, 16, 64};

// A save record of about 4 KiB: 26 knives.
std::string Record(int seed) {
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
    std::string body = "Id=player-" + std::to_string(account) + "&SaveFile=";
    if (withRecord) body += EncodeFormValue(Record(seed));
    return body;
}

struct Result {
    double perSecond = 0;
    double p50 = 0, p90 = 0, p99 = 0, p999 = 0; // milliseconds
    long errors = 0;
};

enum class Operation { Fetch, Upload, Static };

// Bodies made before the clock starts, so that the client's own work stays out of the figures.
struct Bodies {
    std::vector<std::string> fetches;
    std::vector<std::string> uploads;
};

const Bodies& PreparedBodies() {
    static const Bodies bodies = [] {
        Bodies made;
        for (int account = 0; account < accounts; ++account) {
            made.fetches.push_back(FormFor(account, 0, false));
            made.uploads.push_back(FormFor(account, account * 31, true));
        }
        return made;
    }();
    return bodies;
}

// One connection's loop: requests until `stop`, latencies kept once `measuring` is set.
void Drive(const std::string& url, Operation operation, int worker, const std::atomic<bool>& measuring,
           const std::atomic<bool>& stop, std::vector<double>& latencies, long& errors) {
    httplib::Client client(url);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    client.set_read_timeout(30);
    std::mt19937 random(static_cast<unsigned>(worker * 7919 + 1));
    const Bodies& bodies = PreparedBodies();
    const char* form = "application/x-www-form-urlencoded";
    while (!stop) {
        size_t account = random() % accounts;
        auto start = Clock::now();
        auto reply = operation == Operation::Static ? client.Get("/static/file.txt")
                     : operation == Operation::Fetch
                         ? client.Post(knifecase::paths::GetUser, bodies.fetches[account], form)
                         : client.Post(knifecase::paths::SetCoin, bodies.uploads[account], form);
        double milliseconds = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!measuring) continue;
        if (!reply || reply->status != 200)
            ++errors;
        else
            latencies.push_back(milliseconds);
    }
}

Result Measure(const std::string& url, Operation operation, int connections, double seconds) {
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::vector<double>> latencies(connections);
    std::vector<long> errors(connections, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < connections; ++i) {
        threads.emplace_back([&, i] { Drive(url, operation, i, measuring, stop, latencies[i], errors[i]); });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    auto start = Clock::now();
    measuring = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    stop = true;
    for (auto& thread : threads)
        thread.join();
    std::vector<double> all;
    Result result;
    for (int i = 0; i < connections; ++i) {
        all.insert(all.end(), latencies[i].begin(), latencies[i].end());
        result.errors += errors[i];
    }
    std::sort(all.begin(), all.end());
    auto at = [&](double fraction) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, size_t(fraction * all.size()))];
    };
    result.perSecond = static_cast<double>(all.size()) / elapsed;
    result.p50 = at(0.5);
    result.p90 = at(0.9);
    result.p99 = at(0.99);
    result.p999 = at(0.999);
    return result;
}

void Report(const char* backend, const char* operation, int connections, const Result& result,
            double baseline) {
    std::printf("%-10s %-7s %4d %11.0f %8.2f %8.3f %8.3f %8.3f %8.3f %6ld\n", backend, operation, connections,
                result.perSecond, baseline > 0 ? result.perSecond / baseline : 0.0, result.p50, result.p90,
                result.p99, result.p999, result.errors);
    std::fflush(stdout);
}

std::unique_ptr<Server> StartServer(const std::string& database, std::string* error) {
    ServerConfig config;
    config.listen = {{"127.0.0.1", 0}};
    config.store.database = database;
    config.store.connections = 64;
    auto server = Server::Start(std::move(config), error);
    if (!server) return nullptr;
    httplib::Client client(server->Urls().front());
    for (int account = 0; account < accounts; ++account) {
        client.Post(knifecase::paths::SetCoin, FormFor(account, account, true),
                    "application/x-www-form-urlencoded");
    }
    return server;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    std::string postgres;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string flag = argv[i];
        if (flag == "--seconds")
            seconds = std::stod(argv[i + 1]);
        else if (flag == "--pg")
            postgres = argv[i + 1];
    }
    auto dir = std::filesystem::temp_directory_path() / ("knifecase-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "static");
    std::ofstream(dir / "static" / "file.txt") << std::string(199, 'x') << "\n";

    // The baseline: the same HTTP library, pool size and keep-alive settings, serving a file.
    httplib::Server fileServer;
    fileServer.new_task_queue = [] { return new httplib::ThreadPool(128); };
    fileServer.set_keep_alive_max_count(10000);
    fileServer.set_tcp_nodelay(true);
    fileServer.set_mount_point("/static", (dir / "static").string());
    int filePort = fileServer.bind_to_any_port("127.0.0.1");
    std::thread fileThread([&] { fileServer.listen_after_bind(); });
    while (!fileServer.is_running())
        std::this_thread::yield();
    std::string fileUrl = "http://127.0.0.1:" + std::to_string(filePort);

    std::printf("record %zu bytes, %d accounts, %.1f s per run, %u hardware threads\n", Record(0).size(),
                accounts, seconds, std::thread::hardware_concurrency());
    std::printf("%-10s %-7s %4s %11s %8s %8s %8s %8s %8s %6s\n", "backend", "op", "conn", "per second",
                "x static", "p50 ms", "p90 ms", "p99 ms", "p99.9 ms", "errors");
    std::vector<std::pair<const char*, std::unique_ptr<Server>>> servers;
    std::vector<std::pair<const char*, std::string>> databases = {
        {"sqlite", "sqlite:" + (dir / "bench.db").string()}};
    if (!postgres.empty()) databases.emplace_back("postgresql", postgres);
    for (const auto& [name, database] : databases) {
        std::string error;
        if (auto server = StartServer(database, &error))
            servers.emplace_back(name, std::move(server));
        else
            std::printf("%s: %s\n", name, error.c_str());
    }
    // The baseline is measured again before each group, so that a machine whose load drifts still
    // compares like with like.
    for (int connections : connectionCounts) {
        for (const auto& [name, server] : servers) {
            Result files = Measure(fileUrl, Operation::Static, connections, seconds);
            Report("static", "GET", connections, files, 0);
            for (Operation operation : {Operation::Fetch, Operation::Upload}) {
                Report(name, operation == Operation::Fetch ? "fetch" : "upload", connections,
                       Measure(server->Urls().front(), operation, connections, seconds), files.perSecond);
            }
        }
    }
    fileServer.stop();
    fileThread.join();
    std::filesystem::remove_all(dir);
    return 0;
}
