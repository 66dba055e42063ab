// A controller driven against a fake of the game's verbs: this program defines them itself, so the
// forwarding to the other controllers is never linked in and no other controller is needed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services.h"
#include "inventory/Buybutton.h"
#include "platform/engine.h"

namespace {
std::vector<std::string> asked;
}

namespace game {
void Notice(const std::string& text) {
    asked.push_back("notice " + text);
}
void LevelNotice(const std::string& text) {
    asked.push_back("level notice " + text);
}
void SaveNow() {
    asked.push_back("save");
}
void CheckRank() {
    asked.push_back("rank");
}
void PlayClick() {
    asked.push_back("click");
}
void PlayErrorSound() {
    asked.push_back("error sound");
}
void RefreshProfile() {
    asked.push_back("profile");
}
void RecheckRewardedVideos() {
    asked.push_back("videos");
}
} // namespace game

namespace {

class BuybuttonTest : public ::testing::Test {
protected:
    platform::Engine engine{platform::EngineOptions{}};
    Buybutton* control = nullptr;
    platform::InputField* field = nullptr;
    platform::Text* total = nullptr;

    void SetUp() override {
        asked.clear();
        platform::GameObject& card = engine.scene.Create("Buy");
        field = engine.scene.Create("IF", &card).AddComponent<platform::InputField>();
        total = engine.scene.Create("cost", &card).AddComponent<platform::Text>();
        control = card.AddComponent<Buybutton>();
        control->IF = field;
        control->cost = total;
        control->temp = 250;
        engine.StartScene();
    }
};

TEST_F(BuybuttonTest, QuantityStepsClickOnlyWhenThePlayerTapped) {
    struct Case {
        const char* typed;
        const char* step;
        const char* shown;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {"3", "plus", "4", {"click"}},  {"20", "plus", "20", {"click"}}, {"3", "minus", "2", {"click"}},
        {"1", "minus", "1", {"click"}}, {"3", "cancel", "2", {}},
    };
    for (const Case& c : cases) {
        asked.clear();
        field->text = c.typed;
        const std::string step = c.step;
        if (step == "plus") control->PlusWeap();
        if (step == "minus") control->MinusWeap(0);
        if (step == "cancel") control->MinusWeap(1);
        EXPECT_EQ(field->text, c.shown) << c.typed << " " << c.step;
        EXPECT_EQ(asked, c.asked) << c.typed << " " << c.step;
    }
}

TEST_F(BuybuttonTest, AStepShowsTheTotalAtTheUnitPrice) {
    field->text = "3";
    control->PlusWeap();
    EXPECT_EQ(total->text, "1000");
}

} // namespace
