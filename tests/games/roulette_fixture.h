// The game on its trade tab with coins in hand, and helpers to bet, to stop the wheel on an angle and to
// hear what the player hears.
#pragma once

#include <string>
#include <vector>

#include "../game_fixture.h"
#include "games/WheelScript.h"

namespace testing_support {

class RouletteFixture : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        prefs().SetInt("Coins", 1000);
        Value("call MainMenu.tradeshow");
        Value("wait 0.02");
        Value("log");
    }

    WheelScript& wheel() { return *WheelScript::wheelScript; }
    std::string Input() { return wheel().betinput->text; }
    // What the player typed, without the correction that ends an edit.
    void Enter(const std::string& text) { wheel().betinput->text = text; }
    // Types an amount and presses a colour's bet button ("Orangebtn", ...).
    void Bet(const std::string& amount, const std::string& op) {
        Enter(amount);
        Value("call WheelScript." + op);
    }
    int Coins() { return prefs().GetInt("Coins"); }

    // Spins, then lets the wheel stop on the next frame at exactly this rotation.
    void SpinTo(float rotation) {
        Value("call WheelScript.Spin");
        wheel().speed = 1e-6f;
        wheel().roulette->localRotation = rotation;
        Value("wait 0.01");
    }
};

} // namespace testing_support
