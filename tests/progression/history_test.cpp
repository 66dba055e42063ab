// The opening history and the honest luck, through the console: lines newest first with the right
// knives and coins, the totals against the coins that moved, the record that carries them, and the
// luck screen before and after the first opening.
#include <gtest/gtest.h>

#include "../cases/case_fixture.h"
#include "platform/json.h"
#include "progression/OpeningHistory.h"
#include "protocol/save_record.h"

namespace {

using platform::Json;

class HistoryTest : public testing_support::CaseFixture {
protected:
    struct Drop {
        int caseIndex;
        std::string name;
        int value;
        bool kept;
    };

    // Opens the case for coins, runs it to the stop and keeps or sells the knife, as the player does.
    Drop Open(int caseIndex, bool keep) {
        Confirm(caseIndex);
        RollToStop();
        Drop drop{caseIndex, Value("get CaseScript.nametemp").get<std::string>(),
                  Value("get CaseScript.sellcost").get<int>(), keep};
        Value(keep ? "call CaseScript.SaveKnife" : "call CaseScript.Sellknife");
        return drop;
    }
    int Coins() { return Value("pref get Coins").get<int>(); }
    std::string TextIn(const platform::GameObject& object, const char* child) {
        return object.Find(child)->GetComponent<platform::Text>()->text;
    }
};

TEST_F(HistoryTest, ThreeOpeningsAreListedNewestFirstAndTheTotalsMatchTheCoinsThatMoved) {
    Value("call RankManager.Aut 3");
    Value("wait 1");
    Value("pref set Coins int 5000");
    const std::vector<Drop> drops{Open(3, false), Open(6, true), Open(13, false)};
    const Json entries = Value("list OpeningHistory.entries");
    ASSERT_EQ(entries.size(), 3u);
    const std::vector<int> prices{300, 50, 400};
    int spent = 0, returned = 0, sold = 0, best = 0;
    for (std::size_t i = 0; i < drops.size(); ++i) {
        const Drop& drop = drops[drops.size() - 1 - i];
        const Json& entry = entries[i];
        EXPECT_EQ(entry["kind"], "case") << i;
        EXPECT_EQ(entry["case"], drop.caseIndex) << i;
        EXPECT_EQ(entry["name"], drop.name) << i;
        EXPECT_FALSE(drop.name.empty());
        EXPECT_EQ(entry["value"], drop.value) << i;
        EXPECT_EQ(entry["kept"], drop.kept) << i;
        EXPECT_EQ(entry["price"], prices[drops.size() - 1 - i]) << i;
        EXPECT_EQ(entry["time"].get<std::string>().size(), 19u) << entry["time"];
        EXPECT_FALSE(entry["grade"].get<std::string>().empty()) << i;
        spent += entry["price"].get<int>();
        returned += drop.value;
        sold += drop.kept ? 0 : drop.value;
        best = std::max(best, drop.value);
    }
    const Json totals = Value("get OpeningHistory.totals");
    EXPECT_EQ(totals["opened"], 3);
    EXPECT_EQ(totals["spent"], spent);
    EXPECT_EQ(totals["returned"], returned);
    EXPECT_EQ(totals["best"], best);
    EXPECT_EQ(Coins(), 5000 - spent + sold) << "the coins moved exactly by the prices and the sales";
    // The kept knife is the one in the inventory.
    const Json knives = Value("list SaveWeapon.invitems");
    ASSERT_EQ(knives.size(), 1u);
    EXPECT_EQ(knives[0]["weapName"], drops[1].name);

    // The record carries the lines, newest first, without what the catalogue knows by the picture.
    const Json record = Json::parse(Value("pref get SaveData").get<std::string>());
    ASSERT_EQ(record["history"].size(), 3u);
    EXPECT_EQ(record["history"][0]["case"], 13);
    EXPECT_EQ(record["history"][0]["SpriteName"], entries[0]["SpriteName"]);
    EXPECT_FALSE(record["history"][0].contains("name"));
    Value("wait 1");
    const Json held = Value("server record " + Value("pref get googleid").get<std::string>());
    ASSERT_TRUE(held.is_string()) << held;
    EXPECT_EQ(Json::parse(held.get<std::string>())["history"], record["history"]) << "uploaded as saved";
}

TEST_F(HistoryTest, ALoadedRecordBringsItsLinesBackNamedByTheCatalogueAndNoMoreThanTheSaveKeeps) {
    const Knifes& knife = Knifelist().front();
    Json line = {{"kind", "case"}, {"case", 3},    {"SpriteName", knife.SpriteName}, {"value", 7},
                 {"price", 300},   {"kept", true}, {"time", "2026-01-04 10:00:00"}};
    Json record = {{"money", 10}, {"history", Json::array({line, line})}};
    record["history"][1]["case"] = 6;
    record["history"][1]["price"] = 50;
    // A line of a kind this version does not know, with a time no clock wrote, counts for nothing.
    std::string longTime;
    for (int i = 0; i < 500; ++i)
        longTime += "é";
    record["history"].push_back({{"kind", "jackpot"}, {"price", 9999}, {"time", longTime}});
    Value("pref set SaveData text " + Json(record.dump()).dump());
    Value("call SaveLoad.Loading");
    const Json entries = Value("list OpeningHistory.entries");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]["name"], knife.weapName);
    EXPECT_EQ(entries[0]["grade"], knife.type);
    EXPECT_EQ(Value("get OpeningHistory.totals")["spent"], 350);
    Value("call OpeningHistory.ShowHistory");
    const platform::GameObject& odd = *OpeningHistory::openingHistory->historylist->GetChild(2);
    EXPECT_EQ(TextIn(odd, "name"), "");
    EXPECT_EQ(TextIn(odd, "time"), longTime.substr(0, 32)) << "sixteen characters, none split";
    Value("call OpeningHistory.CloseHistory");

    // A longer history than the save keeps is no record the game loads; nothing changes.
    const std::size_t kept = knifecase::protocol::historyLength;
    record["history"] = Json::array();
    for (std::size_t i = 0; i <= kept; ++i)
        record["history"].push_back(line);
    Value("pref set SaveData text " + Json(record.dump()).dump());
    Value("call SaveWeapon.Destroychild");
    Value("call SaveLoad.Loading");
    EXPECT_EQ(Value("list OpeningHistory.entries").size(), 3u);

    // A full history loads; the next opening pushes the oldest line out.
    record["history"].erase(record["history"].begin());
    record["history"].back()["case"] = 6;
    Value("pref set SaveData text " + Json(record.dump()).dump());
    Value("call SaveWeapon.Destroychild");
    Value("call SaveLoad.Loading");
    ASSERT_EQ(Value("list OpeningHistory.entries").size(), kept);
    Value("pref set Coins int 5000");
    Open(13, true);
    const Json entries2 = Value("list OpeningHistory.entries");
    ASSERT_EQ(entries2.size(), kept);
    EXPECT_EQ(entries2.front()["case"], 13);
    EXPECT_EQ(entries2.back()["case"], 3);
}

