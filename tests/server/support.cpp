// Test support: temporary folders, child processes, PostgreSQL clusters, HTTP helpers, records.
#include "tests/server/support.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <glob.h>
#include <httplib.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "server/form.h"

// Runs the real programs the server tests need and talks to them. Children are spawned with their
// output appended to a log file, and that file carries results back: the server's start-up reads
// its listener addresses from the log, and SQL results are read from what psql printed. Requests
// go out through an HTTP library or, where exact bytes matter, a bare socket that splits replies
// itself. Most failures come back as a return value, often with text in an error string. The
// cluster's stages share one temporary folder, which its destructor removes after stopping the
// database.
extern char** environ;

namespace knifecase::server::support {
namespace fs = std::filesystem;

TempDir::TempDir(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    // mkdtemp replaces the six X's in place, so on success the pattern itself holds the folder's
    // real name. On failure the path stays empty, which the destructor checks.
    path_ = mkdtemp(pattern.data()) ? pattern : "";
}

TempDir::~TempDir() {
    // The error_code overload keeps remove_all from throwing out of a destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
}

void WriteFile(const std::string& path, const std::string& content) {
    // The temporary stream is flushed and closed at the end of this statement, so the next reader
    // or child sees the whole content. An existing file is truncated, which is how callers empty a
    // log before a run.
    std::ofstream(path, std::ios::binary) << content;
}

std::string ReadWholeFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    // A missing or empty file ends up as an empty string: nothing is inserted and only the
    // stream's fail bit is set.
    content << file.rdbuf();
    return content.str();
}

