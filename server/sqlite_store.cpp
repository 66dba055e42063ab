// SQLite storage: WAL, prepared statements, one writer thread that commits queued writes together.
//
// SQLite takes one writer at a time. Rather than let every request thread fight for the write lock,
// writes queue up for a single writer connection, which commits whatever has gathered in one
// transaction (synchronous=FULL, so a commit is on disk) and then answers each waiting request.
// Reads use a pool of their own connections, which WAL lets run beside the writer. Checkpoints run
// on a thread of their own, so that copying the log back into the database seldom holds up a commit.
// Records that were read are kept in memory (server/record_cache.h) for the fetches that follow.
#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/record_cache.h"
#include "server/sql_store.h"

namespace knifecase::server {
namespace {

constexpr const char* schemaSql =
    "CREATE TABLE IF NOT EXISTS accounts ("
    " id TEXT PRIMARY KEY NOT NULL, record TEXT, email TEXT, previous_record TEXT,"
    " proof_kind TEXT, proof_key TEXT, proof_value TEXT, received INTEGER);"
    "CREATE TABLE IF NOT EXISTS server_values ("
    " name TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL);"
    "CREATE TABLE IF NOT EXISTS move_codes ("
    " account_id TEXT PRIMARY KEY NOT NULL, code_hash TEXT NOT NULL UNIQUE, expires INTEGER NOT NULL,"
    " issued_to TEXT);";

// A background checkpoint is started once the log holds this many pages (SQLite's own default).
// Under a steady stream of writes it never catches up with the writer, and the log only starts over
// once a checkpoint has copied all of it, so past the second mark the writer finishes the copy itself.
constexpr int checkpointPages = 1000;
constexpr int writerCheckpointPages = 4 * checkpointPages;
// The size of the log index's pieces of shared memory; the header is at the start of the first.
constexpr int logIndexPage = 32768;

// While commits fail, how often a probe write tries again, and its size: about what an upload writes,
// so that the store does not call itself writable with room for a few bytes only.
constexpr auto probeInterval = std::chrono::seconds(1);
constexpr size_t probeBytes = 64 * 1024;
// A name no operator's value has (those are words), for the probe's passing row.
constexpr const char* probeName = " write probe";

class Connection {
public:
    static std::unique_ptr<Connection> Open(const std::string& path, std::string* error) {
        sqlite3* db = nullptr;
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
        auto connection = std::unique_ptr<Connection>(new Connection(db));
        if (rc != SQLITE_OK) {
            *error = "cannot open SQLite database " + path + ": " + connection->Error();
            return nullptr;
        }
        sqlite3_busy_timeout(db, 10000);
        // Pages are read through a memory map rather than a read call each.
        if (!connection->Exec("PRAGMA synchronous=FULL", error) ||
            !connection->Exec("PRAGMA mmap_size=1073741824", error))
            return nullptr;
        return connection;
    }

    ~Connection() {
        for (auto* statement : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    bool Exec(const char* sql, std::string* error) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
        *error = Error();
        return false;
    }

    bool Run(Statement statement, const Parameters& parameters, Row* row, long long* changes,
             std::string* error) {
        sqlite3_stmt* prepared = Prepared(statement, error);
        if (!prepared) return false;
        for (size_t i = 0; i < parameters.size(); ++i) {
            const auto& value = parameters[i];
            int index = static_cast<int>(i) + 1;
            int size = value ? static_cast<int>(value->size()) : 0;
            if (!value)
                sqlite3_bind_null(prepared, index);
            else if (IsBinary(statement) && i == 1)
                sqlite3_bind_blob(prepared, index, value->data(), size, SQLITE_STATIC);
            else
                sqlite3_bind_text(prepared, index, value->data(), size, SQLITE_STATIC);
        }
        int rc = sqlite3_step(prepared);
        if (rc == SQLITE_ROW && row) *row = Columns(prepared);
        bool ok = rc == SQLITE_ROW || rc == SQLITE_DONE;
        if (!ok) *error = Error();
        if (ok && changes) *changes = sqlite3_changes64(db_);
        sqlite3_reset(prepared);
        sqlite3_clear_bindings(prepared);
        return ok;
    }

    // The names of a table's columns.
    std::optional<std::vector<std::string>> ColumnsOf(const char* table, std::string* error) {
        sqlite3_stmt* query = nullptr;
        if (sqlite3_prepare_v2(db_, "SELECT name FROM pragma_table_info(?1)", -1, &query, nullptr) !=
            SQLITE_OK) {
            *error = Error();
            return std::nullopt;
        }
        sqlite3_bind_text(query, 1, table, -1, SQLITE_STATIC);
        std::vector<std::string> names;
        int rc;
        while ((rc = sqlite3_step(query)) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(query, 0)));
        if (rc != SQLITE_DONE) *error = Error();
        sqlite3_finalize(query);
        if (rc != SQLITE_DONE) return std::nullopt;
        return names;
    }

