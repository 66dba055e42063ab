// A won knife outlives the game that rolled it: `knifecase --automate` runs end (as a killed app or a
// reloaded page does) at the drop panel or in the middle of the roll, and the next run on the same data
// folder shows the drop panel again with the same knife, paid for once and credited once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cases/droptable.h"
#include "platform/json.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "knifecase-pending-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// One run of the console on the folder's embedded backend; the replies, each checked to be ok.
std::vector<Json> RunGame(const fs::path& folder, const std::vector<std::string>& script) {
    std::ofstream(folder / "script") << [&] {
        std::string text;
        for (const std::string& line : script)
            text += line + "\n";
        return text;
    }();
    const std::string command = std::string(KNIFECASE_BINARY_DIR) + "/knifecase --automate --data-dir " +
                                (folder / "data").string() + " --device-id pending-drop < " +
                                (folder / "script").string() + " > " + (folder / "out").string() + " 2> " +
                                (folder / "err").string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::vector<Json> replies;
    std::ifstream out(folder / "out");
    for (std::string line; std::getline(out, line);) {
        replies.push_back(Json::parse(line, nullptr, false));
        EXPECT_EQ(replies.back()["ok"], true) << line;
    }
    EXPECT_EQ(replies.size(), script.size()) << "replies of " << command;
    replies.resize(script.size());
    return replies;
}

const std::vector<std::string> signIn = {"call RankManager.Aut 3", "wait 1"};

std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

constexpr int openedCase = 3;

struct Ending {
    const char* name;
    std::vector<std::string> beforeTheEnd; // after the confirmed opening, up to the end of the run
    const char* choice;                    // what the player taps in the next run
};

TEST(PendingDrop, AGameEndedBeforeKeepOrSellShowsTheSameKnifeAgainNextTime) {
    const Ending endings[] = {
        {"at the drop panel", {"until CaseScript.dropPan.@active == true 20", "wait 0.5"}, "SaveKnife"},
        {"in the middle of the roll", {"wait 1"}, "Sellknife"},
        {"in the middle of a quick roll", {"wait 0.5"}, "SaveKnife"},
    };
    const int price = *cases::CasePrice(openedCase);
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Folder folder;
        const bool quick = std::string(ending.name).find("quick") != std::string::npos;
        const std::vector<Json> first = RunGame(
            folder.Path(), With(With(signIn, {"pref set Coins int 1000", "pref set Exp int 0",
                                              std::string("pref set QuickOpen int ") + (quick ? "1" : "0"),
                                              "call MainMenu.caseandshop", "call casechoose.opencase 3",
                                              "call casechoose.podtv 3", "call casechoose.Ok"}),
                                With(ending.beforeTheEnd, {"get CaseScript.pending", "pref get Exp"})));
        const Json pending = first[first.size() - 2]["value"];
        ASSERT_FALSE(pending["SpriteName"].get<std::string>().empty()) << pending.dump();
        EXPECT_EQ(pending["case"], openedCase);
        const int creditedBefore = first.back()["value"];

        const std::vector<Json> second = RunGame(
            folder.Path(),
            With(signIn, {"wait 1.5", "get CaseScript.dropPan.@visible", "get CaseScript.finalDrop.@sprite",
                          "get CaseScript.savebttn.@visible", "pref get Coins", "pref get Exp",
                          "get CaseScript.sellcost", std::string("call CaseScript.") + ending.choice,
                          "wait 1", "pref get Coins", "list SaveWeapon.invitems"}));
        EXPECT_EQ(second[3]["value"], true);
        EXPECT_EQ(second[4]["value"], pending["SpriteName"]);
        EXPECT_EQ(second[5]["value"], true);
        EXPECT_EQ(second[6]["value"], 1000 - price) << "the case is paid for once";
        const int exp = second[7]["value"];
        EXPECT_GT(exp, 0);
        if (creditedBefore > 0) EXPECT_EQ(exp, creditedBefore) << "the drop's experience is counted once";
        const int sellcost = second[8]["value"];
        const Json kept = second[12]["value"];
        if (std::string(ending.choice) == "SaveKnife") {
            EXPECT_EQ(second[11]["value"], 1000 - price);
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(kept[0]["SpriteName"], pending["SpriteName"]);
        } else {
            EXPECT_EQ(second[11]["value"], 1000 - price + sellcost);
            EXPECT_TRUE(kept.empty());
        }

        // Kept or sold, the knife is settled: the record holds it no more and a third start changes nothing.
        const std::vector<Json> third = RunGame(
            folder.Path(),
            With(signIn, {"wait 1.5", "pref get SaveData", "pref get Coins", "list SaveWeapon.invitems"}));
        EXPECT_EQ(Json::parse(third[3]["value"].get<std::string>()).count("pending"), 0u);
        EXPECT_EQ(third[4]["value"], second[11]["value"]);
        EXPECT_EQ(third[5]["value"], kept);
    }
}

// A video abandoned while the won knife shows closes the view; the knife goes to the inventory.
TEST(PendingDrop, ClosingTheViewWithoutKeepOrSellKeepsTheKnife) {
    Folder folder;
    const std::vector<Json> run =
        RunGame(folder.Path(),
                With(signIn, {"pref set Coins int 1000", "call MainMenu.caseandshop",
                              "call casechoose.opencase 3", "call casechoose.podtv 3", "call casechoose.Ok",
                              "until CaseScript.dropPan.@active == true 20",
                              "get CaseScript.finalDrop.@sprite", "call CaseScript.CloseKeepingDrop",
                              "wait 1", "list SaveWeapon.invitems", "get CaseScript.pending.SpriteName"}));
    const Json kept = run[run.size() - 2]["value"];
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]["SpriteName"], run[8]["value"]);
    EXPECT_EQ(run.back()["value"], "");
}

} // namespace
