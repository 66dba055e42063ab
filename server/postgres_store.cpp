// PostgreSQL storage: libpq, statements prepared on every connection, a bounded connection pool.
//
// Every statement is a single auto-committed upsert, update or select, so several server processes on
// the same database need no coordination beyond PostgreSQL's own row locking.
//
// Nothing waits on the database without a deadline: a new connection must answer within the connect
// timeout and a statement within the statement timeout (PostgreSQL's own; a second later the
// connection is given up, for a database that has stopped answering altogether).
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <libpq-fe.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <tuple>
#include <vector>

#include "server/sql_store.h"

namespace knifecase::server {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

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
    sql += "CREATE TABLE IF NOT EXISTS move_codes ("
           " account_id TEXT PRIMARY KEY, code_hash TEXT NOT NULL UNIQUE, expires BIGINT NOT NULL);";
    for (const AddedColumn& added : addedAccountColumns)
        sql += std::string("ALTER TABLE accounts ADD COLUMN IF NOT EXISTS ") + added.name + " " + added.type +
               ";";
    return sql + "COMMIT;";
}

// The name the server's connections carry in pg_stat_activity.
constexpr const char* applicationName = "knifecase-server";

// How long one connection may take over each step.
struct Deadlines {
    milliseconds connect;
    milliseconds statement; // PostgreSQL's statement_timeout
    milliseconds answer;    // the server's own, past which the connection is given up
};

Deadlines PoolDeadlines(const PostgresTimeouts& timeouts) {
    auto statement = milliseconds(std::chrono::seconds(timeouts.statementSeconds));
    return {std::chrono::seconds(timeouts.connectSeconds), statement, statement + std::chrono::seconds(1)};
}

// The health check must answer within two seconds, connecting included.
constexpr Deadlines healthDeadlines{milliseconds(800), milliseconds(800), milliseconds(1000)};

void IgnoreNotice(void*, const char*) {}

// The server blocks its stop signals while it starts and waits for them later; one that arrives while
// a connection is being made ends the wait, so that a database that never answers cannot keep the
// server from stopping.
bool StopRequested() {
    sigset_t pending;
    return sigpending(&pending) == 0 &&
           (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1);
}

enum class Wait { Ready, TimedOut, Stopped };

// Waits until the socket has one of `events` or the deadline passes; in short steps when `stoppable`.
Wait WaitFor(int socket, short events, Clock::time_point deadline, bool stoppable) {
    for (;;) {
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Wait::TimedOut;
        if (stoppable && StopRequested()) return Wait::Stopped;
        pollfd fd{socket, events, 0};
        int ready = poll(&fd, 1, static_cast<int>(stoppable ? std::min<long long>(left, 100) : left));
        if (ready > 0 || (ready < 0 && errno != EINTR)) return Wait::Ready;
    }
}

