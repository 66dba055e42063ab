// PostgreSQL storage: libpq, statements prepared on every connection, a bounded connection pool.
//
// Every statement is a single auto-committed upsert or select, so several server processes on the
// same database need no coordination beyond PostgreSQL's own row locking.
#include <chrono>
#include <condition_variable>
#include <libpq-fe.h>
#include <mutex>
#include <vector>

#include "server/store.h"

namespace knifecase::server {
namespace {

enum Query {
    FetchRecord,
    RegisterAccount,
    UploadRecord,
    StoreEmail,
    GetValue,
    PutValue,
    DeleteValue,
    QueryCount
};

constexpr const char* querySql[QueryCount] = {
    "SELECT record FROM accounts WHERE id = $1",
    "INSERT INTO accounts (id, record) VALUES ($1, $2) ON CONFLICT (id) DO NOTHING",
    "INSERT INTO accounts (id, record) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET record = "
    "EXCLUDED.record",
    "INSERT INTO accounts (id, email) VALUES ($1, $2) ON CONFLICT (id) DO UPDATE SET email = EXCLUDED.email",
    "SELECT value FROM server_values WHERE name = $1",
    "INSERT INTO server_values (name, value) VALUES ($1, $2::bytea)"
    " ON CONFLICT (name) DO UPDATE SET value = EXCLUDED.value",
    "DELETE FROM server_values WHERE name = $1",
};

// Held while creating the tables, so that processes starting together do not race on them.
constexpr const char* schemaSql = "SELECT pg_advisory_lock(7238401);"
                                  "CREATE TABLE IF NOT EXISTS accounts ("
                                  " id TEXT PRIMARY KEY, record TEXT, email TEXT);"
                                  "CREATE TABLE IF NOT EXISTS server_values ("
                                  " name TEXT PRIMARY KEY, value BYTEA NOT NULL);"
                                  "SELECT pg_advisory_unlock(7238401);";

constexpr auto poolWait = std::chrono::seconds(10);

void IgnoreNotice(void*, const char*) {}

class Connection {
public:
    static std::unique_ptr<Connection> Open(const std::string& url, std::string* error) {
        auto connection = std::unique_ptr<Connection>(new Connection(PQconnectdb(url.c_str())));
        PGconn* conn = connection->conn_;
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            *error = "cannot connect to PostgreSQL: " + connection->Error();
            return nullptr;
        }
        PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
        if (PQsetClientEncoding(conn, "UTF8") != 0) {
            *error = "cannot use UTF8 with PostgreSQL: " + connection->Error();
            return nullptr;
        }
        return connection;
    }

    ~Connection() { PQfinish(conn_); }

    bool Exec(const char* sql, std::string* error) {
        PGresult* result = PQexec(conn_, sql);
        bool ok = Succeeded(result, error);
        PQclear(result);
        return ok;
    }

    bool Prepare(std::string* error) {
        for (int query = 0; query < QueryCount; ++query) {
            PGresult* result = PQprepare(conn_, Name(query).c_str(), querySql[query], 0, nullptr);
            bool ok = Succeeded(result, error);
            PQclear(result);
            if (!ok) return false;
        }
        return true;
    }

    // Runs a prepared query; `row` receives the first column of the first row, if any. A blob
    // parameter and the blob column are passed in binary form.
    bool Run(Query query, const std::string& first, const std::optional<std::string>& second, bool blob,
             std::optional<std::string>* row, std::string* error) {
        const char* values[2] = {first.c_str(), second ? second->data() : nullptr};
        int lengths[2] = {static_cast<int>(first.size()), second ? static_cast<int>(second->size()) : 0};
        int formats[2] = {0, blob ? 1 : 0};
        int count = query == FetchRecord || query == GetValue || query == DeleteValue ? 1 : 2;
        int resultFormat = query == GetValue ? 1 : 0;
        PGresult* result =
            PQexecPrepared(conn_, Name(query).c_str(), count, values, lengths, formats, resultFormat);
        bool ok = Succeeded(result, error);
        if (ok && row && PQntuples(result) > 0 && !PQgetisnull(result, 0, 0)) {
            *row = std::string(PQgetvalue(result, 0, 0), static_cast<size_t>(PQgetlength(result, 0, 0)));
        }
        PQclear(result);
        return ok;
    }

