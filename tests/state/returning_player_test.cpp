// A returning player, across two runs of the game: the record saved by the first comes back in the
// second, through a knifecase-server process named by the config file or through the embedded backend
// on the same data folder. Whose the account is: another device with the same identifier is refused,
// one Google account reaches its record from two devices, and devices without configured providers
// share nothing. Also how the game takes its config file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/json.h"
#include "tests/files.h"

// posix_spawn takes the child's environment as an argument, so this array has to be declared and
// handed over for the server to see the same variables as the test process.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using platform::Json;

using testing_support::ReadFile;
using testing_support::WriteFile;

// One fresh folder per test, removed with everything in it. The tests declare it before their
// ServerProcess: locals are destroyed in reverse order, so the server is dead before its database
// and log are deleted.
class TempDir {
public:
    TempDir() {
        // mkdtemp overwrites the six trailing X characters in place, hence the mutable string.
        // When it fails, path_ stays empty and the destructor removes nothing.
        std::string pattern = (fs::temp_directory_path() / "knifecase-returning-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        // The overload with an error code reports failure without throwing for it; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// A knifecase-server on a free loopback port with its own SQLite file, killed at the end.
class ServerProcess {
public:
    // Returns true only after the server has written its address to the log, so Url() is usable
    // straight away. On false, *error holds the reason, with the log's text if the process started
    // but never announced itself. The extra arguments go after the fixed ones.
    bool Start(const fs::path& folder, std::string* error, const std::vector<std::string>& extra = {}) {
        log_ = folder / "server.log";
        const std::string binary = std::string(KNIFECASE_BINARY_DIR) + "/knifecase-server";
        const std::string db = "sqlite:" + (folder / "server.db").string();
        // Port 0 lets the system pick a free port, so servers of tests running side by side do not
        // collide. The real port is then known only from the server's own output.
        std::vector<std::string> args = {binary, "--listen", "127.0.0.1:0", "--db", db};
        args.insert(args.end(), extra.begin(), extra.end());
        // The pointers lead into the strings of args, so args must be complete before this loop: a
        // later insertion could move the strings and leave the pointers dangling. The array has to
        // end with a null pointer.
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The order matters: standard output is opened on the log first, then standard error is
        // made a copy of it. The other way round, errors would go to the test's own output and be
        // absent from the failure message.
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const bool spawned = posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        if (!spawned) {
            // After a failed spawn the value of pid_ is not to be relied on; -1 tells the
            // destructor there is no process to end.
            pid_ = -1;
            *error = "cannot start " + binary;
            return false;
        }
        // The steady clock keeps the 30 second limit true even if the system time is changed
        // during the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // The server is still writing, so the whole log is read again on each round, with 20
            // ms between rounds.
            std::istringstream lines(ReadFile(log_));
            for (std::string line; std::getline(lines, line);)
                if (const auto at = line.find(" listening on "); at != std::string::npos) {
                    url_ = line.substr(at + 14);
                    return true;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        *error = "the server did not come up:\n" + ReadFile(log_);
        return false;
    }
    // The guard matters: kill with -1 would signal every process the user may signal, and with 0
    // the test's own process group. waitpid then collects the dead child and returns only once it
    // is gone, so no process still holds the folder's files.
    ~ServerProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    const std::string& Url() const { return url_; }

private:
    pid_t pid_ = -1;
    fs::path log_;
    std::string url_;
};

// One run of `knifecase --automate` with a script; its exit status, replies and error output.
struct GameRun {
    // Stays -1 unless the game exited by itself, so a crash on a signal can never pass for exit
    // status 0.
    int status = -1;
    // One entry per line of output. The tests rely on one reply per script line in the same order:
    // replies[2] answers the third command.
    std::vector<Json> replies;
    std::string errors;
};

// Script, output and error files have fixed names in the folder, so runs that share a folder must
// follow one another, and each run overwrites the files of the last. The arguments reach the shell
// as they are, so a path with a space in it would be split in two.
GameRun RunGame(const fs::path& folder, const std::string& arguments,
                const std::vector<std::string>& script) {
    std::string text;
    for (const std::string& line : script)
        text += line + "\n";
    WriteFile(folder / "script", text);
    const std::string command = std::string(KNIFECASE_BINARY_DIR) + "/knifecase --automate " + arguments +
                                " < " + (folder / "script").string() + " > " + (folder / "out").string() +
                                " 2> " + (folder / "err").string();
    GameRun run;
    const int raw = std::system(command.c_str());
    // std::system returns a wait status and not the exit code itself; on Linux an exit code of 1
    // arrives as 256 and has to be unpacked.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(ReadFile(folder / "out"));
    // Parsing with exceptions off turns a line that is not JSON into a discarded value, which
    // keeps its place in the list, so the positions of later replies do not shift.
    for (std::string line; std::getline(lines, line);)
        run.replies.push_back(Json::parse(line, nullptr, false));
    run.errors = ReadFile(folder / "err");
    return run;
}

const std::string knife =
    R"({"knifeID":0,"SpriteName":"adder_amethyst_fade","knifePrice":120,"bought":false,)"
    R"("stattrack":true,"type":"blue","weapName":"Adder | Amethyst Fade"})";

// Plays a first session and a second one with the same account, and checks the second got it all;
// hands back what the first session logged.
void ExpectReturningPlayer(const fs::path& folder, const std::string& arguments, Json* firstEvents) {
    // The rank here is 3 and the experience 1500. The first session changes both after loading, so
    // the second can tell a saved result from this starting text.
    const std::string record =
        R"({"shopList":[)" + knife + R"(],"rank":3,"exp":1500,"money":4321,"name":"Ann"})";
    // Sign-in comes first, then the record is planted and loaded. Raising Exp to 3000 before
    // Levels takes the rank from 3 to 4, and Saving sends the result, with a wait so the request
    // can finish before the run ends. Json(record).dump() escapes the record's quotes and makes it
    // one quoted argument on one script line.
    const GameRun first =
        RunGame(folder, arguments,
                {"call RankManager.Aut 3", "wait 1", "pref set SaveData text " + Json(record).dump(),
                 "call SaveLoad.Loading", "pref set Exp int 3000", "call RankManager.Levels",
                 "call SaveLoad.Saving", "wait 1", "log"});
    // A failed ASSERT leaves only this function, not the test that called it. firstEvents is then
    // never written and stays null in the caller, where a loop over it runs zero times.
    ASSERT_EQ(first.status, 0) << first.errors;
    for (const Json& reply : first.replies)
        ASSERT_EQ(reply["ok"], true) << reply.dump();
    bool uploaded = false;
    // The last reply answers "log" and carries the run's events. Whatever its name suggests,
    // /db/getdata7.php is the path that counts as the upload here, and one request answered with
    // 200 is enough.
    for (const Json& event : first.replies.back()["events"])
        uploaded = uploaded ||
                   (event["kind"] == "http" && event["path"] == "/db/getdata7.php" && event["status"] == 200);
    EXPECT_TRUE(uploaded);
    *firstEvents = first.replies.back()["events"];

    // This script plants no record and sets no preference: it signs in and reads, so each value
    // checked below must come from what the first run left behind.
    const GameRun second = RunGame(folder, arguments,
                                   {"call RankManager.Aut 3", "wait 1", "pref get Coins", "pref get Rank",
                                    "get RankManager.rank.@text", "list SaveWeapon.invitems",
                                    "get RankManager.autpan.@active", "pref get googleid"});
    ASSERT_EQ(second.status, 0) << second.errors;
    ASSERT_EQ(second.replies.size(), 8u);
    EXPECT_EQ(second.replies[2]["value"], 4321);
    // 4 and not the 3 of the planted record: the rank reached after loading was saved as well.
    EXPECT_EQ(second.replies[3]["value"], 4);
    EXPECT_EQ(second.replies[4]["value"], "Bronze 4");
    ASSERT_EQ(second.replies[5]["value"].size(), 1u);
    EXPECT_EQ(second.replies[5]["value"][0]["SpriteName"], "adder_amethyst_fade");
    // The sign-in panel has closed. A start without any sign-in leaves it open, as the test of the
    // example config file expects.
    EXPECT_EQ(second.replies[6]["value"], false);
    // The identifier was given in lower case on the command line; the game holds it in upper case.
    EXPECT_EQ(second.replies[7]["value"], "RETURNING-PLAYER");
}

TEST(ReturningPlayer, GetsTheRecordBackFromTheServerTheConfigNames) {
    TempDir folder;
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(folder.Path(), &error)) << error;
    WriteFile(folder.Path() / "knifecase.conf", "# the studio's test backend\nbackend = " + server.Url() +
                                                    "\ngpgs.achievement_bronze_4 = CgkIbronze4\n");
    // The device is the same one when its own settings (the secret beside the identifier) last.
    const std::string arguments = "--config " + (folder.Path() / "knifecase.conf").string() +
                                  " --device-id returning-player --data-dir " +
                                  (folder.Path() / "device").string();
    Json events;
    ExpectReturningPlayer(folder.Path(), arguments, &events);

    // The first session's rank-up reported the configured identifier.
    std::vector<std::string> achievements;
    for (const Json& event : events)
        if (event["kind"] == "achievement") achievements.push_back(event["id"]);
    // Comparing the whole list demands exactly one achievement: the step from rank 3 to 4 reports
    // the identifier set under gpgs.achievement_bronze_4, and loading a record already at rank 3
    // reports none.
    EXPECT_EQ(achievements, std::vector<std::string>{"CgkIbronze4"});
    const GameRun check = RunGame(folder.Path(), arguments, {"server record X"});
    EXPECT_EQ(check.replies[0]["ok"], false) << "no embedded backend runs beside a configured one";
}

// The command line names neither a config file nor a server, so the two runs have only the data
// folder and the device identifier in common. The events are taken because the helper needs
// somewhere to put them.
TEST(ReturningPlayer, GetsTheRecordBackFromTheEmbeddedBackendOnTheSameDataFolder) {
    TempDir folder;
    Json events;
    ExpectReturningPlayer(folder.Path(),
                          "--data-dir " + (folder.Path() / "data").string() + " --device-id returning-player",
                          &events);
}

TEST(GameConfig, AnUnknownKeyStopsTheStartWithItsLine) {
    TempDir folder;
    // The first line has an empty value, which is accepted; the complaint must be about the second
    // line, so lines are counted from 1.
    WriteFile(folder.Path() / "bad.conf", "backend =\nads.appkee = 123\n");
    const GameRun run = RunGame(folder.Path(), "--config " + (folder.Path() / "bad.conf").string(), {});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("line 2: unknown setting \"ads.appkee\""), std::string::npos) << run.errors;

    // A config file that was asked for but is absent also ends the start with status 1; the game
    // does not carry on with defaults.
    const GameRun missing = RunGame(folder.Path(), "--config " + (folder.Path() / "none.conf").string(), {});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("cannot read the config file"), std::string::npos) << missing.errors;
}

TEST(GameConfig, TheExampleFileLoadsWithItsQuotedValues) {
    TempDir folder;
    std::string example = ReadFile(fs::path(KNIFECASE_SOURCE_DIR) / "apps/game/knifecase.conf.example");
    ASSERT_FALSE(example.empty());
    // The spaces inside the quotes are the point: they must survive, while the quotes themselves
    // are dropped, as the first reply shows.
    example += "google.webclientid = \" spaced.apps.googleusercontent.com \"\n";
    WriteFile(folder.Path() / "example.conf", example);
    const GameRun run = RunGame(
        folder.Path(), "--config " + (folder.Path() / "example.conf").string(),
        {"get GoogleSignInDemo.webClientId", "get RankManager.achiv17", "get RankManager.autpan.@active"});
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.replies.size(), 3u);
    EXPECT_EQ(run.replies[0]["value"], " spaced.apps.googleusercontent.com ");
    EXPECT_EQ(run.replies[1]["value"], "achievement_diamond");
    EXPECT_EQ(run.replies[2]["value"], true);
}

