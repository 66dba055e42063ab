// The save record: its JSON form, and Loading on absent, unreadable, older and normal records.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "state/numbers.h"

namespace {

// Two knives with picture names from the generated picture set.
const std::string blueKnife =
    R"({"knifeID":0,"SpriteName":"adder_amethyst_fade","knifePrice":120,"bought":false,)"
    R"("stattrack":true,"type":"blue","weapName":"Adder | Amethyst Fade"})";
// Differs from the blue knife in grade, price and the stattrack flag, so both forms of the item
// texts appear in one inventory.
const std::string redKnife =
    R"({"knifeID":1,"SpriteName":"adder_candy_stripe","knifePrice":999,"bought":false,)"
    R"("stattrack":false,"type":"red","weapName":"Adder | Candy Stripe"})";

// Builds a full record with its keys in the order Saving writes them, which lets tests compare
// whole texts. name2 is a complete fragment with its trailing comma, so passing "" leaves the key
// out altogether, while R"("name2":"",)" keeps it with an empty value.
std::string Record(const std::string& shopList, const std::string& name2 = R"("name2":"Blade",)") {
    return R"({"shopList":[)" + shopList +
           R"(],"promo":[{"boolean":1,"name":"015"}],"rank":3,"exp":1500,"money":4200,"weaps":2,"cases":17,)"
           R"("dailyrew":2,"today":33,"roulette":250,"like":1,"lastrekl":4,"name":"Ann",)" +
           name2 + R"("fortunetimedata":"2026-01-05 10:00:00"})";
}

class SaveTest : public testing_support::GameFixture {
protected:
    SaveWeapon& inventory() { return *SaveWeapon::saveWeapon; }
    MainMenu& menu() { return *MainMenu::mainMenu; }

