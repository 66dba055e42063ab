// The case roulette: the drop roll, a whole opening in the virtual clock, the creep, keep and sell.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "case_fixture.h"
#include "cases/Scroll.h"
#include "cases/droptable.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "platform/json.h"
#include "state/SaveData.h"
#include "state/grades.h"

namespace {

// Tests the case roulette from single draws up to whole openings, driving it with text commands
// and reading its public fields. Forced draws go straight to AddCard, seeded strips are counted by
// grade, and full openings run from Confirm to RollToStop while waits advance the clock. Coins,
// counters and the saved game pass through prefs(), so a test that buys case 3 must put at least
// 300 coins there first. Tests that keep or sell need a stopped strip, because both act on the
// card that was won.
constexpr int startCard = 2; // the card under the marker before the strip moves

// Gives the tests access to the strip through the child order of roulette().sp. A card holds its
// grade in its tag, the weapon picture in child 0 and the weapon's name in child 1; the helpers
// and assertions rely on that order.
class RouletteTest : public testing_support::CaseFixture {
protected:
    int Cards() { return static_cast<int>(roulette().sp->childCount()); }
    platform::GameObject& Card(int n) { return *roulette().sp->GetChild(static_cast<std::size_t>(n)); }
    // Takes the sprite name from child 0, which ties a card to its catalogue entry. The card must
    // have that child with an Image on it, since nothing is checked on the way.
    std::string PictureOf(const platform::GameObject& card) {
        return card.GetChild(0)->GetComponent<platform::Image>()->sprite->name;
    }
    // Returns a reference into the catalogue itself, so a test can change a price or a type and
    // have the roulette pick it up. If several entries share a picture the first one wins, and an
    // unknown picture throws, which fails the test.
    Knifes& CatalogueEntry(const std::string& picture) {
        for (Knifes& knife : Knifelist())
            if (knife.SpriteName == picture) return knife;
        throw std::logic_error("no catalogue entry " + picture);
    }
    // Starts case 3 with its price in hand and runs it to the stop.
    void OpenAndStop() {
        // Exactly the price of case 3, so the purse is at 0 after the opening and any coins found
        // later came from a sale.
        prefs().SetInt("Coins", 300);
        Confirm(3);
        RollToStop();
    }
    // One more physics step of the stopped strip.
    void Step() { Value("wait 0.02"); }
};

// ---- The drop roll ----

TEST_F(RouletteTest, TheDrawChoosesTheGradeWithInclusiveBounds) {
    struct Row {
        int caseIndex, a;
        const char* grade;
    };
    // The pairs sit on both sides of a bound. In case 3 a draw of 200 is still purple and 201 is
    // pink, 990 is still pink and 991 is red, while 0 and 999 cover the ends of the range. Case 22
    // stays pink even at 999, and case 14 is purple in the middle of its range.
    const Row rows[] = {{3, 200, "purple"}, {3, 201, "pink"}, {3, 990, "pink"},   {3, 991, "red"},
                        {3, 0, "purple"},   {3, 999, "red"},  {6, 100, "simple"}, {6, 101, "blue"},
                        {13, 980, "pink"},  {13, 981, "red"}, {22, 999, "pink"},  {14, 500, "purple"}};
    int n = 0;
    for (const Row& row : rows) {
        roulette().currentCase = row.caseIndex;
        // The first argument numbers the card and the second is the draw. The strip is not emptied
        // between rows, so the number n is also the child index that Card(n) looks up.
        Value("call CaseScript.AddCard " + std::to_string(n) + " " + std::to_string(row.a));
        platform::GameObject& card = Card(n);
        EXPECT_EQ(card.tag, row.grade) << "case " << row.caseIndex << " a " << row.a;
        // The name joins grade and number, so the first row gives "card_purple0".
        EXPECT_EQ(card.name, "card_" + std::string(row.grade) + std::to_string(n));
        const int g = state::GradeIndex(row.grade);
        // The picture is picked from the case's list for that grade, so the test asks only that it
        // belongs to the list, not which one it is.
        const auto* pictures = cases::GradePictures(roulette().ws[row.caseIndex], g);
        EXPECT_NE(std::find(pictures->begin(), pictures->end(),
                            card.GetChild(0)->GetComponent<platform::Image>()->sprite),
                  pictures->end());
        // The card's own image is the background for its grade, taken from sec with the same index
        // as the picture list.
        EXPECT_EQ(card.GetComponent<platform::Image>()->sprite, roulette().sec[g]);
        EXPECT_EQ(card.GetChild(1)->GetComponent<platform::Text>()->text,
                  CatalogueEntry(PictureOf(card)).weapName);
        ++n;
    }
}

TEST_F(RouletteTest, NoDrawGivesAquaAndTheTopVaultsNeverGiveRed) {
    // Goes through every case with every possible draw, so no bound in the table is left to
    // chance.
    for (int c = 0; c < cases::caseCount; ++c) {
        roulette().currentCase = c;
        for (int a = 0; a < cases::drawCount; ++a) {
            // The draw doubles as the card number here, but the strip holds one card at a time, so
            // it is found at index 0.
            roulette().AddCard(a, a);
            const std::string grade = Card(0).tag;
            // Compares the card with the table function the roll is meant to follow. This one is
            // an ASSERT because a mismatch would otherwise repeat for hundreds of draws.
            ASSERT_EQ(grade, state::Grades()[cases::DropGrade(c, a)].word) << "case " << c << " a " << a;
            EXPECT_NE(grade, "aqua");
            if (c == 20 || c == 22) {
                EXPECT_NE(grade, "red") << "case " << c << " a " << a;
            }
            if (c <= 2 || c == 14) {
                EXPECT_EQ(grade, "purple") << "case " << c << " a " << a;
            }
            // Empties the strip for the next draw. Without it Card(0) would stay the first card of
            // the run and the later draws would go unchecked.
            roulette().sc->Destroychild();
        }
    }
}

TEST_F(RouletteTest, ManySeededRollsMatchTheDeclaredShares) {
    constexpr int rolls = 400;
    for (int c : {3, 7, 13, 16}) {
        // Seeding with the case number makes each case's rolls repeatable and independent of how
        // many cases ran before it.
        random().Seed(static_cast<std::uint64_t>(c));
        roulette().currentCase = c;
        std::map<std::string, int> counts;
        for (int r = 0; r < rolls; ++r) {
            // Fills a whole strip as an opening does, so the shares are measured over rolls times
            // cardCount cards and not over won cards alone.
            roulette().simulateCase();
            ASSERT_EQ(Cards(), CaseScript::cardCount);
            for (int n = 0; n < Cards(); ++n)
                counts[Card(n).tag]++;
            roulette().sc->Destroychild();
        }
        const auto chances = cases::GradeChances(c);
        // Kept as a double so that the share below is a real fraction; two integers would divide
        // to 0.
        const double cards = rolls * CaseScript::cardCount;
        for (int g = 0; g < state::gradeCount; ++g) {
            // A grade that was never rolled has no entry in the map, and the lookup then creates
            // one with count 0, which gives a share of 0.
            const double share = counts[std::string(state::Grades()[g].word)] / cards;
            // Four standard deviations: a fixed seed makes this exact, the margin keeps it honest.
            const double margin = 4 * std::sqrt(chances[g] * (1 - chances[g]) / cards) + 1e-9;
            EXPECT_NEAR(share, chances[g], margin) << "case " << c << " grade " << g;
        }
    }
}

// ---- A whole opening ----

TEST_F(RouletteTest, AnOpeningChargesCountsRollsTicksAndStopsOverOneCard) {
    prefs().SetInt("Coins", 1000);
    Confirm(3);
    EXPECT_EQ(prefs().GetInt("Coins"), 700);
    EXPECT_EQ(prefs().GetInt("CaseCount"), 1);
    EXPECT_EQ(prefs().GetInt("Dailyrew"), 1);
    // The save is read right after the confirmation: the charge must already be in the stored text
    // while the strip still rolls, not only once the drop is settled.
    platform::Json saved = platform::Json::parse(prefs().GetString("SaveData"));
    EXPECT_EQ(saved["money"], 700);
    EXPECT_EQ(Cards(), CaseScript::cardCount);
    // The deceleration is drawn anew for each opening, so only its range can be checked; the
    // stopping time further down is computed from the value actually drawn.
    EXPECT_GE(roulette().velocity, 3.0f);
    EXPECT_LE(roulette().velocity, 3.5f);
    EXPECT_EQ(roulette().scrollSpeed, -25.0f);
    for (const auto& button : chooser().opencasesbut)
        EXPECT_FALSE(button->activeSelf());

    // One second falls well inside the roll: even at the strongest deceleration, 3.5, the strip
    // needs 25 / 3.5, about 7.1 seconds.
    Value("wait 1");
    EXPECT_TRUE(Value("get CaseScript.leftpanblock.@active"));
    EXPECT_FALSE(Value("get MainMenu.cross.@active"));
    EXPECT_FALSE(Value("get CaseScript.dropPan.@active"));
    // The limit of 20 leaves room for the slowest roll, 25 / 3 or about 8.3 seconds, plus the
    // winning moment. The time returned includes the second already waited, so nothing is added to
    // it below.
    const double stopped = Value("until CaseScript.dropPan.@active == true 20")["time"].get<double>();
    // Decelerating uniformly from -25 takes 25 / v seconds; the won card then shines for its moment.
    EXPECT_NEAR(stopped, 25 / roulette().velocity + CaseScript::winMoment, 0.1);
    EXPECT_EQ(roulette().scrollSpeed, 0.0f);

    platform::GameObject& card = StoppedCard();
    const Knifes& knife = CatalogueEntry(PictureOf(card));
    const state::Grade& grade = *state::FindGrade(card.tag);
    EXPECT_EQ(knife.type, card.tag);
    EXPECT_EQ(roulette().finalDrop->sprite->name, knife.SpriteName);
    EXPECT_EQ(roulette().weapNametxt->text, knife.weapName);
    // Integer division, so an odd price loses its half coin.
    EXPECT_EQ(roulette().sellcost, knife.knifePrice / 2);
    EXPECT_EQ(roulette().costtxt->text, std::to_string(knife.knifePrice / 2));
    EXPECT_EQ(roulette().nametemp, knife.weapName);
    EXPECT_EQ(roulette().upSmoke->sprite->name, grade.smokeUp);
    EXPECT_EQ(roulette().downSmoke->sprite->name, grade.smokeDown);
    EXPECT_TRUE(Value("get CaseScript.savebttn.@visible"));
    EXPECT_TRUE(Value("get CaseScript.sellbttn.@visible"));
    EXPECT_TRUE(Value("get MainMenu.cross.@active"));
    EXPECT_FALSE(Value("get MainMenu.shop.@active"));
    EXPECT_TRUE(Value("get CaseScript.blockimage.@active"));
    // The blocking image has been moved under the main menu. Its sibling index depends on that
    // parent, so the two are checked together, and it must come before the drop panel in the
    // order.
    EXPECT_EQ(roulette().blockimage->parent(), &MainMenu::mainMenu->gameObject());
    EXPECT_EQ(roulette().blockimage->GetSiblingIndex(), 13u);
    EXPECT_LT(roulette().blockimage->GetSiblingIndex(), roulette().dropPan->GetSiblingIndex());
    for (const auto& button : chooser().opencasesbut)
        EXPECT_TRUE(button->activeSelf());

    // One tick for every card that reached the marker, then the drop sound once.
    std::vector<std::string> expected(static_cast<std::size_t>(StripPosition(card) - startCard + 1), "tick");
    // The count above includes both ends: if the strip stops on card 30, cards 2 to 30 have
    // reached the marker, which makes 30 - 2 + 1 = 29 ticks before this drop.
    expected.emplace_back("drop");
    EXPECT_EQ(Clips(), expected);
    const int exp = prefs().GetInt("Exp");
    EXPECT_EQ(exp, grade.dropExp);
    // The stopped strip keeps running its steps during these three seconds, so a credit or a sound
    // tied to a step rather than to the stop itself would show up here.
    Value("wait 3");
    EXPECT_EQ(prefs().GetInt("Exp"), exp) << "the drop's experience is credited once";
    EXPECT_EQ(Clips(), std::vector<std::string>{});
}

TEST_F(RouletteTest, WithSoundOffTheStripIsSilentAndEverythingElseTheSame) {
    Value("call ButtonsAudio.SoundDisable");
    Value("log");
    OpenAndStop();
    EXPECT_EQ(Clips(), std::vector<std::string>{});
    EXPECT_GT(prefs().GetInt("Exp"), 0);
    EXPECT_TRUE(Value("get CaseScript.savebttn.@visible"));
}

TEST_F(RouletteTest, TheDailyCountSkipsASettledDayAndTheVideoOpeningIsFree) {
    // A value of -1 marks the day as settled; the opening must leave it alone instead of counting
    // it up to 0.
    prefs().SetInt("Dailyrew", -1);
    OpenAndStop();
    EXPECT_EQ(prefs().GetInt("Dailyrew"), -1);
    EXPECT_EQ(prefs().GetInt("Coins"), 0);
    // Selling closes the first drop so that another opening can start. The purse is read only
    // afterwards, because the sale changes it.
    Value("call CaseScript.Sellknife");

    const int coins = prefs().GetInt("Coins");
    // With the key gone, a free opening that counted towards the day would have to create it
    // again, and the HasKey check below would notice.
    prefs().DeleteKey("Dailyrew");
    Value("call CaseScript.caseBttnRew 4");
    EXPECT_EQ(prefs().GetInt("Coins"), coins);
    EXPECT_EQ(prefs().GetInt("CaseCount"), 2);
    EXPECT_FALSE(prefs().HasKey("Dailyrew"));
    EXPECT_EQ(Cards(), CaseScript::cardCount);
}

TEST_F(RouletteTest, AStopOverAGapCreepsLeftUntilTheNextCardReachesTheMarker) {
    prefs().SetInt("Coins", 300);
    Confirm(3);
    Value("wait 0.1");
    // Put the marker in the middle of the gap after card 20, at rest.
    platform::GameObject& strip = *roulette().sp;
    const platform::Vec3 first = Card(0).position();
    // The distance between the centres of neighbouring cards. It is larger than a card's width,
    // and the difference is the gap.
    const float pitch = Card(1).position().x - first.x;
    const float cardWidth = Card(0).Size().x;
    // Starts at the left edge of card 0, goes 20 pitches to the left edge of card 20, one width to
    // its right edge and half a gap further. With a width of 100 and a pitch of 110 that would be
    // 2000 + 100 + 5 = 2105 from the first edge.
    const float gapMiddle = first.x - cardWidth / 2 + 20 * pitch + cardWidth + (pitch - cardWidth) / 2;
    const float marker = 640;
    platform::Vec3 at = strip.position();
    // The cards are children of the strip and move with it, so shifting the strip by this
    // difference brings the middle of the gap to the marker.
    at.x += marker - gapMiddle;
    strip.SetPosition(at);
    // Takes the place of the natural stop. No time passes between moving the strip and this line,
    // so the next step finds it at rest over the gap.
    roulette().scrollSpeed = 0;
    const float before = strip.position().x;

    Value("wait 0.1");
    EXPECT_FALSE(Value("get CaseScript.dropPan.@active"));
    EXPECT_LT(roulette().scrollSpeed, 0.0f);
    EXPECT_LT(strip.position().x, before);
    RollToStop();
    // The strip creeps left, so the card to the right of the gap, number 21, is the one that
    // arrives, and not card 20, which had already passed.
    EXPECT_EQ(StripPosition(StoppedCard()), 21);
    // It moved just far enough: about half a gap.
    EXPECT_NEAR(before - strip.position().x, (pitch - cardWidth) / 2, 1.0f);
}

// ---- Keep, sell and close ----

TEST_F(RouletteTest, KeepingAddsTheKnifeAtTheEndOfTheInventoryAndSavesIt) {
    prefs().SetString(
        "SaveData",
        R"({"shopList":[{"knifeID":0,"SpriteName":"adder_amethyst_fade","knifePrice":10,"type":"blue","weapName":"A"},)"
        R"({"knifeID":1,"SpriteName":"adder_candy_stripe","knifePrice":20,"type":"red","weapName":"B"}]})");
    // Reads the two saved knives into the inventory, so that the won knife has to be placed behind
    // existing ones.
    Value("call SaveLoad.Loading");
    OpenAndStop();
    const std::string won = PictureOf(StoppedCard());
    Value("call CaseScript.SaveKnife");

    const SaveWeapon& inventory = *SaveWeapon::saveWeapon;
    ASSERT_EQ(inventory.invitems.size(), 3u);
    EXPECT_EQ(inventory.invitems[2].SpriteName, won);
    // The kept knife is numbered by its place in the inventory, here 2 after 0 and 1, not by its
    // identifier in the catalogue.
    EXPECT_EQ(inventory.invitems[2].knifeID, 2);
    EXPECT_FALSE(inventory.invitems[2].stattrack);
    EXPECT_EQ(inventory.itemHolderList.size(), 3u);
    SaveData saved;
    // An empty result means the text was read without an error. The save is parsed again so that
    // the stored copy is tested as well as the list in memory.
    ASSERT_EQ(platform::FromJsonText(prefs().GetString("SaveData"), saved), "");
    ASSERT_EQ(saved.shopList.size(), 3u);
    EXPECT_EQ(saved.shopList[2].SpriteName, won);

    // The view is closed and reset for the next opening.
    EXPECT_EQ(Cards(), 0);
    EXPECT_FALSE(Value("get CaseScript.dropPan.@active"));
    EXPECT_FALSE(Value("get CaseScript.blockimage.@active"));
    EXPECT_FALSE(Value("get CaseScript.leftpanblock.@active"));
    EXPECT_FALSE(Value("get MainMenu.opencasepan.@active"));
    EXPECT_TRUE(Value("get MainMenu.caseslist.@visible"));
    EXPECT_FALSE(roulette().opencase);
    EXPECT_FALSE(roulette().sc->scrollgo);
    EXPECT_EQ(roulette().scrollSpeed, -25.0f);
    // The strip has to return to its anchor as well as get its speed back; otherwise the next roll
    // would begin where this one ended.
    EXPECT_EQ(roulette().sp->position(), roulette().fakescroll->position());

    // Straight into the next opening: the strip starts again from its anchor at -25.
    OpenAndStop();
    // A drop that has only stopped is not yet owned, so the list still holds three until the
    // player keeps it.
    EXPECT_EQ(SaveWeapon::saveWeapon->invitems.size(), 3u);
}

TEST_F(RouletteTest, SellingPaysTheSellValueWithTheNoticeInThePlayersLanguage) {
    struct Row {
        const char* language;
        const char* joining;
    };
    for (const Row& row : {Row{"English", " has sold for "}, Row{"Russian", " продан за "},
                           Row{"German", " verkauft für "}, Row{"Turkish", " satıldı, fiyatı "}}) {
        SCOPED_TRACE(row.language);
        Value(std::string("pref set Language text ") + row.language);
        OpenAndStop();
        // A catalogue price of 999 on a two-child card sells for 499.
        CatalogueEntry(PictureOf(StoppedCard())).knifePrice = 999;
        // The price was changed after the stop, so the sell value must be taken again before the
        // sale: 999 / 2 gives 499.
        Step();
        ASSERT_EQ(roulette().sellcost, 499);
        const std::size_t owned = SaveWeapon::saveWeapon->invitems.size();
        Value("call CaseScript.Sellknife");
        // The opening used up the 300 coins, so the purse holds just the proceeds.
        EXPECT_EQ(prefs().GetInt("Coins"), 499);
        EXPECT_EQ(Value("get MainMenu.notetxt.@text"), roulette().nametemp + row.joining + "499");
        EXPECT_TRUE(Value("get MainMenu.Note.@active"));
        EXPECT_EQ(SaveWeapon::saveWeapon->invitems.size(), owned);
        EXPECT_EQ(platform::Json::parse(prefs().GetString("SaveData"))["money"], 499);
        EXPECT_EQ(Cards(), 0);
        prefs().SetInt("Coins", 0);
    }
}

TEST_F(RouletteTest, ACardWithMoreThanTwoChildrenSellsForTheFullPrice) {
    OpenAndStop();
    platform::GameObject& card = StoppedCard();
    const int price = CatalogueEntry(PictureOf(card)).knifePrice;
    // A card is built with two children, picture and name. This third one takes it past the limit,
    // and the price is no longer halved.
    scene().Create("glow", &card);
    Step();
    EXPECT_EQ(roulette().sellcost, price);
    EXPECT_EQ(roulette().costtxt->text, std::to_string(price));
}

// Only a player who has opened a few cases is asked, and never again once the game was rated.
TEST_F(RouletteTest, APinkOrRedDropRaisesTheRatingPromptUnlessTheGameWasRated) {
    struct Case {
        int like, openedBefore;
        bool asked;
    };
    // The opening itself counts: 19 opened before makes this the 20th and the prompt appears,
    // while 18 makes it the 19th and it does not. The second row has the same count as the first
    // but is already rated.
    for (const Case& c : std::vector<Case>{{0, 19, true}, {1, 19, false}, {0, 0, false}, {0, 18, false}}) {
        SCOPED_TRACE("Like " + std::to_string(c.like) + ", opened " + std::to_string(c.openedBefore));
        prefs().SetInt("Like", c.like);
        prefs().SetInt("CaseCount", c.openedBefore);
        OpenAndStop();
        // The roll rarely gives red, so the won knife is made red in the catalogue after the stop,
        // and the next step takes the new grade over.
        CatalogueEntry(PictureOf(StoppedCard())).type = "red";
        Step();
        Value("call CaseScript.SaveKnife");
        EXPECT_EQ(Value("get MainMenu.fivestar.@active"), c.asked);
        EXPECT_EQ(Value("get MainMenu.blockimage.@active"), c.asked);
        EXPECT_FALSE(roulette().likegot);
        // The rows share one scene. The first leaves the prompt open, and the later ones expect it
        // closed, so the menu is put back before the next opening.
        Value("call MainMenu.PozheOcenka");
        Value("set MainMenu.pozhe false");
    }
}

} // namespace
