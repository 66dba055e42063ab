// The installed game: a moved install still runs, the desktop files validate, --version, the packages.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/resources.h"

namespace fs = std::filesystem;

namespace {

// The desktop entry, the metainfo and the icons are all installed under this name, so a change
// here has to go with a change of those file names.
const std::string kAppId = "io.knifecase.knifecase";

// The status stays -1 when the command could not be started or did not exit by itself, so it can
// match neither the 0 nor the 1 that tests expect.
struct Outcome {
    int status = -1;
    std::string output; // standard output and error together
};

// Runs the command through the shell and waits for it. The added redirection binds to the last
// command of the string only: in "printf ... | game" it is the game's error output that is caught,
// and the status is the game's as well.
Outcome Shell(const std::string& command) {
    Outcome outcome;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    // Reads until the end of the output before pclose. A command that writes more than the pipe
    // holds would otherwise block or be cut off.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        outcome.output.append(buffer, n);
    // pclose gives a wait status, not an exit code. A command killed by a signal has no exit code
    // and is reported as -1.
    const int raw = pclose(pipe);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return outcome;
}

// A final newline adds no empty line, so three replies that each end in a newline give three
// entries. Empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Two different loopback ports nothing listens on now, as the kernel hands them out.
std::pair<int, int> FreePorts() {
    // A port stays 0 when its socket could not be bound or asked for its address.
    int ports[2] = {0, 0}, sockets[2];
    for (int i = 0; i < 2; ++i) {
        sockets[i] = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves the port at 0, which asks the kernel to pick a free one;
        // getsockname then tells which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(sockets[i], reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(sockets[i], reinterpret_cast<sockaddr*>(&address), &length) == 0)
            ports[i] = ntohs(address.sin_port);
    }
    // Both sockets stay open until both ports are known, otherwise the kernel could hand out the
    // same port twice. They must be closed before returning so that the server can bind the ports.
    for (int socket : sockets)
        close(socket);
    return {ports[0], ports[1]};
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// search in the caller, not as an exception.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One install into a scratch prefix for every test of this file; the folder goes with the program.
class Installed : public ::testing::Test {
protected:
    // Static because SetUpTestSuite fills them once, before the first test, and the tests share
    // the one install. A test that changes the tree has to put it back.
    static inline fs::path scratch;
    static inline fs::path prefix;

    static void SetUpTestSuite() {
        // The process id keeps two runs at the same time apart. A folder left behind under the
        // same id is cleared before use.
        scratch = fs::temp_directory_path() / ("knifecase-install-" + std::to_string(getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        const Outcome install =
            Shell("cmake --install " KNIFECASE_BINARY_DIR " --prefix " + (scratch / "first").string());
        // Ends the setup here on a failed install, with cmake's output in the message, since
        // renaming a folder that was never made would only throw.
        ASSERT_EQ(install.status, 0) << install.output;
        // Moved after installing: nothing may point back at the first place.
        prefix = scratch / "moved";
        fs::rename(scratch / "first", prefix);
    }
    static void TearDownTestSuite() { fs::remove_all(scratch); }

    static std::string Game() { return (prefix / "bin" / "knifecase").string(); }
};

} // namespace

TEST_F(Installed, AMovedInstallStartsHeadlessOnItsOwnData) {
    // Without KNIFECASE_ASSETS the game has to find its data from where it is installed. Each of
    // the three commands, quit included, answers with one line; standard error is in the same
    // output, so a stray warning would break the count of three.
    const Outcome run =
        Shell("printf 'wait 1\\nlog\\nquit\\n' | env -u KNIFECASE_ASSETS " + Game() + " --automate");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::vector<std::string> replies = Lines(run.output);
    ASSERT_EQ(replies.size(), 3u) << run.output;
    for (const std::string& reply : replies)
        EXPECT_NE(reply.find("\"ok\":true"), std::string::npos) << reply;

    // Without its data beside it the installed game names the folders it tried; it never reaches for
    // the build tree's.
    fs::rename(prefix / "share" / "knifecase", scratch / "aside");
    const Outcome lost = Shell("printf 'quit\\n' | env -u KNIFECASE_ASSETS " + Game() + " --automate");
    // Put back before the checks, because the other tests of the suite run on the same tree.
    fs::rename(scratch / "aside", prefix / "share" / "knifecase");
    EXPECT_EQ(lost.status, 1);
    // The whole output is compared, so the message must name the two folders in this order,
    // share/knifecase and then bin/assets, and nothing else may be printed, not even a reply to
    // quit.
    EXPECT_EQ(lost.output, "knifecase: no game data in " + (prefix / "share" / "knifecase").string() + ", " +
                               (prefix / "bin" / "assets").string() +
                               " (KNIFECASE_ASSETS names another folder)\n");
}

TEST_F(Installed, TheDesktopEntryMetainfoAndManPageAreValid) {
    const fs::path entry = prefix / "share" / "applications" / (kAppId + ".desktop");
    const Outcome desktop = Shell("desktop-file-validate " + entry.string());
    EXPECT_EQ(desktop.status, 0) << desktop.output;
    // Empty output is asked for besides the zero status, so a remark that does not fail the
    // validator still fails the test.
    EXPECT_EQ(desktop.output, "");
    const fs::path metainfo = prefix / "share" / "metainfo" / (kAppId + ".metainfo.xml");
    // With --no-net the result does not depend on a connection, as links are not fetched.
    const Outcome appstream = Shell("appstreamcli validate --no-net --pedantic " + metainfo.string());
    EXPECT_EQ(appstream.status, 0) << appstream.output;
    // Raising the project's version without adding a release entry to the metainfo fails here. The
    // searched text stops after the version, so further attributes may follow it.
    EXPECT_NE(ReadText(metainfo).find("<release version=\"" KNIFECASE_VERSION "\""), std::string::npos);
    const fs::path page = prefix / "share" / "man" / "man6" / "knifecase.6.gz";
    // The page is searched as roff source, where each hyphen of a flag is written with a backslash
    // before it.
    const Outcome man = Shell("zcat " + page.string());
    EXPECT_NE(man.output.find("\\-\\-automate"), std::string::npos) << "the man page lists the flags";
}

TEST_F(Installed, EveryHicolorIconHasItsSize) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const fs::path icon = prefix / "share" / "icons" / "hicolor" / folder / "apps" / (kAppId + ".png");
        std::ifstream in(icon, std::ios::binary);
        // The first 24 bytes of a PNG are its signature and the start of the header chunk, ending
        // with the width and the height, so the image need not be decoded. A missing icon leaves
        // the buffer at zeros.
        std::vector<std::uint8_t> head(24);
        in.read(reinterpret_cast<char*>(head.data()), 24);
        EXPECT_EQ(platform::PngSize(head), std::make_pair(size, size)) << icon;
    }
}

TEST_F(Installed, BothProgramsTellTheProjectsVersion) {
    for (const char* program : {"knifecase", "knifecase-server"}) {
        const Outcome version = Shell((prefix / "bin" / program).string() + " --version");
        EXPECT_EQ(version.status, 0) << program;
        // Compared in full: the program's name, one space, the version and a newline, with nothing
        // before or after.
        EXPECT_EQ(version.output, std::string(program) + " " KNIFECASE_VERSION "\n");
    }
    // The settings screen shows the same version.
    const Outcome shown = Shell("echo 'get MainMenu.versionapp.@text' | " +
                                (prefix / "bin" / "knifecase").string() + " --automate");
    // The pipe sends no quit, so the game has to stop at the end of its input before Shell returns
    // and there is output to search.
    EXPECT_NE(shown.output.find("{\"ok\":true,\"value\":\"" KNIFECASE_VERSION "\"}"), std::string::npos)
        << shown.output;
}

// The config the server's package writes to /etc on first install: every key of it is one the server
// knows, so the service starts. Its files and ports are moved into the scratch folder.
TEST_F(Installed, TheServersPackagedConfigStartsTheServer) {
    const auto [port, adminPort] = FreePorts();
    std::string config = ReadText(prefix / "share" / "knifecase-server" / "server.conf");
    // Addresses and folders that would reach the real machine are swapped for loopback ports and
    // the scratch folder, so the server runs without root and beside an installed one.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"0.0.0.0:8080", "127.0.0.1:" + std::to_string(port)},
             {"127.0.0.1:8081", "127.0.0.1:" + std::to_string(adminPort)},
             {"/var/lib/knifecase/", scratch.string() + "/"},
             {"/etc/knifecase/", scratch.string() + "/"}}) {
        // A string that is gone from the packaged config fails the test at once, before a server
        // could start on the packaged setting. Only the first occurrence is replaced, so a further
        // setting needs a pair of its own.
        const std::size_t at = config.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        config.replace(at, from.size(), to);
    }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the server reads it.
    std::ofstream(scratch / "server.conf") << config;
    const fs::path token = scratch / "admin-token";
    // The config's /etc/knifecase/ now points into the scratch folder, so the admin token has to
    // lie there too, open to its owner alone.
    std::ofstream(token) << "0123456789abcdef0123456789abcdef\n";
    fs::permissions(token, fs::perms::owner_read | fs::perms::owner_write);
    const std::string server =
        (prefix / "bin" / "knifecase-server").string() + " --config " + (scratch / "server.conf").string();
    // Starts the server in the background and asks for /health up to 100 times, 0.05 seconds
    // apart, which allows at least five seconds for the start. With -f curl also fails on an HTTP
    // error, so only a good answer sets the status to 0. The server is then stopped and waited
    // for, so it is gone before the suite deletes its files, and the shell exits with the status
    // of the polling, not that of kill.
    const Outcome run = Shell(server + " > " + (scratch / "server.log").string() +
                              " 2>&1 & pid=$!; status=1; for i in $(seq 100); do"
                              " if curl -sf -o /dev/null http://127.0.0.1:" +
                              std::to_string(port) +
                              "/health; then status=0; break; fi; sleep 0.05; done;"
                              " kill $pid; wait $pid; exit $status");
    // The server writes to its own log file, not to Shell's output, so a failure prints that file.
    EXPECT_EQ(run.status, 0) << ReadText(scratch / "server.log");
}