namespace {

// Returns without waiting, so the caller has to reap the child; -1 means it was not started. A
// program name without a slash is looked up on PATH, and argv needs at least one element.
pid_t SpawnWithLog(const std::vector<std::string>& argv, const std::string& logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The log is appended to, not truncated, so a caller that must not see older output has to
    // empty it first.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // File actions run in order: descriptor 1 must already point at the log when it is copied to
    // 2. Sharing one open file keeps both streams in the order they were written.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A child that reads its input gets end of file at once instead of waiting on the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers borrow the strings in argv, which outlive the spawn call; the list must end
    // with a null pointer.
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp returns an error number, and the pid cannot be relied on after a failure, so it
    // is set back to -1.
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Follows the shell's convention: exit code 3 stays 3, while an end by SIGKILL (9) becomes 128 + 9
// = 137.
int ExitStatus(int raw) {
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

} // namespace

int RunProgram(const std::vector<std::string>& argv, const std::string& logPath) {
    pid_t pid = SpawnWithLog(argv, logPath);
    int raw = 0;
    if (pid < 0 || waitpid(pid, &raw, 0) != pid) return -1;
    return ExitStatus(raw);
}

std::unique_ptr<ChildProcess> ChildProcess::Spawn(const std::vector<std::string>& argv,
                                                  const std::string& logPath, std::string* error) {
    auto child = std::unique_ptr<ChildProcess>(new ChildProcess());
    child->pid_ = SpawnWithLog(argv, logPath);
    if (child->pid_ < 0) {
        *error = "cannot start " + argv[0];
        return nullptr;
    }
    return child;
}

ChildProcess::~ChildProcess() {
    if (Running()) Signal(SIGKILL);
    // Collects the killed child so that no zombie remains; when the status is already recorded
    // this returns at once.
    Wait();
}

void ChildProcess::Signal(int signal) {
    // Once a status is recorded the child has been reaped and the system may reuse its pid, so a
    // late signal could hit another process.
    if (!status_) kill(pid_, signal);
}

int ChildProcess::Wait() {
    int raw = 0;
    // A child can be reaped only once, so the result is kept in status_ and later calls return it.
    // If waitpid fails, nothing is stored and the answer is -1.
    if (!status_ && waitpid(pid_, &raw, 0) == pid_) status_ = ExitStatus(raw);
    return status_.value_or(-1);
}

bool ChildProcess::Running() {
    int raw = 0;
    // With WNOHANG, waitpid returns 0 while the child lives, leaving status_ empty. A child that
    // has ended is reaped here, and a later Wait() answers from the stored status.
    if (!status_ && waitpid(pid_, &raw, WNOHANG) == pid_) status_ = ExitStatus(raw);
    return !status_;
}

std::string ServerBinary() {
    return std::string(KNIFECASE_BINARY_DIR) + "/knifecase-server";
}

std::unique_ptr<ServerProcess> ServerProcess::Start(const std::vector<std::string>& args,
                                                    const std::string& logPath, std::string* error) {
    auto server = std::unique_ptr<ServerProcess>(new ServerProcess());
    server->logPath_ = logPath;
    // The child appends to this file, so a start line left from an earlier run would otherwise be
    // taken for this one's.
    WriteFile(logPath, "");
    std::vector<std::string> argv = {ServerBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    server->child_ = ChildProcess::Spawn(argv, logPath, error);
    if (!server->child_) return nullptr;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop also ends when the child exits, so a server that rejects its arguments is reported
    // at once instead of after 30 seconds.
    while (std::chrono::steady_clock::now() < deadline && server->child_->Running()) {
        std::string log = server->Log();
        // Matching the newline too means the line is complete. The addresses are read once, when
        // this line shows up, so the server has to log them before it.
        if (log.find(" info started\n") != std::string::npos) {
            std::istringstream lines(log);
            for (std::string line; std::getline(lines, line);) {
                if (auto at = line.find(" info listening on "); at != std::string::npos) {
                    // 19 is the length of " info listening on ", so the rest of the line is the
                    // URL. The admin line has a word between "info" and "listening" and does not
                    // match here; its own prefix is 25 characters long.
                    server->urls_.push_back(line.substr(at + 19));
                } else if (auto admin = line.find(" info admin listening on "); admin != std::string::npos) {
                    server->adminUrl_ = line.substr(admin + 25);
                }
            }
            return server;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = "the server did not come up; its log:\n" + server->Log();
    // Dropping the server object here kills a child that is still running but never reported that
    // it started.
    return nullptr;
}

int FreePort() {
    int sock = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port asks the kernel to pick a free one at bind, and getsockname then reads back
    // which it was. The result is 0 when either call fails.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    // Closing releases the port, so the number is a good guess and not a reservation.
    close(sock);
    return port;
}

bool MakeCertificate(const TempDir& dir, const std::string& name, std::string* error) {
    // -nodes leaves the key unencrypted, so it can be loaded without a passphrase. The address is
    // also given as a subjectAltName, since TLS clients match an IP address there and not in the
    // common name.
    int status =
        RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                    "-nodes", "-keyout", dir.File(name + "-key.pem"), "-out", dir.File(name + "-cert.pem"),
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"},
                   dir.File("openssl.log"));
    if (status != 0) *error = ReadWholeFile(dir.File("openssl.log"));
    return status == 0;
}

// ---- PostgreSQL ----

namespace {

std::string PostgresBinDir() {
    glob_t found{};
    std::string dir;
    // glob sorts its matches as text and the last one is taken, so with 15 and 16 installed the
    // folder of 16 is used.
    if (glob("/usr/lib/postgresql/*/bin/pg_ctl", 0, nullptr, &found) == 0 && found.gl_pathc > 0) {
        dir = fs::path(found.gl_pathv[found.gl_pathc - 1]).parent_path();
    }
    globfree(&found);
    return dir;
}

} // namespace

// Works in stages: find the programs, make the folder, run initdb, start on a free port. A failure
// at any stage returns early, and the destructor then clears away what the object already owns.
std::unique_ptr<PostgresCluster> PostgresCluster::Start(std::string* error, bool* installed) {
    auto cluster = std::unique_ptr<PostgresCluster>(new PostgresCluster());
    cluster->binDir_ = PostgresBinDir();
    *installed = !cluster->binDir_.empty() && fs::exists(cluster->binDir_ + "/initdb");
    if (!*installed) {
        *error = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)";
        return nullptr;
    }
    std::string pattern = "/tmp/knifecase-pg-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        *error = "cannot make a folder for the cluster";
        return nullptr;
    }
    // Recorded as soon as the folder exists, so that every later return has it removed by the
    // destructor.
    cluster->base_ = pattern;
    // mkdtemp makes the folder accessible to its owner only, so it has to be handed to the
    // postgres user before programs running as that user can work in it.
    if (geteuid() == 0) {
        passwd* user = getpwnam("postgres");
        if (!user || chown(cluster->base_.c_str(), user->pw_uid, user->pw_gid) != 0) {
            *installed = false;
            *error = "running as root, and there is no postgres system user to run PostgreSQL as";
            return nullptr;
        }
        cluster->asPostgresUser_ = true;
    }
    std::string data = cluster->base_ + "/data";
    // Trust authentication is why Url() carries no password. The fixed encoding and locale keep
    // sorting and text handling the same on every machine, and --no-sync skips flushing data that
    // is thrown away anyway.
    if (!cluster->Command({cluster->binDir_ + "/initdb", "-D", data, "-U", "postgres", "-A", "trust", "-E",
                           "UTF8", "--locale=C", "--no-sync"},
                          "initdb.log")) {
        *error = "initdb failed:\n" + ReadWholeFile(cluster->base_ + "/initdb.log");
        return nullptr;
    }
    // A port found free may be taken before the cluster binds it; try a few.
    for (int attempt = 0; attempt < 5 && !cluster->running_; ++attempt) {
        // The port has to be set before Resume(), which builds the server's options from it; a
        // later Resume() reuses the same value, so Url() stays valid across a stop.
        cluster->port_ = FreePort();
        cluster->Resume();
    }
    if (!cluster->running_) {
        *error = "pg_ctl start failed:\n" + ReadWholeFile(cluster->base_ + "/server.log");
        return nullptr;
    }
    return cluster;
}

bool PostgresCluster::Resume() {
    // -k puts the Unix socket in the cluster's own folder, away from the system-wide default. The
    // option string is split at spaces, so the folder's path must not contain one. With fsync off,
    // only a crash of the machine can lose written data, not the end of the database process.
    std::string options = "-p " + std::to_string(port_) + " -k " + base_ +
                          " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200";
    // -w makes pg_ctl wait, up to 60 seconds, until the server is ready, so a true result means
    // connections can be opened.
    running_ = Command({binDir_ + "/pg_ctl", "-D", base_ + "/data", "-l", base_ + "/server.log", "-w", "-t",
                        "60", "-o", options, "start"},
                       "pg_ctl.log");
    return running_;
}

bool PostgresCluster::Command(const std::vector<std::string>& argv, const std::string& logName) {
    std::vector<std::string> command;
    // The "--" ends runuser's own options, so the flags that follow go to the PostgreSQL program.
    if (asPostgresUser_) command = {"runuser", "-u", "postgres", "--"};
    command.insert(command.end(), argv.begin(), argv.end());
    std::string log = base_ + "/" + logName;
    // Emptied for each run, so the file holds this command's output alone; Sql() relies on that.
    WriteFile(log, "");
    if (asPostgresUser_) {
        passwd* user = getpwnam("postgres");
        if (user && chown(log.c_str(), user->pw_uid, user->pw_gid) != 0) return false;
    }
    return RunProgram(command, log) == 0;
}

void PostgresCluster::Stop() {
    // Makes a second call harmless: the destructor calls this again after a test has stopped the
    // cluster early.
    if (!running_) return;
    // Immediate mode ends the server without a shutdown checkpoint, so clients lose their
    // connections abruptly and the next start replays the write-ahead log.
    Command({binDir_ + "/pg_ctl", "-D", base_ + "/data", "-m", "immediate", "-w", "stop"}, "pg_ctl-stop.log");
    running_ = false;
}

PostgresCluster::~PostgresCluster() {
    // The server has to be gone before its folder is, or it would go on writing there while files
    // are removed.
    Stop();
    std::error_code ignored;
    if (!base_.empty()) fs::remove_all(base_, ignored);
}

std::optional<std::string> PostgresCluster::Sql(const std::string& sql, std::string* error) {
    // -X ignores the user's psqlrc, and -A, -t and -q drop alignment, headers and status lines, so
    // "SELECT 1" prints just "1".
    bool ok =
        Command({binDir_ + "/psql", "-X", "-A", "-t", "-q", "-h", "127.0.0.1", "-p", std::to_string(port_),
                 "-U", "postgres", "-d", "postgres", "-v", "ON_ERROR_STOP=1", "-c", sql},
                "psql.log");
    // Standard output and standard error share this log, so it holds the error text after a
    // failure, and a notice raised by a successful statement becomes part of the result.
    std::string output = ReadWholeFile(base_ + "/psql.log");
    if (!ok) {
        *error = output;
        return std::nullopt;
    }
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

std::vector<pid_t> PostgresCluster::Backends(const std::string& applicationName) {
    std::string error;
    auto listed =
        Sql("SELECT pid FROM pg_stat_activity WHERE application_name = '" + applicationName + "'", &error);
    std::vector<pid_t> pids;
    // A failed query reads as no lines, so the caller gets the same empty list as when no backend
    // matches.
    std::istringstream lines(listed.value_or(""));
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) pids.push_back(static_cast<pid_t>(std::stol(line)));
    }
    return pids;
}

pid_t PostgresCluster::Postmaster() const {
    // The first line of postmaster.pid is the main process's pid; without the file the line stays
    // empty and the result is -1.
    std::istringstream lines(ReadWholeFile(base_ + "/data/postmaster.pid"));
    std::string first;
    std::getline(lines, first);
    return first.empty() ? -1 : static_cast<pid_t>(std::stol(first));
}

std::string PostgresCluster::Url() const {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port_) + "/postgres";
}

