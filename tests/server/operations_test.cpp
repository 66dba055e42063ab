// The server as an operator meets it: the cause of every start-up error, systemd's readiness
// protocol and journal priorities, and a disk that fills up under it and empties again.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <signal.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "protocol/paths.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

// A self-signed certificate for 127.0.0.1 and its key, as NAME-cert.pem and NAME-key.pem.
void MakeCertificate(const TempDir& dir, const std::string& name) {
    // The key is written without a passphrase, so the server can load it unattended. A failed
    // assertion here returns only from this helper; the calling test goes on.
    ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                          "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", dir.File(name + "-key.pem"),
                          "-out", dir.File(name + "-cert.pem"), "-days", "2", "-subj", "/CN=127.0.0.1"},
                         dir.File("openssl.log")),
              0)
        << ReadWholeFile(dir.File("openssl.log"));
}

// A loopback port that something listens on for as long as the object lives.
class TakenPort {
public:
    // The address is zeroed, so bind gets port 0 and the kernel picks a free one; getsockname then
    // reads back which. The socket stays open until the destructor, and until then another
    // listener on the same address and port fails.
    TakenPort() : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(fd_, 1);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { close(fd_); }
    int Port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

TEST(StartUp, EachErrorNamesItsCause) {
    TempDir dir("knifecase-start-up");
    // Both keys are of the same kind and curve, so pairing the first certificate with the second
    // key fails on the key values and not on the key type.
    MakeCertificate(dir, "one");
    MakeCertificate(dir, "two");
    WriteFile(dir.File("junk.pem"), "not a certificate\n");
    WriteFile(dir.File("token"), "start-up-admin-token-0123456789\n");
    TakenPort taken;
    const std::string inUse = "127.0.0.1:" + std::to_string(taken.Port());
    const std::string db = "sqlite:" + dir.File("knifecase.db");
    const std::string tls[] = {"--listen", "127.0.0.1:0", "--tls-listen", "127.0.0.1:0"};
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Each case is valid but for one setting, so the message can only be about that one. The
    // wording after the last colon is the system's or OpenSSL's own reason, which has to reach the
    // operator along with the file or address it belongs to.
    const Case cases[] = {
        {{"--db", db, "--listen", inUse}, "cannot listen on " + inUse + ": Address already in use"},
        {{"--db", db, "--listen", "127.0.0.1:0", "--admin-listen", inUse, "--admin-token-file",
          dir.File("token")},
         "cannot listen on " + inUse + ": Address already in use"},
        {{"--db", "sqlite:" + dir.File("no-such-folder/knifecase.db"), "--listen", "127.0.0.1:0"},
         "cannot create SQLite database " + dir.File("no-such-folder/knifecase.db") +
             ": No such file or directory"},
        {{"--db", db, tls[0], tls[1], tls[2], tls[3], "--tls-cert", dir.File("missing.pem"), "--tls-key",
          dir.File("one-key.pem")},
         "cannot load the TLS certificate " + dir.File("missing.pem") + ": No such file or directory"},
        {{"--db", db, tls[0], tls[1], tls[2], tls[3], "--tls-cert", dir.File("junk.pem"), "--tls-key",
          dir.File("one-key.pem")},
         "cannot load the TLS certificate " + dir.File("junk.pem") + ": no start line"},
        {{"--db", db, tls[0], tls[1], tls[2], tls[3], "--tls-cert", dir.File("one-cert.pem"), "--tls-key",
          dir.File("two-key.pem")},
         "cannot load the TLS key " + dir.File("two-key.pem") + ": key values mismatch"},
        {{"--db", db, "--listen", "127.0.0.1:0", "--tls-cert", dir.File("one-cert.pem"), "--tls-key",
          dir.File("one-key.pem")},
         "tls-cert and tls-key are for tls-listen, which is not set"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {ServerBinary()};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const std::string log = dir.File("run.log");
        // Removed before each run, so that a message left by an earlier case cannot satisfy the
        // search below.
        std::filesystem::remove(log);
        // The program has to end by itself with status 1; a server that logged the error and kept
        // running would never return from here.
        EXPECT_EQ(RunProgram(argv, log), 1) << c.says;
        const std::string output = ReadWholeFile(log);
        EXPECT_NE(output.find(" error " + c.says), std::string::npos) << output;
        EXPECT_EQ(output.find(" info started"), std::string::npos) << output;
    }
}

// `admin help` answers without a config, a listener or a token, and names every value.
TEST(StartUp, AdminHelpNeedsNoServer) {
    TempDir dir("knifecase-admin-help");
    const std::string log = dir.File("help.log");
    ASSERT_EQ(RunProgram({ServerBinary(), "admin", "help"}, log), 0) << ReadWholeFile(log);
    const std::string help = ReadWholeFile(log);
    for (const char* mention :
         {"list ", "set NAME VALUE", "unset NAME", "dailymoney", "promo.015", "promotion.image"})
        EXPECT_NE(help.find(mention), std::string::npos) << mention << "\n" << help;
}

// A datagram socket standing in for systemd's notification socket.
class NotifySocket {
public:
    // The socket has to be bound before the server starts, or its first message would have nowhere
    // to go. The path is cut to what sun_path holds, and the zeroed struct supplies the
    // terminating null, so the folder name must stay short.
    explicit NotifySocket(const std::string& path) : path_(path), fd_(socket(AF_UNIX, SOCK_DGRAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        timeval wait{10, 0};
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    }
    ~NotifySocket() { close(fd_); }
    // The next message, or the empty text after ten seconds without one.
    std::string Receive() {
        // A datagram socket hands over one message per call, so READY=1 and STOPPING=1 cannot run
        // together in one result.
        char buffer[4096];
        ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
    int fd_;
};

// The variable is set for the child processes started while the object lives.
class ScopedEnv {
public:
    // Changes this process's own environment, which children inherit, so the object must exist
    // before the child is started. The name is kept as a pointer and used again in the destructor;
    // a string literal lives long enough. The destructor removes the variable and does not bring
    // back an earlier value.
    ScopedEnv(const char* name, const std::string& value) : name_(name) { setenv(name, value.c_str(), 1); }
    ~ScopedEnv() { unsetenv(name_); }

private:
    const char* name_;
};

// READY=1 comes once the listener accepts, so systemd starts what depends on the service no sooner;
// STOPPING=1 when SIGTERM arrives.
TEST(ServiceManager, ReadyOnlyOnceListeningAndStoppingOnTerm) {
    TempDir dir("knifecase-notify");
    NotifySocket notify(dir.File("notify"));
    ScopedEnv named("NOTIFY_SOCKET", notify.Path());
    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort());
    std::string error;
    auto server = ChildProcess::Spawn(
        {ServerBinary(), "--db", "sqlite:" + dir.File("knifecase.db"), "--listen", url.substr(7)},
        dir.File("server.log"), &error);
    ASSERT_TRUE(server) << error;
    const std::string ready = notify.Receive();
    EXPECT_NE(ready.find("READY=1"), std::string::npos) << ready << ReadWholeFile(dir.File("server.log"));
    // Asked once, without retrying: if the server reported itself ready before it was listening,
    // this request would fail.
    EXPECT_EQ(Get(url, paths::Health).status, 200) << "ready before listening";
    server->Signal(SIGTERM);
    EXPECT_EQ(notify.Receive(), "STOPPING=1");
    EXPECT_EQ(server->Wait(), 0);
}

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// When standard error is the journal's stream, every line starts with its syslog priority; a SIGHUP
// with no TLS listener says that nothing was reloaded.
TEST(ServiceManager, JournalLinesCarryTheirPriority) {
    TempDir dir("knifecase-journal");
    const std::string logPath = dir.File("journal.log");
    // The file has to exist before its device and inode can be read. The server's standard error
    // must then be this same file, because JOURNAL_STREAM names the stream by those two numbers
    // and a different inode would not match.
    WriteFile(logPath, "");
    struct stat status {};
    ASSERT_EQ(stat(logPath.c_str(), &status), 0);
    ScopedEnv journal("JOURNAL_STREAM", std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino));
    std::string error;
    const std::string url = "http://127.0.0.1:" + std::to_string(FreePort());
    auto server = ChildProcess::Spawn(
        {ServerBinary(), "--db", "sqlite:" + dir.File("knifecase.db"), "--listen", url.substr(7)}, logPath,
        &error);
    ASSERT_TRUE(server) << error;
    for (int i = 0; i < 500 && Get(url, paths::Health).status != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(Get(url, "/no-such-path").status, 404);
    server->Signal(SIGHUP);
    // Waits until the log mentions the SIGHUP before sending SIGTERM; otherwise the server could
    // stop without ever having handled it.
    for (int i = 0; i < 500 && ReadWholeFile(logPath).find("SIGHUP") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    server->Signal(SIGTERM);
    EXPECT_EQ(server->Wait(), 0);

    const std::string log = ReadWholeFile(logPath);
    std::map<std::string, std::string> priorityOf; // the line's words after the stamp -> "<N>"
    for (const std::string& line : LinesOf(log)) {
        ASSERT_TRUE(line.size() > 3 && line[0] == '<' && line[2] == '>') << line;
        // The priority takes 3 characters and the stamp with the space after it 24, so the key
        // begins at the level: "info stopped", for example. If the same words come twice, the
        // later line's priority is kept.
        priorityOf[line.substr(3 + 24)] = line.substr(0, 3);
    }
    const std::pair<std::string, std::string> expected[] = {
        {"info knifecase-server " KNIFECASE_VERSION " starting, no config file", "<6>"},
        {"info listening on " + url, "<6>"},
        {"warn SIGHUP: no TLS listener, so there is no certificate to reload; nothing changed", "<4>"},
        {"info stopped", "<6>"},
    };
    // A line that was never logged gives an empty priority from the map, so this fails for a
    // missing line as well as for a wrongly marked one. In syslog's numbering 6 is informational
    // and 4 a warning.
    for (const auto& [words, priority] : expected)
        EXPECT_EQ(priorityOf[words], priority) << words << "\n" << log;
    EXPECT_NE(log.find("<6>"), std::string::npos);
    EXPECT_NE(log.find(" info GET /no-such-path 404 "), std::string::npos) << "access lines are marked too";
    EXPECT_EQ(log.find("reloaded"), std::string::npos) << log;
}

// A small tmpfs as the state folder. Mounting needs root; elsewhere the test says why it skips.
class FullDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(state_);
        // Skipping here returns from SetUp and keeps the test body from running, but TearDown
        // still runs; mounted_ tells it whether there is anything to unmount.
        if (geteuid() != 0) GTEST_SKIP() << "filling a disk needs root, to mount a small tmpfs";
        if (mount("tmpfs", state_.c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        // Detaching works even if a server still has files open in the folder, as after a failed
        // assertion. It happens before dir_ is destroyed, since members outlive TearDown.
        if (mounted_) umount2(state_.c_str(), MNT_DETACH);
    }
    // Gives the file system room again, as an operator freeing space would.
    void Grow() { ASSERT_EQ(mount("tmpfs", state_.c_str(), "tmpfs", MS_REMOUNT, "size=8m"), 0) << errno; }

    // Has to be declared before state_, which is built from it.
    TempDir dir_{"knifecase-full-disk"};
    const std::string state_ = dir_.File("state");
    bool mounted_ = false;
};

TEST_F(FullDisk, UploadsAndHealthFailUntilSpaceReturnsAndNothingAckedIsLost) {
    const std::vector<std::string> args = {"--db", "sqlite:" + state_ + "/knifecase.db", "--listen",
                                           "127.0.0.1:0", "--allow-unproved"};
    std::string error;
    auto server = ServerProcess::Start(args, dir_.File("first.log"), &error);
    ASSERT_TRUE(server) << error;
    const std::string url = server->Urls().front();

    std::map<std::string, std::string> acked;
    int refused = 0;
    // Stops after 20 refusals in total, which need not follow each other. If 400 uploads do not
    // get that far, the assertion after the loop says so.
    for (int n = 0; n < 400 && refused < 20; ++n) {
        const std::string id = "player-" + std::to_string(n), record = SaveRecord(40, id, n);
        const Answer answer = Post(url, paths::SetCoin, {{"Id", id}, {"SaveFile", record}});
        ASSERT_TRUE(answer.status == 200 || answer.status == 503) << answer.status << " " << answer.body;
        // Only what was answered with 200 goes into the map. It is the list of what the server
        // promised to keep, and every entry is asked for again after the restart.
        if (answer.status == 200) acked[id] = record;
        refused += answer.status == 503;
    }
    ASSERT_EQ(refused, 20) << "the disk never filled";
    EXPECT_EQ(Get(url, paths::Health).status, 503);
    const std::string player = acked.begin()->first;
    EXPECT_EQ(Fetch(url, player), acked[player]) << "reads go on while writes fail";

    Grow();
    int health = 0;
    // The server is not restarted: it has to find the room by itself within 100 tries 50 ms apart.
    // The assignment inside the condition keeps the last status for the check below.
    for (int i = 0; i < 100 && (health = Get(url, paths::Health).status) != 200; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(health, 200) << "the store never noticed the room";
    const std::string record = SaveRecord(3, "after", 77);
    ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", "after"}, {"SaveFile", record}}).status, 200);
    acked["after"] = record;
    server->Process().Signal(SIGTERM);
    EXPECT_EQ(server->Process().Wait(), 0);

    const std::string log = server->Log();
    size_t failures = 0;
    for (const std::string& line : LinesOf(log))
        failures += line.find(" error ") != std::string::npos;
    // At least 20 uploads and a health check failed, yet they belong to one episode and may leave
    // only one error line. Any other error in the log would fail this too.
    EXPECT_EQ(failures, 1u) << "one line per episode, not per request:\n" << log;
    EXPECT_NE(log.find(" error storage failure: cannot write to " + state_ +
                       "/knifecase.db: database or disk is full\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(" info storage works again\n"), std::string::npos) << log;

    // The first server has ended by now, so this one opens the same database with nothing but what
    // is on the tmpfs. Its port may differ, so the URL is taken from the new process.
    auto restarted = ServerProcess::Start(args, dir_.File("second.log"), &error);
    ASSERT_TRUE(restarted) << error;
    for (const auto& [id, saved] : acked)
        EXPECT_EQ(Fetch(restarted->Urls().front(), id), saved) << id;
}

} // namespace
} // namespace knifecase::server::support
