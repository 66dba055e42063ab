// The case selection: a case's view and its preview, the price check, the confirmation window.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "case_fixture.h"
#include "cases/droptable.h"
#include "content/odds.h"
#include "inventory/Knifeshop.h"
#include "menu/MainMenu.h"
#include "state/grades.h"

namespace {

// Plays the case selection through console commands, then checks the widgets, coins and sounds
// that result. The usual path is opencase to show a view, podtv to weigh the coins against the
// price, then Ok, cancel or the close control. Tests start after SetUp has opened and closed case
// 3, so state left from that opening counts too. The last two tests read the odds band in the
// views and compare it with the drop table, the printed odds and the view's own edges.
class CaseChooseTest : public testing_support::CaseFixture {
protected:
    // A null reference counts as not shown, so an EXPECT_FALSE on it also passes for an object
    // that was not set.
    bool Shown(const platform::Ref<platform::GameObject>& object) { return object && object->activeSelf(); }
    // True only when all the buttons are active. One hidden button is enough to make it false, so
    // EXPECT_FALSE here does not prove that all of them are hidden.
    bool OpenButtonsShown() {
        for (const auto& button : chooser().opencasesbut)
            if (!Shown(button)) return false;
        return true;
    }
    // Reaches the tiles' parent by child order, not by name, so reordering the children of a
    // case's view breaks it. The index is not checked and must be within b.
    platform::GameObject& Preview(int k) {
        return *chooser().b[static_cast<std::size_t>(k)]->GetChild(1)->GetChild(0);
    }
};

TEST_F(CaseChooseTest, ShowingACaseShowsItsViewAndBuildsItsPreviewOnce) {
    Value("call casechoose.opencase 7");
    // Exactly one view may be active. Case 3 was shown in SetUp, so a view that failed to close
    // would be caught at k = 3.
    for (std::size_t k = 0; k < chooser().b.size(); ++k)
        EXPECT_EQ(Shown(chooser().b[k]), k == 7) << k;
    EXPECT_TRUE(Value("get MainMenu.opencasepan.@visible"));
    EXPECT_TRUE(Value("get MainMenu.caseop.@visible"));
    EXPECT_TRUE(Value("get MainMenu.cross.@visible"));
    EXPECT_FALSE(Value("get MainMenu.caseslist.@active"));
    EXPECT_FALSE(Value("get MainMenu.upcase.@active"));
    EXPECT_TRUE(OpenButtonsShown());

    // Tiles follow the case's picture list; each shows its knife, its grade background and its name.
    const MainMenu::Sprites& pictures = MainMenu::mainMenu->weaps7;
    ASSERT_EQ(chooser().tempsp, pictures);
    platform::GameObject& preview = Preview(7);
    // The count is asserted before the loop so that GetChild(i) stays in range for every picture.
    ASSERT_EQ(preview.childCount(), pictures.size());
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const platform::GameObject& tile = *preview.GetChild(i);
        EXPECT_EQ(tile.GetChild(0)->GetComponent<platform::Image>()->sprite, pictures[i]);
        // Stays null when no shop card has the picture's sprite name; the ASSERT below then ends
        // the test before the card is dereferenced.
        const ItemHolder* card = nullptr;
        for (const auto& shopCard : Knifeshop::knifeshop->itemHolderList)
            if (shopCard->SpriteName == pictures[i]->name) card = shopCard.get();
        ASSERT_TRUE(card) << pictures[i]->name;
        EXPECT_EQ(tile.GetChild(1)->GetComponent<platform::Text>()->text, card->weapName);
        EXPECT_EQ(tile.GetComponent<platform::Image>()->sprite, card->itemImage->sprite);
    }

    // A second showing must reuse the tiles. If opencase appended them again, the child count
    // would be twice the picture count.
    Value("call casechoose.CloseDrop");
    Value("call casechoose.opencase 7");
    EXPECT_EQ(Preview(7).childCount(), pictures.size());
}