// ---- Whose the account is ----

// A console run of one device against the server: its own folder keeps its secret.
std::string Device(const fs::path& folder, const std::string& server, const std::string& name,
                   const std::string& more = "") {
    // The name picks the data folder, so the same name in two runs is the same device and a new
    // name is a new one. For "owner" the result is "--server <url> --data-dir <folder>/owner"
    // followed by the extra options.
    return "--server " + server + " --data-dir " + (folder / name).string() + " " + more;
}

TEST(AccountOwner, AnotherDeviceWithTheSameIdentifierIsRefusedAndTheOwnerKeepsItsCoins) {
    TempDir folder;
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(folder.Path(), &error)) << error;
    // Both devices below pass the identifier victim-device and differ only in their data folders.
    // This one signs in first and so becomes the owner.
    const std::string owner = Device(folder.Path(), server.Url(), "owner", "--device-id victim-device");
    const GameRun first = RunGame(
        folder.Path(), owner,
        {"call RankManager.Aut 3", "wait 1", "pref set Coins int 4321", "call SaveLoad.Saving", "wait 1"});
    ASSERT_EQ(first.status, 0) << first.errors;

    const std::string mine = R"({"shopList":[],"money":7,"name":"Attacker"})";
    const std::string attacker = Device(folder.Path(), server.Url(), "attacker", "--device-id victim-device");
    // The device's own record is planted before the sign-in, so that a refused sign-in that
    // overwrote or cleared it would show in the fifth reply.
    const GameRun refused =
        RunGame(folder.Path(), attacker,
                {"pref set SaveData text " + Json(mine).dump(), "call RankManager.Aut 3", "wait 1",
                 "get RankManager.signinmessage.@text", "pref get SaveData", "pref get GoToTimer",
                 "call SaveLoad.Saving", "wait 1", "get DBManager.errorreason.@text", "log"});
    ASSERT_EQ(refused.status, 0) << refused.errors;
    ASSERT_EQ(refused.replies.size(), 10u);
    EXPECT_EQ(refused.replies[3]["value"], "This account belongs to another device");
    EXPECT_EQ(refused.replies[4]["value"], mine) << "the device's own progress stays";
    // Loading a record sets GoToTimer to 1, even for a new player, so 0 shows that the refused
    // sign-in loaded nothing.
    EXPECT_EQ(refused.replies[5]["value"], 0);
    // Saving after the refused sign-in is turned down too, so the owner's 4321 coins cannot be
    // replaced by this device's 7.
    EXPECT_NE(refused.replies[8]["value"].get<std::string>().find("refused"), std::string::npos);

    // Neither the secret nor anything of the owner's reached the attacker's screen or log.
    const std::string secret = ReadFile(folder.Path() / "owner" / "device-secret").substr(0, 64);
    // Only the first 64 characters are compared, leaving out whatever follows them in the file.
    // The length check makes sure the searches below look for a full secret and not a fragment.
    ASSERT_EQ(secret.size(), 64u);
    // Exactly read and write for the owner, 0600. The mask drops the special mode bits, which are
    // not part of the question.
    EXPECT_EQ(fs::status(folder.Path() / "owner" / "device-secret").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(refused.replies[9].dump().find(secret), std::string::npos);

    // The owner's folder still holds its secret, so it gets in again and finds its coins. The last
    // check shows that a later run reuses the secret and does not make a new one.
    const GameRun again =
        RunGame(folder.Path(), owner, {"call RankManager.Aut 3", "wait 1", "pref get Coins"});
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(again.replies[2]["value"], 4321);
    EXPECT_EQ(ReadFile(folder.Path() / "owner" / "device-secret").substr(0, 64), secret);
}

