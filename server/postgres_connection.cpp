// A PostgreSQL connection under deadlines: connecting, and statements run to their end.
#include "server/postgres_connection.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <utility>

namespace knifecase::server::postgres {
namespace {

// The name the server's connections carry in pg_stat_activity.
constexpr const char* applicationName = "knifecase-server";

// Set by Connect in place of libpq's default processor, which prints each notice to stderr.
void IgnoreNotice(void*, const char*) {}

// The server blocks its stop signals while it starts and waits for them later; one that arrives while
// a connection is being made ends the wait, so that a database that never answers cannot keep the
// server from stopping.
bool StopRequested() {
    // sigpending only looks: the signal stays pending for whoever waits for it later.
    sigset_t pending;
    return sigpending(&pending) == 0 &&
           (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1);
}

enum class Wait { Ready, TimedOut, Stopped };

// Waits until the socket has one of `events` or the deadline passes; in short steps when `stoppable`.
Wait WaitFor(int socket, short events, Clock::time_point deadline, bool stoppable) {
    for (;;) {
        // Whole milliseconds, rounded down: with less than one left, the wait counts as timed out.
        auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return Wait::TimedOut;
        if (stoppable && StopRequested()) return Wait::Stopped;
        pollfd fd{socket, events, 0};
        // A blocked signal does not interrupt poll, so a stoppable wait wakes at least every 100
        // ms to look for one.
        int ready = poll(&fd, 1, static_cast<int>(stoppable ? std::min<long long>(left, 100) : left));
        // A poll error other than EINTR also counts as ready: the libpq call that follows meets
        // the fault itself and reports it. A timeout or EINTR goes round again, against the same
        // deadline.
        if (ready > 0 || (ready < 0 && errno != EINTR)) return Wait::Ready;
    }
}

void ReadRow(PGresult* result, Row* row, long long* changes) {
    if (row && PQntuples(result) > 0) {
        // Cleared only when the result has a row, so a later result without rows leaves an earlier
        // one's row in place.
        row->clear();
        for (int column = 0; column < PQnfields(result); ++column) {
            // PQgetvalue gives an empty string for a null too, so only this check keeps the two
            // apart. The explicit length keeps bytes after a zero byte.
            if (PQgetisnull(result, 0, column))
                row->emplace_back(std::nullopt);
            else
                row->emplace_back(
                    std::string(PQgetvalue(result, 0, column), size_t(PQgetlength(result, 0, column))));
        }
    }
    // PQcmdTuples is an empty string for a command that counts no rows, which atoll turns into 0.
    if (changes) *changes = std::atoll(PQcmdTuples(result));
}

} // namespace

Deadlines PoolDeadlines(const PostgresTimeouts& timeouts) {
    auto statement = milliseconds(std::chrono::seconds(timeouts.statementSeconds));
    // The extra second lets PostgreSQL's own statement timeout answer first: that is an ordinary
    // error and the connection stays usable, whereas passing the answer deadline gives it up.
    return {std::chrono::seconds(timeouts.connectSeconds), statement, statement + std::chrono::seconds(1)};
}

std::string Seconds(milliseconds duration) {
    // Cut to tenths, not rounded: 800 ms is 8 tenths, "0.8 s"; 2000 ms is 20, "2 s"; 1250 ms is
    // 12, "1.2 s".
    auto tenths = duration.count() / 100;
    return std::to_string(tenths / 10) + (tenths % 10 ? "." + std::to_string(tenths % 10) : "") + " s";
}

std::string StatementName(Statement statement) {
    return "knifecase_" + std::to_string(Index(statement));
}

std::string ConnectionError(PGconn* conn) {
    std::string error = conn ? PQerrorMessage(conn) : "out of memory";
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    return error;
}

std::string ResultError(PGresult* result, PGconn* conn) {
    auto status = PQresultStatus(result);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return "";
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    if (primary) return primary;
    std::string error = ConnectionError(conn);
    return error.empty() ? PQresStatus(status) : error;
}

BoundParameters::BoundParameters(Statement statement, const Parameters& parameters) {
    for (size_t i = 0; i < parameters.size(); ++i) {
        const auto& value = parameters[i];
        // Points into the caller's strings, so `parameters` must outlive the send.
        values.push_back(value ? value->c_str() : nullptr);
        lengths.push_back(value ? static_cast<int>(value->size()) : 0);
        // Only the second parameter of a binary statement goes as bytes; libpq ignores the lengths
        // of text and null values.
        formats.push_back(IsBinary(statement) && i == 1 ? 1 : 0);
    }
    resultFormat = IsBinary(statement) ? 1 : 0;
}

std::unique_ptr<Connection> Connection::Open(const std::string& url, const Deadlines& deadlines,
                                             std::string* error) {
    // The address may name its own application; the encoding is the server's.
    const char* keys[] = {"application_name", "dbname", "client_encoding", nullptr};
    // A later keyword overrides an earlier one once libpq has expanded the address given as
    // dbname, so the order decides: application_name before it is a default, client_encoding after
    // it wins.
    const char* values[] = {applicationName, url.c_str(), "UTF8", nullptr};
    auto connection =
        std::unique_ptr<Connection>(new Connection(PQconnectStartParams(keys, values, 1), deadlines));
    if (!connection->Connect(error) || !connection->Configure(error)) {
        *error = "cannot connect to PostgreSQL: " + *error;
        return nullptr;
    }
    return connection;
}

Connection::~Connection() {
    if (conn_) PQfinish(conn_);
}

PGconn* Connection::Release() {
    // The null left behind keeps the destructor from finishing a connection that now belongs to
    // the caller.
    return std::exchange(conn_, nullptr);
}

bool Connection::Exec(const char* sql, std::string* error) {
    if (!PQsendQuery(conn_, sql)) return Failed(error);
    return Finish(nullptr, nullptr, error);
}

bool Connection::Prepare(std::string* error) {
    for (int index = 0; index < statementCount; ++index) {
        auto statement = static_cast<Statement>(index);
        // No parameter types are given, so PostgreSQL infers them. Each statement is answered
        // before the next is sent, and the first failure ends the loop.
        if (!PQsendPrepare(conn_, StatementName(statement).c_str(), Sql(statement), 0, nullptr))
            return Failed(error);
        if (!Finish(nullptr, nullptr, error)) return false;
    }
    return true;
}

bool Connection::Run(Statement statement, const Parameters& parameters, Row* row, long long* changes,
                     std::string* error) {
    BoundParameters bound(statement, parameters);
    if (!PQsendQueryPrepared(conn_, StatementName(statement).c_str(), static_cast<int>(bound.values.size()),
                             bound.values.data(), bound.lengths.data(), bound.formats.data(),
                             bound.resultFormat))
        return Failed(error);
    return Finish(row, changes, error);
}

bool Connection::RunText(const std::string& sql, const Parameters& parameters,
                         std::vector<std::string>* column, std::string* error) {
    // The statement named here affects only the formats, which are not passed on: everything goes
    // and comes back as text.
    BoundParameters bound(Statement::UploadRecord, parameters);
    if (!PQsendQueryParams(conn_, sql.c_str(), static_cast<int>(bound.values.size()), nullptr,
                           bound.values.data(), bound.lengths.data(), nullptr, 0))
        return Failed(error);
    return Finish(nullptr, nullptr, error, column);
}

bool Connection::Connect(std::string* error) {
    if (!conn_ || PQstatus(conn_) == CONNECTION_BAD) return Failed(error);
    auto deadline = Clock::now() + deadlines_.connect;
    // libpq asks that a connection just started be treated as if its last poll had asked to write.
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    while (state != PGRES_POLLING_OK) {
        if (state == PGRES_POLLING_FAILED) return Failed(error);
        short events = state == PGRES_POLLING_WRITING ? POLLOUT : POLLIN;
        // The socket is asked for each time, as libpq may open another while connecting.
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
    // From here a send may leave data in libpq's buffer instead of blocking, which is why Finish
    // begins with Flush.
    return PQsetnonblocking(conn_, 1) == 0 || Failed(error);
}

// The statement timeout, and (PostgreSQL 14 and later) a backend that notices soon when the
// server has given up its connection, rather than finishing a long statement for nobody.
bool Connection::Configure(std::string* error) {
    // A bare number is milliseconds to PostgreSQL.
    std::string timeout = "SET statement_timeout = " + std::to_string(deadlines_.statement.count());
    if (!Exec(timeout.c_str(), error)) return false;
    std::string ignored;
    // A server that does not know the setting refuses it and the connection stays good; only a
    // broken connection fails here.
    return Exec("SET client_connection_check_interval = 1000", &ignored) || !Broken() || Failed(error);
}

// Waits for every result of what was sent; true when none failed. `row`, when given, receives the
// first row of the last result, if any, and `changes` the rows it changed.
bool Connection::Finish(Row* row, long long* changes, std::string* error, std::vector<std::string>* column) {
    // One deadline covers sending and all the results, not each wait.
    auto deadline = Clock::now() + deadlines_.answer;
    if (!Flush(deadline, error)) return false;
    bool ok = true;
    for (;;) {
        // PQgetResult would block, past the deadline, while libpq is still busy.
        while (PQisBusy(conn_)) {
            if (!Await(POLLIN, deadline, error)) return false;
            if (!PQconsumeInput(conn_)) return Failed(error);
        }
        PGresult* result = PQgetResult(conn_);
        // Results are read until null even after an error, as libpq takes no new command before
        // that. The first error is the one kept.
        if (!result) return ok;
        if (ok) {
            std::string failure = ResultError(result, conn_);
            if (!failure.empty()) {
                *error = std::move(failure);
                ok = false;
            }
        }
        if (ok) ReadRow(result, row, changes);
        for (int at = 0; ok && column && at < PQntuples(result); ++at)
            column->emplace_back(PQgetvalue(result, at, 0), size_t(PQgetlength(result, at, 0)));
        PQclear(result);
    }
}

bool Connection::Flush(Clock::time_point deadline, std::string* error) {
    for (;;) {
        int left = PQflush(conn_);
        if (left == 0) return true;
        if (left < 0) return Failed(error);
        // Input is awaited and read too: a server blocked on sending its own output may stop
        // reading ours, and neither side would move on.
        if (!Await(POLLOUT | POLLIN, deadline, error)) return false;
        if (!PQconsumeInput(conn_)) return Failed(error);
    }
}

bool Connection::Await(short events, Clock::time_point deadline, std::string* error) {
    if (WaitFor(PQsocket(conn_), events, deadline, false) == Wait::Ready) return true;
    // Makes Broken() true but Dropped() false, since the database may still be at work on the
    // statement.
    timedOut_ = true;
    *error = "PostgreSQL gave no answer within " + Seconds(deadlines_.answer);
    return false;
}

// Returns false in every case, so that callers can fail in one return statement.
bool Connection::Failed(std::string* error) const {
    *error = ConnectionError(conn_);
    return false;
}

} // namespace knifecase::server::postgres