std::string Seconds(milliseconds duration) {
    auto tenths = duration.count() / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

class Connection {
public:
    static std::unique_ptr<Connection> Open(const std::string& url, const Deadlines& deadlines,
                                            std::string* error) {
        // The address may name its own application; the encoding is the server's.
        const char* keys[] = {"application_name", "dbname", "client_encoding", nullptr};
        const char* values[] = {applicationName, url.c_str(), "UTF8", nullptr};
        auto connection =
            std::unique_ptr<Connection>(new Connection(PQconnectStartParams(keys, values, 1), deadlines));
        if (!connection->Connect(error) || !connection->Configure(error)) {
            *error = "cannot connect to PostgreSQL: " + *error;
            return nullptr;
        }
        return connection;
    }

    ~Connection() { PQfinish(conn_); }

    bool Exec(const char* sql, std::string* error) {
        if (!PQsendQuery(conn_, sql)) return Failed(error);
        return Finish(nullptr, nullptr, error);
    }

    bool Prepare(std::string* error) {
        for (int index = 0; index < statementCount; ++index) {
            auto statement = static_cast<Statement>(index);
            if (!PQsendPrepare(conn_, Name(statement).c_str(), Sql(statement), 0, nullptr))
                return Failed(error);
            if (!Finish(nullptr, nullptr, error)) return false;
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
        if (!PQsendQueryPrepared(conn_, Name(statement).c_str(), static_cast<int>(values.size()),
                                 values.data(), lengths.data(), formats.data(), binary))
            return Failed(error);
        return Finish(row, changes, error);
    }

    // Runs a statement that is not prepared; `column` receives the first column of every row.
    bool RunText(const std::string& sql, const Parameters& parameters, std::vector<std::string>* column,
                 std::string* error) {
        std::vector<const char*> values;
        std::vector<int> lengths;
        for (const auto& value : parameters) {
            values.push_back(value ? value->c_str() : nullptr);
            lengths.push_back(value ? static_cast<int>(value->size()) : 0);
        }
        if (!PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(),
                               lengths.data(), nullptr, 0))
            return Failed(error);
        return Finish(nullptr, nullptr, error, column);
    }

    // True when the connection cannot be used again: the database dropped it, or it did not answer in
    // time and may still be working on what it was sent.
    bool Broken() const { return timedOut_ || PQstatus(conn_) != CONNECTION_OK; }
    // True when the database dropped the connection (a restart drops all that were open before).
    bool Dropped() const { return !timedOut_ && PQstatus(conn_) != CONNECTION_OK; }

private:
    Connection(PGconn* conn, const Deadlines& deadlines) : conn_(conn), deadlines_(deadlines) {}

    bool Connect(std::string* error) {
        if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) return Failed(error);
        auto deadline = Clock::now() + deadlines_.connect;
        PostgresPollingStatusType state = PGRES_POLLING_WRITING;
        while (state != PGRES_POLLING_OK) {
            if (state == PGRES_POLLING_FAILED) return Failed(error);
            short events = state == PGRES_POLLING_WRITING ? POLLOUT : POLLIN;
            Wait wait = WaitFor(PQsocket(conn_), events, deadline, true);
            if (wait == Wait::TimedOut) {
                *error = "no answer within " + Seconds(deadlines_.connect);
                return false;
            }
            if (wait == Wait::Stopped) {
                *error = "stopped while waiting for the database";
                return false;
            }
            state = PQconnectPoll(conn_);
        }
        PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
        return PQsetnonblocking(conn_, 1) == 0 || Failed(error);
    }

    // The statement timeout, and (PostgreSQL 14 and later) a backend that notices soon when the
    // server has given up its connection, rather than finishing a long statement for nobody.
    bool Configure(std::string* error) {
        std::string timeout = "SET statement_timeout = " + std::to_string(deadlines_.statement.count());
        if (!Exec(timeout.c_str(), error)) return false;
        std::string ignored;
        return Exec("SET client_connection_check_interval = 1000", &ignored) || !Broken() || Failed(error);
    }

    // Waits for every result of what was sent; true when none failed. `row`, when given, receives the
    // first row of the last result, if any, and `changes` the rows it changed.
    bool Finish(Row* row, long long* changes, std::string* error,
                std::vector<std::string>* column = nullptr) {
        auto deadline = Clock::now() + deadlines_.answer;
        if (!Flush(deadline, error)) return false;
        bool ok = true;
        for (;;) {
            while (PQisBusy(conn_)) {
                if (!Await(POLLIN, deadline, error)) return false;
                if (!PQconsumeInput(conn_)) return Failed(error);
            }
            PGresult* result = PQgetResult(conn_);
            if (!result) return ok;
            if (ok && !Succeeded(result, error)) ok = false;
            if (ok) Read(result, row, changes);
            for (int at = 0; ok && column && at < PQntuples(result); ++at)
                column->emplace_back(PQgetvalue(result, at, 0), size_t(PQgetlength(result, at, 0)));
            PQclear(result);
        }
    }

    static void Read(PGresult* result, Row* row, long long* changes) {
        if (row && PQntuples(result) > 0) {
            row->clear();
            for (int column = 0; column < PQnfields(result); ++column) {
                if (PQgetisnull(result, 0, column))
                    row->emplace_back(std::nullopt);
                else
                    row->emplace_back(
                        std::string(PQgetvalue(result, 0, column), size_t(PQgetlength(result, 0, column))));
            }
        }
        if (changes) *changes = std::atoll(PQcmdTuples(result));
    }

    bool Flush(Clock::time_point deadline, std::string* error) {
        for (;;) {
            int left = PQflush(conn_);
            if (left == 0) return true;
            if (left < 0) return Failed(error);
            if (!Await(POLLOUT | POLLIN, deadline, error)) return false;
            if (!PQconsumeInput(conn_)) return Failed(error);
        }
    }

    bool Await(short events, Clock::time_point deadline, std::string* error) {
        if (WaitFor(PQsocket(conn_), events, deadline, false) == Wait::Ready) return true;
        timedOut_ = true;
        *error = "PostgreSQL gave no answer within " + Seconds(deadlines_.answer);
        return false;
    }

    static std::string Name(Statement statement) { return "knifecase_" + std::to_string(Index(statement)); }

    bool Failed(std::string* error) const {
        *error = conn_ ? PQerrorMessage(conn_) : "out of memory";
        Trim(error);
        return false;
    }

    // Only the primary message is kept: the detail lines may quote the values of a row.
    bool Succeeded(PGresult* result, std::string* error) const {
        auto status = PQresultStatus(result);
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
        const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
        if (!primary) return Failed(error);
        *error = primary;
        return false;
    }

    static void Trim(std::string* text) {
        while (!text->empty() && text->back() == '\n')
            text->pop_back();
    }

    PGconn* conn_;
    Deadlines deadlines_;
    bool timedOut_ = false;
};

