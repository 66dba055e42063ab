// The fortune wheel's draw, its turning and stop, and the prize paid by the band under the pointer.
#include "games/FortuneWheel.h"

#include <array>

#include "game/backend.h"
#include "game/services.h"
#include "games/fortunesectors.h"
#include "games/roulettebands.h"
#include "localisation/gradenames.h"
#include "localisation/messages.h"
#include "platform/gametime.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/resources.h"
#include "protocol/paths.h"
#include "state/Catalogue.h"
#include "state/SaveData.h"
#include "state/coins.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
namespace paths = knifecase::paths;
namespace messages = localisation::messages;
using games::FortunePrize;
using F = FortuneWheel;

// Turns a prize wheel and pays what lies under the pointer when it stops. Spin draws a start speed
// and sets the wheel to 0 degrees, GrantSpin releases it, and FixedUpdate then turns and slows it
// until Stop finds the speed used up. The drawn prize is stored nowhere: the speed leads the wheel
// to its band, and FortuneBand turns the final angle back into a prize. Which knife a band pays is
// decided by the picture shown on it. Each GrantSpin therefore needs a Spin before it.
platform::Ref<FortuneWheel> FortuneWheel::fortuneWheel;

namespace games {

FortunePrize FortuneBand(int angle) {
    static constexpr std::array<FortunePrize, 8> bands{
        FortunePrize::Coins, FortunePrize::SuperRed, FortunePrize::Purple1, FortunePrize::Pink1,
        FortunePrize::Coins, FortunePrize::Red,      FortunePrize::Purple2, FortunePrize::Pink2};
    // Bands are 0..45, then 46..90 and every 45 degrees on: the first holds one degree more.
    const int band = angle <= 45 ? 0 : (angle - 1) / 45;
    // 46 gives 45 / 45 = 1, 90 gives 89 / 45 = 1 and 91 gives 2. The highest wheel angle, 359,
    // gives 358 / 45 = 7, so the cap acts just on angles from 361 on.
    return bands[static_cast<std::size_t>(band < 8 ? band : 7)];
}

// The wheel turns by speed times the step length and loses 1 of speed per step, so a start speed v
// carries it about v * (v + 1) / 2 step lengths in degrees. The ranges hold for one step length,
// one braking rate and a start at 0 degrees; changing any of these makes the wheel stop on other
// bands than the row's name says.
SpeedRange FortuneSpeedRange(int a, int o) {
    using Row = std::array<SpeedRange, 6>;
    static constexpr Row purple{
        {{251, 259}, {314.4f, 321}, {367, 372.9f}, {284.5f, 291.6f}, {341.9f, 348}, {390.8f, 396.2f}}};
    static constexpr Row coins{{{268, 275.8f},
                                {328.2f, 334.7f},
                                {379.1f, 384.6f},
                                {299.8f, 306.7f},
                                {354.7f, 360.6f},
                                {402.2f, 407.3f}}};
    static constexpr Row pink{{{259.5f, 267.5f},
                               {321.5f, 327.8f},
                               {373.4f, 378.8f},
                               {292.2f, 299.4f},
                               {348.3f, 354.1f},
                               {396.5f, 401.9f}}};
    // Red and superRed have one band each on the wheel, where the other prizes have two. Their
    // third range fills the last four columns, so a draw o of 2 to 5 picks it and o needs no
    // special case.
    static constexpr Row red{
        {{242, 250}, {307, 314}, {361, 366.5f}, {361, 366.5f}, {361, 366.5f}, {361, 366.5f}}};
    static constexpr Row superRed{
        {{276.5f, 284}, {335.1f, 341.4f}, {385, 390.2f}, {385, 390.2f}, {385, 390.2f}, {385, 390.2f}}};
    // The limits are inclusive. Of the 1000 values of a, 601 give purple, 250 coins, 100 pink, 40
    // red and 9 superRed, that is 60.1, 25, 10, 4 and 0.9 percent.
    const Row& row = a <= 600 ? purple : a <= 850 ? coins : a <= 950 ? pink : a <= 990 ? red : superRed;
    return row[static_cast<std::size_t>(o)];
}

} // namespace games

namespace {

constexpr float startSpeed = 243;
constexpr std::int32_t coinPrize = 1000;
constexpr std::int32_t wheelVideo = 55;

void Write(const platform::Ref<platform::Text>& text, const std::string& value) {
    if (text) text->text = value;
}

void ShowPicture(const platform::Ref<platform::Image>& image, const std::vector<platform::Sprite*>& sprites,
                 platform::Random& random) {
    // An empty list leaves the picture as it is; without this check the draw below would index
    // into nothing.
    if (!image || sprites.empty()) return;
    image->sprite = sprites[static_cast<std::size_t>(random.Range(0, static_cast<int>(sprites.size())))];
}

} // namespace

