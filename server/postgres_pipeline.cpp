// The event loops' PostgreSQL connections in pipeline mode, and the uploads each loop writes together.
#include "server/postgres_pipeline.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <cstdlib>
#include <sys/ioctl.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace knifecase::server::postgres {
namespace {

namespace asio = boost::asio;

constexpr auto sweepEvery = std::chrono::milliseconds(100);
// Most statements and uploads waiting on one loop for a connection; beyond, they fail at once.
constexpr size_t maxWaiting = 16384;
// Most accounts fetched by one statement.
constexpr size_t maxFetched = 64;
// How long after a round of reads is answered the next waits for as many fetches as that one carried.
constexpr auto gatherFetchesFor = std::chrono::microseconds(40);

// The statement of a batch: uploads written together, or accounts fetched together.
std::string BatchName(Statement statement, size_t rows) {
    return (statement == Statement::FetchAccount ? "knifecase_fetch_" : "knifecase_batch_") +
           std::to_string(rows);
}

// The account fetch for `ids` accounts at once, each row led by its account's id.
std::string BatchFetchSql(size_t ids) {
    std::string single = Sql(Statement::FetchAccount);
    std::string sql = "SELECT id, " + single.substr(7, single.find(" = $1") - 7) + " IN (";
    for (size_t at = 1; at <= ids; ++at)
        sql += (at > 1 ? ", $" : "$") + std::to_string(at);
    return sql + ")";
}

std::string BatchSql(Statement statement, size_t rows) {
    return statement == Statement::FetchAccount ? BatchFetchSql(rows) : BatchUploadSql(rows);
}

// Errors that end the connection rather than the statement: the database shuts down, crashed, or
// the connection failed.
bool EndsConnection(PGresult* result) {
    const char* state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
    std::string_view code = state ? state : "";
    return code.starts_with("57P") || code.starts_with("08");
}

} // namespace

struct LoopDatabase::Request {
    Statement statement;
    size_t rows; // a batch of uploads or fetches: its rows; 0: the prepared statement itself
    Parameters parameters;
    OutcomeDone done;
    Clock::time_point queued;
    int attempts; // left
    Outcome outcome = {};

    bool Writes() const { return !IsRead(statement); }
    bool JoinsFetches() const { return statement == Statement::FetchAccount && !rows; }
};

struct LoopDatabase::Item {
    enum class Kind { Statement, Prepare, Sync } kind;
    std::unique_ptr<Request> request;                 // Statement
    std::vector<std::unique_ptr<Request>> committing; // Sync: the writes it commits
    Clock::time_point sent;
    bool reads = false; // Sync: it ends reads
};

struct LoopDatabase::Link {
    Link(asio::io_context& context, PgConn connection)
        : conn(std::move(connection)), socket(context, dup(PQsocket(conn.get()))), opened(Clock::now()) {}

    PgConn conn;
    // A descriptor of its own for the same socket, so that the loop and libpq each close theirs.
    asio::posix::stream_descriptor socket;
    Clock::time_point opened;
    std::deque<Item> inflight;
    std::unordered_set<std::string> prepared; // the batches' statements
    bool segmentOpen = false;                 // reads sent since the last sync
    int readSegments = 0;                     // syncs after reads not yet answered
    bool awaitingRoom = false;
    bool closed = false;
};

struct LoopDatabase::Round {
    std::vector<QueuedUpload> uploads;
    UploadPlan plan;
    int pending = 0;
};

LoopDatabase::LoopDatabase(asio::io_context& context, std::string url, Deadlines deadlines, int connections)
    : context_(context), url_(std::move(url)), deadlines_(deadlines),
      wanted_(static_cast<size_t>(std::max(connections, 1))), sweeper_(context), gatherer_(context) {}

LoopDatabase::~LoopDatabase() {
    StopConnecting();
}

void LoopDatabase::Start() {
    connector_ = std::thread([this] { ConnectLoop(); });
    TopUp();
    ScheduleSweep();
}

void LoopDatabase::StopConnecting() {
    {
        std::lock_guard lock(connectMutex_);
        stopping_ = true;
    }
    connectAsked_.notify_all();
    if (connector_.joinable()) connector_.join();
}

