// knifecase-server: the backend the game talks to, and its admin command.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <sys/resource.h>

#include "admin_command.h"
#include "notify.h"
#include "server/server.h"

using namespace knifecase::server;

namespace {

// Gathers the config file and the command line into one ServerConfig, then either serves until a
// signal ends it or runs a single admin command. main registers the options from the flag tables,
// BuildConfig lines up the sources from weakest to strongest, and LastOfEachKey drops what a later
// source replaces before ApplySetting reads the rest. Admin takes the same path, with its token
// file as the last override. Serve depends on its order of steps: the time zone and the signal
// mask belong to the whole process and are set before the server starts.
struct Flag {
    const char* name; // also the config file's key
    const char* help;
};

// Applied in this order, after the config file's settings.
constexpr Flag settingFlags[] = {
    {"listen", "HTTP listen addresses, HOST:PORT[,HOST:PORT...] (127.0.0.1:8080)"},
    {"tls-listen", "HTTPS listen addresses, HOST:PORT[,...]"},
    {"tls-cert", "TLS certificate chain (PEM)"},
    {"tls-key", "TLS private key (PEM)"},
    {"db", "Database: sqlite:PATH or postgresql://USER@HOST/DB (sqlite:knifecase.db)"},
    {"db-connections", "PostgreSQL connections of the event loops, shared out among them (16)"},
    {"db-connect-timeout", "Seconds PostgreSQL may take to accept a new connection (3)"},
    {"db-timeout", "Seconds a PostgreSQL statement may take, 1 to 20 (5)"},
    {"record-cache", "MiB of fetched save records SQLite keeps in memory, 0 for none (64)"},
    {"web", "Serve the browser build's files from DIR at / beside /db/*"},
    {"threads", "Event-loop threads (one per processor; three in four with PostgreSQL on this machine)"},
    {"loop-spin",
     "Microseconds an event loop looks for work after its last before it sleeps, 0 for none (1000)"},
    {"storage-threads",
     "Threads for requests that wait on the disk, the admin listener or the PostgreSQL health check (64)"},
    {"max-connections",
     "Most open client connections; beyond, the oldest idle one is closed, else 503 (16384)"},
    {"header-timeout", "Seconds a request head may take from its first byte (10)"},
    {"keep-alive-timeout", "Idle keep-alive seconds (5)"},
    {"min-body-rate", "Bytes per second a body or a reply must move at after the head's time (1024)"},
    {"max-connections-per-address", "Most open connections of one client address, IPv6 by /64 (64)"},
    {"write-limit", "Upload bytes one address may send, AMOUNT/SECONDS (128M/600)"},
    {"account-limit", "Registrations one address may make, AMOUNT/SECONDS (60/3600)"},
    {"new-account-limit", "Record bytes of new accounts one address may make, AMOUNT/SECONDS (4M/3600)"},
    {"proof-failure-limit", "Refused proofs one address may have before it waits, AMOUNT/SECONDS (30/600)"},
    {"trusted-proxy", "Proxies whose X-Forwarded-For names the client, ADDR[,ADDR...]"},
    {"server-name", "Host names served besides IP addresses and localhost, NAME[,NAME...]"},
    {"access-log-rate", "Most access lines a second, 0 for all (1000)"},
    {"admin-listen", "Admin listener, HOST:PORT (off by default)"},
    {"admin-token-file", "File holding the admin token"},
    {"timezone", "Zone of the day numbering, e.g. Europe/Moscow (UTC)"},
    {"log-level", "error, warn, info or debug (info)"},
};

// On/off settings: given as a flag, "true" in the config file.
constexpr Flag switchFlags[] = {
    {"no-client-limits", "No per-address budgets or connection cap: for benchmarks, never in production"},
    {"metrics-on-game-port", "Serve /metrics on the game listeners too (on the admin listener always)"},
};

// What the command line gave, not yet checked. The option parser writes into these members through
// references taken in main, so the object has to stay in place until parsing is over.
struct Arguments {
    std::string configFile;
    // Keyed by flag name. After main has removed the flags that were not given, an entry's
    // presence means that the user gave it, even with an empty value.
    std::map<std::string, std::string> flags;
    // Holds an entry for each switch, given or not, so the value has to be tested as well as the
    // presence.
    std::map<std::string, bool> switches;
    std::vector<std::string> values;       // NAME=VALUE
    std::vector<std::string> tokenIssuers; // ISSUER,AUDIENCE,KEYFILE
    bool allowUnproved = false;
    bool trustSimulatedSignIn = false;
};

// A key given again later wins before any value is applied, so a flag overrides the config file's
// value without that value being read (a token file named there may not exist here). Every setting
// of a repeatable key is kept.
std::vector<Setting> LastOfEachKey(const std::vector<Setting>& settings) {
    std::vector<Setting> kept;
    // Going backwards, the first sighting of a key is its last setting. With no repeatable key
    // among them, listen=a, db=x, listen=b is gathered as listen=b, db=x and turned round at the
    // end to db=x, listen=b.
    for (auto it = settings.rbegin(); it != settings.rend(); ++it) {
        const bool later =
            !IsRepeatable(it->first) &&
            std::any_of(kept.begin(), kept.end(), [&](const Setting& s) { return s.first == it->first; });
        if (!later) kept.push_back(*it);
    }
    // Turning the list round puts the survivors back in the order given, which also keeps the
    // settings of a repeatable key in sequence.
    return {kept.rbegin(), kept.rend()};
}

// Precedence is nothing but position in the list: the config file first, then flags, switches,
// --set values, token issuers, the two sign-in and proof options, and the overrides last. The
// first source or setting that fails ends the build with its reason in error.
std::optional<ServerConfig> BuildConfig(const Arguments& arguments, const std::vector<Setting>& overrides,
                                        std::string* error) {
    std::vector<Setting> settings;
    if (!arguments.configFile.empty()) {
        auto fromFile = ReadConfigFile(arguments.configFile, error);
        if (!fromFile) return std::nullopt;
        settings = std::move(*fromFile);
    }
    for (const auto& flag : settingFlags) {
        if (auto found = arguments.flags.find(flag.name); found != arguments.flags.end())
            settings.emplace_back(flag.name, found->second);
    }
    for (const auto& flag : switchFlags) {
        // A switch can only turn something on: one that was not given adds nothing, so a "true" in
        // the config file stays in force.
        if (auto found = arguments.switches.find(flag.name);
            found != arguments.switches.end() && found->second)
            settings.emplace_back(flag.name, "true");
    }
    for (const auto& value : arguments.values) {
        // Only the first "=" separates, so "a=b=c" sets a to "b=c".
        size_t equals = value.find('=');
        if (equals == std::string::npos) {
            *error = "--set takes NAME=VALUE, not " + value;
            return std::nullopt;
        }
        // The name joins the same list as the flags' keys, so for a key that is not repeatable it
        // replaces the value of a flag of that name.
        settings.emplace_back(value.substr(0, equals), value.substr(equals + 1));
    }
    for (const auto& issuer : arguments.tokenIssuers)
        settings.emplace_back("token-issuer", issuer);
    if (arguments.allowUnproved) settings.emplace_back("allow-unproved", "true");
    if (arguments.trustSimulatedSignIn) settings.emplace_back("trust-simulated-sign-in", "true");
    settings.insert(settings.end(), overrides.begin(), overrides.end());
    ServerConfig config;
    // The config is returned only when each remaining setting was accepted; a partly filled one
    // never leaves this function.
    for (const auto& [key, value] : LastOfEachKey(settings)) {
        if (!ApplySetting(config, key, value, error)) return std::nullopt;
    }
    return config;
}

// Day numbers follow the configured zone through the C library's local time.
void UseTimeZone(ServerConfig& config) {
    if (config.timeZone == "UTC") return;
    // The 1 replaces a TZ inherited from the environment. This changes the environment of the
    // whole process, so it has to come before threads that may read it, and tzset makes the C
    // library take up the new zone.
    setenv("TZ", config.timeZone.c_str(), 1);
    tzset();
    config.localZoneDays = true;
}

// Every connection is a file descriptor: take as many as the system allows this process.
void RaiseFileLimit() {
    rlimit limit{};
    // Nothing to do when the soft limit already equals the hard one. Raising it is an attempt
    // only: if either call fails, the server starts with the limit it has.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

// systemd waits for this before it calls the service started; a failure to tell it is logged, as the
// service would then be stopped for not starting.
void Notify(Log& log, const std::string& state) {
    std::string error;
    if (!NotifyServiceManager(state, &error)) log.Error(error);
}

// Returns the process exit status: 1 when the server does not start, 0 once it has stopped.
int Serve(ServerConfig config, const std::string& configFile) {
    Log log(config.logLevel);
    log.Info(std::string("knifecase-server ") + KNIFECASE_VERSION + " starting, " +
             (configFile.empty() ? std::string("no config file")
                                 : "config file " + std::filesystem::absolute(configFile).string()));
    // Has to precede the move of config into Server::Start, since it also sets localZoneDays
    // there.
    UseTimeZone(config);
    RaiseFileLimit();
    // sigwait needs its signals blocked, and a new thread inherits the mask of its creator. Left
    // unblocked, a SIGHUP would by default end the process instead of reloading the certificates.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    // Blocked before any thread starts, so that only the wait below receives them.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::string error;
    auto server = Server::Start(std::move(config), &error);
    if (!server) {
        log.Error(error);
        return 1;
    }
    // Sent only after Start has succeeded, so a failed start is never reported as ready.
    Notify(log, "READY=1\nSTATUS=listening");
    int signal = 0;
    // SIGHUP reloads the TLS files and waits again; SIGTERM, SIGINT or an error of sigwait itself
    // leaves the loop and shuts down.
    while (sigwait(&signals, &signal) == 0 && signal == SIGHUP)
        server->ReloadTls();
    // Told before Stop, so that the service manager knows of the shutdown while it is still going
    // on.
    Notify(log, "STOPPING=1");
    server->Stop();
    return 0;
}

int Admin(const Arguments& arguments, AdminCommand command, const std::string& tokenFile) {
    // Answered before the config is built, so help works with no config file or token at hand.
    if (AsksForHelp(command.words)) {
        PrintAdminHelp(std::cout);
        return 0;
    }
    std::string error;
    std::vector<Setting> overrides;
    // As the last setting it wins over the config file and the --admin-token-file flag, and
    // LastOfEachKey drops theirs, provided the key is not repeatable.
    if (!tokenFile.empty()) overrides.emplace_back("admin-token-file", tokenFile);
    // The whole config is built, not just the admin keys, so a setting refused anywhere in it
    // stops the admin command too.
    auto config = BuildConfig(arguments, overrides, &error);
    if (!config) {
        std::cerr << "knifecase-server admin: " << error << "\n";
        return 2;
    }
    if (config->adminToken.empty()) {
        std::cerr << "knifecase-server admin: no admin-token-file is configured\n";
        return 2;
    }
    // An address given with --url wins; the config's listener only fills the gap.
    if (command.url.empty() && config->adminListen) {
        std::string host = config->adminListen->host;
        if (host == "0.0.0.0" || host == "::") host = "127.0.0.1";
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
        command.url = "http://" + host + ":" + std::to_string(config->adminListen->port);
    }
    if (command.url.empty()) {
        std::cerr << "knifecase-server admin: give --url or configure admin-listen\n";
        return 2;
    }
    // The token comes from the built config alone, whether its file was named by --token-file, a
    // flag or the config file.
    command.token = config->adminToken;
    return RunAdminCommand(command);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"knifecase-server: the knifecase backend (the game's endpoints on SQLite or PostgreSQL)"};
    Arguments arguments;
    app.add_option("--config", arguments.configFile, "Config file of key = value lines (keys as the flags)");
    for (const auto& flag : settingFlags) {
        // Indexing creates the map entry the option writes into. References to std::map entries
        // stay valid as more are added, which a vector would not promise.
        app.add_option(std::string("--") + flag.name, arguments.flags[flag.name], flag.help);
    }
    for (const auto& flag : switchFlags)
        app.add_flag(std::string("--") + flag.name, arguments.switches[flag.name], flag.help);
    app.add_option("--set", arguments.values, "An operator's value, NAME=VALUE (repeatable)");
    app.add_option("--token-issuer", arguments.tokenIssuers,
                   "Believe identity tokens of ISSUER for AUDIENCE signed by a key of the PEM KEYFILE: "
                   "ISSUER,AUDIENCE,KEYFILE (repeatable)");
    app.add_flag("--allow-unproved", arguments.allowUnproved,
                 "Serve requests without a proof to accounts not yet bound, for old clients and load tests; "
                 "never in production");
    app.add_flag(
        "--trust-simulated-sign-in", arguments.trustSimulatedSignIn,
        "Believe the sign-in simulators' tokens, signed with a test key anyone has; never in production");
    app.set_version_flag("--version", std::string("knifecase-server ") + KNIFECASE_VERSION);

    AdminCommand command;
    std::string tokenFile;
    auto* admin = app.add_subcommand(
        "admin", "Change the values of a running server, or restore an account's previous record");
    admin->add_option("--url", command.url, "The admin listener (default: from the config's admin-listen)");
    admin->add_option("--token-file", tokenFile, "File holding the admin token (default: from the config)");
    admin->add_option("words", command.words, "list | set NAME VALUE | unset NAME | undo ID | help")
        ->required();
    // Lets the main program's options, such as --config, follow the word admin as well as precede
    // it.
    admin->fallthrough();

    CLI11_PARSE(app, argc, argv);
    // Registration left an empty entry for each flag. Those not on the command line have to go, or
    // their empty strings would override the config file; the parser's count tells a missing flag
    // from one given an empty value.
    for (auto it = arguments.flags.begin(); it != arguments.flags.end();) {
        it = app.get_option("--" + it->first)->count() == 0 ? arguments.flags.erase(it) : std::next(it);
    }
    if (*admin) return Admin(arguments, command, tokenFile);
    std::string error;
    // A serving run has no overrides, so the command line's own settings come last.
    auto config = BuildConfig(arguments, {}, &error);
    if (!config) {
        // Before the log exists; the journal still files it as an error.
        std::cerr << (StderrIsJournal() ? "<3>" : "") << "knifecase-server: " << error << "\n";
        return 2;
    }
    return Serve(std::move(*config), arguments.configFile);
}
