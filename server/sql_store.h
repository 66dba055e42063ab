// What the SQLite and PostgreSQL stores share: their statements, and the store's operations
// expressed as those statements.
#pragma once

#include <optional>
#include <string>

#include "server/store.h"

namespace knifecase::server {

enum class Statement {
    FetchRecord,
    RegisterAccount,
    UploadRecord,
    StoreEmail,
    GetValue,
    PutValue,
    DeleteValue
};
inline constexpr int statementCount = 7;

// Written so that both databases take them: "$1" is a positional parameter in PostgreSQL and the
// first named one in SQLite.
inline constexpr const char* statementSql[statementCount] = {
    "SELECT record FROM accounts WHERE id = $1",
    "INSERT INTO accounts (id, record) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING",
    "INSERT INTO accounts (id, record) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET record = "
    "excluded.record",
    "INSERT INTO accounts (id, email) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET email = excluded.email",
    "SELECT value FROM server_values WHERE name = $1",
    "INSERT INTO server_values (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = "
    "excluded.value",
    "DELETE FROM server_values WHERE name = $1",
};

inline int Index(Statement statement) {
    return static_cast<int>(statement);
}
inline const char* Sql(Statement statement) {
    return statementSql[Index(statement)];
}

inline bool IsRead(Statement statement) {
    return statement == Statement::FetchRecord || statement == Statement::GetValue;
}

inline bool ChangesAccount(Statement statement) {
    return statement == Statement::RegisterAccount || statement == Statement::UploadRecord ||
           statement == Statement::StoreEmail;
}

inline bool TakesValue(Statement statement) {
    return !IsRead(statement) && statement != Statement::DeleteValue;
}

// The operators' values are bytes (the banner picture); everything else is text.
inline bool IsBinary(Statement statement) {
    return statement == Statement::GetValue || statement == Statement::PutValue;
}

class SqlStore : public Store {
public:
    bool Register(const std::string& id, const std::string& record, std::string* error) override;
    bool Upload(const std::string& id, const std::string& record, std::string* error) override;
    Lookup Fetch(const std::string& id) override;
    bool SetEmail(const std::string& id, const std::string& email, std::string* error) override;
    Lookup GetValue(const std::string& name) override;
    bool PutValue(const std::string& name, const std::string& value, std::string* error) override;
    bool DeleteValue(const std::string& name, std::string* error) override;
    void Write(StoreWrite write, WriteDone done) override;

protected:
    // Runs one statement with its key and, where it takes one, its value (nullopt: NULL); `row`, when
    // given, receives the first column of the first row, if any.
    virtual bool Execute(Statement statement, const std::string& key, const std::optional<std::string>& value,
                         std::optional<std::string>* row, std::string* error) = 0;

    // Runs a write and calls `done` with its outcome; by default at once, through Execute.
    virtual void ExecuteLater(Statement statement, std::string key, std::optional<std::string> value,
                              WriteDone done);

private:
    Lookup Read(Statement statement, const std::string& key);
};

} // namespace knifecase::server