    bool InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

    // Calls `onCommit` with the log's size in pages after every commit, instead of checkpointing.
    void OnCommit(int (*onCommit)(void*, sqlite3*, const char*, int), void* context) {
        sqlite3_wal_hook(db_, onCommit, context);
    }

    // The log index's shared memory as SQLite maps it for this connection; null when it has none.
    const volatile void* LogIndex() {
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
            !file->pMethods || file->pMethods->iVersion < 2)
            return nullptr;
        volatile void* region = nullptr;
        if (file->pMethods->xShmMap(file, 0, logIndexPage, 0, &region) != SQLITE_OK) return nullptr;
        return region;
    }

    // Copies what it can of the log into the database without waiting for readers or the writer.
    void Checkpoint() {
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }

private:
    explicit Connection(sqlite3* db) : db_(db) { statements_.fill(nullptr); }

    // SQLite's message, with the system's reason when a file operation failed ("disk I/O error" alone
    // does not tell a full disk from a missing folder).
    std::string Error() const {
        if (!db_) return "out of memory";
        std::string message = sqlite3_errmsg(db_);
        int primary = sqlite3_extended_errcode(db_) & 0xff;
        int system = sqlite3_system_errno(db_);
        if ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL) && system != 0)
            message += std::string(" (") + std::strerror(system) + ")";
        return message;
    }

    static Row Columns(sqlite3_stmt* prepared) {
        Row row;
        for (int column = 0; column < sqlite3_column_count(prepared); ++column) {
            if (sqlite3_column_type(prepared, column) == SQLITE_NULL) {
                row.emplace_back(std::nullopt);
                continue;
            }
            auto* data = static_cast<const char*>(sqlite3_column_blob(prepared, column));
            row.emplace_back(std::string(data ? data : "", size_t(sqlite3_column_bytes(prepared, column))));
        }
        return row;
    }

    sqlite3_stmt* Prepared(Statement statement, std::string* error) {
        auto& prepared = statements_[Index(statement)];
        if (!prepared && sqlite3_prepare_v3(db_, Sql(statement), -1, SQLITE_PREPARE_PERSISTENT, &prepared,
                                            nullptr) != SQLITE_OK) {
            *error = Error();
            prepared = nullptr;
        }
        return prepared;
    }

    sqlite3* db_;
    std::array<sqlite3_stmt*, statementCount> statements_;
};

struct PendingWrite {
    Statement statement;
    Parameters parameters;
    WriteDone done;
    WriteResult result = WriteResult::Failed;
    std::string error;
    Row* row = nullptr; // where a redeem of a move code puts its row; given with every redeem
};

class SqliteStore : public SqlStore {
public:
    SqliteStore(std::string path, std::unique_ptr<Connection> writer,
                std::unique_ptr<Connection> checkpointer, size_t cacheBytes)
        : path_(std::move(path)), writer_(std::move(writer)), checkpointer_(std::move(checkpointer)) {
        const volatile void* logIndex = writer_->LogIndex();
        if (cacheBytes > 0 && logIndex) cache_.emplace(LogHeaderView(logIndex), cacheBytes);
        writer_->OnCommit(&SqliteStore::Committed, this);
        writerThread_ = std::thread([this] { WriteLoop(); });
        checkpointThread_ = std::thread([this] { CheckpointLoop(); });
    }

