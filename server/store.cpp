// Chooses the storage that a database address names; the writes that wait for their outcome.
#include "server/store.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "server/http_types.h"

namespace knifecase::server {

// Gives microseconds of the wall clock, forced to rise strictly within this process, so two calls
// never get the same number even from different threads. If the last number was 1000 and the clock
// now reads 990 or 1000, the result is 1001.
std::int64_t ReceivedOrder() {
    static std::atomic<std::int64_t> last{0};
    auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    std::int64_t previous = last.load(std::memory_order_relaxed);
    std::int64_t next;
    do {
        // A failed exchange reloads `previous` with the number another thread just stored, so the
        // maximum has to be worked out again on each turn.
        next = std::max<std::int64_t>(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

// PostgreSQL storage is a library of its own (knifecase_server_postgres): a program linked without it
// (the game, whose embedded backend is SQLite only) neither links libpq nor offers PostgreSQL.
[[gnu::weak]] std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections,
                                                       std::string* error, PostgresTimeouts timeouts);

// Turns the callback form of Write into a blocking call. The promise lives on this stack frame and
// the callback holds a reference to it, so the wait below must not be cut short, and the callback
// has to come exactly once, from a thread other than one blocked here.
WriteResult Store::WriteAndWait(StoreWrite write, std::string* error) {
    std::promise<std::pair<WriteResult, std::string>> outcome;
    Write(std::move(write), [&outcome](WriteResult result, std::string failure) {
        outcome.set_value({result, std::move(failure)});
    });
    auto [result, failure] = outcome.get_future().get();
    // A refusal gets its text here, because the callback's own text is passed on for Failed only.
    if (result == WriteResult::Refused) *error = "the account is bound to a proof";
    if (result == WriteResult::Failed) *error = std::move(failure);
    return result;
}

// False covers a refusal as well as a failure; the error text tells them apart.
bool Store::Register(const std::string& id, const std::string& record, std::string* error) {
    return WriteAndWait({StoreWrite::Kind::Register, id, record, std::nullopt}, error) == WriteResult::Stored;
}

bool Store::Upload(const std::string& id, const std::string& record, std::string* error) {
    return WriteAndWait({StoreWrite::Kind::Upload, id, record, std::nullopt}, error) == WriteResult::Stored;
}

bool Store::SetEmail(const std::string& id, const std::string& email, std::string* error) {
    return WriteAndWait({StoreWrite::Kind::Email, id, email, std::nullopt}, error) == WriteResult::Stored;
}

Lookup Store::Fetch(const std::string& id) {
    AccountLookup lookup = FetchAccount(id);
    return {lookup.ok, std::move(lookup.account.record), std::move(lookup.error)};
}

namespace {

bool IsPostgresUrl(const std::string& database) {
    return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

// A host left out is libpq's default: PGHOST's, else the socket directory.
bool LoopbackHost(std::string host) {
    if (host.empty()) {
        const char* named = std::getenv("PGHOSTADDR") ? std::getenv("PGHOSTADDR") : std::getenv("PGHOST");
        if (!named || !*named) return true;
        host = named;
    }
    // Lower case lets LOCALHOST and %2F match below. The unsigned char parameter matters because
    // tolower is undefined for negative values.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    if (host.starts_with("[") && host.ends_with("]")) host = host.substr(1, host.size() - 2);
    // The first three prefixes are forms of a Unix socket: a directory, the same with its slash
    // percent-encoded, and an abstract name.
    return host.starts_with("/") || host.starts_with("%2f") || host.starts_with("@") || host == "localhost" ||
           ParseClientAddress(host).value_or(ClientAddress{}).IsLoopback();
}

// Keeps empty parts and returns at least one: "a,,b" gives "a", "" and "b", and an empty text
// gives one empty part.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(separator, from)) != std::string::npos; from = at + 1)
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// A host of the address's authority, without its port.
std::string HostOf(const std::string& entry) {
    // The colons inside an IPv6 address are not port separators, so "[::1]:5432" is cut after the
    // bracket and gives "[::1]".
    if (entry.starts_with("[")) return entry.substr(0, entry.find(']') + 1);
    return entry.substr(0, entry.find(':'));
}

} // namespace

bool PostgresOnThisMachine(const std::string& url) {
    if (!IsPostgresUrl(url)) return false;
    std::string rest = url.substr(url.find("://") + 3);
    size_t queryAt = rest.find('?');
    std::string query = queryAt == std::string::npos ? "" : rest.substr(queryAt + 1);
    // npos is the largest size_t, so the minimum also works when either mark is absent. It also
    // keeps a slash inside the query, as in "?host=/tmp", from ending the authority.
    std::string authority = rest.substr(0, std::min(rest.find('/'), queryAt));
    // The last @ is the one that ends the user and password.
    if (size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
    std::vector<std::string> hosts;
    for (const std::string& entry : Split(authority, ','))
        hosts.push_back(HostOf(entry));
    // Hosts named in the query take the place of those before it.
    std::vector<std::string> named;
    for (const std::string& parameter : Split(query, '&')) {
        for (const char* key : {"host=", "hostaddr="}) {
            if (parameter.starts_with(key)) {
                for (const std::string& host : Split(parameter.substr(std::strlen(key)), ','))
                    named.push_back(host);
            }
        }
    }
    if (!named.empty()) hosts = named;
    return std::all_of(hosts.begin(), hosts.end(), LoopbackHost);
}

std::unique_ptr<Store> OpenStore(const StoreOptions& options, std::string* error) {
    const std::string& database = options.database;
    if (IsPostgresUrl(database)) {
        // Tests the address of the weak function, which is null when no linked library defines it.
        if (OpenPostgresStore)
            return OpenPostgresStore(database, options.connections, error, options.timeouts);
        *error = "this program stores in SQLite only, not PostgreSQL";
        return nullptr;
    }
    // 7 is the length of "sqlite:", so a prefix without a path is turned down. The shift makes
    // bytes of megabytes, 64 becoming 67108864, and 0 leaves the store without a record cache.
    if (database.starts_with("sqlite:") && database.size() > 7)
        return OpenSqliteStore(database.substr(7), size_t(options.recordCacheMegabytes) << 20, error);
    *error = "the database must be sqlite:PATH or postgresql://...";
    return nullptr;
}

} // namespace knifecase::server
