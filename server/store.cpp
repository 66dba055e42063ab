// Chooses the storage that a database address names; writes carried out where they are asked for.
#include "server/store.h"

namespace knifecase::server {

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
        return OpenPostgresStore(database, options.connections, error, options.timeouts);
    }
    if (database.starts_with("sqlite:") && database.size() > 7)
        return OpenSqliteStore(database.substr(7), size_t(options.recordCacheMegabytes) << 20, error);
    *error = "the database must be sqlite:PATH or postgresql://...";
    return nullptr;
}

} // namespace knifecase::server