void FortuneWheel::Describe(platform::ClassBuilder<FortuneWheel>& c) {
    c.Slot(&F::fortuneWheel).Field("speed", &F::speed).Field("isSpin", &F::isSpin);
    c.Field("roulette", &F::roulette).Field("spinbut", &F::spinbut).Field("spinblock", &F::spinblock);
    c.Field("vnutobod", &F::vnutobod).Field("Pointerimg", &F::Pointerimg);
    c.Field("purple1im", &F::purple1im).Field("pink1im", &F::pink1im).Field("purple2im", &F::purple2im);
    c.Field("pink2im", &F::pink2im).Field("redim", &F::redim).Field("superredim", &F::superredim);
    c.Field("purple", &F::purple).Field("pink", &F::pink).Field("red", &F::red).Field("yellow", &F::yellow);
    c.Field("superred", &F::superred).Field("winlose", &F::winlose).Field("whatwin", &F::whatwin);
    c.Field("pinksp", &F::pinksp).Field("purplesp", &F::purplesp).Field("redsp", &F::redsp);
    c.Field("superredsp", &F::superredsp).Field("prizetxt", &F::prizetxt).Field("prizeim", &F::prizeim);
    c.Op("Spin", &F::Spin).Op("Stop", &F::Stop).Op("CheckFortune", &F::CheckFortune);
}

void FortuneWheel::Start() {
    platform::Random& random = Component::random();
    Write(whatwin, "");
    Write(winlose, "GOOD LUCK");
    // These draws settle which knives can be won, because PayPrize later reads the knife from the
    // sprite on the band. The two purple pictures are drawn independently and may show the same
    // knife, as may the two pink ones.
    ShowPicture(purple1im, purplesp, random);
    ShowPicture(purple2im, purplesp, random);
    ShowPicture(pink1im, pinksp, random);
    ShowPicture(pink2im, pinksp, random);
    ShowPicture(redim, redsp, random);
    ShowPicture(superredim, superredsp, random);
    fortuneWheel = this;
    speed = startSpeed;
}

void FortuneWheel::FixedUpdate() {
    if (isSpin) {
        // Turning comes before Stop, so the angle that Stop reads includes the last step. Using
        // the fixed step keeps the distance travelled independent of the frame rate, which the
        // speed ranges depend on.
        Rotate();
        Stop();
    }
    UpdateCover();
}

void FortuneWheel::Rotate() {
    const float turn = speed * time().deltaTime;
    if (roulette) roulette->localRotation += turn;
    if (vnutobod) vnutobod->localRotation -= turn;
    if (Pointerimg && roulette)
        Pointerimg->color = ColourOf(games::FortuneBand(games::WheelAngle(roulette->localRotation)));
}

void FortuneWheel::UpdateCover() {
    if (!spinblock) return;
    if (!isSpin) {
        if (spinblock->activeSelf()) spinblock->SetActive(false);
    } else if (!spinblock->activeSelf()) {
        // The inactive cover marks the first step of a spin. Activating it below makes later steps
        // skip this branch, so the last prize is cleared once and not on every step.
        Write(whatwin, "");
        HidePrize();
        spinblock->SetActive(true);
    }
}

// The prize is drawn now; the wheel turns only once the video has been watched. The speed ranges hold
// for a turn from 0 degrees, so the wheel is set back there while the video covers it.
void FortuneWheel::Spin() {
    if (isSpin) return;
    game::ShowRewardedVideo(wheelVideo);
    if (roulette) roulette->localRotation = 0;
    if (vnutobod) vnutobod->localRotation = 0;
    platform::Random& random = Component::random();
    // a selects the prize and o one of six speed ranges that lead to it. With a = 700 and o = 1
    // the coins row gives a speed between 328.2 and 334.7. isSpin stays false here; GrantSpin sets
    // it.
    const int a = random.Range(0, 1000);
    const int o = random.Range(0, 6);
    const games::SpeedRange range = games::FortuneSpeedRange(a, o);
    speed = random.Range(range.low, range.high);
}

void FortuneWheel::Stop() {
    // This runs once per fixed step as the brake, and everything after the check below happens on
    // the final step. A start speed of 250 is used up on the 250th call, one of 243.5 on the
    // 244th.
    speed -= 1;
    if (speed > 0) return;
    Write(winlose, "YOU WON");
    speed = 0;
    // Without a wheel object the angle counts as 0, which lies in a coin band.
    const int angle = roulette ? games::WheelAngle(roulette->localRotation) : 0;
    PayPrize(games::FortuneBand(angle));
    ShowPrize(angle);
    // The request runs on its own; the prize has been paid by then and does not wait for the
    // server's answer.
    StartRoutine(CheckFortune());
    game::ShowFortuneWait(localisation::Say(engine(), messages::fortuneLess3));
    // This ends the calls from FixedUpdate. Were it left true, the next step would find the speed
    // below zero and pay the prize again.
    isSpin = false;
    game::PlayWinSound();
    Show(spinbut, true);
}

void FortuneWheel::GrantSpin() {
    isSpin = true;
    Show(spinbut, false);
}

void FortuneWheel::BlockSpin() {
    isSpin = false;
    Show(spinbut, false);
    Show(spinblock, true);
}

void FortuneWheel::OfferSpin() {
    if (!isSpin) Show(spinbut, true);
}

