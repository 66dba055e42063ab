// Storage of the save records and the operators' values, behind one small interface with a SQLite
// and a PostgreSQL implementation.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace knifecase::server {

// Result of a read: `ok` false means the storage failed (error says why); otherwise `value` is
// the stored text, or nullopt when nothing is stored under the key.
struct Lookup {
    bool ok = false;
    std::optional<std::string> value;
    std::string error;
};

// A write's outcome, told once it is durable (or failed), from any thread.
using WriteDone = std::function<void(bool ok, std::string error)>;

// A registration, upload or e-mail a request asks for.
struct StoreWrite {
    enum class Kind { Register, Upload, Email };
    Kind kind;
    std::string id;
    std::string value;
};

class Store {
public:
    virtual ~Store() = default;

    // Creates the account unless it exists, holding `record` when that is not empty. Never changes
    // an existing account.
    virtual bool Register(const std::string& id, const std::string& record, std::string* error) = 0;
    // Stores the record as the account's latest, creating the account when needed. Returns only
    // once the record is durable.
    virtual bool Upload(const std::string& id, const std::string& record, std::string* error) = 0;
    virtual Lookup Fetch(const std::string& id) = 0;
    virtual bool SetEmail(const std::string& id, const std::string& email, std::string* error) = 0;

    // The operators' values that were set while a server ran; they outlive restarts and are seen by
    // every server process on the same database.
    virtual Lookup GetValue(const std::string& name) = 0;
    virtual bool PutValue(const std::string& name, const std::string& value, std::string* error) = 0;
    virtual bool DeleteValue(const std::string& name, std::string* error) = 0;

    // True when the storage answers (the health check).
    virtual bool Ping(std::string* error) = 0;

    // Carries out the write and calls `done`; by default before returning, on the caller's thread.
    virtual void Write(StoreWrite write, WriteDone done);

    // True when a read never waits on another process or on a writer, so that it may run on an
    // event loop.
    virtual bool ReadsWithoutWaiting() const { return false; }
    // True when Write returns at once and calls back later, so that it may be started on an event loop.
    virtual bool WritesWithoutWaiting() const { return false; }
};

// How long PostgreSQL may keep the server waiting.
struct PostgresTimeouts {
    int connectSeconds = 3;   // a new connection, up to its first answer
    int statementSeconds = 5; // one statement; its connection is given up a second later
};

struct StoreOptions {
    std::string database;          // "sqlite:PATH" or "postgresql://..." (also "postgres://...")
    int connections = 16;          // PostgreSQL: most connections held at once
    int recordCacheMegabytes = 64; // SQLite: memory for records kept after a fetch; 0 keeps none
    PostgresTimeouts timeouts = {};
};

// Opens (and creates the tables of) the database that options.database names.
std::unique_ptr<Store> OpenStore(const StoreOptions& options, std::string* error);

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, size_t cacheBytes, std::string* error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections, std::string* error,
                                         PostgresTimeouts timeouts = {});

} // namespace knifecase::server