TEST_F(CaseChooseTest, TheOpenButtonComparesCoinsWithThePrice) {
    struct Row {
        int caseIndex, coins;
        bool confirms;
    };
    // Pairs sit on both sides of a price: case 3 confirms with exactly 300 coins and refuses with
    // 299, so the comparison includes equality.
    for (const Row& row : {Row{3, 300, true}, Row{3, 299, false}, Row{17, 1550, true}, Row{17, 1549, false},
                           Row{14, 65, true}, Row{22, 1999, false}}) {
        SCOPED_TRACE("case " + std::to_string(row.caseIndex) + " with " + std::to_string(row.coins));
        // A refused row leaves the note active while a confirming row expects it off, so each row
        // first cancels and lets time pass.
        Value("call casechoose.cancel");
        Value("wait 5");
        prefs().SetInt("Coins", row.coins);
        Value("call casechoose.opencase " + std::to_string(row.caseIndex));
        // Reading the log here leaves Clips() below with the sounds of podtv, not those of opening
        // the view.
        Value("log");
        Value("call casechoose.podtv " + std::to_string(row.caseIndex));
        EXPECT_EQ(Shown(chooser().podtvwin), row.confirms);
        EXPECT_EQ(Shown(chooser().blockim2), row.confirms);
        EXPECT_FALSE(OpenButtonsShown());
        EXPECT_EQ(Value("get MainMenu.Note.@active"), !row.confirms);
        EXPECT_EQ(Clips(),
                  row.confirms ? std::vector<std::string>{} : std::vector<std::string>{"ErrorSound"});
        if (row.confirms) {
            EXPECT_EQ(chooser().temp, row.caseIndex);
            // The window names the case as its view does, and the price it will take.
            const auto& view = *chooser().b[static_cast<std::size_t>(row.caseIndex)];
            EXPECT_EQ(chooser().podtvname->text,
                      view.Find("info/name")->GetComponent<platform::Text>()->text);
            // Without this, two empty names would pass the comparison above.
            EXPECT_FALSE(chooser().podtvname->text.empty());
            // Confirming rows hold exactly the price, so row.coins doubles as the expected price.
            // A row with coins to spare would need a price of its own.
            EXPECT_EQ(chooser().podtvprice->text, std::to_string(row.coins));
        } else {
            EXPECT_EQ(Value("get MainMenu.notetxt.@text"), "You have not enough coins!");
        }
        // podtv only asks; the coins are still untouched while the window is open.
        EXPECT_EQ(prefs().GetInt("Coins"), row.coins);
    }
}

// The view was closed in SetUp and is not reopened here, so Ok itself has to bring the panel back.
// Case 3 costs 300, which takes 1000 coins down to 700.
TEST_F(CaseChooseTest, AConfirmationWithNoCaseOnScreenStillOpensThePaidCase) {
    prefs().SetInt("Coins", 1000);
    Value("call casechoose.podtv 3");
    Value("call casechoose.Ok");
    EXPECT_EQ(prefs().GetInt("Coins"), 700);
    EXPECT_TRUE(Value("get MainMenu.opencasepan.@visible"));
    EXPECT_EQ(Run("until CaseScript.dropPan.@active == true 20")["ok"], true);
}

TEST_F(CaseChooseTest, CasesWithoutAPriceOpenNothing) {
    // Plenty of coins rules out a shortage, so a refusal can only come from the missing price.
    // Cases 0 to 2 exist without one, while -1 and 23 lie outside the table.
    prefs().SetInt("Coins", 100000);
    for (int k : {0, 1, 2, -1, 23}) {
        Value("call casechoose.opencase 5");
        Value("call casechoose.podtv " + std::to_string(k));
        EXPECT_FALSE(Shown(chooser().podtvwin)) << k;
        EXPECT_FALSE(Value("get MainMenu.Note.@active")) << k;
        EXPECT_FALSE(OpenButtonsShown()) << k;
    }
    EXPECT_EQ(prefs().GetInt("Coins"), 100000);
}

TEST_F(CaseChooseTest, CancelRestoresTheOpenButtonsAndTheLackOfCoinsDoesNot) {
    prefs().SetInt("Coins", 300);
    Value("call casechoose.opencase 3");
    Value("call casechoose.podtv 3");
    Value("call casechoose.cancel");
    EXPECT_TRUE(OpenButtonsShown());
    EXPECT_FALSE(Shown(chooser().podtvwin));
    EXPECT_FALSE(Shown(chooser().blockim2));

    prefs().SetInt("Coins", 10);
    Value("call casechoose.podtv 3");
    EXPECT_FALSE(OpenButtonsShown());
    // In the hidden button's place the case says why, until it is shown again.
    EXPECT_EQ(Value("get casechoose.nomoney[3].@visible"), true);
    EXPECT_EQ(Value("get casechoose.nomoney[3].@text"), "You have not enough coins!");
    Value("call casechoose.CloseDrop");
    Value("call casechoose.opencase 3");
    EXPECT_TRUE(OpenButtonsShown());
    EXPECT_EQ(Value("get casechoose.nomoney[3].@visible"), false);
    Value("call casechoose.podtv 3");
    Value("pref set Language text Russian");
    // The note's language is read when NoMoney runs, so the preference has to be set before the
    // call.
    Value("call casechoose.NoMoney");
    EXPECT_EQ(Value("get MainMenu.notetxt.@text"), "У вас нехватает монет!");
}