void FortuneWheel::PayPrize(FortunePrize prize) {
    if (prize == FortunePrize::Coins) {
        state::AddCoins(prefs(), coinPrize);
        Write(whatwin, localisation::Say(engine(), messages::fortuneWon));
        game::RecordHistory(HistoryEntry{.kind = "wheel", .value = coinPrize});
        // Coins need their own save, whereas a knife is saved by the inventory at the end of this
        // method.
        game::SaveNow();
        return;
    }
    // KnifeImage returns null for Coins alone, and that case has returned above, so the pointer
    // can be dereferenced.
    const Picture& image = *KnifeImage(prize);
    if (!image || !image->sprite) {
        Log("fortune wheel: the won band shows no knife");
        return;
    }
    // The knife goes into the inventory, whose save takes the history's line along.
    if (const Catalogue* catalogue = state::CatalogueOf(*this))
        if (const Knifes* knife = catalogue->Knife(image->sprite->name))
            game::RecordHistory(KeptKnifeLine("wheel", *knife));
    game::GiveKnife(image->sprite);
}

const FortuneWheel::Picture* FortuneWheel::KnifeImage(FortunePrize prize) const {
    switch (prize) {
    case FortunePrize::SuperRed:
        return &superredim;
    case FortunePrize::Purple1:
        return &purple1im;
    case FortunePrize::Pink1:
        return &pink1im;
    case FortunePrize::Red:
        return &redim;
    case FortunePrize::Purple2:
        return &purple2im;
    case FortunePrize::Pink2:
        return &pink2im;
    case FortunePrize::Coins:
        break;
    }
    return nullptr;
}

platform::Color FortuneWheel::ColourOf(FortunePrize prize) const {
    switch (prize) {
    case FortunePrize::Coins:
        return yellow;
    case FortunePrize::SuperRed:
        return superred;
    case FortunePrize::Purple1:
    case FortunePrize::Purple2:
        return purple;
    case FortunePrize::Pink1:
    case FortunePrize::Pink2:
        return pink;
    case FortunePrize::Red:
        return red;
    }
    return yellow;
}

// Keeps the server's time of this spin; a failed request leaves the last one. A reply that is no
// date-time is not kept either: the gate could never read it back, and the wheel would stay shut.
platform::Routine FortuneWheel::CheckFortune() {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::Time));
    if (reply.failed()) co_return;
    if (!platform::ParseDateTime(reply.body)) {
        Log("FortuneWheel.CheckFortune: the server time \"" + reply.body + "\" is no date-time");
        co_return;
    }
    // The reply is stored as the text that came in. Parsing it above serves purely as a check.
    prefs().SetString(keys::FortuneTime, reply.body);
    game::SaveNow();
}

// ---- The won prize on screen ----

namespace {

// The glow is looked up on the wheel as the sector's name followed by "glow", so the sector table
// and the scene must use the same names. A glow that is not found gives null, which both callers
// skip.
platform::GameObject* SectorGlow(const platform::Ref<platform::GameObject>& wheel, const char* sector) {
    return wheel ? wheel->Find(std::string(sector) + "glow") : nullptr;
}

} // namespace

// Names what the stop paid and lights its sector, so the prize reads without knowing the colours.
void FortuneWheel::ShowPrize(int angle) {
    // SectorAt and FortuneBand must agree on which angles are coins. The knife branch dereferences
    // KnifeImage's result, and that is null for a coin band.
    const games::FortuneSector& sector = games::SectorAt(angle);
    if (platform::GameObject* glow = SectorGlow(roulette, sector.name)) glow->SetActive(true);
    if (sector.kind == games::SectorKind::Coins) {
        // The amount is written out here and has to be changed together with coinPrize.
        Write(prizetxt, "\u200E+1 000"); // the mark keeps the plus sign first in right-to-left languages
        if (prizeim) prizeim->sprite = resources().Load("UI/coin");
    } else {
        const Picture& image = *KnifeImage(games::FortuneBand(angle));
        const Catalogue* catalogue = state::CatalogueOf(*this);
        const Knifes* knife =
            catalogue && image && image->sprite ? catalogue->Knife(image->sprite->name) : nullptr;
        // A knife missing from the catalogue leaves the text empty while its picture is still
        // shown.
        Write(prizetxt,
              knife ? knife->weapName + "\n" + localisation::GradeNameOf(engine(), knife->type) : "");
        if (prizeim) prizeim->sprite = image ? image->sprite : nullptr;
    }
    // With no sprite to show, the picture's object is switched off, so no blank image appears.
    if (prizeim) prizeim->gameObject().SetActive(prizeim->sprite != nullptr);
}

void FortuneWheel::HidePrize() {
    Write(prizetxt, "");
    if (prizeim) prizeim->gameObject().SetActive(false);
    // The last winning sector is not remembered, so the glow of every sector is put out.
    for (const games::FortuneSector& sector : games::fortuneSectors)
        if (platform::GameObject* glow = SectorGlow(roulette, sector.name)) glow->SetActive(false);
}