// ---- HTTP ----

namespace {

Answer ToAnswer(const httplib::Result& result) {
    if (!result) return {};
    return {result->status, result->body, result->get_header_value("Content-Type")};
}

httplib::Client Client(const std::string& url) {
    httplib::Client client(url);
    client.set_connection_timeout(10);
    client.set_read_timeout(30);
    // Turns off Nagle's algorithm, so a small write is not held back waiting for the
    // acknowledgement of an earlier one.
    client.set_tcp_nodelay(true);
    return client;
}

} // namespace

std::string FormBody(const Fields& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least its "=", so an empty body means this is the first pair. Order
        // and repeated names are kept.
        if (!body.empty()) body += '&';
        body += EncodeFormValue(name) + "=" + EncodeFormValue(value);
    }
    return body;
}

Answer Get(const std::string& url, const std::string& path) {
    return ToAnswer(Client(url).Get(path.c_str()));
}

Answer Post(const std::string& url, const std::string& path, const Fields& fields) {
    return PostBody(url, path, FormBody(fields));
}

Answer PostBody(const std::string& url, const std::string& path, const std::string& body,
                const std::string& contentType) {
    return ToAnswer(Client(url).Post(path.c_str(), body, contentType.c_str()));
}

std::string Fetch(const std::string& url, const std::string& id) {
    Answer answer = Post(url, "/db/lognew4.php", {{"Id", id}, {"SaveFile", ""}});
    // The failure text stands in for the record, so a comparison in the test fails and shows the
    // status; 0 there means no reply came.
    if (answer.status != 200) return "<fetch failed with status " + std::to_string(answer.status) + ">";
    return answer.body;
}

