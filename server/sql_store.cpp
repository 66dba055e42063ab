// The store's operations as statements.
#include "server/sql_store.h"

namespace knifecase::server {

bool SqlStore::Register(const std::string& id, const std::string& record, std::string* error) {
    std::optional<std::string> value;
    if (!record.empty()) value = record;
    return Execute(Statement::RegisterAccount, id, value, nullptr, error);
}

bool SqlStore::Upload(const std::string& id, const std::string& record, std::string* error) {
    return Execute(Statement::UploadRecord, id, record, nullptr, error);
}

bool SqlStore::SetEmail(const std::string& id, const std::string& email, std::string* error) {
    return Execute(Statement::StoreEmail, id, email, nullptr, error);
}

Lookup SqlStore::Fetch(const std::string& id) {
    return Read(Statement::FetchRecord, id);
}
Lookup SqlStore::GetValue(const std::string& name) {
    return Read(Statement::GetValue, name);
}

bool SqlStore::PutValue(const std::string& name, const std::string& value, std::string* error) {
    return Execute(Statement::PutValue, name, value, nullptr, error);
}

bool SqlStore::DeleteValue(const std::string& name, std::string* error) {
    return Execute(Statement::DeleteValue, name, std::nullopt, nullptr, error);
}

void SqlStore::Write(StoreWrite write, WriteDone done) {
    static constexpr Statement statements[] = {Statement::RegisterAccount, Statement::UploadRecord,
                                               Statement::StoreEmail};
    std::optional<std::string> value;
    // An empty record at registration leaves the account without one.
    if (write.kind != StoreWrite::Kind::Register || !write.value.empty()) value = std::move(write.value);
    ExecuteLater(statements[static_cast<int>(write.kind)], std::move(write.id), std::move(value),
                 std::move(done));
}

void SqlStore::ExecuteLater(Statement statement, std::string key, std::optional<std::string> value,
                            WriteDone done) {
    std::string error;
    bool ok = Execute(statement, key, value, nullptr, &error);
    done(ok, std::move(error));
}

Lookup SqlStore::Read(Statement statement, const std::string& key) {
    Lookup lookup;
    lookup.ok = Execute(statement, key, std::nullopt, &lookup.value, &lookup.error);
    return lookup;
}

} // namespace knifecase::server