TEST(AccountOwner, OneGoogleAccountOnTwoDevicesSeesTheSameProgress) {
    TempDir folder;
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(folder.Path(), &error, {"--trust-simulated-sign-in"})) << error;
    // This command only prepares the simulator's answer; "call RankManager.Aut 2" is what signs in
    // with it, so it must come first. The server takes such an answer as proof here because it was
    // started with --trust-simulated-sign-in.
    const std::string signIn = "google signin ok ann@example.com Ann http://127.0.0.1:9/ann.png";
    const GameRun phone =
        RunGame(folder.Path(), Device(folder.Path(), server.Url(), "phone", "--device-id phone"),
                {signIn, "call RankManager.Aut 2", "wait 1", "pref set Coins int 777", "call SaveLoad.Saving",
                 "wait 1", "log"});
    ASSERT_EQ(phone.status, 0) << phone.errors;
    // Overwritten at each upload, unlike the flag in ExpectReturningPlayer, so it speaks for the
    // last one: that upload must have succeeded and carried a token.
    bool proved = false;
    for (const Json& event : phone.replies.back()["events"])
        if (event["kind"] == "http" && event["path"] == "/db/getdata7.php")
            proved = event["status"] == 200 && event["fields"]["IdToken"] == "(hidden)";
    EXPECT_TRUE(proved) << "the upload went up with its token, which the log does not show";

    const GameRun laptop =
        RunGame(folder.Path(), Device(folder.Path(), server.Url(), "laptop", "--device-id laptop"),
                {signIn, "call RankManager.Aut 2", "wait 1", "pref get Coins", "pref get googleid"});
    ASSERT_EQ(laptop.status, 0) << laptop.errors;
    // The laptop has its own folder and device identifier, so the Google account is all that links
    // it to the 777 coins saved on the phone.
    EXPECT_EQ(laptop.replies[3]["value"], 777);
    EXPECT_EQ(laptop.replies[4]["value"], "ann@example.com");
}

