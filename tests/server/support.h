// Shared pieces of the server tests: temporary folders, child processes, a throwaway PostgreSQL
// cluster, HTTP calls and save records.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace knifecase::server::support {

// A fresh folder below /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

void WriteFile(const std::string& path, const std::string& content);
std::string ReadWholeFile(const std::string& path);

// Runs a program to its end with its output going to `logPath`; returns its exit status (-1 when it
// could not run).
int RunProgram(const std::vector<std::string>& argv, const std::string& logPath);

// A child process, killed at the end of the test if still running.
class ChildProcess {
public:
    static std::unique_ptr<ChildProcess> Spawn(const std::vector<std::string>& argv,
                                               const std::string& logPath, std::string* error);
    ~ChildProcess();
    pid_t Pid() const { return pid_; }
    void Signal(int signal);
    // Waits for the end; the exit status, or 128 + signal number when a signal ended it.
    int Wait();
    bool Running();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A knifecase-server process from the build folder, its listeners up.
class ServerProcess {
public:
    // Starts the binary with `args`; waits until its log says it has started every listener.
    static std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& args,
                                                const std::string& logPath, std::string* error);
    const std::vector<std::string>& Urls() const { return urls_; }
    const std::string& AdminUrl() const { return adminUrl_; }
    ChildProcess& Process() { return *child_; }
    std::string Log() const { return ReadWholeFile(logPath_); }

private:
    std::unique_ptr<ChildProcess> child_;
    std::string logPath_;
    std::vector<std::string> urls_;
    std::string adminUrl_;
};

std::string ServerBinary();

// A self-signed certificate for 127.0.0.1 and its key, as NAME-cert.pem and NAME-key.pem in the folder;
// false (with openssl's output in `error`) when it could not be made.
bool MakeCertificate(const TempDir& dir, const std::string& name, std::string* error);

// A PostgreSQL cluster in its own temporary folder on a free loopback port, stopped at the end.
// When the process runs as root the cluster runs as the postgres system user, since PostgreSQL
// refuses to run as root.
class PostgresCluster {
public:
    // nullptr with the reason when it cannot start; *installed tells whether PostgreSQL is there.
    static std::unique_ptr<PostgresCluster> Start(std::string* error, bool* installed);
    ~PostgresCluster();
    std::string Url() const;
    // Stops the cluster early (to see how the server meets a database that went away).
    void Stop();
    // Starts the stopped cluster again on the same port.
    bool Resume();
    // Runs SQL through psql as the superuser: its output without the last line end, or nullopt with
    // the output in *error when it fails.
    std::optional<std::string> Sql(const std::string& sql, std::string* error);
    // The backends serving connections that carry the application name.
    std::vector<pid_t> Backends(const std::string& applicationName);
    // The cluster's main process.
    pid_t Postmaster() const;

private:
    PostgresCluster() = default;
    bool Command(const std::vector<std::string>& argv, const std::string& logName);

    std::string binDir_;
    std::string base_;
    bool asPostgresUser_ = false;
    int port_ = 0;
    bool running_ = false;
};

int FreePort();

struct Answer {
    int status = 0; // 0: no reply
    std::string body;
    std::string contentType;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string FormBody(const Fields& fields);
Answer Get(const std::string& url, const std::string& path);
Answer Post(const std::string& url, const std::string& path, const Fields& fields);
Answer PostBody(const std::string& url, const std::string& path, const std::string& body,
                const std::string& contentType = "application/x-www-form-urlencoded");
// The record the server holds for the account (the fetch's reply body), failing the test on an error.
std::string Fetch(const std::string& url, const std::string& id);

// A client that speaks raw bytes to a loopback port, for what an HTTP library would never send.
class RawClient {
public:
    // From `source` (any 127.0.0.0/8 address, so that tests can be several clients) to 127.0.0.1;
    // `receiveBuffer` bytes of socket buffer when not 0.
    explicit RawClient(int port, const std::string& source = "127.0.0.1", int receiveBuffer = 0);
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return fd_ >= 0; }
    bool Send(std::string_view bytes);
    // Ends the sending side; the server may still answer.
    void CloseWrite();

    struct Reply {
        int status = 0;
        std::string head;
        std::string body;
    };
    // Replies until `count` have arrived (100 Continue not counted), the server ends the connection or
    // `seconds` pass without a byte.
    std::vector<Reply> Read(size_t count, int seconds);
    // True once the server has closed the connection, waiting at most `seconds`.
    bool ClosedByServer(int seconds);

private:
    int fd_ = -1;
    std::string pending_;
};

// The resident memory of a process, in bytes; 0 when it cannot be read.
long ResidentBytes(pid_t pid);

// The port of a "http://HOST:PORT" address.
int PortOf(const std::string& url);

// A save record in the game's form, with `knives` knives, the given name and coins.
std::string SaveRecord(int knives, const std::string& name = "Player", int money = 5000);
// The smallest valid PNG file's bytes.
std::string TinyPng();

// Midday of 2026-01-05, UTC.
std::chrono::system_clock::time_point FixedTime();

} // namespace knifecase::server::support