// ---- Raw connections ----

RawClient::RawClient(int port, const std::string& source, int receiveBuffer) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    // Set before connecting, because TCP settles its window scaling during the handshake from the
    // buffer size.
    if (receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool bound = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0;
    // A failed bind or connect ends with fd_ at -1, which is what Connected() tests and what keeps
    // the destructor from closing the descriptor twice.
    if (fd_ >= 0 && (!bound || connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)) {
        close(fd_);
        fd_ = -1;
    }
}

RawClient::~RawClient() {
    if (fd_ >= 0) close(fd_);
}

bool RawClient::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the whole test process.
        ssize_t sent = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        // send may take only part of the bytes, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

void RawClient::CloseWrite() {
    shutdown(fd_, SHUT_WR);
}

namespace {

// The first whole reply at the front of `bytes`, removed from it; nullopt while it is incomplete.
std::optional<RawClient::Reply> TakeReply(std::string& bytes) {
    size_t end = bytes.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    RawClient::Reply reply;
    reply.head = bytes.substr(0, end + 4);
    // In "HTTP/1.1 200 OK" the status begins at offset 9; a head too short to hold it gives 0.
    reply.status = reply.head.size() > 12 ? std::atoi(reply.head.c_str() + 9) : 0;
    std::string lower = reply.head;
    // Header names are matched in a lowercase copy, while the returned head keeps the server's own
    // casing.
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t length = 0;
    if (size_t at = lower.find("\r\ncontent-length: "); at != std::string::npos)
        length = std::stoul(lower.substr(at + 18));
    // Nothing has been removed yet, so the caller can append more bytes and try again from the
    // start.
    if (bytes.size() < end + 4 + length) return std::nullopt;
    reply.body = bytes.substr(end + 4, length);
    // Removes exactly one reply, leaving the next pipelined one at the front.
    bytes.erase(0, end + 4 + length);
    return reply;
}

// The limit applies to each recv on its own, so it bounds a silence and not the total time; 0
// would mean no limit.
void SetReceiveTimeout(int fd, int seconds) {
    timeval timeout{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
}

} // namespace

std::vector<RawClient::Reply> RawClient::Read(size_t count, int seconds) {
    std::vector<Reply> replies;
    SetReceiveTimeout(fd_, seconds);
    for (;;) {
        // Bytes left over from an earlier call are used before the socket is read. Every whole
        // reply is taken, so the result can hold more than `count`.
        while (auto reply = TakeReply(pending_)) {
            if (reply->status != 100) replies.push_back(std::move(*reply));
        }
        if (replies.size() >= count) return replies;
        char buffer[16384];
        ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        // The connection ended, failed or stayed silent; an unfinished reply stays in pending_ for
        // the next call.
        if (got <= 0) return replies;
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

bool RawClient::ClosedByServer(int seconds) {
    SetReceiveTimeout(fd_, seconds);
    char buffer[4096];
    for (;;) {
        ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
        // A reset counts as closed just as an orderly end does. Data that still arrives is read
        // and discarded, and each piece starts the wait anew.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) return true;
        if (got < 0) return false;
    }
}

long ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // The kernel gives this figure in units of 1024 bytes: "VmRSS: 1234 kB" becomes 1263616.
        // atol skips the blanks and stops at the unit.
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6) * 1024;
    }
    return 0;
}