    bool Broken() const { return PQstatus(conn_) != CONNECTION_OK; }

private:
    explicit Connection(PGconn* conn) : conn_(conn) {}

    static std::string Name(int query) { return "knifecase_" + std::to_string(query); }

    std::string Error() const { return conn_ ? PQerrorMessage(conn_) : "out of memory"; }

    bool Succeeded(PGresult* result, std::string* error) const {
        auto status = PQresultStatus(result);
        if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) return true;
        *error = result ? PQresultErrorMessage(result) : Error();
        while (!error->empty() && error->back() == '\n')
            error->pop_back();
        return false;
    }

    PGconn* conn_;
};

class PostgresStore : public Store {
public:
    PostgresStore(std::string url, int connections, std::unique_ptr<Connection> first)
        : url_(std::move(url)), limit_(std::max(connections, 1)), open_(1) {
        idle_.push_back(std::move(first));
    }

    bool Register(const std::string& id, const std::string& record, std::string* error) override {
        std::optional<std::string> value;
        if (!record.empty()) value = record;
        return Run(RegisterAccount, id, value, false, nullptr, error);
    }

    bool Upload(const std::string& id, const std::string& record, std::string* error) override {
        return Run(UploadRecord, id, record, false, nullptr, error);
    }

    bool SetEmail(const std::string& id, const std::string& email, std::string* error) override {
        return Run(StoreEmail, id, email, false, nullptr, error);
    }

    Lookup Fetch(const std::string& id) override { return Read(FetchRecord, id); }
    Lookup GetValue(const std::string& name) override { return Read(Query::GetValue, name); }

    bool PutValue(const std::string& name, const std::string& value, std::string* error) override {
        return Run(Query::PutValue, name, value, true, nullptr, error);
    }

    bool DeleteValue(const std::string& name, std::string* error) override {
        return Run(Query::DeleteValue, name, std::nullopt, false, nullptr, error);
    }

    bool Ping(std::string* error) override {
        auto connection = Take(error);
        if (!connection) return false;
        bool ok = connection->Exec("SELECT 1 FROM accounts LIMIT 1", error);
        Give(std::move(connection));
        return ok;
    }

private:
    Lookup Read(Query query, const std::string& key) {
        Lookup lookup;
        lookup.ok = Run(query, key, std::nullopt, false, &lookup.value, &lookup.error);
        return lookup;
    }

    // Every statement is idempotent, so one that failed on a connection the server had dropped
    // (a database restart) is tried once more on a fresh connection.
    bool Run(Query query, const std::string& first, const std::optional<std::string>& second, bool blob,
             std::optional<std::string>* row, std::string* error) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto connection = Take(error);
            if (!connection) return false;
            bool ok = connection->Run(query, first, second, blob, row, error);
            bool broken = connection->Broken();
            Give(std::move(connection));
            if (ok || !broken) return ok;
        }
        return false;
    }

    std::unique_ptr<Connection> Take(std::string* error) {
        {
            std::unique_lock lock(mutex_);
            bool ready =
                available_.wait_for(lock, poolWait, [&] { return !idle_.empty() || open_ < limit_; });
            if (!ready) {
                *error = "no PostgreSQL connection became free";
                return nullptr;
            }
            if (!idle_.empty()) {
                auto connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
            ++open_;
        }
        auto connection = Connection::Open(url_, error);
        if (!connection || !connection->Prepare(error)) {
            Give(nullptr);
            return nullptr;
        }
        return connection;
    }

    // Returns a connection to the pool; a broken or missing one frees its place instead.
    void Give(std::unique_ptr<Connection> connection) {
        {
            std::lock_guard lock(mutex_);
            if (connection && !connection->Broken())
                idle_.push_back(std::move(connection));
            else
                --open_;
        }
        available_.notify_one();
    }

    std::string url_;
    int limit_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_;
};

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections, std::string* error) {
    auto first = Connection::Open(url, error);
    if (!first) return nullptr;
    if (!first->Exec(schemaSql, error) || !first->Prepare(error)) {
        *error = "cannot prepare PostgreSQL database: " + *error;
        return nullptr;
    }
    return std::make_unique<PostgresStore>(url, connections, std::move(first));
}

} // namespace knifecase::server
