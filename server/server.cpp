// Server start-up and shutdown: storage, services, the event loops and storage threads, the
// listeners, and the access log.
#include "server/server.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>

#include "protocol/paths.h"
#include "server/access_log.h"
#include "server/admin_service.h"
#include "server/event_loops.h"
#include "server/game_service.h"
#include "server/http_listener.h"
#include "server/metrics.h"
#include "server/move_codes.h"
#include "server/request_checks.h"
#include "server/store.h"
#include "server/web_files.h"
#include "server/work_pool.h"

namespace knifecase::server {
namespace {

// How long a shutdown waits for the requests in progress.
constexpr auto drainTime = std::chrono::seconds(20);

// Requests that may wait for a storage thread, for each thread; beyond, they are answered 503.
constexpr size_t queuedPerThread = 16;
constexpr size_t healthQueue = 64;

// Descriptors kept back from the connection limit for the database, the log and files being served.
constexpr rlim_t reservedDescriptors = 256;

// The connection limit within what the process may open: past it, accepting would fail rather than
// answer 503 or make room.
void FitConnectionLimit(Limits& limits, Log& log) {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return;
    rlim_t room =
        files.rlim_cur > 2 * reservedDescriptors ? files.rlim_cur - reservedDescriptors : files.rlim_cur / 2;
    if (static_cast<rlim_t>(limits.maxConnections) <= room) return;
    limits.maxConnections = static_cast<int>(room);
    log.Warn("max-connections lowered to " + std::to_string(room) + ", as the process may open only " +
             std::to_string(files.rlim_cur) + " files");
}

// Loops look for work while their reads are in flight; a database on this machine then needs processors
// for its own processes, about a quarter of them at full load, or its answers queue behind the loops.
void FitLoopThreads(Limits& limits, const std::string& database, Log& log) {
    if (limits.threads > 0 || limits.loopSpinMicroseconds == 0 || !PostgresOnThisMachine(database)) return;
    limits.threads = std::max(1, static_cast<int>(std::thread::hardware_concurrency()) * 3 / 4);
    log.Info("event loops: " + std::to_string(limits.threads) + ", leaving processors to PostgreSQL");
}

std::vector<std::string> MetricPaths() {
    auto paths = GameService::Paths();
    for (const auto& path : MoveCodes::Paths())
        paths.push_back(path);
    paths.insert(paths.end(), {knifecase::paths::Metrics, admin::ValuesPath, admin::SetPath, admin::UnsetPath,
                               admin::UndoPath});
    return paths;
}

HttpReply MetricsReply(const ServerMetrics& metrics) {
    HttpReply reply = TextReply(200, metrics.Text());
    reply.contentType = "text/plain; version=0.0.4";
    return reply;
}

// An answer that a failure inside a handler never leaves missing.
HttpReply Answered(const std::function<HttpReply()>& handle) {
    try {
        return handle();
    } catch (const std::exception&) {
        return TextReply(500, "Internal server error");
    }
}

} // namespace

struct Server::Parts {
    explicit Parts(const ServerConfig& config)
        : log(config.logLevel), clock(config.clock), metrics(MetricPaths()),
          accessLog(log, metrics, config.accessLogRate), checks(config, metrics),
          loops(config.limits, metrics), serverNames(config.serverNames),
          metricsOnGamePort(config.metricsOnGamePort) {}
    // The values' reading thread ends before the store it reads.
    ~Parts() { values.reset(); }

    bool StartListeners(const ServerConfig& config, std::string* error);
    std::unique_ptr<HttpListener> StartOne(const ListenerOptions& options, RequestHandler handler,
                                           const char* label, std::string* error);
    void HandleGame(HttpRequest request, Respond respond);
    void ServeGame(const HttpRequest& request, const Respond& respond);
    void ServeLater(WorkPool& threads, HttpRequest request, Respond respond);
    void ServeMove(HttpRequest request, Respond respond);
    void Busy(const Respond& respond);
    void HandleAdmin(HttpRequest request, Respond respond);
    void Observe(const std::string& method, const std::string& path, int status,
                 std::chrono::microseconds elapsed);

