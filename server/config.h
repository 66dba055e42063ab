// The server's configuration: listeners, database, TLS, admin access, log level and values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/clock.h"
#include "server/http_types.h"
#include "server/log.h"
#include "server/proof.h"
#include "server/store.h"
#include "server/values.h"

namespace knifecase::server {

struct ListenAddress {
    std::string host;
    int port = 0; // 0: any free port
};

// "HOST:PORT", with an IPv6 host in brackets ("[::1]:8080").
std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string* error);

struct Limits {
    int threads = 0;         // event-loop threads; 0: as many as suit the processors and the database
    int storageThreads = 64; // threads for work that waits on the database or the disk
    int maxConnections = 16384;
    int headerTimeoutSeconds = 10;   // a whole request head, from its first byte
    int keepAliveSeconds = 5;        // an idle connection between requests
    int minBodyRate = 1024;          // bytes per second a body or a reply must move at, after the head's time
    int loopSpinMicroseconds = 1000; // how long a loop looks for work after its last before it sleeps
};

// A token bucket: `amount` at most, refilled at `amount` every `seconds`.
struct Rate {
    double amount = 0;
    double seconds = 1;
};

// What one client address may cost on the game listeners.
struct ClientLimitSettings {
    bool enabled = true; // off only for benchmarks on loopback
    int connectionsPerAddress = 64;
    Rate writeBytes{128.0 * 1024 * 1024, 600};     // bodies of uploads and e-mail changes
    Rate accounts{60, 3600};                       // registrations
    Rate proofFailures{30, 600};                   // requests the game service refused with 403
    Rate newAccountBytes{4.0 * 1024 * 1024, 3600}; // records of accounts that a device secret makes
    std::vector<ClientAddress> trustedProxies;
};

struct ServerConfig {
    std::vector<ListenAddress> listen = {{"127.0.0.1", 8080}};
    std::vector<ListenAddress> tlsListen;
    std::string tlsCert;
    std::string tlsKey;
    std::optional<ListenAddress> adminListen;
    std::string adminToken;
    StoreOptions store{"sqlite:knifecase.db"};
    ValueMap values;
    std::string timeZone = "UTC";
    bool localZoneDays = false; // day numbers follow the process's local zone (TZ) instead of UTC
    ClockSource clock;
    LogLevel logLevel = LogLevel::Info;
    Limits limits;
    std::string webDir; // the browser build's files, served at "/"; empty: none
    ClientLimitSettings clientLimits;
    std::vector<std::string> serverNames; // host names served besides IP literals and localhost
    bool metricsOnGamePort = false;
    int accessLogRate = 1000; // access lines a second at most; beyond, they are counted, not written
    ProofOptions proofs;
};

using Setting = std::pair<std::string, std::string>;

// Reads a config file: one "key = value" per line, "#" starts a comment line, a value in double
// quotes keeps its surrounding spaces. Keys are the long flag names and the operators' value names.
std::optional<std::vector<Setting>> ReadConfigFile(const std::string& path, std::string* error);

// Applies one setting; a later setting of the same key replaces an earlier one, except for the
// repeatable keys, whose settings all count.
bool IsRepeatable(const std::string& key);
bool ApplySetting(ServerConfig& config, const std::string& key, const std::string& value, std::string* error);

// Reads a whole file; nullopt with the reason when it cannot be read.
std::optional<std::string> ReadFile(const std::string& path, std::string* error);

} // namespace knifecase::server