// ---- Statements ----

void LoopDatabase::Run(Statement statement, Parameters parameters, OutcomeDone done) {
    int attempts = statement == Statement::UndoRecord ? 1 : 2;
    Submit(std::unique_ptr<Request>(
        new Request{statement, 0, std::move(parameters), std::move(done), Clock::now(), attempts}));
}

void LoopDatabase::Submit(std::unique_ptr<Request> request) {
    if (waiting_.size() >= maxWaiting) {
        Outcome outcome;
        outcome.error = "too many statements are waiting for PostgreSQL";
        return request->done(std::move(outcome));
    }
    waiting_.push_back(std::move(request));
    ScheduleSend();
}

// What arrives in one turn of the loop goes out together.
void LoopDatabase::ScheduleSend() {
    if (sendScheduled_) return;
    sendScheduled_ = true;
    asio::post(context_, [self = shared_from_this()] {
        self->sendScheduled_ = false;
        self->SendWaiting();
    });
}

// Reads wait while the loop's reads before them are in flight, and go together once those are
// answered: one round trip carries many when many come, and the database is woken once for them.
// Writes go at once.
void LoopDatabase::SendWaiting() {
    if (waiting_.empty()) return;
    if (links_.size() + opening_ < wanted_) TopUp();
    std::shared_ptr<Link> reads = FreeForReads();
    if (reads && GatherFetches()) reads = nullptr;
    std::vector<std::shared_ptr<Link>> touched;
    std::deque<std::unique_ptr<Request>> held;
    std::vector<std::unique_ptr<Request>> fetches;
    while (!waiting_.empty() && !links_.empty()) {
        auto request = std::move(waiting_.front());
        waiting_.pop_front();
        if (!request->Writes() && (!reads || reads->closed)) {
            held.push_back(std::move(request));
            continue;
        }
        if (request->JoinsFetches()) {
            fetches.push_back(std::move(request));
            continue;
        }
        std::shared_ptr<Link> link = request->Writes() ? LeastBusy() : reads;
        if (std::find(touched.begin(), touched.end(), link) == touched.end()) touched.push_back(link);
        if (!Send(*link, std::move(request))) Close(*link, ConnectionError(link->conn.get()), true);
    }
    if (!fetches.empty()) lastFetches_ = fetches.size();
    for (size_t from = 0; from < fetches.size(); from += maxFetched) {
        auto begin = fetches.begin() + static_cast<std::ptrdiff_t>(from);
        auto end = fetches.begin() + static_cast<std::ptrdiff_t>(std::min(from + maxFetched, fetches.size()));
        std::vector<std::unique_ptr<Request>> together(std::make_move_iterator(begin),
                                                       std::make_move_iterator(end));
        if (reads->closed) {
            for (auto& fetch : together)
                held.push_back(std::move(fetch));
            continue;
        }
        if (std::find(touched.begin(), touched.end(), reads) == touched.end()) touched.push_back(reads);
        if (!Send(*reads, FetchTogether(std::move(together))))
            Close(*reads, ConnectionError(reads->conn.get()), true);
    }
    while (!held.empty()) {
        waiting_.push_front(std::move(held.back()));
        held.pop_back();
    }
    for (const auto& link : touched) {
        if (link->closed) continue;
        if (link->segmentOpen && !Sync(*link)) {
            Close(*link, ConnectionError(link->conn.get()), true);
            continue;
        }
        Flush(link);
    }
}

