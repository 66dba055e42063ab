// Chooses the storage that a database address names.
#include "server/store.h"

namespace knifecase::server {

std::unique_ptr<Store> OpenStore(const StoreOptions& options, std::string* error) {
    const std::string& database = options.database;
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        return OpenPostgresStore(database, options.connections, error);
    }
    if (database.starts_with("sqlite:") && database.size() > 7)
        return OpenSqliteStore(database.substr(7), error);
    *error = "the database must be sqlite:PATH or postgresql://...";
    return nullptr;
}

} // namespace knifecase::server