// The history and its totals come back after a restart of the same device and on another device of
// the same account, exactly as the first session left them.
TEST(AccountOwner, TheHistoryOfThreeOpeningsSurvivesARestartAndASignInElsewhere) {
    TempDir folder;
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(folder.Path(), &error, {"--trust-simulated-sign-in"})) << error;
    const std::vector<std::string> signIn = {
        "google signin ok ann@example.com Ann http://127.0.0.1:9/ann.png", "call RankManager.Aut 2",
        "wait 1"};
    const std::vector<std::string> look = {"list OpeningHistory.entries", "get OpeningHistory.totals",
                                           "pref get Coins"};
    std::vector<std::string> play = signIn;
    play.push_back("pref set Coins int 5000");
    // Three openings of the same case: sell, keep, sell. Each adds six script lines, and the
    // "until" line holds the script back until the drop panel is up, since the knife can be sold
    // or kept only from there.
    for (const char* keep : {"Sellknife", "SaveKnife", "Sellknife"})
        for (const std::string& line :
             {std::string("call casechoose.opencase 3"), std::string("call casechoose.podtv 3"),
              std::string("call casechoose.Ok"), std::string("until CaseScript.dropPan.@active == true 30"),
              "call CaseScript." + std::string(keep), std::string("wait 1")})
            play.push_back(line);
    play.insert(play.end(), look.begin(), look.end());
    const GameRun first =
        RunGame(folder.Path(), Device(folder.Path(), server.Url(), "phone", "--device-id phone"), play);
    ASSERT_EQ(first.status, 0) << first.errors;
    for (const Json& reply : first.replies)
        ASSERT_EQ(reply["ok"], true) << reply.dump();
    // The three commands of look end the script, so their replies are counted from the back:
    // entries, totals, then coins. The number of lines before them does not matter.
    const Json entries = first.replies[first.replies.size() - 3]["value"];
    const Json totals = first.replies[first.replies.size() - 2]["value"];
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(totals["opened"], 3);
    // Three openings at 300 coins each.
    EXPECT_EQ(totals["spent"], 900);
    // Entries 0 and 2 were sold and pay their value back; entry 1 was kept and pays nothing. With
    // sold values of 40 and 60 the balance would be 5000 - 900 + 100 = 4200. As the pattern is the
    // same from both ends, the sum holds whichever end of the list is newest.
    EXPECT_EQ(first.replies.back()["value"],
              5000 - 900 + entries[0]["value"].get<int>() + entries[2]["value"].get<int>());

    std::vector<std::string> again = signIn;
    again.insert(again.end(), look.begin(), look.end());
    // "phone" reuses the first run's folder and so is the restart; "laptop" is a device that has
    // never run before.
    for (const char* device : {"phone", "laptop"}) {
        const GameRun later =
            RunGame(folder.Path(),
                    Device(folder.Path(), server.Url(), device, std::string("--device-id ") + device), again);
        ASSERT_EQ(later.status, 0) << later.errors;
        ASSERT_EQ(later.replies.size(), again.size()) << device;
        // Replies 0 to 2 belong to the sign-in, so 3, 4 and 5 are entries, totals and coins. Whole
        // JSON values are compared, so a changed field or order would fail.
        EXPECT_EQ(later.replies[3]["value"], entries) << device;
        EXPECT_EQ(later.replies[4]["value"], totals) << device;
        EXPECT_EQ(later.replies[5]["value"], first.replies.back()["value"]) << device;
    }
}

