// PostgreSQL storage: libpq, statements prepared on every connection, a bounded connection pool.
//
// Every statement is a single auto-committed upsert, update or select, so several server processes on
// the same database need no coordination beyond PostgreSQL's own row locking.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <libpq-fe.h>
#include <mutex>
#include <vector>

#include "server/sql_store.h"

namespace knifecase::server {
namespace {

// Taken while creating the tables or adding the columns an older version lacks, so that processes
// starting together do not race on them. A transaction's lock, since it must last until the change
// is committed.
std::string SchemaSql() {
    std::string sql = "BEGIN;"
                      "SELECT pg_advisory_xact_lock(7238401);"
                      "CREATE TABLE IF NOT EXISTS accounts ("
                      " id TEXT PRIMARY KEY, record TEXT, email TEXT);"
                      "CREATE TABLE IF NOT EXISTS server_values ("
                      " name TEXT PRIMARY KEY, value BYTEA NOT NULL);";
    for (const AddedColumn& added : addedAccountColumns)
        sql += std::string("ALTER TABLE accounts ADD COLUMN IF NOT EXISTS ") + added.name + " " + added.type +
               ";";
    return sql + "COMMIT;";
}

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
        for (int index = 0; index < statementCount; ++index) {
            auto statement = static_cast<Statement>(index);
            PGresult* result = PQprepare(conn_, Name(statement).c_str(), Sql(statement), 0, nullptr);
            bool ok = Succeeded(result, error);
            PQclear(result);
            if (!ok) return false;
        }
        return true;
    }

    bool Run(Statement statement, const Parameters& parameters, Row* row, long long* changes,
             std::string* error) {
        std::vector<const char*> values;
        std::vector<int> lengths, formats;
        for (size_t i = 0; i < parameters.size(); ++i) {
            const auto& value = parameters[i];
            values.push_back(value ? value->c_str() : nullptr);
            lengths.push_back(value ? static_cast<int>(value->size()) : 0);
            formats.push_back(IsBinary(statement) && i == 1 ? 1 : 0);
        }
        int binary = IsBinary(statement) ? 1 : 0;
        PGresult* result = PQexecPrepared(conn_, Name(statement).c_str(), static_cast<int>(values.size()),
                                          values.data(), lengths.data(), formats.data(), binary);
        bool ok = Succeeded(result, error);
        if (ok && row && PQntuples(result) > 0) {
            for (int column = 0; column < PQnfields(result); ++column) {
                if (PQgetisnull(result, 0, column))
                    row->emplace_back(std::nullopt);
                else
                    row->emplace_back(
                        std::string(PQgetvalue(result, 0, column), size_t(PQgetlength(result, 0, column))));
            }
        }
        if (ok && changes) *changes = std::atoll(PQcmdTuples(result));
        PQclear(result);
        return ok;
    }

    bool Broken() const { return PQstatus(conn_) != CONNECTION_OK; }

private:
    explicit Connection(PGconn* conn) : conn_(conn) {}

    static std::string Name(Statement statement) { return "knifecase_" + std::to_string(Index(statement)); }

    std::string Error() const { return conn_ ? PQerrorMessage(conn_) : "out of memory"; }

    // Only the primary message is kept: the detail lines may quote the values of a row.
    bool Succeeded(PGresult* result, std::string* error) const {
        auto status = PQresultStatus(result);
        if (result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)) return true;
        const char* primary = result ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
        *error = primary ? primary : Error();
        while (!error->empty() && error->back() == '\n')
            error->pop_back();
        return false;
    }

    PGconn* conn_;
};

class PostgresStore : public SqlStore {
public:
    PostgresStore(std::string url, int connections, std::unique_ptr<Connection> first)
        : url_(std::move(url)), limit_(std::max(connections, 1)), open_(1) {
        idle_.push_back(std::move(first));
    }

    bool Ping(std::string* error) override {
        auto connection = Take(error);
        if (!connection) return false;
        bool ok = connection->Exec("SELECT 1 FROM accounts LIMIT 1", error);
        Give(std::move(connection));
        return ok;
    }

protected:
    // A statement that failed on a connection the server had dropped (a database restart) is tried
    // once more on a fresh connection, unless running it twice could differ from running it once:
    // restoring the previous record swaps it back.
    bool Execute(Statement statement, const Parameters& parameters, Row* row, long long* changes,
                 std::string* error) override {
        int attempts = statement == Statement::UndoRecord ? 1 : 2;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            auto connection = Take(error);
            if (!connection) return false;
            bool ok = connection->Run(statement, parameters, row, changes, error);
            bool broken = connection->Broken();
            Give(std::move(connection));
            if (ok || !broken) return ok;
        }
        return false;
    }

private:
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
    if (!first->Exec(SchemaSql().c_str(), error) || !first->Prepare(error)) {
        *error = "cannot prepare PostgreSQL database: " + *error;
        return nullptr;
    }
    return std::make_unique<PostgresStore>(url, connections, std::move(first));
}

} // namespace knifecase::server