// Accounts fetched in the same turn of the loop are one statement: PostgreSQL reads many rows in one far
// faster than as many statements. No identifier can fail a read of its own, so a failure is theirs all.
std::unique_ptr<LoopDatabase::Request>
LoopDatabase::FetchTogether(std::vector<std::unique_ptr<Request>> fetches) {
    if (fetches.size() == 1) return std::move(fetches.front());
    Parameters ids;
    std::unordered_set<std::string> seen;
    for (const auto& fetch : fetches) {
        if (seen.insert(fetch->parameters.front().value_or("")).second)
            ids.push_back(fetch->parameters.front());
    }
    size_t count = ids.size();
    // Shared, as a callback must be copyable.
    auto members = std::make_shared<std::vector<std::unique_ptr<Request>>>(std::move(fetches));
    auto done = [this, members](Outcome outcome) {
        std::unordered_map<std::string, const Row*> found;
        for (const Row& row : outcome.rows)
            found.emplace(row.front().value_or(""), &row);
        for (auto& fetch : *members) {
            fetch->outcome = {outcome.ok, {}, 0, outcome.error, outcome.connectionLost};
            auto row = found.find(fetch->parameters.front().value_or(""));
            if (outcome.ok && row != found.end())
                fetch->outcome.rows.emplace_back(row->second->begin() + 1, row->second->end());
            Finish(std::move(fetch), false);
        }
    };
    return std::unique_ptr<Request>(
        new Request{Statement::FetchAccount, count, std::move(ids), std::move(done), Clock::now(), 2});
}

// The clients a round answered mostly ask again within moments: waiting for them a little, the next
// round carries them all and wakes the database once rather than twice. True while fetches wait so.
bool LoopDatabase::GatherFetches() {
    auto fetches = std::count_if(waiting_.begin(), waiting_.end(),
                                 [](const auto& request) { return request->JoinsFetches(); });
    auto until = readsAnswered_ + gatherFetchesFor;
    if (fetches == 0 || static_cast<size_t>(fetches) >= lastFetches_ || Clock::now() >= until) return false;
    if (gathering_) return true;
    gathering_ = true;
    gatherer_.expires_at(until);
    gatherer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
        self->gathering_ = false;
        if (!ec) self->SendWaiting();
    });
    return true;
}

std::shared_ptr<LoopDatabase::Link> LoopDatabase::LeastBusy() const {
    std::shared_ptr<Link> least = links_.front();
    for (const auto& link : links_) {
        if (link->inflight.size() < least->inflight.size()) least = link;
    }
    return least;
}

std::shared_ptr<LoopDatabase::Link> LoopDatabase::FreeForReads() const {
    std::shared_ptr<Link> free;
    for (const auto& link : links_) {
        if (link->readSegments > 0) return nullptr;
        if (!free || link->inflight.size() < free->inflight.size()) free = link;
    }
    return free;
}

// A write goes in a transaction of its own: a failed read cannot undo it, nor it the reads.
bool LoopDatabase::Send(Link& link, std::unique_ptr<Request> request) {
    PGconn* conn = link.conn.get();
    if (request->Writes() && link.segmentOpen && !Sync(link)) {
        waiting_.push_front(std::move(request));
        return false;
    }
    std::string name =
        request->rows ? BatchName(request->statement, request->rows) : StatementName(request->statement);
    if (request->rows && !link.prepared.contains(name)) {
        if (!PQsendPrepare(conn, name.c_str(), BatchSql(request->statement, request->rows).c_str(), 0,
                           nullptr)) {
            waiting_.push_front(std::move(request));
            return false;
        }
        link.prepared.insert(name);
        link.inflight.push_back({Item::Kind::Prepare, nullptr, {}, Clock::now()});
    }
    BoundParameters bound(request->statement, request->parameters);
    if (!PQsendQueryPrepared(conn, name.c_str(), static_cast<int>(bound.values.size()), bound.values.data(),
                             bound.lengths.data(), bound.formats.data(), bound.resultFormat)) {
        waiting_.push_front(std::move(request));
        return false;
    }
    bool writes = request->Writes();
    link.inflight.push_back({Item::Kind::Statement, std::move(request), {}, Clock::now()});
    if (writes) return Sync(link);
    link.segmentOpen = true;
    return true;
}

bool LoopDatabase::Sync(Link& link) {
    bool reads = std::exchange(link.segmentOpen, false);
    if (!PQpipelineSync(link.conn.get())) return false;
    link.inflight.push_back({Item::Kind::Sync, nullptr, {}, Clock::now(), reads});
    link.readSegments += reads ? 1 : 0;
    return true;
}