    Log log;
    ServerClock clock;
    ServerMetrics metrics;
    AccessLog accessLog;
    RequestChecks checks;
    std::unique_ptr<OperatorValues> values;
    std::unique_ptr<GameService> game;
    std::unique_ptr<MoveCodes> moves;
    std::unique_ptr<admin::AdminService> admin;
    std::unique_ptr<WebFiles> web;
    EventLoops loops;
    std::vector<std::string> serverNames;
    bool metricsOnGamePort;
    // Ends before the services and loops it calls back into, after the threads that use it.
    std::unique_ptr<Store> store;
    std::unique_ptr<WorkPool> storageThreads;
    std::unique_ptr<WorkPool> healthThreads;
    std::chrono::seconds queueWait{0};
    std::vector<std::unique_ptr<HttpListener>> listeners;
    std::unique_ptr<HttpListener> adminListener;
    bool tls = false; // some listener serves HTTPS
    std::atomic<bool> stopped{false};
};

// Work that may wait on the database or the disk goes to the storage threads; the rest is answered on
// the event loop, at once or when the store calls back. Health checks have threads of their own, so
// that they never queue behind the requests whose storage they check.
void Server::Parts::HandleGame(HttpRequest request, Respond respond) {
    // Only writes are ordered by their arrival; the clock and the shared counter cost every request.
    if (GameService::Writes(request.path)) request.received = ReceivedOrder();
    if (auto refusal = checks.Check(request)) return respond(std::move(*refusal));
    if (request.path == knifecase::paths::Metrics) {
        return respond(metricsOnGamePort ? MetricsReply(metrics) : TextReply(404, "Unknown path"));
    }
    if (RequestChecks::CarriesProof(request) && checks.Limits().Enabled()) {
        respond = [this, client = request.client, respond = std::move(respond)](HttpReply reply) {
            checks.Answered(client, reply.status);
            respond(std::move(reply));
        };
    }
    if (MoveCodes::Serves(request.path)) {
        ServeMove(std::move(request), std::move(respond));
    } else if (web && !GameService::Serves(request.path)) {
        storageThreads->Post([this, request = std::move(request), respond = std::move(respond)] {
            respond(Answered([&] { return web->Handle(request); }));
        });
    } else if (game->Waits(request)) {
        WorkPool& threads = request.path == paths::Health ? *healthThreads : *storageThreads;
        ServeLater(threads, std::move(request), std::move(respond));
    } else {
        ServeGame(request, respond);
    }
}

// A request that waited in the queue past its time, or finds the queue full, is answered 503 at once:
// its client is better served by an early refusal than by a late answer.
void Server::Parts::ServeLater(WorkPool& threads, HttpRequest request, Respond respond) {
    auto queued = std::chrono::steady_clock::now();
    auto shared = std::make_shared<Respond>(std::move(respond));
    bool taken = threads.Post([this, queued, request = std::move(request), shared] {
        if (std::chrono::steady_clock::now() - queued > queueWait) return Busy(*shared);
        ServeGame(request, *shared);
    });
    if (!taken) Busy(*shared);
}

// Move codes are rare and wait on the store more than once, so they always take a storage thread.
void Server::Parts::ServeMove(HttpRequest request, Respond respond) {
    auto shared = std::make_shared<Respond>(std::move(respond));
    bool taken = storageThreads->Post([this, request = std::move(request), shared] {
        (*shared)(Answered([&] { return moves->Handle(request); }));
    });
    if (!taken) Busy(*shared);
}

void Server::Parts::Busy(const Respond& respond) {
    metrics.CountStorageFailure();
    respond(TextReply(503, "Storage busy"));
}

void Server::Parts::ServeGame(const HttpRequest& request, const Respond& respond) {
    try {
        game->Serve(request, respond);
    } catch (const std::exception&) {
        respond(TextReply(500, "Internal server error"));
    }
}

// The admin listener serves the metrics without a token: they hold no secret, and the listener is for
// operators (on loopback by default). A page on another site cannot reach it by a name of its own.
void Server::Parts::HandleAdmin(HttpRequest request, Respond respond) {
    if (!KnownHost(request.host, serverNames)) {
        metrics.CountRefusal(Refusal::UnknownHost);
        return respond(TextReply(421, "This server does not serve that host name"));
    }
    if (request.path == knifecase::paths::Metrics && (request.method == "GET" || request.method == "HEAD"))
        return respond(MetricsReply(metrics));
    storageThreads->Post([this, request = std::move(request), respond = std::move(respond)] {
        respond(Answered([&] { return admin->Handle(request); }));
    });
}

// Counted for the metrics, and one access-log line: method, path, status and time; never a form value.
void Server::Parts::Observe(const std::string& method, const std::string& path, int status,
                            std::chrono::microseconds elapsed) {
    metrics.CountRequest(path, status, elapsed);
    if (accessLog.Enabled()) accessLog.Write(method, path, status, elapsed);
}

std::unique_ptr<Server> Server::Start(ServerConfig config, std::string* error) {
    // A client that hangs up while its reply is being written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!config.tlsListen.empty() && (config.tlsCert.empty() || config.tlsKey.empty())) {
        *error = "tls-listen needs tls-cert and tls-key";
        return nullptr;
    }
    if (config.tlsListen.empty() && (!config.tlsCert.empty() || !config.tlsKey.empty())) {
        *error = "tls-cert and tls-key are for tls-listen, which is not set: nothing would serve HTTPS";
        return nullptr;
    }
    if (config.adminListen && config.adminToken.empty()) {
        *error = "admin-listen needs admin-token-file";
        return nullptr;
    }
    Log startLog(config.logLevel);
    FitConnectionLimit(config.limits, startLog);
    FitLoopThreads(config.limits, config.store.database, startLog);
    auto parts = std::make_unique<Parts>(config);
    parts->store = OpenStore(config.store, error);
    if (!parts->store) return nullptr;
    parts->store->ServeOn(parts->loops.Contexts());
    // The address of a PostgreSQL database may hold a password, so only its kind is logged.
    const std::string& database = config.store.database;
    parts->log.Info(database.starts_with("sqlite:") ? "storage: SQLite file " + database.substr(7)
                                                    : "storage: PostgreSQL");
    parts->values =
        std::make_unique<OperatorValues>(*parts->store, config.values, config.localZoneDays, parts->log);
    parts->game = std::make_unique<GameService>(*parts->store, *parts->values, parts->clock, parts->log,
                                                parts->metrics, config.proofs);
    parts->moves = std::make_unique<MoveCodes>(*parts->store, parts->clock, config.proofs);
    if (parts->checks.Limits().Enabled()) {
        parts->game->CheckNewAccounts([checks = &parts->checks](const ClientAddress& client, size_t bytes) {
            return checks->NewAccount(client, bytes);
        });
    }
    parts->admin = std::make_unique<admin::AdminService>(*parts->values, *parts->store, config.adminToken,
                                                         parts->log, parts->metrics);
    // Said at start-up, so that a test setting left in a production config shows in its log.
    if (config.proofs.allowUnproved)
        parts->log.Info("unbound accounts are served without a proof (allow-unproved)");
    if (config.proofs.trustSimulatedSignIn)
        parts->log.Info("the sign-in simulators' test key is trusted (trust-simulated-sign-in)");
    if (!config.webDir.empty()) {
        parts->web = std::make_unique<WebFiles>(config.webDir);
        parts->log.Info("web files from " + config.webDir);
    }
    int storageThreads = config.limits.storageThreads;
    parts->storageThreads =
        std::make_unique<WorkPool>(storageThreads, size_t(storageThreads) * queuedPerThread);
    parts->healthThreads = std::make_unique<WorkPool>(2, healthQueue);
    parts->queueWait = std::chrono::seconds(config.store.timeouts.statementSeconds);
    if (!parts->StartListeners(config, error)) return nullptr;
    parts->log.Info("started");
    return std::unique_ptr<Server>(new Server(std::move(parts)));
}