// Before the first opening the luck screen says what to do instead of showing zeros; after it, the
// totals in the player's language.
TEST_F(HistoryTest, TheLuckScreenShowsWhatToDoFirstThenTheTotalsInThePlayersLanguage) {
    Value("call LokalizationManager.Russian");
    Value("call MainMenu.profile");
    Value("call OpeningHistory.ShowLuck");
    Value("wait 0.02");
    EXPECT_EQ(Value("get OpeningHistory.luckempty.@active"), true);
    EXPECT_EQ(Value("get OpeningHistory.luckfilled.@active"), false);
    EXPECT_EQ(Value("get OpeningHistory.luckhint.@text").get<std::string>().rfind("Вы ещё не открыли", 0),
              0u);
    EXPECT_EQ(Value("get OpeningHistory.luckgo.@text"), "Открыть кейс");
    Value("tap MainMenu/Screen/profilepanel/luckpan/luckempty/luckgo");
    EXPECT_EQ(Value("get OpeningHistory.luckpan.@active"), false);
    EXPECT_EQ(Value("get MainMenu.casepan.@visible"), true) << "the way to a first opening";

    Value("pref set Coins int 5000");
    const Drop drop = Open(3, false);
    Value("call MainMenu.profile");
    Value("call OpeningHistory.ShowLuck");
    EXPECT_EQ(Value("get OpeningHistory.luckempty.@active"), false);
    EXPECT_EQ(Value("get OpeningHistory.luckopened.@text"), "Открыто кейсов: 1");
    EXPECT_EQ(Value("get OpeningHistory.luckspent.@text"), "Потрачено на кейсы: 300");
    EXPECT_EQ(Value("get OpeningHistory.luckreturned.@text"),
              "Стоимость ваших выпадений: " + std::to_string(drop.value));
    const int average = Value("list OpeningHistory.averageReturn")[3].get<int>();
    EXPECT_EQ(Value("get OpeningHistory.luckexpected.@text"),
              "Средний возврат этих кейсов: " + std::to_string(average));
    EXPECT_EQ(Value("get OpeningHistory.luckbeaten.@text"),
              std::string("Выпадения дороже среднего возврата кейса: ") + (drop.value > average ? "1" : "0") +
                  " из 1 (" + (drop.value > average ? "100" : "0") + "%)");
    // The same average return as the case's preview shows.
    EXPECT_EQ(std::to_string(average), TextIn(*chooser().b[3]->Find("odds"), "averagereturn"));

    Value("call LokalizationManager.English");
    Value("wait 0.02");
    EXPECT_EQ(Value("get OpeningHistory.luckopened.@text"), "Cases opened: 1");
    Value("call OpeningHistory.ShowHistory");
    const platform::GameObject& row = *OpeningHistory::openingHistory->historylist->GetChild(0);
    EXPECT_EQ(TextIn(row, "kept"), "Sold");
    EXPECT_EQ(TextIn(row, "name"), drop.name);
    EXPECT_EQ(TextIn(row, "price"), "\u200E-300");
    EXPECT_EQ(TextIn(row, "value"), "\u200E+" + std::to_string(drop.value));
}

} // namespace