    ~SqliteStore() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        queued_.notify_all();
        checkpointDue_.notify_all();
        writerThread_.join();
        checkpointThread_.join();
    }

    bool Ping(std::string* error) override {
        {
            std::lock_guard lock(mutex_);
            if (!writeFailure_.empty()) {
                *error = writeFailure_;
                return false;
            }
        }
        auto reader = TakeReader(error);
        if (!reader) return false;
        bool ok = reader->Exec("SELECT 1 FROM accounts LIMIT 1", error);
        ReturnReader(std::move(reader));
        return ok;
    }

    // A WAL reader sees the last commit without taking a lock the writer holds.
    bool ReadsWithoutWaiting() const override { return true; }
    // A write is queued for the writer thread, which calls back once it is committed.
    bool WritesWithoutWaiting() const override { return true; }

protected:
    bool Execute(Statement statement, const Parameters& parameters, Row* row, long long* /*changes*/,
                 std::string* error) override {
        if (statement == Statement::RedeemMoveCode) return Redeem(parameters, row, error);
        if (!IsRead(statement)) return Write(statement, parameters, row, error);
        if (statement == Statement::FetchAccount && cache_)
            return FetchThroughCache(*parameters[0], row, error);
        return Read(statement, parameters, row, error);
    }

    void ExecuteLater(Statement statement, Parameters parameters, WriteDone done) override {
        Enqueue({statement, std::move(parameters), std::move(done), WriteResult::Failed, {}, nullptr});
    }

