// Server start-up and shutdown, and the access log.
#include "server/server.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#include "server/admin_service.h"
#include "server/counters.h"
#include "server/game_service.h"
#include "server/http_listener.h"

namespace knifecase::server {

struct Server::Parts {
    explicit Parts(const ServerConfig& config)
        : log(config.logLevel), clock(config.clock), counters(AllPaths()) {}

    bool StartListeners(const ServerConfig& config, std::string* error);
    std::unique_ptr<HttpListener> StartOne(ListenerOptions options, RequestHandler handler, const char* label,
                                           std::string* error);

    static std::vector<std::string> AllPaths() {
        auto paths = GameService::Paths();
        paths.insert(paths.end(), {admin::ValuesPath, admin::SetPath, admin::UnsetPath});
        return paths;
    }

    Log log;
    ServerClock clock;
    RequestCounters counters;
    std::unique_ptr<Store> store;
    std::unique_ptr<OperatorValues> values;
    std::unique_ptr<GameService> game;
    std::unique_ptr<admin::AdminService> admin;
    std::vector<std::unique_ptr<HttpListener>> listeners;
    std::unique_ptr<HttpListener> adminListener;
    std::atomic<bool> stopped{false};
};

namespace {

// One access-log line per response: method, path, status and time; never a form value.
ResponseObserver AccessLog(Log& log, RequestCounters& counters) {
    return [&log, &counters](const std::string& method, const std::string& path, int status,
                             std::chrono::microseconds elapsed) {
        counters.Count(path, status);
        if (!log.Enabled(LogLevel::Info)) return;
        char time[32];
        std::snprintf(time, sizeof time, "%.3fms", static_cast<double>(elapsed.count()) / 1000.0);
        log.Info(ForLog(method) + " " + ForLog(path) + " " + std::to_string(status) + " " + time);
    };
}

} // namespace

std::unique_ptr<Server> Server::Start(ServerConfig config, std::string* error) {
    // A client that hangs up while its reply is being written must not end the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!config.tlsListen.empty() && (config.tlsCert.empty() || config.tlsKey.empty())) {
        *error = "tls-listen needs tls-cert and tls-key";
        return nullptr;
    }
    if (config.adminListen && config.adminToken.empty()) {
        *error = "admin-listen needs admin-token-file";
        return nullptr;
    }
    auto parts = std::make_unique<Parts>(config);
    parts->store = OpenStore(config.store, error);
    if (!parts->store) return nullptr;
    // The address of a PostgreSQL database may hold a password, so only its kind is logged.
    const std::string& database = config.store.database;
    parts->log.Info(database.starts_with("sqlite:") ? "storage: SQLite file " + database.substr(7)
                                                    : "storage: PostgreSQL");
    parts->values = std::make_unique<OperatorValues>(*parts->store, config.values, config.localZoneDays);
    parts->game = std::make_unique<GameService>(*parts->store, *parts->values, parts->clock, parts->log,
                                                parts->counters);
    parts->admin = std::make_unique<admin::AdminService>(*parts->values, config.adminToken, parts->log);
    if (!parts->StartListeners(config, error)) return nullptr;
    parts->log.Info("started");
    return std::unique_ptr<Server>(new Server(std::move(parts)));
}

std::unique_ptr<HttpListener> Server::Parts::StartOne(ListenerOptions options, RequestHandler handler,
                                                      const char* label, std::string* error) {
    auto listener = HttpListener::Start(options, std::move(handler), AccessLog(log, counters), error);
    if (listener) log.Info(std::string(label) + " " + listener->Url());
    return listener;
}

bool Server::Parts::StartListeners(const ServerConfig& config, std::string* error) {
    auto gameHandler = [this](const HttpRequest& request) { return game->Handle(request); };
    for (const auto& address : config.listen) {
        listeners.push_back(
            StartOne({address, "", "", config.limits, maxGameBody}, gameHandler, "listening on", error));
        if (!listeners.back()) return false;
    }
    for (const auto& address : config.tlsListen) {
        ListenerOptions options{address, config.tlsCert, config.tlsKey, config.limits, maxGameBody};
        listeners.push_back(StartOne(options, gameHandler, "listening on", error));
        if (!listeners.back()) return false;
    }
    if (!config.adminListen) return true;
    Limits adminLimits = config.limits;
    adminLimits.threads = 4;
    auto adminHandler = [this](const HttpRequest& request) { return admin->Handle(request); };
    adminListener = StartOne({*config.adminListen, "", "", adminLimits, admin::maxBody}, adminHandler,
                             "admin listening on", error);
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

void Server::Stop() {
    if (parts_->stopped.exchange(true)) return;
    for (auto& listener : parts_->listeners)
        listener->Stop();
    if (parts_->adminListener) parts_->adminListener->Stop();
    parts_->log.Info("stopped");
}

} // namespace knifecase::server