// Without a provider in the configuration no method but this device signs in, whatever the simulator
// would answer; and two devices that meet on one identifier do not share what it holds.
TEST(AccountOwner, WithoutProvidersTwoFreshDevicesNeverShareAnAccount) {
    TempDir folder;
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(folder.Path(), &error, {"--trust-simulated-sign-in"})) << error;
    WriteFile(folder.Path() / "plain.conf", "gpgs.appid =\nsocial.appid =\ngoogle.webclientid =\n");
    const std::string plain = "--config " + (folder.Path() / "plain.conf").string();
    // Methods 0, 1 and 2 are each tried with a successful answer ready in the simulator. Replies 7
    // to 9 read the state after those attempts, and only then does method 3, the device itself,
    // sign in and save.
    const std::vector<std::string> tries = {
        "platform signin ok Player local-player",
        "call RankManager.Aut 0",
        "social login ok local-social-user Player",
        "call RankManager.Aut 1",
        "google signin ok player@example.com Player http://127.0.0.1:9/p.png",
        "call RankManager.Aut 2",
        "wait 1",
        "pref get googleid",
        "get RankManager.podklbut.@active",
        "get RankManager.otheraccounts.@active",
        "call RankManager.Aut 3",
        "wait 1",
        "pref set Coins int 4700",
        "call SaveLoad.Saving",
        "wait 1",
        "pref get Coins",
        "get RankManager.signinmessage.@text"};
    std::vector<GameRun> runs;
    // No --device-id is passed, so both devices fall back on the same identifier and only their
    // folders tell them apart.
    for (const char* name : {"first", "second"}) {
        runs.push_back(RunGame(folder.Path(), Device(folder.Path(), server.Url(), name, plain), tries));
        ASSERT_EQ(runs.back().status, 0) << runs.back().errors;
        ASSERT_EQ(runs.back().replies.size(), tries.size());
        EXPECT_TRUE(runs.back().replies[7]["value"].is_null()) << name << ": no provider signed anybody in";
        EXPECT_EQ(runs.back().replies[8]["value"], false);
        EXPECT_EQ(runs.back().replies[9]["value"], true);
    }
    // The first device claimed the identifier in the loop's first round, so the second is turned
    // away at its device sign-in.
    EXPECT_EQ(runs[1].replies[16]["value"], "This account belongs to another device");
    const GameRun owner = RunGame(folder.Path(), Device(folder.Path(), server.Url(), "first", plain),
                                  {"call RankManager.Aut 3", "wait 1", "pref get Coins"});
    EXPECT_EQ(owner.replies[2]["value"], 4700);
}