std::unique_ptr<HttpListener> Server::Parts::StartOne(const ListenerOptions& options, RequestHandler handler,
                                                      const char* label, std::string* error) {
    auto observe = [this](const std::string& method, const std::string& path, int status,
                          std::chrono::microseconds elapsed) { Observe(method, path, status, elapsed); };
    auto listener = HttpListener::Start(loops, options, std::move(handler), observe, error);
    if (listener) log.Info(std::string(label) + " " + listener->Url());
    return listener;
}

bool Server::Parts::StartListeners(const ServerConfig& config, std::string* error) {
    auto gameHandler = [this](HttpRequest request, Respond respond) {
        HandleGame(std::move(request), std::move(respond));
    };
    for (const auto& address : config.listen) {
        ListenerOptions options{address, "", "", maxGameBody, &checks.Limits()};
        listeners.push_back(StartOne(options, gameHandler, "listening on", error));
        if (!listeners.back()) return false;
    }
    tls = !config.tlsListen.empty();
    for (const auto& address : config.tlsListen) {
        ListenerOptions options{address, config.tlsCert, config.tlsKey, maxGameBody, &checks.Limits()};
        listeners.push_back(StartOne(options, gameHandler, "listening on", error));
        if (!listeners.back()) return false;
    }
    if (!config.adminListen) return true;
    auto adminHandler = [this](HttpRequest request, Respond respond) {
        HandleAdmin(std::move(request), std::move(respond));
    };
    adminListener =
        StartOne({*config.adminListen, "", "", admin::maxBody}, adminHandler, "admin listening on", error);
    const std::string& host = config.adminListen->host;
    if (host != "127.0.0.1" && host != "::1" && host != "localhost") {
        log.Warn("the admin listener is reachable from other machines, and its token crosses the network "
                 "unencrypted");
    }
    return adminListener != nullptr;
}