// What libpq could not send at once goes when the socket has room.
void LoopDatabase::Flush(const std::shared_ptr<Link>& link) {
    int left = PQflush(link->conn.get());
    if (left < 0) return Close(*link, ConnectionError(link->conn.get()), true);
    if (left == 0 || link->awaitingRoom) return;
    link->awaitingRoom = true;
    link->socket.async_wait(asio::posix::descriptor_base::wait_write,
                            [self = shared_from_this(), link](const boost::system::error_code& ec) {
                                link->awaitingRoom = false;
                                if (!link->closed && !ec) self->Flush(link);
                            });
}

// ---- Answers ----

// Every connection waits for input all the time, so that one the database drops while idle is seen
// at once and never used again.
void LoopDatabase::AwaitAnswers(const std::shared_ptr<Link>& link) {
    link->socket.async_wait(asio::posix::descriptor_base::wait_read,
                            [self = shared_from_this(), link](const boost::system::error_code& ec) {
                                if (link->closed) return;
                                if (ec) return self->Close(*link, ec.message(), true);
                                self->ReadAnswers(link);
                            });
}

void LoopDatabase::ReadAnswers(const std::shared_ptr<Link>& link) {
    PGconn* conn = link->conn.get();
    if (!PQconsumeInput(conn)) return Close(*link, ConnectionError(conn), true);
    while (!link->inflight.empty() && !PQisBusy(conn)) {
        PGresult* result = PQgetResult(conn);
        Item& item = link->inflight.front();
        if (item.kind == Item::Kind::Sync) {
            if (!result) return Close(*link, "PostgreSQL's answers came out of order", true);
            if (PQresultStatus(result) != PGRES_PIPELINE_SYNC) {
                // The transaction failed as it committed.
                std::string error = ResultError(result, conn);
                for (auto& request : item.committing)
                    request->outcome = {false, {}, 0, error, false};
                PQclear(result);
                continue;
            }
            PQclear(result);
            auto committing = std::move(item.committing);
            if (item.reads) readsAnswered_ = Clock::now();
            if (item.reads && --link->readSegments == 0 && !waiting_.empty()) ScheduleSend();
            link->inflight.pop_front();
            for (auto& request : committing) {
                bool lost = request->outcome.connectionLost;
                Finish(std::move(request), lost);
            }
        } else if (result) {
            if (item.request) Record(*item.request, result, conn);
            PQclear(result);
        } else {
            auto request = std::move(item.request);
            link->inflight.pop_front();
            if (!request) continue;
            bool lost = request->outcome.connectionLost;
            if (!request->Writes()) {
                Finish(std::move(request), lost);
            } else if (!link->inflight.empty() && link->inflight.front().kind == Item::Kind::Sync) {
                link->inflight.front().committing.push_back(std::move(request));
            } else {
                link->inflight.push_front({Item::Kind::Statement, std::move(request), {}, Clock::now()});
                return Close(*link, "PostgreSQL's answers came out of order", true);
            }
        }
    }
    if (PQstatus(conn) != CONNECTION_OK) return Close(*link, ConnectionError(conn), true);
    // libpq reads what one call takes; the rest must be read before waiting, as the loop is told only
    // of new input.
    int unread = 0;
    if (ioctl(PQsocket(conn), FIONREAD, &unread) == 0 && unread > 0) return ReadAnswers(link);
    AwaitAnswers(link);
}

void LoopDatabase::Record(Request& request, PGresult* result, PGconn* conn) {
    Outcome& outcome = request.outcome;
    auto status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK) {
        outcome.ok = true;
        outcome.changes = std::atoll(PQcmdTuples(result));
        int columns = PQnfields(result);
        for (int at = 0; at < PQntuples(result); ++at) {
            Row& row = outcome.rows.emplace_back();
            for (int column = 0; column < columns; ++column) {
                if (PQgetisnull(result, at, column))
                    row.emplace_back(std::nullopt);
                else
                    row.emplace_back(
                        std::string(PQgetvalue(result, at, column), size_t(PQgetlength(result, at, column))));
            }
        }
        return;
    }
    outcome.ok = false;
    if (status == PGRES_PIPELINE_ABORTED) {
        outcome.error = "the statement sent before it failed";
        outcome.connectionLost = true;
        return;
    }
    outcome.error = ResultError(result, conn);
    outcome.connectionLost = EndsConnection(result);
}

