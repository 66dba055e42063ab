// Chooses the storage that a database address names; the writes that wait for their outcome.
#include "server/store.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>

namespace knifecase::server {

std::int64_t ReceivedOrder() {
    static std::atomic<std::int64_t> last{0};
    auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    std::int64_t previous = last.load(std::memory_order_relaxed);
    std::int64_t next;
    do {
        next = std::max<std::int64_t>(now, previous + 1);
    } while (!last.compare_exchange_weak(previous, next, std::memory_order_relaxed));
    return next;
}

// PostgreSQL storage is a library of its own (knifecase_server_postgres): a program linked without it
// (the game, whose embedded backend is SQLite only) neither links libpq nor offers PostgreSQL.
[[gnu::weak]] std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections,
                                                       std::string* error, PostgresTimeouts timeouts);

WriteResult Store::WriteAndWait(StoreWrite write, std::string* error) {
    std::promise<std::pair<WriteResult, std::string>> outcome;
    Write(std::move(write), [&outcome](WriteResult result, std::string failure) {
        outcome.set_value({result, std::move(failure)});
    });
    auto [result, failure] = outcome.get_future().get();
    if (result == WriteResult::Refused) *error = "the account is bound to a proof";
    if (result == WriteResult::Failed) *error = std::move(failure);
    return result;
}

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

std::unique_ptr<Store> OpenStore(const StoreOptions& options, std::string* error) {
    const std::string& database = options.database;
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        if (OpenPostgresStore)
            return OpenPostgresStore(database, options.connections, error, options.timeouts);
        *error = "this program stores in SQLite only, not PostgreSQL";
        return nullptr;
    }
    if (database.starts_with("sqlite:") && database.size() > 7)
        return OpenSqliteStore(database.substr(7), size_t(options.recordCacheMegabytes) << 20, error);
    *error = "the database must be sqlite:PATH or postgresql://...";
    return nullptr;
}

} // namespace knifecase::server
