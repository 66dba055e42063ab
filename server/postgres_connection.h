// One PostgreSQL connection made and used under deadlines, for the callers that wait for their answer;
// what the event loops' own connections share with it.
#pragma once

#include <chrono>
#include <libpq-fe.h>
#include <memory>
#include <string>
#include <vector>

#include "server/sql_store.h"

namespace knifecase::server::postgres {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one connection may take over each step.
struct Deadlines {
    milliseconds connect;
    milliseconds statement; // PostgreSQL's statement_timeout
    milliseconds answer;    // the server's own, past which the connection is given up
};

Deadlines PoolDeadlines(const PostgresTimeouts& timeouts);

// The health check must answer within two seconds, connecting included.
inline constexpr Deadlines healthDeadlines{milliseconds(800), milliseconds(800), milliseconds(1000)};

// "2 s", "0.8 s".
std::string Seconds(milliseconds duration);

// The name a statement is prepared under on every connection.
std::string StatementName(Statement statement);

// Only the primary message is kept: the detail lines may quote the values of a row. Empty when the
// result is a success.
std::string ResultError(PGresult* result, PGconn* conn);
// The connection's own error message, without its closing line breaks.
std::string ConnectionError(PGconn* conn);

// A statement's parameters as libpq takes them; the operators' values are bytes.
struct BoundParameters {
    BoundParameters(Statement statement, const Parameters& parameters);
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    int resultFormat = 0;
};

class Connection {
public:
    // Connects within the deadline and sets the statement timeout.
    static std::unique_ptr<Connection> Open(const std::string& url, const Deadlines& deadlines,
                                            std::string* error);
    ~Connection();

    bool Exec(const char* sql, std::string* error);
    bool Prepare(std::string* error);
    bool Run(Statement statement, const Parameters& parameters, Row* row, long long* changes,
             std::string* error);
    // Runs a statement that is not prepared; `column` receives the first column of every row.
    bool RunText(const std::string& sql, const Parameters& parameters, std::vector<std::string>* column,
                 std::string* error);

    // True when the connection cannot be used again: the database dropped it, or it did not answer in
    // time and may still be working on what it was sent.
    bool Broken() const { return timedOut_ || PQstatus(conn_) != CONNECTION_OK; }
    // True when the database dropped the connection (a restart drops all that were open before).
    bool Dropped() const { return !timedOut_ && PQstatus(conn_) != CONNECTION_OK; }

    // Hands the connection over to its new owner, which finishes it.
    PGconn* Release();

private:
    Connection(PGconn* conn, const Deadlines& deadlines) : conn_(conn), deadlines_(deadlines) {}

    bool Connect(std::string* error);
    bool Configure(std::string* error);
    bool Finish(Row* row, long long* changes, std::string* error, std::vector<std::string>* column = nullptr);
    bool Flush(Clock::time_point deadline, std::string* error);
    bool Await(short events, Clock::time_point deadline, std::string* error);
    bool Failed(std::string* error) const;

    PGconn* conn_;
    Deadlines deadlines_;
    bool timedOut_ = false;
};

} // namespace knifecase::server::postgres
