// PostgreSQL storage: libpq, statements prepared on every connection. Requests from the event loops
// run on each loop's own connections (postgres_pipeline.h); everything else (the operators' values,
// the admin command, callers without a loop) on a bounded pool of connections that it waits for.
//
// Every statement is a single auto-committed upsert, update or select, so several server processes on
// the same database need no coordination beyond PostgreSQL's own row locking.
//
// Nothing waits on the database without a deadline: a new connection must answer within the connect
// timeout and a statement within the statement timeout (PostgreSQL's own; a second later the
// connection is given up, for a database that has stopped answering altogether).
#include <algorithm>
#include <boost/asio/post.hpp>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "server/postgres_connection.h"
#include "server/postgres_pipeline.h"
#include "server/postgres_uploads.h"

namespace knifecase::server {
namespace {

using namespace postgres;

// Taken while creating the tables or adding the columns an older version lacks, so that processes
// starting together do not race on them. A transaction's lock, since it must last until the change
// is committed. A column is added only where it is missing: altering a table locks out every
// statement on it, and a process that started first may already be preparing one that reads two
// tables, so locking both in turn could deadlock with it.
std::string SchemaSql() {
    std::string sql = "BEGIN;"
                      "SELECT pg_advisory_xact_lock(7238401);"
                      "CREATE TABLE IF NOT EXISTS accounts ("
                      " id TEXT PRIMARY KEY, record TEXT, email TEXT);"
                      "CREATE TABLE IF NOT EXISTS server_values ("
                      " name TEXT PRIMARY KEY, value BYTEA NOT NULL);";
    sql += "CREATE TABLE IF NOT EXISTS move_codes ("
           " account_id TEXT PRIMARY KEY, code_hash TEXT NOT NULL UNIQUE, expires BIGINT NOT NULL);";
    sql += "DO $$ BEGIN";
    for (const AddedColumn& added : addedColumns)
        sql += std::string(" IF NOT EXISTS (SELECT FROM pg_attribute WHERE attrelid = '") + added.table +
               "'::regclass AND attname = '" + added.name + "' AND NOT attisdropped) THEN ALTER TABLE " +
               added.table + " ADD COLUMN " + added.name + " " + added.type + "; END IF;";
    sql += " END $$;";
    // Records are read far more often than written: lz4 unpacks them in a fraction of pglz's time.
    // Where the database was built without it, records stay as they are.
    sql += "DO $$ BEGIN"
           " IF (SELECT attcompression FROM pg_attribute WHERE attrelid = 'accounts'::regclass"
           " AND attname = 'record') <> 'l' THEN"
           " ALTER TABLE accounts ALTER COLUMN record SET COMPRESSION lz4; END IF;"
           " EXCEPTION WHEN feature_not_supported THEN NULL; END $$;";
    return sql + "COMMIT;";
}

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

// Most uploads waiting for a writer.
constexpr size_t maxQueuedUploads = 16384;
// Threads that write batches of uploads, each on a connection of the pool while it writes.
constexpr int uploadWriters = 4;

class PostgresStore;

// The connections that the loop this thread runs uses, of the store that serves it: the loop's own,
// or (with fewer connections than loops) those of another loop, which then calls back.
struct LoopOfThread {
    const PostgresStore* store = nullptr;
    LoopDatabase* database = nullptr;
    bool own = false;
};
thread_local LoopOfThread loopOfThread;

Executed FirstRow(Outcome outcome) {
    Executed executed{outcome.ok, {}, outcome.changes, std::move(outcome.error)};
    if (!outcome.rows.empty()) executed.row = std::move(outcome.rows.front());
    return executed;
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

    // Writes what is still queued, then ends the writers. The loops have stopped by now.
    ~PostgresStore() override {
        {
            std::lock_guard lock(uploadsMutex_);
            stopping_ = true;
        }
        uploadQueued_.notify_all();
        for (auto& writer : writers_)
            writer.join();
        for (auto& loop : loops_)
            loop->StopConnecting();
    }

    bool Ping(std::string* error) override { return health_.Run(error); }

    // The connections are shared out among the loops; when there are fewer than loops, the loops
    // without any use those of another.
    void ServeOn(const std::vector<boost::asio::io_context*>& loops) override {
        size_t owners = std::min(loops.size(), static_cast<size_t>(limit_));
        for (size_t at = 0; at < owners; ++at) {
            int connections = limit_ / static_cast<int>(owners) + (at < limit_ % owners ? 1 : 0);
            loops_.push_back(std::make_shared<LoopDatabase>(*loops[at], url_, deadlines_, connections));
        }
        for (size_t at = 0; at < loops.size(); ++at) {
            LoopDatabase* database = loops_[at % owners].get();
            bool own = at < owners;
            std::promise<void> started;
            boost::asio::post(*loops[at], [this, database, own, &started] {
                loopOfThread = {this, database, own};
                if (own) database->Start();
                started.set_value();
            });
            started.get_future().wait();
        }
    }

    bool ReadsWithoutWaiting() const override { return !loops_.empty(); }
    bool WritesWithoutWaiting() const override { return !loops_.empty(); }
    // The health check has a connection of its own, on a thread that may wait for it.
    bool PingsWithoutWaiting() const override { return false; }

protected:
    // A statement that failed on a connection the database had dropped (a restart) is tried once more,
    // and by then the other connections opened before it are gone too; unless running it twice could
    // differ from running it once: restoring the previous record swaps it back, and a move code that
    // moved the account unseen would be found gone.
    bool Execute(Statement statement, const Parameters& parameters, Row* row, long long* changes,
                 std::string* error) override {
        bool once = statement == Statement::UndoRecord || statement == Statement::RedeemMoveCode;
        int attempts = once ? 1 : 2;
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

    void ExecuteThen(Statement statement, Parameters parameters, ExecutedDone done) override {
        if (!ServesThisThread())
            return SqlStore::ExecuteThen(statement, std::move(parameters), std::move(done));
        OnLoop([statement, parameters = std::move(parameters),
                done = std::move(done)](LoopDatabase& database) mutable {
            database.Run(statement, std::move(parameters),
                         [done = std::move(done)](Outcome outcome) { done(FirstRow(std::move(outcome))); });
        });
    }

    // Uploads are written together: on an event loop with the loop's others, elsewhere by the writers.
    void ExecuteLater(Statement statement, Parameters parameters, WriteDone done) override {
        if (statement != Statement::UploadRecord)
            return SqlStore::ExecuteLater(statement, std::move(parameters), std::move(done));
        if (ServesThisThread()) {
            return OnLoop(
                [parameters = std::move(parameters), done = std::move(done)](LoopDatabase& database) mutable {
                    database.Upload(std::move(parameters), std::move(done));
                });
        }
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
    bool ServesThisThread() const { return loopOfThread.store == this; }

    // Runs `work` with the connections this thread's loop uses, on their loop.
    template <class Work> void OnLoop(Work work) {
        LoopDatabase& database = *loopOfThread.database;
        if (loopOfThread.own) return work(database);
        boost::asio::post(database.Context(), [shared = database.shared_from_this(),
                                               work = std::move(work)]() mutable { work(*shared); });
    }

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

    void CommitUploads(std::vector<QueuedUpload>& batch) {
        UploadPlan plan =
            PlanUploads(batch, Clock::now() - deadlines_.statement,
                        "the upload waited for PostgreSQL longer than " + Seconds(deadlines_.statement));
        WriteLatest(batch, plan.latest);
        AnswerOlder(batch, plan);
    }

    // When the statement fails for a row's sake, each is written alone, so that one bad row cannot
    // fail the others.
    void WriteLatest(std::vector<QueuedUpload>& batch, const std::vector<size_t>& latest) {
        if (latest.empty()) return;
        if (latest.size() == 1) return WriteOne(batch[latest.front()]);
        std::vector<std::string> changed;
        std::string error;
        bool rowFault = false;
        if (RunBatch(BatchUploadSql(latest.size()), BatchParameters(batch, latest), &changed, &error,
                     &rowFault))
            return MarkWritten(batch, latest, changed);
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
    std::vector<std::shared_ptr<LoopDatabase>> loops_;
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