// A new device takes over the account of an old one: a backup file first, then a move code. The code
// works once; the old device is then refused, and neither the code nor the file holds the secret.
TEST(AccountOwner, ABackupAndAMoveCodeCarryTheProgressToANewDevice) {
    TempDir folder;
    ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.Start(folder.Path(), &error)) << error;
    const std::string file = (folder.Path() / "old.knifecase").string();
    const std::string old = Device(folder.Path(), server.Url(), "old", "--device-id old-phone");
    const GameRun first =
        RunGame(folder.Path(), old,
                {"call RankManager.Aut 3", "wait 1", "pref set Coins int 4621", "call MainMenu.caseandshop",
                 "call casechoose.opencase 3", "call casechoose.podtv 3", "call casechoose.Ok",
                 "until CaseScript.dropPan.@active == true 30", "call CaseScript.SaveKnife",
                 "call SaveWeapon.SavingWeap2 sprite:adder_amethyst_fade true", "call SaveLoad.Saving",
                 "wait 1", "call Backup.Export " + Json(file).dump(), "call Backup.MoveCode", "wait 1",
                 "get Backup.code.@text", "list OpeningHistory.entries"});
    ASSERT_EQ(first.status, 0) << first.errors;
    ASSERT_EQ(first.replies.size(), 17u);
    const std::string code = first.replies[15]["value"];
    ASSERT_EQ(code.size(), 9u);
    const Json history = first.replies[16]["value"];
    // Only the opened case makes an entry; the knife added directly does not, although the
    // inventory holds two.
    ASSERT_EQ(history.size(), 1u);

    const std::string fresh = Device(folder.Path(), server.Url(), "new", "--device-id new-phone");
    // The script goes through both ways of moving. Import must bring 4321 coins, two knives and
    // the history. Coins are then set to 9, so the 4321 read after Redeem can only have come with
    // the account and not be left over from the import.
    const GameRun second = RunGame(
        folder.Path(), fresh,
        {"call RankManager.Aut 3", "wait 1", "call Backup.Import " + Json(file).dump(), "wait 1",
         "pref get Coins", "list SaveWeapon.invitems", "list OpeningHistory.entries",
         "server record NEW-PHONE", "pref set Coins int 9", "call Backup.Redeem " + Json(code).dump(),
         "wait 1", "get Backup.status.@text", "pref get googleid", "pref get Coins",
         "pref set Coins int 5000", "call SaveLoad.Saving", "wait 1", "get DBManager.errorpan.@active"});
    ASSERT_EQ(second.status, 0) << second.errors;
    ASSERT_EQ(second.replies.size(), 18u);
    EXPECT_EQ(second.replies[4]["value"], 4321);
    const Json knives = second.replies[5]["value"];
    ASSERT_EQ(knives.size(), 2u);
    EXPECT_EQ(knives[1]["SpriteName"], "adder_amethyst_fade");
    EXPECT_EQ(knives[1]["stattrack"], true);
    EXPECT_EQ(second.replies[6]["value"], history);
    EXPECT_EQ(second.replies[11]["value"], "The account has moved to this device.");
    // The identifier has changed from the new phone's to the old one's: redeeming hands over the
    // account itself, while the import copied only its contents.
    EXPECT_EQ(second.replies[12]["value"], "OLD-PHONE");
    EXPECT_EQ(second.replies[13]["value"], 4321);
    // The save of 5000 coins made after the move raised no error panel, so the server now accepts
    // this device as the owner.
    EXPECT_EQ(second.replies[17]["value"], false);

    // The old device is refused at its sign-in; a code from the new device, typed in there, brings the
    // account back.
    // The console keeps no identifier between runs: the new device names the account it now plays.
    const std::string moved = Device(folder.Path(), server.Url(), "new", "--device-id old-phone");
    const GameRun back = RunGame(
        folder.Path(), moved,
        {"call RankManager.Aut 3", "wait 1", "call Backup.MoveCode", "wait 1", "get Backup.code.@text"});
    ASSERT_EQ(back.status, 0) << back.errors;
    const std::string returning = back.replies[4]["value"];
    // One run shows both halves: the sign-in is refused at reply 2, and after Redeem the same
    // device holds the account again with its panel closed.
    const GameRun refused =
        RunGame(folder.Path(), old,
                {"call RankManager.Aut 3", "wait 1", "get RankManager.signinmessage.@text",
                 "call Backup.Open", "call Backup.Redeem " + Json(returning).dump(), "wait 2",
                 "pref get googleid", "pref get Coins", "get RankManager.autpan.@active"});
    ASSERT_EQ(refused.status, 0) << refused.errors;
    ASSERT_EQ(refused.replies.size(), 9u);
    EXPECT_EQ(refused.replies[2]["value"], "This account belongs to another device");
    EXPECT_EQ(refused.replies[6]["value"], "OLD-PHONE");
    // The amount the new device saved after the move, not the 4321 the old one last had: the
    // account comes back in its latest state.
    EXPECT_EQ(refused.replies[7]["value"], 5000);
    EXPECT_EQ(refused.replies[8]["value"], false);

    // The code already redeemed by the new device is tried once more from a third one. It fails,
    // and the third device keeps its own identifier.
    const GameRun again =
        RunGame(folder.Path(), Device(folder.Path(), server.Url(), "third", "--device-id third"),
                {"call RankManager.Aut 3", "wait 1", "call Backup.Redeem " + Json(code).dump(), "wait 1",
                 "get Backup.status.@text", "pref get googleid"});
    ASSERT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(again.replies[4]["value"], "This code is wrong or was used already.");
    EXPECT_EQ(again.replies[5]["value"], "THIRD");

    // Both files are searched as raw bytes for both secrets, so the backup and the server's
    // database must not contain either one as plain text.
    for (const char* device : {"old", "new"}) {
        const std::string secret = ReadFile(folder.Path() / device / "device-secret").substr(0, 64);
        ASSERT_EQ(secret.size(), 64u);
        EXPECT_EQ(ReadFile(file).find(secret), std::string::npos);
        EXPECT_EQ(ReadFile(folder.Path() / "server.db").find(secret), std::string::npos);
    }
}

} // namespace