// `cpack -G DEB` as an operator runs it in the build folder, into a scratch output folder.
struct BuiltPackages {
    // Must stay declared before the two package paths: members are initialised in the order of
    // declaration, and both paths are built from it.
    fs::path out;
    std::string game, server;

    // The name keeps two builds of one process apart, as in the tests that compare or upgrade
    // packages.
    explicit BuiltPackages(const std::string& name)
        : out(fs::temp_directory_path() / ("knifecase-" + name + "-" + std::to_string(getpid()))),
          game((out / ("knifecase_" KNIFECASE_VERSION "_amd64.deb")).string()),
          server((out / ("knifecase-server_" KNIFECASE_VERSION "_amd64.deb")).string()) {
        fs::remove_all(out);
    }
    ~BuiltPackages() { fs::remove_all(out); }
    // cpack reads its configuration from the current folder, hence the cd, while -B sends the
    // packages to the scratch folder.
    Outcome Build() const {
        return Shell("cd " KNIFECASE_BINARY_DIR " && cpack -G DEB -B " + out.string() + " >/dev/null");
    }
};

TEST(Packages, BothPackagesHoldTheirFilesAndDependencies) {
    const BuiltPackages built("packages");
    const Outcome cpack = built.Build();
    ASSERT_EQ(cpack.status, 0) << cpack.output;
    const std::string& game = built.game;
    const std::string& server = built.server;

    struct Expected {
        std::string package;
        std::vector<std::string> files;
        std::vector<std::string> depends;
        std::vector<std::string> notDepends; // libraries its programs do not link
    };
    // The last list of each row guards the split between the programs: the game must not pull in
    // the database library, nor the server the SDL one.
    const std::vector<Expected> table{
        {game,
         {"./usr/games/knifecase", "./usr/share/knifecase/data/knifelist.json",
          "./usr/share/doc/knifecase/copyright", "./usr/share/doc/knifecase/changelog.gz",
          "./usr/share/knifecase/Icons/64.png", "./usr/share/applications/" + kAppId + ".desktop",
          "./usr/share/metainfo/" + kAppId + ".metainfo.xml",
          "./usr/share/icons/hicolor/16x16/apps/" + kAppId + ".png",
          "./usr/share/icons/hicolor/512x512/apps/" + kAppId + ".png", "./usr/share/man/man6/knifecase.6.gz"},
         {"fonts-noto-core", "fonts-noto-cjk", "libsdl2-2.0-0", "libsdl2-ttf-2.0-0", "libsdl2-image-2.0-0",
          "libsdl2-mixer-2.0-0"},
         {"libpq5"}},
        {server,
         {"./usr/bin/knifecase-server", "./usr/lib/systemd/system/knifecase-server.service",
          "./etc/knifecase/server.conf", "./usr/share/doc/knifecase-server/copyright",
          "./usr/share/doc/knifecase-server/changelog.gz", "./usr/share/man/man8/knifecase-server.8.gz"},
         {"adduser", "libsqlite3-0", "libpq5"},
         {"libsdl2-2.0-0"}},
    };
    for (const Expected& expected : table) {
        const Outcome list = Shell("dpkg-deb -c " + expected.package);
        ASSERT_EQ(list.status, 0) << list.output;
        std::vector<std::string> files;
        // Entries that end in a slash are folders and are left out. Of the others only the path is
        // kept, from "./" on, without the mode, owner, size and time columns before it.
        for (const std::string& line : Lines(list.output))
            if (line.back() != '/') files.push_back(line.substr(line.find("./")));
        for (const std::string& file : expected.files)
            EXPECT_NE(std::find(files.begin(), files.end(), file), files.end())
                << expected.package << ": " << file;
        // Searching backwards from position 0 tests for a prefix. /usr/local is CMake's default
        // prefix, so a file there was installed without the package's own prefix.
        for (const std::string& file : files)
            EXPECT_EQ(file.rfind("./usr/local", 0), std::string::npos) << file;
        // The names are looked for as substrings of the Depends field, so a version bound after a
        // name does not matter.
        const std::string depends = Shell("dpkg-deb -f " + expected.package + " Depends").output;
        for (const std::string& name : expected.depends)
            EXPECT_NE(depends.find(name), std::string::npos) << expected.package << " lacks " << name;
        for (const std::string& name : expected.notDepends)
            EXPECT_EQ(depends.find(name), std::string::npos) << expected.package << " needs no " << name;
    }
    // The server's own files never land in the game's package, nor the other way round.
    EXPECT_EQ(Shell("dpkg-deb -c " + game).output.find("knifecase-server"), std::string::npos);
    // The newline ends the name, so the server's own /usr/bin/knifecase-server does not count as a
    // match.
    EXPECT_EQ(Shell("dpkg-deb -c " + server).output.find("./usr/bin/knifecase\n"), std::string::npos);

    // The package is turned into a tar stream and the one file is written to standard output, so
    // nothing is unpacked or installed.
    const Outcome unit = Shell("dpkg-deb --fsys-tarfile " + server +
                               " | tar -xO ./usr/lib/systemd/system/knifecase-server.service");
    // The newline in front ties the match to the start of a line, so a commented-out setting does
    // not count. The space after the path requires arguments to follow.
    EXPECT_NE(unit.output.find("\nExecStart=/usr/bin/knifecase-server "), std::string::npos) << unit.output;
    EXPECT_NE(unit.output.find("\nUser=knifecase\n"), std::string::npos);
    // systemd creates this as /var/lib/knifecase, the folder the packaged config names.
    EXPECT_NE(unit.output.find("\nStateDirectory=knifecase\n"), std::string::npos);
    EXPECT_NE(unit.output.find("\nType=notify\n"), std::string::npos);
    const Outcome scripts = Shell("dpkg-deb -I " + server + " postinst");
    EXPECT_NE(scripts.output.find("adduser --system"), std::string::npos) << scripts.output;
    // dpkg keeps an operator's edits only in files listed here, which the upgrade test below
    // relies on. The full comparison also rules out a second entry.
    EXPECT_EQ(Shell("dpkg-deb -I " + server + " conffiles").output, "/etc/knifecase/server.conf\n");
    // The server's man page has the sections an operator looks for.
    const Outcome man = Shell("dpkg-deb --fsys-tarfile " + server +
                              " | tar -xO ./usr/share/man/man8/knifecase-server.8.gz | zcat");
    // Headings are matched as they stand in the roff source, where one with a space in it is
    // quoted.
    for (const char* section : {"FILES", "ENVIRONMENT", "SIGNALS", "\"EXIT STATUS\"", "EXAMPLES"})
        EXPECT_NE(man.output.find(std::string("\n.SH ") + section + "\n"), std::string::npos) << section;
}

