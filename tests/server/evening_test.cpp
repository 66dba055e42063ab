// A player's evening through the automation console against a server with its default budgets:
// hundreds of openings, each kept or sold and uploaded, as fast as the console plays them, and not
// one request refused.
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

#include "protocol/paths.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

// About two hours of play: a roll of some ten seconds, a few seconds to look at the knife.
constexpr int openings = 450;

// Builds the console input as one command per line. Case indexes cycle from 3 to 7, and every
// third opening is sold: i = 3 opens case 6 and sells the knife, i = 4 opens case 7 and keeps it.
// Of 450 openings, 150 are sold and 300 kept.
std::string EveningScript() {
    std::string script = "call RankManager.Aut 3\nwait 2\npref set Coins int 1000000\n";
    for (int i = 0; i < openings; ++i) {
        int caseIndex = 3 + i % 5;
        script += "call casechoose.opencase " + std::to_string(caseIndex) + "\ncall casechoose.podtv " +
                  std::to_string(caseIndex) +
                  "\ncall casechoose.Ok\nuntil CaseScript.dropPan.@active == true 30\n" +
                  (i % 3 == 0 ? "call CaseScript.Sellknife\n" : "call CaseScript.SaveKnife\n") +
                  "wait 5\nlog\n";
    }
    return script;
}

TEST(Evening, APlayersEveningNeverMeetsABudget) {
    TempDir dir("knifecase-evening");
    std::string error;
    // Port 0 lets the system choose a free port, so the address has to be read back from Urls. The
    // metrics are put on the game port because the end of the test fetches them there.
    auto server =
        ServerProcess::Start({"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir.File("knifecase.db"),
                              "--set", "version=1.0", "--metrics-on-game-port"},
                             dir.File("server.log"), &error);
    ASSERT_TRUE(server) << error;
    const std::string url = server->Urls().front();
    WriteFile(dir.File("evening.txt"), EveningScript());
    const std::string game = std::string(KNIFECASE_BINARY_DIR) + "/knifecase";
    // The shell is needed for the redirections that feed the script in and collect the replies.
    // This call returns once the whole evening has been played.
    ASSERT_EQ(RunProgram({"sh", "-c",
                          game + " --automate --server " + url + " < " + dir.File("evening.txt") + " > " +
                              dir.File("replies.txt")},
                         dir.File("game.log")),
              0)
        << ReadWholeFile(dir.File("game.log"));

    std::ifstream replies(dir.File("replies.txt"));
    int failedCommands = 0, uploads = 0;
    std::vector<std::string> refused;
    for (std::string line; std::getline(replies, line);) {
        // With exceptions turned off, a line that is not JSON yields a discarded value, which is
        // not an object and counts as a failed command. The object test comes first so that "ok"
        // is looked up only in an object.
        auto reply = nlohmann::json::parse(line, nullptr, false);
        if (!reply.is_object() || reply["ok"] != true) {
            ++failedCommands;
            continue;
        }
        if (!reply.contains("events")) continue;
        for (const auto& event : reply["events"]) {
            if (event["kind"] != "http") continue;
            // Adds the comparison as 0 or 1.
            uploads += event["path"] == paths::SetCoin;
            if (event["status"] != 200)
                refused.push_back(event["path"].get<std::string>() + " " + event["status"].dump());
        }
    }
    EXPECT_EQ(failedCommands, 0);
    // Two uploads for each of 450 openings make at least 900.
    EXPECT_GE(uploads, 2 * openings) << "each opening uploads its price and then the knife or the sale";
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(refused.empty()) << refused.size() << " refused, the first: " << refused.front();
    std::string metrics = Get(url, paths::Metrics).body;
    std::istringstream lines(metrics);
    for (std::string line; std::getline(lines, line);) {
        // Looks only at the labelled samples of this counter. The space in " 0" keeps a count such
        // as 10 from passing.
        if (line.starts_with("knifecase_refusals_total{")) {
            EXPECT_TRUE(line.ends_with(" 0")) << line;
        }
    }
}

} // namespace
} // namespace knifecase::server::support
