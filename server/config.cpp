// Config file reading and the settings it and the command line share.
#include "server/config.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "server/form.h"

namespace knifecase::server {
namespace {

// Turns textual settings into fields of ServerConfig. ReadConfigFile yields key and value pairs in
// file order; ApplySetting finds the key's setter in a table built on first use and passes other
// keys to SetValue as operator values. A setter checks its text, stores the result and returns
// true, or returns false with a message in *error, so `error` must point to a string. Settings
// that name a token, key or picture file read it at once, so such a failure appears while the
// settings are applied.
constexpr size_t minTokenBytes = 16;

// The result is a view into the argument, which must outlive it. A carriage return is cut only at
// the end, so that lines ending in CRLF read like others.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

std::optional<int> ParseCount(const std::string& text, int least, int most) {
    int number = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be the number: "12x", an empty text, a leading space or plus sign, and a
    // number too large for int are all refused. Both bounds are inclusive.
    if (failure != std::errc() || end != text.data() + text.size() || number < least || number > most) {
        return std::nullopt;
    }
    return number;
}

bool SetCount(int& target, const std::string& key, const std::string& value, int least, int most,
              std::string* error) {
    auto count = ParseCount(value, least, most);
    if (!count) {
        *error =
            key + " must be a whole number from " + std::to_string(least) + " to " + std::to_string(most);
        return false;
    }
    target = *count;
    return true;
}

bool SetAddresses(std::vector<ListenAddress>& target, const std::string& value, std::string* error) {
    // Collected apart and moved in at the end, so a bad item leaves the former list as it was. A
    // good value replaces that list rather than adding to it.
    std::vector<ListenAddress> addresses;
    std::stringstream list(value);
    std::string item;
    while (std::getline(list, item, ',')) {
        auto address = ParseListenAddress(Trim(item), error);
        if (!address) return false;
        addresses.push_back(*address);
    }
    target = std::move(addresses);
    return true;
}

bool SetToken(ServerConfig& config, const std::string& path, std::string* error) {
    auto token = ReadFile(path, error);
    if (!token) return false;
    // Editors usually end a file with a newline, which would otherwise become part of the token
    // and make every comparison fail. The length is checked after this, so trailing blanks do not
    // count toward it.
    while (!token->empty() && (token->back() == '\n' || token->back() == '\r' || token->back() == ' ')) {
        token->pop_back();
    }
    // The message states the minimum in words, so it must change along with minTokenBytes. It
    // names the file and never the token.
    if (token->size() < minTokenBytes || !IsPlainText(*token)) {
        *error = "the admin token in " + path + " must be at least 16 characters of plain text";
        return false;
    }
    config.adminToken = std::move(*token);
    return true;
}

bool SetTimeZone(ServerConfig& config, const std::string& zone, std::string* error) {
    // The name is appended to a folder path, so a leading slash and ".." are refused before the
    // disk is looked at; "../passwd" never reaches the file test. UTC is accepted even on a system
    // without zone files.
    bool known = zone == "UTC" || (!zone.empty() && zone.find("..") == std::string::npos && zone[0] != '/' &&
                                   std::filesystem::is_regular_file("/usr/share/zoneinfo/" + zone));
    if (!known) {
        *error = "unknown time zone " + zone;
        return false;
    }
    config.timeZone = zone;
    return true;
}

bool SetWebDir(ServerConfig& config, const std::string& dir, std::string* error) {
    std::error_code failure;
    // Stores the absolute path with symbolic links resolved, so a later change of working
    // directory does not matter. The error_code form reports a missing folder as a failure instead
    // of throwing.
    auto canonical = std::filesystem::canonical(dir, failure);
    if (failure || !std::filesystem::is_directory(canonical)) {
        *error = "web must name a folder, and " + dir + " is none";
        return false;
    }
    config.webDir = canonical.string();
    return true;
}

bool SetValue(ServerConfig& config, const std::string& name, const std::string& value, std::string* error) {
    std::string text = value;
    // For this name the setting is a path, and the file's content becomes the value. All other
    // names take the text itself.
    if (name == "promotion.image") {
        auto picture = ReadFile(value, error);
        if (!picture) return false;
        text = std::move(*picture);
    }
    auto normalized = OperatorValues::Normalize(name, text, error);
    if (!normalized) return false;
    // What is stored is the form Normalize returns, not the text as given; a repeated name
    // replaces the earlier value.
    config.values[name] = std::move(*normalized);
    return true;
}

// "AMOUNT/SECONDS": a bucket of AMOUNT (K and M mean KiB and MiB), refilled in SECONDS.
bool SetRate(Rate& target, const std::string& key, const std::string& value, std::string* error) {
    size_t slash = value.find('/');
    // Without a slash this is the whole text; `seconds` then stays empty below and the setting is
    // refused.
    std::string amount = value.substr(0, slash);
    double scale = 1;
    if (!amount.empty() && (amount.back() == 'K' || amount.back() == 'M')) {
        // "64K/60" becomes 64 * 1024 = 65536 tokens, refilled in 60 seconds.
        scale = amount.back() == 'K' ? 1024 : 1024 * 1024;
        amount.pop_back();
    }
    // The bound applies before the scale, so the product can exceed an int; it is computed in
    // double, which holds even 2^30 * 2^20 exactly.
    auto count = ParseCount(amount, 1, 1 << 30);
    auto seconds = slash == std::string::npos ? std::nullopt : ParseCount(value.substr(slash + 1), 1, 86400);
    if (!count || !seconds) {
        *error = key + " must be AMOUNT/SECONDS, such as 60/3600, not " + value;
        return false;
    }
    target = {*count * scale, static_cast<double>(*seconds)};
    return true;
}

std::vector<std::string> SplitList(const std::string& value) {
    std::vector<std::string> items;
    std::stringstream list(value);
    for (std::string item; std::getline(list, item, ',');) {
        // Blank items are skipped, so "a, ,b" gives a and b. SetAddresses does not use this and
        // refuses a blank item between commas.
        if (auto trimmed = Trim(item); !trimmed.empty()) items.emplace_back(trimmed);
    }
    return items;
}

bool SetProxies(ClientLimitSettings& limits, const std::string& value, std::string* error) {
    // A new value replaces the former list. The list is filled in place, so after a failure it
    // holds the items before the bad one.
    limits.trustedProxies.clear();
    for (const auto& item : SplitList(value)) {
        auto address = ParseClientAddress(item);
        if (!address) {
            *error = "trusted-proxy takes IP addresses, not " + item;
            return false;
        }
        limits.trustedProxies.push_back(*address);
    }
    return true;
}

// Only these six lower-case words are accepted, and the target changes only when one of them is
// given.
bool SetSwitch(bool& target, const std::string& key, const std::string& value, std::string* error) {
    bool on = value == "true" || value == "yes" || value == "on";
    if (!on && value != "false" && value != "no" && value != "off") {
        *error = key + " must be true or false";
        return false;
    }
    target = on;
    return true;
}

// "ISSUER,AUDIENCE,KEYFILE": the key file is read now, so that a bad one stops the start.
bool AddTokenIssuer(ServerConfig& config, const std::string& setting, std::string* error) {
    // Only the first two commas split, so the path may contain commas while the issuer and the
    // audience may not.
    size_t first = setting.find(',');
    size_t second = first == std::string::npos ? first : setting.find(',', first + 1);
    // After the missing comma, these tests catch an empty issuer, an empty audience and an empty
    // path, in that order.
    if (second == std::string::npos || first == 0 || second == first + 1 || second + 1 == setting.size()) {
        *error = "token-issuer must be ISSUER,AUDIENCE,KEYFILE, not " + setting;
        return false;
    }
    // For "a,b,k" the commas are at 1 and 3, so the audience starts at 2 and is 3 - 1 - 1 = 1
    // character long.
    TokenIssuer issuer{setting.substr(0, first), setting.substr(first + 1, second - first - 1), nullptr};
    std::string path = setting.substr(second + 1);
    auto pem = ReadFile(path, error);
    if (!pem) return false;
    issuer.keys = ReadPublicKeys(*pem, error);
    // ReadPublicKeys leaves its reason in *error, and the message is built around it so that the
    // operator sees which issuer and file it concerns.
    if (!issuer.keys) {
        *error = "token-issuer " + issuer.issuer + ": " + path + " " + *error;
        return false;
    }
    // Adds to the list where other settings replace their value, which is why IsRepeatable names
    // this key.
    config.proofs.issuers.push_back(std::move(issuer));
    return true;
}

using Setter = std::function<bool(ServerConfig&, const std::string& value, std::string* error)>;

// One row per integer field of Limits: the member pointer tells the shared setter in MakeSetters
// where to store the number, so a new limit of this kind needs only a row.
struct LimitSetting {
    const char* key;
    int Limits::*field;
    int least;
    int most;
};

constexpr LimitSetting limitSettings[] = {
    {"threads", &Limits::threads, 1, 1024},
    {"storage-threads", &Limits::storageThreads, 1, 4096},
    {"max-connections", &Limits::maxConnections, 1, 1000000},
    {"header-timeout", &Limits::headerTimeoutSeconds, 1, 3600},
    {"keep-alive-timeout", &Limits::keepAliveSeconds, 1, 3600},
    {"min-body-rate", &Limits::minBodyRate, 1, 1 << 30},
    {"loop-spin", &Limits::loopSpinMicroseconds, 0, 10000},
};

// The lambdas without a check assign and then yield true through the comma operator. Those passing
// a key to SetCount, SetRate or SetSwitch repeat it for the error message, so the two spellings
// must be kept the same.
std::map<std::string, Setter> MakeSetters() {
    std::map<std::string, Setter> setters = {
        {"listen", [](auto& c, auto& v, auto* e) { return SetAddresses(c.listen, v, e); }},
        {"tls-listen", [](auto& c, auto& v, auto* e) { return SetAddresses(c.tlsListen, v, e); }},
        {"tls-cert", [](auto& c, auto& v, auto*) { return c.tlsCert = v, true; }},
        {"tls-key", [](auto& c, auto& v, auto*) { return c.tlsKey = v, true; }},
        {"admin-listen",
         [](auto& c, auto& v, auto* e) {
             auto address = ParseListenAddress(v, e);
             // The assignment runs only when parsing succeeded; otherwise the former address stays
             // and the result is false.
             return address && (c.adminListen = *address, true);
         }},
        {"admin-token-file", [](auto& c, auto& v, auto* e) { return SetToken(c, v, e); }},
        {"db", [](auto& c, auto& v, auto*) { return c.store.database = v, true; }},
        {"db-connections",
         [](auto& c, auto& v, auto* e) {
             return SetCount(c.store.connections, "db-connections", v, 1, 1000, e);
         }},
        {"db-connect-timeout",
         [](auto& c, auto& v, auto* e) {
             return SetCount(c.store.timeouts.connectSeconds, "db-connect-timeout", v, 1, 600, e);
         }},
        {"db-timeout",
         [](auto& c, auto& v, auto* e) {
             return SetCount(c.store.timeouts.statementSeconds, "db-timeout", v, 1, 20, e);
         }},
        {"record-cache",
         [](auto& c, auto& v, auto* e) {
             return SetCount(c.store.recordCacheMegabytes, "record-cache", v, 0, 1 << 20, e);
         }},
        {"web", [](auto& c, auto& v, auto* e) { return SetWebDir(c, v, e); }},
        {"timezone", [](auto& c, auto& v, auto* e) { return SetTimeZone(c, v, e); }},
        {"max-connections-per-address",
         [](auto& c, auto& v, auto* e) {
             return SetCount(c.clientLimits.connectionsPerAddress, "max-connections-per-address", v, 1,
                             1000000, e);
         }},
        {"write-limit",
         [](auto& c, auto& v, auto* e) { return SetRate(c.clientLimits.writeBytes, "write-limit", v, e); }},
        {"account-limit",
         [](auto& c, auto& v, auto* e) { return SetRate(c.clientLimits.accounts, "account-limit", v, e); }},
        {"new-account-limit",
         [](auto& c, auto& v, auto* e) {
             return SetRate(c.clientLimits.newAccountBytes, "new-account-limit", v, e);
         }},
        {"proof-failure-limit",
         [](auto& c, auto& v, auto* e) {
             return SetRate(c.clientLimits.proofFailures, "proof-failure-limit", v, e);
         }},
        {"trusted-proxy", [](auto& c, auto& v, auto* e) { return SetProxies(c.clientLimits, v, e); }},
        {"no-client-limits",
         [](auto& c, auto& v, auto* e) {
             // The key is a negation, so the word is read into a local and stored inverted: "yes"
             // disables the limits, "no" enables them, and a bad word leaves the field alone.
             bool off = false;
             return SetSwitch(off, "no-client-limits", v, e) && (c.clientLimits.enabled = !off, true);
         }},
        {"server-name", [](auto& c, auto& v, auto*) { return c.serverNames = SplitList(v), true; }},
        {"metrics-on-game-port",
         [](auto& c, auto& v, auto* e) {
             return SetSwitch(c.metricsOnGamePort, "metrics-on-game-port", v, e);
         }},
        {"access-log-rate",
         [](auto& c, auto& v, auto* e) {
             return SetCount(c.accessLogRate, "access-log-rate", v, 0, 1 << 30, e);
         }},
        {"allow-unproved",
         [](auto& c, auto& v, auto* e) { return SetSwitch(c.proofs.allowUnproved, "allow-unproved", v, e); }},
        {"trust-simulated-sign-in",
         [](auto& c, auto& v, auto* e) {
             return SetSwitch(c.proofs.trustSimulatedSignIn, "trust-simulated-sign-in", v, e);
         }},
        {"token-issuer", [](auto& c, auto& v, auto* e) { return AddTokenIssuer(c, v, e); }},
        {"log-level",
         [](auto& c, auto& v, auto* e) {
             auto level = ParseLogLevel(v);
             if (!level) *e = "log-level must be error, warn, info or debug";
             return level && (c.logLevel = *level, true);
         }},
    };
    for (const auto& limit : limitSettings) {
        // Captures a copy of the row, so the stored setter does not depend on the loop variable.
        setters[limit.key] = [limit](ServerConfig& config, const std::string& value, std::string* error) {
            return SetCount(config.limits.*limit.field, limit.key, value, limit.least, limit.most, error);
        };
    }
    return setters;
}

const std::map<std::string, Setter>& Setters() {
    // Built once on the first call, which the language makes thread-safe for a local static, and
    // never changed afterwards, so the reference stays good while the program runs.
    static const std::map<std::string, Setter> setters = MakeSetters();
    return setters;
}

} // namespace

std::optional<ListenAddress> ParseListenAddress(std::string_view text, std::string* error) {
    // The last colon separates the port, since an IPv6 host contains colons itself: "[::1]:8080"
    // gives host "::1" and port 8080.
    size_t colon = text.rfind(':');
    std::string_view host = colon == std::string_view::npos ? std::string_view() : text.substr(0, colon);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    auto port = colon == std::string_view::npos ? std::nullopt
                                                : ParseCount(std::string(text.substr(colon + 1)), 0, 65535);
    // ":8080" is refused for its empty host, while port 0 is accepted. The host is not resolved
    // here, so a misspelled name passes.
    if (host.empty() || !port) {
        *error = "a listen address must be HOST:PORT, not " + std::string(text);
        return std::nullopt;
    }
    return ListenAddress{std::string(host), *port};
}

// Only splits lines and does not judge keys, which is left to ApplySetting. Repeated keys are all
// returned, in file order. One malformed line discards the whole result.
std::optional<std::vector<Setting>> ReadConfigFile(const std::string& path, std::string* error) {
    std::ifstream file(path);
    if (!file) {
        *error = "cannot read config file " + path;
        return std::nullopt;
    }
    std::vector<Setting> settings;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::string_view text = Trim(line);
        // A # starts a comment only at the beginning of a line; later in the line it belongs to
        // the value.
        if (text.empty() || text.front() == '#') continue;
        // The first equals sign splits, so a value may contain others.
        size_t equals = text.find('=');
        if (equals == std::string_view::npos || Trim(text.substr(0, equals)).empty()) {
            *error = path + ":" + std::to_string(number) + ": expected key = value";
            return std::nullopt;
        }
        std::string_view value = Trim(text.substr(equals + 1));
        // One pair of quotes is removed after trimming, which lets a value keep blanks at its
        // ends. The size test leaves a lone quote as it is; there are no escapes inside.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        settings.emplace_back(std::string(Trim(text.substr(0, equals))), std::string(value));
    }
    return settings;
}

bool IsRepeatable(const std::string& key) {
    return key == "token-issuer";
}

bool ApplySetting(ServerConfig& config, const std::string& key, const std::string& value,
                  std::string* error) {
    auto setter = Setters().find(key);
    bool ok = setter != Setters().end() ? setter->second(config, value, error)
                                        : SetValue(config, key, value, error);
    // A key without a setter was tried as an operator value, so the "unknown value" message is
    // reworded for someone who may have misspelled a setting. This depends on how Normalize begins
    // that message; its other errors pass through unchanged.
    if (!ok && setter == Setters().end() && error->starts_with("unknown value"))
        *error = "unknown setting " + key;
    return ok;
}

std::optional<std::string> ReadFile(const std::string& path, std::string* error) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    // Inserting an empty file marks `content` as failed, not `file`, so an empty file gives an
    // empty string rather than an error.
    if (file) content << file.rdbuf();
    if (!file) {
        *error = "cannot read " + path;
        return std::nullopt;
    }
    return content.str();
}

} // namespace knifecase::server