// Two builds of one commit are the same bytes (file times come from the commit, not the clock), and
// lintian finds no error in either package.
TEST(Packages, RebuildsAreByteIdenticalAndLintianClean) {
    const BuiltPackages first("first"), second("second");
    ASSERT_EQ(first.Build().status, 0);
    // A file the package copies, touched as a checkout or an editor would.
    fs::last_write_time(KNIFECASE_SOURCE_DIR "/dist/debian/copyright", fs::file_time_type::clock::now());
    // The second build runs after the touch, so a file time taken from the disk would make the
    // packages differ. The output folders differ as well, so their path must not get into a
    // package.
    ASSERT_EQ(second.Build().status, 0);
    EXPECT_EQ(Shell("cmp " + first.game + " " + second.game).status, 0);
    EXPECT_EQ(Shell("cmp " + first.server + " " + second.server).status, 0);
    // The comparisons above have already run by now; only the lintian part is skipped.
    if (Shell("command -v lintian").status != 0) GTEST_SKIP() << "lintian is not installed";
    const Outcome lintian = Shell("lintian --no-cfg " + first.game + " " + first.server);
    // An error line begins with "E: ". This finds one after a newline, the next check one on the
    // very first line. Warnings do not fail the test.
    EXPECT_EQ(lintian.output.find("\nE: "), std::string::npos) << lintian.output;
    EXPECT_FALSE(lintian.output.starts_with("E: ")) << lintian.output;
}