Server::Server(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

Server::~Server() {
    Stop();
}

std::vector<std::string> Server::Urls() const {
    std::vector<std::string> urls;
    for (const auto& listener : parts_->listeners)
        urls.push_back(listener->Url());
    return urls;
}

std::optional<std::string> Server::AdminUrl() const {
    if (!parts_->adminListener) return std::nullopt;
    return parts_->adminListener->Url();
}

OperatorValues& Server::Values() {
    return *parts_->values;
}
ServerClock& Server::Clock() {
    return parts_->clock;
}
Store& Server::Storage() {
    return *parts_->store;
}

bool Server::ReloadTls() {
    if (!parts_->tls) {
        parts_->log.Warn("SIGHUP: no TLS listener, so there is no certificate to reload; nothing changed");
        return true;
    }
    bool ok = true;
    for (auto& listener : parts_->listeners) {
        std::string error;
        if (listener->ReloadTls(&error)) continue;
        parts_->log.Error("TLS reload failed, the old certificate stays: " + error);
        ok = false;
    }
    if (ok) parts_->log.Info("TLS certificate and key reloaded");
    return ok;
}

void Server::Stop() {
    if (parts_->stopped.exchange(true)) return;
    for (auto& listener : parts_->listeners)
        listener->Stop();
    if (parts_->adminListener) parts_->adminListener->Stop();
    parts_->loops.Drain(drainTime);
    parts_->loops.Stop();
    parts_->storageThreads.reset();
    parts_->healthThreads.reset();
    parts_->accessLog.Flush();
    parts_->log.Info("stopped");
}

} // namespace knifecase::server
