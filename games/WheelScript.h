// The colour roulette: coin bets on orange, black and green, the wheel that slows down by one degree a
// second every frame, the payout with its texts and history, and the cashback offer.
#pragma once

#include <cstdint>
#include <string>

#include "games/roulettebands.h"
#include "platform/ui.h"

class WheelScript : public platform::Component {
    KNIFECASE_COMPONENT(WheelScript)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Label = platform::Ref<platform::Text>;

    static platform::Ref<WheelScript> wheelScript;

    float speed = 0;     // degrees a second
    bool isSpin = false; // the wheel is turning
    Object roulette;     // the wheel; its rotation decides the colour
    Object spinbut;      // carries the outline that shows a bet is ready
    Object spinblock;    // covers the spin button
    Object vnutobod;     // the wheel's inner part, turned the other way
    Object leftblock, contentblock;
    Object rollhistory;
    Object orangehistory, blackhistory, greenhistory; // history entry templates
    Object rewardbut;
    platform::Ref<platform::Image> Pointerimg;
    platform::Color orange, black, green;
    platform::Ref<platform::Outline> pointerout;
    platform::Ref<platform::InputField> betinput;
    Label balancetxt;
    Label greenbtntxt, orangebtntxt, blackbtntxt; // each colour's bet in decimal, "0" for none
    Label winlose, resulttext;
    Label rewardtext;
    std::int32_t balance = 0; // "Coins" less the bets not yet spun
    std::int32_t totalplus = 0, totalminus = 0;
    std::int32_t rewardcash = 0;
    bool isGreen = false, isOrange = false, isBlack = false;
    bool rewvid = false; // the video now playing pays the cashback

    void Start() override;
    void Update() override;

    // Place, change or withdraw the bet on a colour.
    void Orangebtn();
    void Blackbtn();
    void Greenbtn();

    // Edit the amount in the bet field.
    void Plus();
    void Minus();
    void Minbet();
    void polbet();
    void x2bet();
    void allin();
    void InputCorrect();

    void Spin();
    void rewardvidbut();

    // Adds a history entry copied from the template field of this name ("orangehistory", ...).
    void goparent(const std::string& historyTemplate);

    // Sets the working balance and its text.
    void SetBalance(std::int32_t value);
    // A tab change puts the working balance back to the coins and clears the bets or the last result.
    void ClearBets();
    void ClearResult();
    // Pays the cashback when the video that just finished was for it; false when it was not.
    bool PayCashback();

private:
    struct BetEntry;
    void PlaceBet(games::RouletteColour colour);
    void ChangeBet(games::RouletteColour colour, const BetEntry& entry);
    bool Acceptable(const BetEntry& entry);
    std::int32_t Staked(games::RouletteColour colour) const;
    std::int64_t HeldStakes() const; // the bets of the colours that hold one
    BetEntry Entered() const;
    void SetInput(std::int64_t value);
    void UpdateCover();
    void Turn();
    void ColourPointer(games::RouletteColour colour);
    void Stop();
    void AddHistory(const platform::GameObject& entryTemplate);
    void Settle(games::RouletteColour result);
    void ShowResult(float payout, std::int32_t paid);
    void OfferCashback();
    void ResetBets();
};

namespace games {

// The result texts' colours, on the 0 to 1 scale.
inline constexpr platform::Color winColour{0, 1, 0, 1};
inline constexpr platform::Color loseColour{1, 0, 0, 1};
inline constexpr platform::Color drawColour{180 / 255.0f, 176 / 255.0f, 47 / 255.0f, 1};

// The cashback on a spin's stakes: 15 % up to 10000, 10 % up to 100000, 5 % above, rounded halves to even.
std::int32_t Cashback(std::int64_t stakes);

} // namespace games