// The health checks' own connection, so that they never queue behind requests for the pool's. One
// check runs at a time; those that arrive meanwhile share its answer.
class HealthCheck {
public:
    explicit HealthCheck(std::string url) : url_(std::move(url)) {}

    bool Run(std::string* error) {
        std::unique_lock lock(mutex_);
        if (running_) {
            auto round = round_;
            bool answered = finished_.wait_for(lock, healthDeadlines.connect + healthDeadlines.answer,
                                               [&] { return round_ != round; });
            *error = answered ? error_ : "the health check gave no answer";
            return answered && ok_;
        }
        running_ = true;
        lock.unlock();
        std::string failure;
        bool ok = Check(&failure);
        lock.lock();
        running_ = false;
        ++round_;
        ok_ = ok;
        error_ = failure;
        *error = failure;
        finished_.notify_all();
        return ok;
    }

private:
    bool Check(std::string* error) {
        if (!connection_ || connection_->Broken()) {
            connection_.reset();
            connection_ = Connection::Open(url_, healthDeadlines, error);
            if (!connection_) return false;
        }
        return connection_->Exec("SELECT 1 FROM accounts LIMIT 1", error);
    }

    std::string url_;
    std::unique_ptr<Connection> connection_; // used by the running check alone
    std::mutex mutex_;
    std::condition_variable finished_;
    bool running_ = false;
    std::uint64_t round_ = 0;
    bool ok_ = false;
    std::string error_;
};

// An upload's parameters: id, record, the claim's kind, key and value, the order of receipt.
constexpr size_t uploadParameters = 6;
// Most uploads written by one statement, and most waiting for a writer.
constexpr size_t maxBatch = 64;
constexpr size_t maxQueuedUploads = 16384;
// Threads that write batches of uploads, each on a connection of the pool while it writes.
constexpr int uploadWriters = 4;

// "$1" becomes "$(1 + shift)", and so on.
std::string ShiftParameters(const std::string& sql, size_t shift) {
    std::string shifted;
    for (size_t at = 0; at < sql.size(); ++at) {
        shifted += sql[at];
        if (sql[at] != '$') continue;
        size_t end = at + 1;
        while (end < sql.size() && std::isdigit(static_cast<unsigned char>(sql[end])))
            ++end;
        shifted += std::to_string(std::stoul(sql.substr(at + 1, end - at - 1)) + shift);
        at = end - 1;
    }
    return shifted;
}

// The upload statement for `rows` records at once, answering with the accounts it changed: those it
// left out were bound to another proof.
std::string BatchUploadSql(size_t rows) {
    const std::string single = Sql(Statement::UploadRecord);
    size_t values = single.find(" VALUES (") + 8;
    size_t conflict = single.find(" ON CONFLICT");
    const std::string row = single.substr(values, conflict - values);
    std::string sql = single.substr(0, values);
    for (size_t at = 0; at < rows; ++at)
        sql += (at ? ", " : "") + ShiftParameters(row, at * uploadParameters);
    return sql + single.substr(conflict) + " RETURNING id";
}

struct QueuedUpload {
    Parameters parameters;
    WriteDone done;
    Clock::time_point queued;
    WriteResult result = WriteResult::Failed;
    std::string error = {};
};

