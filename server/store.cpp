// Chooses the storage that a database address names; writes carried out where they are asked for.
#include "server/store.h"

namespace knifecase::server {

// PostgreSQL storage is a library of its own (knifecase_server_postgres): a program linked without it
// (the game, whose embedded backend is SQLite only) neither links libpq nor offers PostgreSQL.
[[gnu::weak]] std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections,
                                                       std::string* error);

void Store::Write(StoreWrite write, WriteDone done) {
    std::string error;
    bool ok = false;
    switch (write.kind) {
    case StoreWrite::Kind::Register:
        ok = Register(write.id, write.value, &error);
        break;
    case StoreWrite::Kind::Upload:
        ok = Upload(write.id, write.value, &error);
        break;
    case StoreWrite::Kind::Email:
        ok = SetEmail(write.id, write.value, &error);
        break;
    }
    done(ok, std::move(error));
}

std::unique_ptr<Store> OpenStore(const StoreOptions& options, std::string* error) {
    const std::string& database = options.database;
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        if (OpenPostgresStore) return OpenPostgresStore(database, options.connections, error);
        *error = "this program stores in SQLite only, not PostgreSQL";
        return nullptr;
    }
    if (database.starts_with("sqlite:") && database.size() > 7)
        return OpenSqliteStore(database.substr(7), size_t(options.recordCacheMegabytes) << 20, error);
    *error = "the database must be sqlite:PATH or postgresql://...";
    return nullptr;
}

} // namespace knifecase::server
