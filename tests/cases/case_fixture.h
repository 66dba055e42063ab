// The game on its cases screen, with helpers to open a case and to read what the player hears.
#pragma once

#include <string>
#include <vector>

#include "../game_fixture.h"
#include "cases/CaseScript.h"
#include "cases/casechoose.h"

namespace testing_support {

class CaseFixture : public GameFixture {
protected:
    CaseScript& roulette() { return *CaseScript::cs; }
    casechoose& chooser() { return *casechoose::Casechoose; }

    // The roulette takes its slot when the opening view is first shown, as the player's first case does.
    void SetUp() override {
        GameFixture::SetUp();
        Value("call MainMenu.caseandshop");
        Value("call casechoose.opencase 3");
        Value("call casechoose.CloseDrop");
        Value("log");
    }

    // Shows the case, asks to open it and confirms, as the player's three taps do.
    void Confirm(int caseIndex) {
        Value("call casechoose.opencase " + std::to_string(caseIndex));
        Value("call casechoose.podtv " + std::to_string(caseIndex));
        Value("call casechoose.Ok");
    }

    // Runs the roll until the drop panel shows.
    void RollToStop() { Value("until CaseScript.dropPan.@active == true 20"); }

    // The card under the marker when the strip stopped.
    platform::GameObject& StoppedCard() { return *roulette().hit2.object(); }
    // A card's position on the strip, from the number its name ends in.
    static int StripPosition(const platform::GameObject& card) {
        std::size_t digits = card.name.find_last_not_of("0123456789") + 1;
        return std::stoi(card.name.substr(digits));
    }
};

} // namespace testing_support