private:
    // The cache holds an account as its row: record, then the binding's columns.
    bool FetchThroughCache(const std::string& id, Row* row, std::string* error) {
        if (auto held = cache_->Find(id)) {
            *row = std::move(*held);
            return true;
        }
        auto before = cache_->Before();
        bool ok = Read(Statement::FetchAccount, {id}, row, error);
        if (ok && before) cache_->Offer(id, *row, *before);
        return ok;
    }

    bool Read(Statement statement, const Parameters& parameters, Row* row, std::string* error) {
        auto reader = TakeReader(error);
        if (!reader) return false;
        bool ok = reader->Run(statement, parameters, row, nullptr, error);
        ReturnReader(std::move(reader));
        return ok;
    }

    bool Write(Statement statement, const Parameters& parameters, Row* row, std::string* error) {
        std::promise<std::pair<WriteResult, std::string>> outcome;
        auto done = [&outcome](WriteResult result, std::string failure) {
            outcome.set_value({result, std::move(failure)});
        };
        Enqueue({statement, parameters, done, WriteResult::Failed, {}, row});
        auto [result, failure] = outcome.get_future().get();
        if (result == WriteResult::Failed) *error = failure;
        return result != WriteResult::Failed;
    }

    void Enqueue(PendingWrite write) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(write));
        }
        queued_.notify_one();
    }

    // A code that is not there is told by a read, so that guessing costs no commit; one that is goes to
    // the writer, which finds it again in its own transaction.
    bool Redeem(const Parameters& parameters, Row* row, std::string* error) {
        if (!Read(Statement::FindMoveCode, {parameters[0]}, row, error)) return false;
        if (row->empty()) return true;
        return Write(Statement::RedeemMoveCode, parameters, row, error);
    }

    // The row that PostgreSQL's single statement gives. A good code is taken and its account moved in a
    // savepoint of the batch's transaction, or neither: a failure, or an account that does not move,
    // leaves the code as it was. An expired code moves nothing and goes.
    bool RunRedeem(const Parameters& parameters, Row* row, std::string* error) {
        row->clear();
        if (!writer_->Run(Statement::FindMoveCode, {parameters[0]}, row, nullptr, error)) return false;
        if (row->empty()) return true;
        const std::optional<std::string> id = (*row)[0];
        const std::optional<std::string> issuedTo = (*row)[2];
        (*row)[2] = std::nullopt; // from here: the account again when it moved
        if (std::stoll(*(*row)[1]) <= std::stoll(*parameters[1]))
            return writer_->Run(Statement::TakeMoveCode, {parameters[0], id}, nullptr, nullptr, error);
        if (!writer_->Exec("SAVEPOINT redeem", error)) return false;
        long long taken = 0;
        long long moved = 0;
        bool ok =
            writer_->Run(Statement::TakeMoveCode, {parameters[0], id}, nullptr, &taken, error) &&
            writer_->Run(Statement::MoveAccount, {id, parameters[2], parameters[3], parameters[4], issuedTo},
                         nullptr, &moved, error);
        bool moves = ok && taken == 1 && moved == 1;
        if (moves) ok = writer_->Exec("RELEASE redeem", error);
        if (moves && ok) {
            (*row)[2] = id;
            return true;
        }
        std::string ignored;
        if (writer_->InTransaction()) writer_->Exec("ROLLBACK TO redeem; RELEASE redeem", &ignored);
        return ok;
    }

    void WriteLoop() {
        for (;;) {
            std::vector<PendingWrite> batch;
            {
                std::unique_lock lock(mutex_);
                auto due = [&] { return !queue_.empty() || stopping_; };
                if (writeFailure_.empty()) {
                    queued_.wait(lock, due);
                } else if (!queued_.wait_for(lock, probeInterval, due)) {
                    lock.unlock();
                    Probe();
                    continue;
                }
                if (queue_.empty()) return;
                batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
                queue_.clear();
            }
            CommitBatch(batch);
            if (logPages_ >= writerCheckpointPages) writer_->Checkpoint();
            for (auto& write : batch)
                write.done(write.result, std::move(write.error));
        }
    }

    void CommitBatch(std::vector<PendingWrite>& batch) {
        if (cache_) cache_->StartWriting();
        std::optional<LogHeader> before;
        std::string error;
        if (writer_->Exec("BEGIN IMMEDIATE", &error)) {
            if (cache_) before = cache_->Before();
            error = RunAndCommit(batch);
        }
        for (auto& write : batch) {
            if (!error.empty()) write.result = WriteResult::Failed;
            if (write.result == WriteResult::Failed)
                write.error = "cannot write to " + path_ + ": " + (error.empty() ? write.error : error);
        }
        if (cache_) cache_->Committed(AccountsOf(batch), before);
        auto failed = std::find_if(batch.begin(), batch.end(),
                                   [](const PendingWrite& w) { return w.result == WriteResult::Failed; });
        std::lock_guard lock(mutex_);
        writeFailure_ = failed == batch.end() ? std::string() : failed->error;
    }

    // Runs the batch's statements in the open transaction and commits; the empty text, or why nothing
    // of the batch was kept. A full disk can end the transaction at any statement (SQLite rolls it
    // back itself), and then the statements after it must not run on their own.
    std::string RunAndCommit(std::vector<PendingWrite>& batch) {
        for (auto& write : batch) {
            long long changes = 0;
            bool ok = write.statement == Statement::RedeemMoveCode
                          ? RunRedeem(write.parameters, write.row, &write.error)
                          : writer_->Run(write.statement, write.parameters, nullptr, &changes, &write.error);
            write.result = ResultOf(write.statement, ok, changes);
            if (!writer_->InTransaction()) return write.error;
        }
        std::string error;
        if (writer_->Exec("COMMIT", &error)) return {};
        std::string ignored;
        if (writer_->InTransaction()) writer_->Exec("ROLLBACK", &ignored);
        return error;
    }

    // While commits fail, a write of about an upload's size is tried now and then, so that the store
    // finds out by itself that the disk has room again even when no request writes (a load balancer
    // that saw the health check fail sends none). Its row is gone before the commit; its pages are
    // written all the same.
    void Probe() {
        std::vector<PendingWrite> probe(2);
        probe[0].statement = Statement::PutValue;
        probe[0].parameters = {probeName, std::string(probeBytes, '\0')};
        probe[1].statement = Statement::DeleteValue;
        probe[1].parameters = {probeName};
        CommitBatch(probe);
    }

    static std::vector<const std::string*> AccountsOf(const std::vector<PendingWrite>& batch) {
        std::vector<const std::string*> accounts;
        for (const auto& write : batch) {
            if (ChangesAccount(write.statement)) accounts.push_back(&*write.parameters[0]);
            // A redeem names the account it moved in its row.
            bool redeem = write.statement == Statement::RedeemMoveCode;
            if (redeem && write.row->size() == 3 && (*write.row)[2]) accounts.push_back(&*(*write.row)[2]);
        }
        return accounts;
    }

    static int Committed(void* context, sqlite3*, const char*, int pages) {
        auto* store = static_cast<SqliteStore*>(context);
        store->logPages_ = pages;
        if (pages >= checkpointPages) {
            std::lock_guard lock(store->mutex_);
            store->checkpointWanted_ = true;
            store->checkpointDue_.notify_one();
        }
        return SQLITE_OK;
    }

    void CheckpointLoop() {
        for (;;) {
            {
                std::unique_lock lock(mutex_);
                checkpointDue_.wait(lock, [&] { return checkpointWanted_ || stopping_; });
                if (stopping_) return;
                checkpointWanted_ = false;
            }
            checkpointer_->Checkpoint();
        }
    }

    // Readers are kept in shards chosen by thread, so that threads reading at once seldom meet on a lock.
    struct ReaderShard {
        std::mutex mutex;
        std::vector<std::unique_ptr<Connection>> idle;
    };

    ReaderShard& ShardOfThisThread() {
        return readerShards_[std::hash<std::thread::id>()(std::this_thread::get_id()) % readerShards_.size()];
    }

    std::unique_ptr<Connection> TakeReader(std::string* error) {
        ReaderShard& shard = ShardOfThisThread();
        {
            std::lock_guard lock(shard.mutex);
            if (!shard.idle.empty()) {
                auto reader = std::move(shard.idle.back());
                shard.idle.pop_back();
                return reader;
            }
        }
        return Connection::Open(path_, error);
    }

    void ReturnReader(std::unique_ptr<Connection> reader) {
        ReaderShard& shard = ShardOfThisThread();
        std::lock_guard lock(shard.mutex);
        shard.idle.push_back(std::move(reader));
    }

    std::string path_;
    std::unique_ptr<Connection> writer_;
    std::unique_ptr<Connection> checkpointer_;
    std::optional<RecordCache> cache_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable checkpointDue_;
    std::deque<PendingWrite> queue_;
    bool stopping_ = false;
    bool checkpointWanted_ = false;
    std::string writeFailure_; // why the last commit failed; empty while commits succeed
    std::atomic<int> logPages_{0};
    std::array<ReaderShard, 32> readerShards_;
    std::thread writerThread_;
    std::thread checkpointThread_;
};