    // Loading does nothing to the saved values while knives are already in the inventory, so a
    // test that loads twice must first clear itemHolderList and invitems.
    void Load(const std::string& record) {
        prefs().SetString("SaveData", record);
        Value("call SaveLoad.Loading");
    }
    // Saving writes its result into the SaveData preference, which replaces the text that Load put
    // there.
    std::string Save() {
        Value("call SaveLoad.Saving");
        return prefs().GetString("SaveData");
    }
};

TEST_F(SaveTest, ANormalRecordFillsTheStateAndSavesBackTheSameText) {
    const std::string record = Record(blueKnife + "," + redKnife);
    // The record goes in through the console here, so dump() has to turn it into one quoted JSON
    // string.
    Value("pref set SaveData text " + platform::Json(record).dump());
    Value("call SaveLoad.Loading");

    EXPECT_EQ(prefs().GetInt("Coins"), 4200);
    EXPECT_EQ(prefs().GetInt("Rank"), 3);
    EXPECT_EQ(prefs().GetInt("Exp"), 1500);
    EXPECT_EQ(prefs().GetInt("CaseCount"), 17);
    EXPECT_EQ(prefs().GetInt("WeapCount"), 2);
    EXPECT_EQ(prefs().GetInt("Roulette"), 250);
    EXPECT_EQ(prefs().GetInt("Like"), 1);
    EXPECT_EQ(prefs().GetInt("Lastrekl"), 4);
    EXPECT_EQ(prefs().GetInt("olday"), 33);
    EXPECT_EQ(prefs().GetInt("Dailyrew"), 2);
    EXPECT_EQ(prefs().GetString("username"), "Ann");
    EXPECT_EQ(prefs().GetString("AnotherName"), "Blade");
    EXPECT_EQ(prefs().GetString("FortuneTime"), "2026-01-05 10:00:00");
    EXPECT_EQ(prefs().GetInt("GoToTimer"), 1);
    ASSERT_EQ(menu().promo.size(), 1u);
    EXPECT_EQ(menu().promo[0].name, "015");

    EXPECT_EQ(Value("get SaveWeapon.itemHolderList")["count"], 2);
    EXPECT_EQ(Value("get SaveWeapon.invitems[1].weapName"), "Adder | Candy Stripe");
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[0].itemPrice.@text"), "120");
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[0].weapNametxt.@text"), "Adder | Amethyst Fade");
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[0].weapNametxt2.@text"), "Adder | Amethyst Fade");
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[0].itemStat.@text"), "StatTrack*");
    // The second knife has stattrack false, so its label is empty and not absent.
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[1].itemStat2.@text"), "");
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[0].itemImagesec.@sprite"), "adder_amethyst_fade");
    // itemImage shows the picture of the grade, taken from the knife's type; the knife itself is
    // in itemImagesec.
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[0].itemImage.@sprite"), "blue");
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[1].@tag"), "red");
    EXPECT_EQ(Value("get MainMenu.MoneyCount.@text"), "4200");
    EXPECT_EQ(Value("get MainMenu.WeapCount.@text"), "2");
    // The record holds both names, and the menu prefers name2 to the "Ann" in name.
    EXPECT_EQ(Value("get MainMenu.playername.@text"), "Blade");

    // Compared character by character, so key order, spacing and number format are all part of the
    // saved form.
    EXPECT_EQ(Save(), record);
}

TEST_F(SaveTest, TheJsonFormLeavesOutUsedKnivesAndWritesMissingKeysAsZero) {
    Load(Record(blueKnife + "," + redKnife));
    // A knife marked as bought is left out of the saved list and out of the count: of the two
    // loaded, one remains and weaps goes from 2 to 1.
    inventory().invitems[0].bought = true;
    for (const char* key : {"Roulette", "Like", "Lastrekl"})
        prefs().DeleteKey(key);
    prefs().SetString("AnotherName", "");

    const std::string saved = Save();
    EXPECT_EQ(saved,
              R"({"shopList":[)" + redKnife +
                  R"(],"promo":[{"boolean":1,"name":"015"}],"rank":3,"exp":1500,"money":4200,"weaps":1,)"
                  R"("cases":17,"dailyrew":2,"today":33,"roulette":0,"like":0,"lastrekl":0,"name":"Ann",)"
                  R"("name2":"","fortunetimedata":"2026-01-05 10:00:00"})");
    EXPECT_EQ(prefs().GetInt("WeapCount"), 1);
}

// Nothing was loaded or set before this save, and still every key is written, with 0, an empty
// text or an empty list.
TEST_F(SaveTest, AnEmptyInventorySavesAnEmptyListAndNoKnives) {
    const std::string saved = Save();
    EXPECT_EQ(saved,
              R"({"shopList":[],"promo":[],"rank":0,"exp":0,"money":0,"weaps":0,"cases":0,"dailyrew":0,)"
              R"("today":0,"roulette":0,"like":0,"lastrekl":0,"name":"","name2":"","fortunetimedata":""})");
    EXPECT_EQ(prefs().GetInt("WeapCount"), 0);
}

TEST_F(SaveTest, ANewPlayerGetsTheEmptyRecordPath) {
    // A value left from before, to show that the path for a missing record resets it. Coins, in
    // contrast, must not even be created.
    prefs().SetInt("Dailyrew", 5);
    Value("call SaveLoad.Loading");
    EXPECT_EQ(prefs().GetInt("Dailyrew"), 0);
    EXPECT_EQ(prefs().GetInt("GoToTimer"), 1);
    EXPECT_EQ(Value("get MainMenu.IF.@text"), "Player");
    EXPECT_FALSE(prefs().HasKey("Coins"));
}

TEST_F(SaveTest, AnUnreadableRecordChangesNothing) {
    Load(Record(blueKnife));
    const std::string good = prefs().GetString("SaveData");
    // In turn: broken syntax, a list at the top, text for a number, an object for the list, a
    // number above the 32-bit limit of 2147483647, and a wrong type inside a knife. The last shows
    // that one bad knife rejects the whole record.
    const char* unreadable[] = {
        "{not json",
        "[1,2,3]",
        R"({"shopList":[],"rank":"three"})",
        R"({"shopList":{"knifeID":0}})",
        R"({"money":99999999999})",
        R"({"shopList":[{"knifeID":"x"}]})",
    };
    for (const char* text : unreadable) {
        SCOPED_TRACE(text);
        // Without clearing, Loading would skip the text because knives are already there, and the
        // checks would pass without the text being tried. The 7 coins are a marker that a partial
        // load would overwrite.
        inventory().itemHolderList.clear();
        inventory().invitems.clear();
        prefs().SetInt("Coins", 7);
        Load(text);
        EXPECT_EQ(prefs().GetInt("Coins"), 7);
        EXPECT_TRUE(inventory().itemHolderList.empty());
        EXPECT_EQ(prefs().GetString("SaveData"), text);
    }
    prefs().SetString("SaveData", good);
}

TEST_F(SaveTest, AnOlderRecordWithExtraFieldsLoadsAndTheExtrasGoAtTheNextSave) {
    Load(R"({"version":7,"shopList":[)" + blueKnife + R"(],"money":50,"gems":3,"name":"Bo"})");
    EXPECT_EQ(prefs().GetInt("Coins"), 50);
    EXPECT_EQ(inventory().invitems.size(), 1u);
    const std::string saved = Save();
    EXPECT_EQ(saved.find("gems"), std::string::npos);
    EXPECT_EQ(saved.find("version"), std::string::npos);
    EXPECT_NE(saved.find(R"("money":50)"), std::string::npos);
}

TEST_F(SaveTest, Name2IsWrittenBackOnlyWhenTheRecordCarriesIt) {
    // When the record has no name2 key, the name already stored stays. An empty name2 does
    // overwrite it, and the menu then falls back to name, "Ann".
    prefs().SetString("AnotherName", "Chosen");
    Load(Record(blueKnife, ""));
    EXPECT_EQ(prefs().GetString("AnotherName"), "Chosen");

    inventory().itemHolderList.clear();
    inventory().invitems.clear();
    Load(Record(blueKnife, R"("name2":"",)"));
    EXPECT_EQ(prefs().GetString("AnotherName"), "");
    EXPECT_TRUE(prefs().HasKey("AnotherName"));
    EXPECT_EQ(Value("get MainMenu.playername.@text"), "Ann");
}

TEST_F(SaveTest, ALoadedInventoryIsNeverLoadedASecondTime) {
    Load(Record(blueKnife));
    // The second record carries 4200 coins and two knives, but the inventory is not empty, so
    // neither is taken. The menu text is still refreshed, from the stored 1.
    prefs().SetInt("Coins", 1);
    Load(Record(blueKnife + "," + redKnife));
    EXPECT_EQ(inventory().itemHolderList.size(), 1u);
    EXPECT_EQ(prefs().GetInt("Coins"), 1);
    EXPECT_EQ(Value("get MainMenu.MoneyCount.@text"), "1");
}

TEST_F(SaveTest, KnivesWithoutAPictureOrAKnownGradeLoadAsTheyCan) {
    const std::string noPicture =
        R"({"knifeID":0,"SpriteName":"no_such_knife","knifePrice":5,"bought":false,)"
        R"("stattrack":false,"type":"blue","weapName":"Ghost"})";
    const std::string oddGrade = R"({"knifeID":1,"SpriteName":"adder_candy_stripe","knifePrice":5,)"
                                 R"("bought":false,"stattrack":false,"type":"golden","weapName":"Odd"})";
    Load(Record(noPicture + "," + oddGrade));
    // The knife with an unknown picture is dropped. The one with an unknown grade stays, tagged
    // "golden" but without a grade picture.
    ASSERT_EQ(inventory().invitems.size(), 1u);
    EXPECT_EQ(inventory().invitems[0].weapName, "Odd");
    // The record gave this knife the number 1; it is renumbered to its place in the list now that
    // the one before it is gone.
    EXPECT_EQ(inventory().invitems[0].knifeID, 0);
    EXPECT_TRUE(Value("get SaveWeapon.itemHolderList[0].itemImage.@sprite").is_null());
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[0].@tag"), "golden");
    // Still 2, the record's own weaps value: loading does not recount, although only one knife got
    // in.
    EXPECT_EQ(prefs().GetInt("WeapCount"), 2);
    EXPECT_EQ(Save().find("no_such_knife"), std::string::npos);
}

TEST_F(SaveTest, LoadingHidesTheInventoryPanelUnlessItsHeaderShows) {
    Load(Record(blueKnife));
    EXPECT_FALSE(menu().inventorypanel->activeSelf());

    Value("call MainMenu.invent");
    EXPECT_TRUE(menu().inventorypanel->activeSelf());
}

TEST_F(SaveTest, DeleteRemovesTheOldLocalFileAndResetsTheRank) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "knifecase-delete-test";
    std::filesystem::create_directories(folder / "knifecase");
    std::ofstream(folder / "knifecase" / "shop.wok") << "old";
    // Points the game's data folder at the temporary one, so the test deletes its own shop.wok and
    // not a player's file. It is unset at the end because later tests run in the same process.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    prefs().SetInt("Rank", 4);
    prefs().SetInt("Exp", 300);
    Value("call SaveLoad.delete");
    EXPECT_FALSE(std::filesystem::exists(folder / "knifecase" / "shop.wok"));
    EXPECT_EQ(prefs().GetInt("Rank"), 0);
    EXPECT_EQ(prefs().GetInt("Exp"), 0);
    // The file is already gone at this second call, which must get by without it.
    Value("call SaveLoad.delete");
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(folder);
}