// A statement that failed for its connection's sake is sent again, once, unless running it twice
// could differ from running it once.
void LoopDatabase::Finish(std::unique_ptr<Request> request, bool mayRetry) {
    if (!request->outcome.ok && mayRetry && request->attempts > 1) {
        --request->attempts;
        request->outcome = {};
        waiting_.push_front(std::move(request));
        return ScheduleSend();
    }
    auto done = std::move(request->done);
    done(std::move(request->outcome));
}

// A connection the database dropped takes the idle ones opened before it along: a restart drops
// them all.
void LoopDatabase::Close(Link& link, const std::string& error, bool dropped) {
    if (link.closed) return;
    link.closed = true;
    std::shared_ptr<Link> keep;
    for (auto at = links_.begin(); at != links_.end(); ++at) {
        if (at->get() != &link) continue;
        keep = *at;
        links_.erase(at);
        break;
    }
    boost::system::error_code ignored;
    link.socket.close(ignored);
    link.conn.reset();
    std::vector<std::unique_ptr<Request>> requests;
    for (auto& item : link.inflight) {
        if (item.request) requests.push_back(std::move(item.request));
        for (auto& request : item.committing)
            requests.push_back(std::move(request));
    }
    link.inflight.clear();
    // Those sent again keep their order at the head of the queue.
    for (auto at = requests.rbegin(); at != requests.rend(); ++at) {
        (*at)->outcome = {false, {}, 0, error, true};
        Finish(std::move(*at), dropped);
    }
    if (dropped) {
        auto others = links_;
        for (const auto& other : others) {
            if (other->inflight.empty() && other->opened <= link.opened) Close(*other, error, false);
        }
    }
    if (!waiting_.empty()) ScheduleSend();
}

// ---- Connections ----

// Connections are made on a thread of their own, within the connect timeout, and handed to the loop.
void LoopDatabase::TopUp() {
    size_t more = wanted_ - std::min(wanted_, links_.size() + opening_);
    if (more == 0) return;
    opening_ += more;
    {
        std::lock_guard lock(connectMutex_);
        connectsAsked_ += more;
    }
    connectAsked_.notify_one();
}

void LoopDatabase::ConnectLoop() {
    std::unique_lock lock(connectMutex_);
    for (;;) {
        connectAsked_.wait(lock, [&] { return stopping_ || connectsAsked_ > 0; });
        if (stopping_) return;
        --connectsAsked_;
        lock.unlock();
        std::string error;
        auto connection = Connection::Open(url_, deadlines_, &error);
        if (connection && !connection->Prepare(&error)) connection.reset();
        PgConn conn(connection ? connection->Release() : nullptr, &PQfinish);
        asio::post(context_, [weak = weak_from_this(), conn = std::move(conn), error]() mutable {
            if (auto self = weak.lock()) self->Connected(std::move(conn), error);
        });
        lock.lock();
    }
}

// When no connection can be made, what waits for one fails at once rather than at its deadline.
void LoopDatabase::Connected(PgConn conn, const std::string& error) {
    --opening_;
    if (conn && PQenterPipelineMode(conn.get())) {
        auto link = std::make_shared<Link>(context_, std::move(conn));
        links_.push_back(link);
        AwaitAnswers(link);
        return SendWaiting();
    }
    if (!links_.empty() || opening_ > 0) return;
    auto waiting = std::move(waiting_);
    waiting_.clear();
    std::string failure = conn ? ConnectionError(conn.get()) : error;
    for (auto& request : waiting) {
        request->outcome = {false, {}, 0, failure, true};
        Finish(std::move(request), false);
    }
}

// ---- Deadlines ----

void LoopDatabase::ScheduleSweep() {
    sweeper_.expires_after(sweepEvery);
    sweeper_.async_wait([weak = weak_from_this()](const boost::system::error_code& ec) {
        auto self = weak.lock();
        if (ec || !self) return;
        self->Sweep();
        self->ScheduleSweep();
    });
}