TEST_F(CaseChooseTest, TheCloseControlReturnsToTheCaseList) {
    prefs().SetInt("Coins", 300);
    Value("call casechoose.opencase 4");
    Value("call casechoose.podtv 4");
    Value("tap MainMenu/Screen/opencasepan/cross");
    EXPECT_TRUE(Value("get MainMenu.caseslist.@visible"));
    EXPECT_TRUE(Value("get MainMenu.upcase.@visible"));
    EXPECT_FALSE(Value("get MainMenu.opencasepan.@visible"));
    EXPECT_FALSE(Shown(chooser().podtvwin));
    for (const auto& view : chooser().b)
        EXPECT_FALSE(Shown(view));
}

} // namespace

namespace {

// The average return of each case as `knifecase --odds` prints it.
std::map<int, std::string> PrintedReturns() {
    std::ostringstream out;
    EXPECT_EQ(content::RunOdds(std::string(KNIFECASE_BINARY_DIR) + "/assets", 10, 1, out), 0);
    std::map<int, std::string> returns;
    std::istringstream lines(out.str());
    // A return printed before the first case line would be filed under -1 and show up as one entry
    // too many.
    int current = -1;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("Case ")) current = std::stoi(line.substr(5));
        // The label is 15 characters long, so the number starts at at + 15 and runs to the next
        // space, or to the line's end if there is none.
        if (const auto at = line.find("average return "); at != std::string::npos)
            returns[current] = line.substr(at + 15, line.find(' ', at + 15) - at - 15);
    }
    return returns;
}

// Each grade's share of the thousand draws, counted from the roll's own table.
std::map<std::string, std::string> CountedChances(int caseIndex) {
    std::map<int, int> counts;
    for (int a = 0; a < cases::drawCount; ++a)
        ++counts[cases::DropGrade(caseIndex, a)];
    std::map<std::string, std::string> chances;
    // Grades that are not drawn get no entry, so a view that lists one with a zero chance would
    // not match.
    for (const auto& [grade, count] : counts) {
        char text[16];
        // Out of a thousand draws, a count divided by ten is the percentage: the 201 purple draws
        // of case 3 become "20.1 %".
        std::snprintf(text, sizeof text, "%.1f %%", count / 10.0);
        chances[std::string(state::Grades()[grade].word)] = text;
    }
    return chances;
}

} // namespace

TEST_F(CaseChooseTest, ThePreviewShowsTheRollsOwnChancesAndTheOddsTablesReturn) {
    const std::map<int, std::string> printed = PrintedReturns();
    ASSERT_EQ(printed.size(), static_cast<std::size_t>(cases::caseCount));
    for (int k = 0; k < cases::caseCount; ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        const platform::GameObject& odds = *chooser().b[static_cast<std::size_t>(k)]->Find("odds");
        std::map<std::string, std::string> shown;
        // Keyed by the child's tag, which must equal the grade's word for the maps to match.
        for (const auto& child : odds.children())
            if (child->name.starts_with("chance_"))
                shown[child->tag] = child->Find("chance")->GetComponent<platform::Text>()->text;
        EXPECT_EQ(shown, CountedChances(k));
        EXPECT_EQ(odds.Find("averagereturn")->GetComponent<platform::Text>()->text, printed.at(k));
    }
}

namespace {

// The odds band of a case with four grades stays inside the case's view.
TEST_F(CaseChooseTest, TheOddsOfFourGradesFitTheirView) {
    for (int k : {7, 8, 13, 16}) {
        SCOPED_TRACE(k);
        Value("call casechoose.opencase " + std::to_string(k));
        Value("wait 0.05");
        const platform::GameObject& view = *chooser().b[static_cast<std::size_t>(k)];
        const platform::GameObject* odds = view.Find("odds");
        ASSERT_TRUE(odds);
        // Corner 0 serves as the left edge and corner 2 as the right. Only the width is checked,
        // not the height.
        const platform::Quad band = odds->WorldQuad(), area = view.WorldQuad();
        EXPECT_GE(band[0].x, area[0].x);
        EXPECT_LE(band[2].x, area[2].x);
        Value("call casechoose.CloseDrop");
    }
}

} // namespace
