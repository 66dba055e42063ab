// PostgreSQL on an event loop: the loop's own connections in pipeline mode. Statements are sent as
// they come, without waiting for the answers before them, and the answers are read in order as they
// arrive; the loop never waits. Uploads that arrive while the loop's earlier ones are being written
// are gathered and written together once those have committed.
//
// What is sent on a connection, and what its answers complete:
//
//   reads          those of one turn of the loop one after the other,  answered as each result comes
//                  the account fetches among them one statement, one
//                  sync after them; the next once they are answered
//                  (and as many fetches wait as the last carried, or
//                  a few tens of microseconds have passed)
//   a write        its own sync, so its own transaction               answered once that sync commits
//   a batch's      prepared on the connection the first time a batch of its size goes there
//   statement
//
// A connection the database dropped sends its statements again on another (once); one that does not
// answer within the statement timeout and a second is given up with its statements answered failed.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "server/postgres_connection.h"
#include "server/postgres_uploads.h"

namespace knifecase::server::postgres {

// What a statement gave.
struct Outcome {
    bool ok = false;
    std::vector<Row> rows;
    long long changes = 0;
    std::string error;
    bool connectionLost = false; // it failed for its connection's sake (or another statement's), not its own
};
using OutcomeDone = std::function<void(Outcome)>;

class LoopDatabase : public std::enable_shared_from_this<LoopDatabase> {
public:
    LoopDatabase(boost::asio::io_context& context, std::string url, Deadlines deadlines, int connections);
    ~LoopDatabase();

    // On the loop's thread: opens the connections and starts the sweep for deadlines.
    void Start();
    // Ends the thread that opens connections; the loop must have stopped.
    void StopConnecting();

    boost::asio::io_context& Context() { return context_; }

    // On the loop's thread only; `done` is called there.
    void Run(Statement statement, Parameters parameters, OutcomeDone done);
    void Upload(Parameters parameters, WriteDone done);

private:
    struct Request;
    struct Item;
    struct Link;
    struct Round;
    using PgConn = std::unique_ptr<PGconn, decltype(&PQfinish)>;

    void Submit(std::unique_ptr<Request> request);
    void ScheduleSend();
    void SendWaiting();
    bool GatherFetches();
    std::unique_ptr<Request> FetchTogether(std::vector<std::unique_ptr<Request>> fetches);
    std::shared_ptr<Link> LeastBusy() const;
    // The connection that has least to answer; null while reads are in flight on any.
    std::shared_ptr<Link> FreeForReads() const;
    bool Send(Link& link, std::unique_ptr<Request> request);
    bool Sync(Link& link);
    void Flush(const std::shared_ptr<Link>& link);
    void AwaitAnswers(const std::shared_ptr<Link>& link);
    void ReadAnswers(const std::shared_ptr<Link>& link);
    void Record(Request& request, PGresult* result, PGconn* conn);
    void Finish(std::unique_ptr<Request> request, bool mayRetry);
    void Close(Link& link, const std::string& error, bool dropped);
    void TopUp();
    void Connected(PgConn conn, const std::string& error);
    void ConnectLoop();
    void ScheduleSweep();
    void Sweep();

    void ScheduleRound();
    void StartRound();
    void WriteRows(const std::shared_ptr<Round>& round, std::vector<size_t> rows);
    void RowsDone(const std::shared_ptr<Round>& round);

    boost::asio::io_context& context_;
    std::string url_;
    Deadlines deadlines_;
    size_t wanted_;
    boost::asio::steady_timer sweeper_;
    std::vector<std::shared_ptr<Link>> links_;
    std::deque<std::unique_ptr<Request>> waiting_;
    bool sendScheduled_ = false;
    boost::asio::steady_timer gatherer_;
    bool gathering_ = false;
    size_t lastFetches_ = 0; // in the last round of reads
    Clock::time_point readsAnswered_;
    std::vector<QueuedUpload> gathered_;
    bool roundInFlight_ = false;
    bool roundScheduled_ = false;
    size_t opening_ = 0; // connections asked of the connecting thread and not yet made

    std::mutex connectMutex_;
    std::condition_variable connectAsked_;
    size_t connectsAsked_ = 0;
    bool stopping_ = false;
    std::thread connector_;
};

} // namespace knifecase::server::postgres