// A connection whose oldest statement has had no answer past its deadline is given up; a statement
// that waited for a connection as long is answered failed.
void LoopDatabase::Sweep() {
    auto now = Clock::now();
    auto links = links_;
    for (const auto& link : links) {
        if (!link->inflight.empty() && link->inflight.front().sent + deadlines_.answer < now)
            Close(*link, "PostgreSQL gave no answer within " + Seconds(deadlines_.answer), false);
    }
    std::vector<std::unique_ptr<Request>> late;
    for (auto at = waiting_.begin(); at != waiting_.end();) {
        if ((*at)->queued + deadlines_.statement < now) {
            late.push_back(std::move(*at));
            at = waiting_.erase(at);
        } else {
            ++at;
        }
    }
    for (auto& request : late) {
        request->outcome = {false,
                            {},
                            0,
                            "no PostgreSQL connection became free within " + Seconds(deadlines_.statement),
                            true};
        Finish(std::move(request), false);
    }
}

// ---- Uploads written together ----

void LoopDatabase::Upload(Parameters parameters, WriteDone done) {
    if (gathered_.size() >= maxWaiting)
        return done(WriteResult::Failed, "too many uploads are waiting for PostgreSQL");
    gathered_.push_back({std::move(parameters), std::move(done), Clock::now()});
    ScheduleRound();
}

// Uploads that arrive in the same turn of the loop, or while a round is being written, join the next.
void LoopDatabase::ScheduleRound() {
    if (roundInFlight_ || roundScheduled_) return;
    roundScheduled_ = true;
    asio::post(context_, [self = shared_from_this()] {
        self->roundScheduled_ = false;
        self->StartRound();
    });
}

void LoopDatabase::StartRound() {
    if (roundInFlight_ || gathered_.empty()) return;
    roundInFlight_ = true;
    auto round = std::make_shared<Round>();
    round->uploads = std::move(gathered_);
    gathered_.clear();
    round->plan =
        PlanUploads(round->uploads, Clock::now() - deadlines_.statement,
                    "the upload waited for PostgreSQL longer than " + Seconds(deadlines_.statement));
    const auto& latest = round->plan.latest;
    ++round->pending;
    for (size_t from = 0; from < latest.size(); from += maxBatch) {
        auto end = latest.begin() + static_cast<std::ptrdiff_t>(std::min(from + maxBatch, latest.size()));
        WriteRows(round, std::vector<size_t>(latest.begin() + static_cast<std::ptrdiff_t>(from), end));
    }
    RowsDone(round);
}

// When a batch fails for a row's sake, each of its rows is written alone, so that one bad row cannot
// fail the others.
void LoopDatabase::WriteRows(const std::shared_ptr<Round>& round, std::vector<size_t> rows) {
    ++round->pending;
    size_t count = rows.size();
    Parameters parameters = BatchParameters(round->uploads, rows);
    auto done = [this, round, rows = std::move(rows)](Outcome outcome) {
        auto& uploads = round->uploads;
        if (outcome.ok && rows.size() == 1) {
            uploads[rows[0]].result = ResultOf(Statement::UploadRecord, true, outcome.changes);
        } else if (outcome.ok) {
            std::vector<std::string> changed;
            for (const Row& row : outcome.rows)
                changed.push_back(row.at(0).value_or(""));
            MarkWritten(uploads, rows, changed);
        } else if (rows.size() > 1 && !outcome.connectionLost) {
            for (size_t at : rows)
                WriteRows(round, {at});
        } else {
            for (size_t at : rows)
                uploads[at].error = outcome.error;
        }
        RowsDone(round);
    };
    Submit(std::unique_ptr<Request>(new Request{Statement::UploadRecord, count > 1 ? count : 0,
                                                std::move(parameters), std::move(done), Clock::now(), 2}));
}

void LoopDatabase::RowsDone(const std::shared_ptr<Round>& round) {
    if (--round->pending > 0) return;
    AnswerOlder(round->uploads, round->plan);
    for (auto& upload : round->uploads)
        upload.done(upload.result, std::move(upload.error));
    roundInFlight_ = false;
    StartRound();
}

} // namespace knifecase::server::postgres