// The packages on this machine as an operator meets them: install, disable the service, edit the
// config, upgrade to a rebuilt package, purge. Needs root and a machine without them installed.
TEST(SystemPackages, DisableAndEditsOutliveAnUpgradeAndPurgeLeavesNothing) {
    if (geteuid() != 0) GTEST_SKIP() << "installing packages needs root";
    // The single quotes keep the shell from expanding the format. A package dpkg does not know
    // gives an error text without the word "installed", so the test goes on.
    if (Shell("dpkg-query -W -f='${Status}' knifecase-server knifecase").output.find("installed") !=
        std::string::npos)
        GTEST_SKIP() << "the packages are installed on this machine; the test would remove them";
    // The test ends by requiring that the user is gone, so it must not start with one that belongs
    // to something else.
    if (Shell("getent passwd knifecase").status == 0) GTEST_SKIP() << "a knifecase user exists already";
    // Whatever fails below, the machine is left without the packages.
    struct PurgedAtEnd {
        // Runs on every return from here on, a failed assertion included. It has to stay below the
        // skips above, or a skipped run would purge packages that were there before.
        ~PurgedAtEnd() { Shell("dpkg --purge knifecase knifecase-server"); }
    } purged;
    const BuiltPackages first("system-first"), rebuilt("system-rebuilt");
    ASSERT_EQ(first.Build().status, 0);
    ASSERT_EQ(rebuilt.Build().status, 0);
    // Enabling a unit for this target means a symlink at this path, so the link tells whether the
    // service is enabled.
    const std::string wants = "/etc/systemd/system/multi-user.target.wants/knifecase-server.service";
    const std::string conf = "/etc/knifecase/server.conf";

    // dpkg does not fetch dependencies, so those of both packages have to be on the machine
    // already.
    Outcome step = Shell("dpkg -i " + first.server + " " + first.game);
    ASSERT_EQ(step.status, 0) << step.output;
    EXPECT_TRUE(fs::is_symlink(wants)) << "a first install enables the service";
    EXPECT_TRUE(fs::exists("/usr/games/knifecase"));
    // The mask drops the special bits and leaves the nine permission bits, which must be 0700.
    EXPECT_EQ(fs::status("/var/lib/knifecase").permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(Shell("stat -c %U:%G /var/lib/knifecase /etc/knifecase/admin-token").output,
              "knifecase:knifecase\nroot:knifecase\n");

    step = Shell("systemctl disable knifecase-server.service");
    EXPECT_EQ(step.status, 0) << step.output;
    // The edit makes the config differ from the packaged one. As the rebuilt package brings the
    // same config as the first, dpkg keeps the edited file without asking.
    std::ofstream(conf, std::ios::app) << "log-level = warn\n";
    step = Shell("dpkg -i " + rebuilt.server + " " + rebuilt.game);
    ASSERT_EQ(step.status, 0) << step.output;
    // symlink_status looks at the link itself, so a link whose target is gone would still count as
    // there.
    EXPECT_FALSE(fs::exists(fs::symlink_status(wants))) << "an upgrade enabled the disabled service";
    EXPECT_NE(ReadText(conf).find("log-level = warn\n"), std::string::npos) << "the upgrade lost the edit";

    // A purge, unlike a plain removal, also deletes the config files and runs the scripts' purge
    // step.
    step = Shell("dpkg --purge knifecase knifecase-server");
    ASSERT_EQ(step.status, 0) << step.output;
    for (const char* path : {"/etc/knifecase", "/var/lib/knifecase", "/usr/games/knifecase",
                             "/usr/bin/knifecase-server", "/usr/share/knifecase", "/usr/share/doc/knifecase",
                             "/usr/lib/systemd/system/knifecase-server.service",
                             "/var/lib/systemd/deb-systemd-helper-enabled/knifecase-server.service.dsh-also"})
        EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path << " outlived the purge";
    // getent exits with a non-zero status when the name has no entry.
    EXPECT_NE(Shell("getent passwd knifecase").status, 0) << "the purge left the user";
    EXPECT_NE(Shell("getent group knifecase").status, 0) << "the purge left the group";
    // Catches leftovers under names not listed above, such as enable links or systemd's stored
    // state; find prints nothing when nothing matches.
    EXPECT_EQ(Shell("find /etc/systemd /var/lib/systemd -name '*knifecase*'").output, "");
}