// What tells the uploads of one account under one claim apart: only the latest received needs writing.
auto AccountAndClaim(const QueuedUpload& upload) {
    const Parameters& p = upload.parameters;
    return std::tie(p[0], p[2], p[3], p[4]);
}

std::int64_t OrderOf(const QueuedUpload& upload) {
    return std::stoll(upload.parameters[5].value_or("0"));
}

class PostgresStore : public SqlStore {
public:
    PostgresStore(std::string url, int connections, const PostgresTimeouts& timeouts,
                  std::unique_ptr<Connection> first)
        : url_(url), deadlines_(PoolDeadlines(timeouts)), limit_(std::max(connections, 1)), open_(1),
          health_(url) {
        idle_.push_back(std::move(first));
        for (int writer = 0; writer < uploadWriters; ++writer)
            writers_.emplace_back([this] { WriteUploads(); });
    }

    // Writes what is still queued, then ends the writers.
    ~PostgresStore() override {
        {
            std::lock_guard lock(uploadsMutex_);
            stopping_ = true;
        }
        uploadQueued_.notify_all();
        for (auto& writer : writers_)
            writer.join();
    }

    bool Ping(std::string* error) override { return health_.Run(error); }

protected:
    // A statement that failed on a connection the database had dropped (a restart) is tried once more,
    // and by then the other connections opened before it are gone too; unless running it twice could
    // differ from running it once: restoring the previous record swaps it back.
    bool Execute(Statement statement, const Parameters& parameters, Row* row, long long* changes,
                 std::string* error) override {
        int attempts = statement == Statement::UndoRecord ? 1 : 2;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            auto connection = Take(error);
            if (!connection) return false;
            bool ok = connection->Run(statement, parameters, row, changes, error);
            bool dropped = connection->Dropped();
            Give(std::move(connection));
            if (ok || !dropped) return ok;
        }
        return false;
    }

    // Uploads queue for the writers, which commit what has gathered together.
    void ExecuteLater(Statement statement, Parameters parameters, WriteDone done) override {
        if (statement != Statement::UploadRecord)
            return SqlStore::ExecuteLater(statement, std::move(parameters), std::move(done));
        {
            std::lock_guard lock(uploadsMutex_);
            if (uploads_.size() < maxQueuedUploads) {
                uploads_.push_back({std::move(parameters), std::move(done), Clock::now()});
                uploadQueued_.notify_one();
                return;
            }
        }
        done(WriteResult::Failed, "too many uploads are waiting for PostgreSQL");
    }

