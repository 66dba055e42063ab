// The fortune wheel: a video-paid spin whose prize is drawn before it turns, paid when it stops.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/routine.h"
#include "platform/ui.h"

namespace games {

enum class FortunePrize { Coins, SuperRed, Purple1, Pink1, Red, Purple2, Pink2 };

// The prize band holding a wheel angle 0..359.
FortunePrize FortuneBand(int angle);

// A starting speed range in degrees per second, both ends included.
struct SpeedRange {
    float low, high;
};

// The range chosen by a draw a in [0, 1000) and o in [0, 6).
SpeedRange FortuneSpeedRange(int a, int o);

} // namespace games

class FortuneWheel : public platform::Component {
    KNIFECASE_COMPONENT(FortuneWheel)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Picture = platform::Ref<platform::Image>;
    using Label = platform::Ref<platform::Text>;
    using Sprites = std::vector<platform::Sprite*>;

    static platform::Ref<FortuneWheel> fortuneWheel;

    float speed = 0;
    bool isSpin = false;
    Object roulette, spinbut, spinblock, vnutobod;
    Picture Pointerimg;
    Picture purple1im, pink1im, purple2im, pink2im, redim, superredim;
    platform::Color purple, pink, red, yellow, superred;
    Label winlose, whatwin;
    Sprites pinksp, purplesp, redsp, superredsp;
    Label prizetxt;  // the won prize by name: the knife and its grade, or the coins
    Picture prizeim; // and by picture

    void Start() override;
    void FixedUpdate() override;

    void Spin();
    void Stop();
    platform::Routine CheckFortune();
    // A watched video pays a spin; an abandoned one leaves the spin button covered.
    void GrantSpin();
    void BlockSpin();
    // An offer of the wheel shows the spin button again unless the wheel is turning.
    void OfferSpin();

private:
    void Rotate();
    void UpdateCover();
    void PayPrize(games::FortunePrize prize);
    const Picture* KnifeImage(games::FortunePrize prize) const;
    platform::Color ColourOf(games::FortunePrize prize) const;
    void ShowPrize(int angle);
    void HidePrize();
};