// Creates the tables, or adds the columns that a database of an older version lacks; in one write
// transaction, so that two processes opening it at once do not both add them.
bool PrepareSchema(Connection& writer, std::string* error) {
    if (!writer.Exec("BEGIN IMMEDIATE", error)) return false;
    bool ok = writer.Exec(schemaSql, error);
    for (const AddedColumn& added : addedColumns) {
        auto columns = ok ? writer.ColumnsOf(added.table, error) : std::nullopt;
        ok = ok && columns;
        if (!ok || std::find(columns->begin(), columns->end(), added.name) != columns->end()) continue;
        std::string sql =
            std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.name + " " + added.type;
        ok = writer.Exec(sql.c_str(), error);
    }
    std::string ignored;
    if (ok) return writer.Exec("COMMIT", error);
    writer.Exec("ROLLBACK", &ignored);
    return false;
}

// SQLite makes a new database world-readable; its log and shared memory files take the database's
// mode. A file made here first, for its owner alone, keeps all three private.
bool CreatePrivately(const std::string& path, std::string* error) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        close(fd);
        return true;
    }
    if (errno == EEXIST) return true;
    *error = "cannot create SQLite database " + path + ": " + std::strerror(errno);
    return false;
}

} // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path, size_t cacheBytes, std::string* error) {
    // SQLite's allocation statistics take one lock for the whole process on every allocation; nothing
    // here reads them. Only possible before SQLite's first use, and harmless when too late.
    static const int noStatistics = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    (void)noStatistics;
    if (!CreatePrivately(path, error)) return nullptr;
    auto writer = Connection::Open(path, error);
    if (!writer) return nullptr;
    // The log file is cut back to this size whenever it starts over.
    if (!writer->Exec("PRAGMA journal_mode=WAL", error) ||
        !writer->Exec("PRAGMA journal_size_limit=16777216", error) || !PrepareSchema(*writer, error)) {
        *error = "cannot prepare SQLite database " + path + ": " + *error;
        return nullptr;
    }
    auto checkpointer = Connection::Open(path, error);
    if (!checkpointer) return nullptr;
    return std::make_unique<SqliteStore>(path, std::move(writer), std::move(checkpointer), cacheBytes);
}

} // namespace knifecase::server