private:
    void WriteUploads() {
        std::unique_lock lock(uploadsMutex_);
        for (;;) {
            uploadQueued_.wait(lock, [&] { return !uploads_.empty() || stopping_; });
            if (uploads_.empty()) return;
            std::vector<QueuedUpload> batch;
            while (!uploads_.empty() && batch.size() < maxBatch) {
                batch.push_back(std::move(uploads_.front()));
                uploads_.pop_front();
            }
            lock.unlock();
            CommitUploads(batch);
            for (auto& upload : batch)
                upload.done(upload.result, std::move(upload.error));
            lock.lock();
        }
    }

    // The latest upload of each account and claim is written, in the order of the accounts'
    // identifiers (one lock order for every process), in one statement and so one transaction; the
    // older ones are answered as it is. When the statement fails for a row's sake, each is written
    // alone, so that one bad row cannot fail the others.
    void CommitUploads(std::vector<QueuedUpload>& batch) {
        std::vector<size_t> order(batch.size());
        for (size_t at = 0; at < order.size(); ++at)
            order[at] = at;
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            auto keyA = AccountAndClaim(batch[a]);
            auto keyB = AccountAndClaim(batch[b]);
            return keyA < keyB || (keyA == keyB && OrderOf(batch[a]) > OrderOf(batch[b]));
        });
        std::vector<size_t> latest, latestOf(batch.size());
        auto late = Clock::now() - deadlines_.statement;
        for (size_t at : order) {
            if (batch[at].queued < late) {
                batch[at].error =
                    "the upload waited for PostgreSQL longer than " + Seconds(deadlines_.statement);
                latestOf[at] = at;
                continue;
            }
            if (latest.empty() || AccountAndClaim(batch[latest.back()]) != AccountAndClaim(batch[at]))
                latest.push_back(at);
            latestOf[at] = latest.back();
        }
        WriteLatest(batch, latest);
        for (size_t at = 0; at < batch.size(); ++at) {
            if (latestOf[at] == at) continue;
            batch[at].result = batch[latestOf[at]].result;
            batch[at].error = batch[latestOf[at]].error;
        }
    }

    void WriteLatest(std::vector<QueuedUpload>& batch, const std::vector<size_t>& latest) {
        if (latest.empty()) return;
        Parameters parameters;
        for (size_t at : latest)
            parameters.insert(parameters.end(), batch[at].parameters.begin(), batch[at].parameters.end());
        if (latest.size() == 1) return WriteOne(batch[latest.front()]);
        std::vector<std::string> changed;
        std::string error;
        bool rowFault = false;
        if (RunBatch(BatchUploadSql(latest.size()), parameters, &changed, &error, &rowFault)) {
            for (size_t at : latest) {
                bool stored =
                    std::find(changed.begin(), changed.end(), *batch[at].parameters[0]) != changed.end();
                batch[at].result = stored ? WriteResult::Stored : WriteResult::Refused;
            }
            return;
        }
        for (size_t at : latest) {
            if (rowFault)
                WriteOne(batch[at]);
            else
                batch[at].error = error;
        }
    }

    // Through the prepared statement.
    void WriteOne(QueuedUpload& upload) {
        long long changes = 0;
        bool ok = Execute(Statement::UploadRecord, upload.parameters, nullptr, &changes, &upload.error);
        upload.result = ResultOf(Statement::UploadRecord, ok, changes);
    }

    // Like Execute; `rowFault` tells a failure of the statement itself from one of the connection.
    bool RunBatch(const std::string& sql, const Parameters& parameters, std::vector<std::string>* changed,
                  std::string* error, bool* rowFault) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto connection = Take(error);
            if (!connection) return false;
            changed->clear();
            bool ok = connection->RunText(sql, parameters, changed, error);
            bool dropped = connection->Dropped();
            *rowFault = !ok && !connection->Broken();
            Give(std::move(connection));
            if (ok || !dropped) return ok;
        }
        return false;
    }

    std::unique_ptr<Connection> Take(std::string* error) {
        {
            std::unique_lock lock(mutex_);
            bool ready = available_.wait_for(lock, deadlines_.statement,
                                             [&] { return !idle_.empty() || open_ < limit_; });
            if (!ready) {
                *error = "no PostgreSQL connection became free within " + Seconds(deadlines_.statement);
                return nullptr;
            }
            if (!idle_.empty()) {
                auto connection = std::move(idle_.back());
                idle_.pop_back();
                return connection;
            }
            ++open_;
        }
        auto connection = Connection::Open(url_, deadlines_, error);
        if (!connection || !connection->Prepare(error)) {
            Give(nullptr);
            return nullptr;
        }
        return connection;
    }

    // Returns a connection to the pool; a broken or missing one frees its place instead. One the
    // database dropped takes the idle ones along: they were opened before the drop was seen, and a
    // restart drops them all.
    void Give(std::unique_ptr<Connection> connection) {
        std::vector<std::unique_ptr<Connection>> stale;
        {
            std::lock_guard lock(mutex_);
            if (connection && !connection->Broken()) {
                idle_.push_back(std::move(connection));
            } else {
                --open_;
                if (connection && connection->Dropped()) {
                    open_ -= static_cast<int>(idle_.size());
                    stale.swap(idle_);
                }
            }
        }
        available_.notify_all();
    }

    std::string url_;
    Deadlines deadlines_;
    int limit_;
    std::mutex mutex_;
    std::condition_variable available_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_;
    HealthCheck health_;
    std::mutex uploadsMutex_;
    std::condition_variable uploadQueued_;
    std::deque<QueuedUpload> uploads_;
    bool stopping_ = false;
    std::vector<std::thread> writers_;
};

} // namespace

std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections, std::string* error,
                                         PostgresTimeouts timeouts) {
    auto first = Connection::Open(url, PoolDeadlines(timeouts), error);
    if (!first) return nullptr;
    if (!first->Exec(SchemaSql().c_str(), error) || !first->Prepare(error)) {
        *error = "cannot prepare PostgreSQL database: " + *error;
        return nullptr;
    }
    return std::make_unique<PostgresStore>(url, connections, timeouts, std::move(first));
}

} // namespace knifecase::server
