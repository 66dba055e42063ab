// The in-process backend.
#include "server/embedded.h"

#include "server/server.h"

namespace knifecase::server {

std::unique_ptr<EmbeddedServer> EmbeddedServer::Start(const EmbeddedOptions& options, std::string* error) {
    ServerConfig config;
    config.listen = {{"127.0.0.1", 0}};
    config.store.database = "sqlite:" + options.sqlitePath;
    config.clock = options.clock;
    config.proofs.trustSimulatedSignIn = options.trustSimulatedSignIn;
    config.proofs.allowUnproved = options.allowUnproved;
    // The game's own output is no place for an access log.
    config.logLevel = LogLevel::Warn;
    // One player: a few connections, well within any file limit.
    config.limits.threads = 2;
    // The game shares its processor: a loop that waits for work sleeps at once.
    config.limits.loopSpinMicroseconds = 0;
    config.limits.storageThreads = 8;
    config.limits.maxConnections = 256;
    // Its one player's budget is the machine's; the console plays hours in seconds. Host names and
    // other sites' writes are still refused, as pages in the player's browser can reach it.
    config.clientLimits.enabled = false;
    auto server = Server::Start(std::move(config), error);
    if (!server) return nullptr;
    return std::unique_ptr<EmbeddedServer>(new EmbeddedServer(std::move(server)));
}

EmbeddedServer::EmbeddedServer(std::unique_ptr<Server> server) : server_(std::move(server)) {}

EmbeddedServer::~EmbeddedServer() {
    Stop();
}

std::string EmbeddedServer::BaseUrl() const {
    return server_->Urls().front();
}

bool EmbeddedServer::SetValue(const std::string& name, const std::string& value, std::string* error) {
    if (name != "promotion.image") return server_->Values().Set(name, value, error);
    auto picture = ReadFile(value, error);
    return picture && server_->Values().Set(name, *picture, error);
}

void EmbeddedServer::MoveClock(std::chrono::seconds delta) {
    server_->Clock().Move(delta);
}

std::optional<std::string> EmbeddedServer::Record(const std::string& id) {
    Lookup lookup = server_->Storage().Fetch(id);
    return lookup.ok ? lookup.value : std::nullopt;
}

void EmbeddedServer::Stop() {
    server_->Stop();
}

} // namespace knifecase::server