// Space around the number is allowed, but the rest must be digits with an optional minus: "12a"
// gives nothing rather than 12. A value too large for 32 bits, like 99999999999, gives nothing as
// well.
TEST(WholeNumberTest, OnlyDecimalWholeNumbersParse) {
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"33", 33},
        {" 7\n", 7},
        {"-1", -1},
        {"", std::nullopt},
        {"12a", std::nullopt},
        {"1.5", std::nullopt},
        {"99999999999", std::nullopt},
        {"  ", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(state::ParseWholeNumber(text), expected) << '"' << text << '"';
}

// A name from the network is cut to 64 characters, counted as characters rather than bytes.
TEST_F(SaveTest, NamesFromARecordAreCutTo64Characters) {
    // The letter takes two bytes in UTF-8, so 64 characters are 128 bytes. A cut at 64 bytes would
    // leave only 32 letters and fail the comparison.
    std::string longName, expected;
    for (int i = 0; i < 10000; ++i)
        longName += "Щ";
    for (int i = 0; i < 64; ++i)
        expected += "Щ";
    Load(R"({"shopList":[],"money":5,"name":")" + longName + R"(","name2":")" + longName + R"("})");
    EXPECT_EQ(prefs().GetString("username"), expected);
    EXPECT_EQ(prefs().GetString("AnotherName"), expected);
    // An overlong name is shortened and does not make the record unreadable; the rest of it loads
    // as usual.
    EXPECT_EQ(prefs().GetInt("Coins"), 5);
}

} // namespace