int PortOf(const std::string& url) {
    return std::stoi(url.substr(url.rfind(':') + 1));
}

// ---- Records ----

std::string SaveRecord(int knives, const std::string& name, int money) {
    // ordered_json writes keys in the order they were added, where the plain json type would sort
    // them.
    nlohmann::ordered_json shopList = nlohmann::ordered_json::array();
    for (int i = 0; i < knives; ++i) {
        // Every value comes from the index, so equal arguments give equal bytes. Sprite names
        // repeat after 40: knife 41 gets "karambit_1" and a price of 1241.
        shopList.push_back({{"knifeID", i},
                            {"SpriteName", "karambit_" + std::to_string(i % 40)},
                            {"knifePrice", 1200 + i},
                            {"bought", false},
                            {"stattrack", i % 3 == 0},
                            {"type", "purple"},
                            {"weapName", "Karambit | Doppler " + std::to_string(i)}});
    }
    nlohmann::ordered_json record = {
        {"shopList", shopList},
        {"promo", nlohmann::ordered_json::array({{{"boolean", 1}, {"name", "WELCOME"}}})},
        {"rank", 4},
        {"exp", 1250},
        {"money", money},
        {"weaps", knives},
        {"cases", 61},
        {"dailyrew", 3},
        {"today", 20458},
        {"roulette", 0},
        {"like", 0},
        {"lastrekl", 2},
        {"name", name},
        {"name2", ""},
        {"fortunetimedata", "2026-01-05 09:00:00"},
    };
    return record.dump();
}

std::string TinyPng() {
    static const unsigned char bytes[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00,
        0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01,
        0x0d, 0x0a, 0x2d, 0xb4, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length is passed because the data contains zero bytes, at which a C string would end.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

std::chrono::system_clock::time_point FixedTime() {
    using namespace std::chrono;
    // sys_days counts in UTC, so the machine's time zone has no effect.
    return sys_days{year{2026} / January / 5} + hours{12};
}

} // namespace knifecase::server::support
