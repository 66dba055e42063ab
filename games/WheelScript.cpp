// The colour roulette. Its states:
//
//   Betting       isSpin false          bets and the amount editors work; Spin once the cover is gone
//   Turning       isSpin true           every frame: turn, colour the pointer, speed - 1
//   Result shown  after the stop        until a new bet or a tab change resets the texts
//
// A colour's bet lives only in its bet text and is read back from there whenever it is needed.
#include "games/WheelScript.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "game/services.h"
#include "localisation/messages.h"
#include "platform/gametime.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "state/SaveData.h"
#include "state/coins.h"
#include "state/numbers.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
using games::RouletteColour;
using W = WheelScript;

// Takes bets on three colours, turns a wheel and pays the colour it stops on. Placing a bet moves
// an amount from the working balance into the bet's text, while the stored coins stay untouched
// until Spin charges the stakes there. Update then calls Turn every frame, and when the speed is
// used up Turn calls Stop. Stop settles the bets, offers a cashback and resets, in that order,
// because the first two still read the amounts that the reset wipes. Outside the spin, the working
// balance can be set back to the stored coins at any time.
platform::Ref<WheelScript> WheelScript::wheelScript;

void WheelScript::Describe(platform::ClassBuilder<WheelScript>& c) {
    c.Slot(&W::wheelScript);
    c.Field("speed", &W::speed).Field("isSpin", &W::isSpin).Field("roulette", &W::roulette);
    c.Field("spinbut", &W::spinbut).Field("spinblock", &W::spinblock).Field("vnutobod", &W::vnutobod);
    c.Field("leftblock", &W::leftblock).Field("contentblock", &W::contentblock);
    c.Field("rollhistory", &W::rollhistory).Field("orangehistory", &W::orangehistory);
    c.Field("blackhistory", &W::blackhistory).Field("greenhistory", &W::greenhistory);
    c.Field("rewardbut", &W::rewardbut).Field("Pointerimg", &W::Pointerimg);
    c.Field("orange", &W::orange).Field("black", &W::black).Field("green", &W::green);
    c.Field("pointerout", &W::pointerout).Field("betinput", &W::betinput).Field("balancetxt", &W::balancetxt);
    c.Field("greenbtntxt", &W::greenbtntxt).Field("orangebtntxt", &W::orangebtntxt);
    c.Field("blackbtntxt", &W::blackbtntxt).Field("winlose", &W::winlose).Field("resulttext", &W::resulttext);
    c.Field("rewardtext", &W::rewardtext).Field("balance", &W::balance).Field("totalplus", &W::totalplus);
    c.Field("totalminus", &W::totalminus).Field("rewardcash", &W::rewardcash);
    c.Field("isGreen", &W::isGreen).Field("isOrange", &W::isOrange).Field("isBlack", &W::isBlack);
    c.Field("rewvid", &W::rewvid);
    c.Op("Orangebtn", &W::Orangebtn).Op("Blackbtn", &W::Blackbtn).Op("Greenbtn", &W::Greenbtn);
    c.Op("Plus", &W::Plus).Op("Minus", &W::Minus).Op("Minbet", &W::Minbet).Op("polbet", &W::polbet);
    c.Op("x2bet", &W::x2bet).Op("allin", &W::allin).Op("InputCorrect", &W::InputCorrect);
    c.Op("Spin", &W::Spin).Op("rewardvidbut", &W::rewardvidbut).Op("goparent", &W::goparent);
}

namespace {

constexpr std::int32_t minimumBalance = 50; // below it no new bet and no amount editing
constexpr std::int32_t maximumBet = 500000;
constexpr std::size_t historyLength = 5;
constexpr float payoutShare = 0.1f; // taken off every payout
constexpr std::int32_t cashbackVideo = 55;

// One colour's pieces of the panel, in the order of RouletteColour.
struct BetSlot {
    RouletteColour colour;
    // Pointers to members let one constant table describe the panel without belonging to an
    // instance; this->*slot.text picks the label of the object at hand.
    W::Label W::*text;
    bool W::*holds;
    W::Object W::*history;
    const char* historyName;
};
constexpr std::array<BetSlot, 3> betSlots{{
    {RouletteColour::Orange, &W::orangebtntxt, &W::isOrange, &W::orangehistory, "orangehistory"},
    {RouletteColour::Black, &W::blackbtntxt, &W::isBlack, &W::blackhistory, "blackhistory"},
    {RouletteColour::Green, &W::greenbtntxt, &W::isGreen, &W::greenhistory, "greenhistory"},
}};

const BetSlot& SlotOf(RouletteColour colour) {
    // The colour's value is the index, so a row out of enumerator order would book bets, payouts
    // and history under another colour.
    return betSlots[static_cast<std::size_t>(colour)];
}

using state::Clamp32;

// The default rounding mode rounds halves to even.
std::int32_t RoundHalfEven(float value) {
    // 40.5 becomes 40 and 41.5 becomes 42. The result is then held within 32 bits.
    return Clamp32(static_cast<std::int64_t>(std::nearbyint(value)));
}

std::string TextOf(const W::Label& label) {
    return label ? label->text : std::string();
}

void Write(const W::Label& label, const std::string& text) {
    if (label) label->text = text;
}

// Bad input in the bet field is refused with a notice, as the game's other failures are.
void Refuse(platform::Engine& engine, const localisation::Message& message) {
    game::PlayErrorSound();
    game::Notice(localisation::Say(engine, message));
}

} // namespace

// What the bet field holds: nothing, a whole number, or other text (which no operation acts on).
struct WheelScript::BetEntry {
    enum class Kind { Empty, Number, Other };
    Kind kind = Kind::Empty;
    std::int32_t value = 0;

    bool Other() const { return kind == Kind::Other; }
    // The editors treat a blank field and "0" alike: ClearBets leaves the field blank, ResetBets
    // leaves a 0 in it. Text that is no number is neither.
    bool EmptyOrZero() const { return kind == Kind::Empty || (kind == Kind::Number && value == 0); }
};

W::BetEntry WheelScript::Entered() const {
    const std::string text = betinput ? betinput->text : std::string();
    // Blank is kept apart from 0 and from bad text, because pressing a free colour with a blank
    // field is not an error and gives no notice.
    if (text.empty()) return {};
    if (const auto number = state::ParseWholeNumber(text)) return {BetEntry::Kind::Number, *number};
    return {BetEntry::Kind::Other, 0};
}

void WheelScript::SetInput(std::int64_t value) {
    if (betinput) betinput->SetText(std::to_string(value));
}

std::int32_t WheelScript::Staked(RouletteColour colour) const {
    // A missing label or a text that is no whole number counts as a stake of 0.
    return state::ParseWholeNumber(TextOf(this->*SlotOf(colour).text)).value_or(0);
}

std::int64_t WheelScript::HeldStakes() const {
    // Summed in 64 bits, since three 32-bit stakes together could overflow 32 bits. A colour whose
    // flag is down does not count, whatever its text says.
    std::int64_t stakes = 0;
    for (const BetSlot& slot : betSlots)
        if (this->*slot.holds) stakes += Staked(slot.colour);
    return stakes;
}

void WheelScript::SetBalance(std::int32_t value) {
    // This changes the working balance and its label and nothing else. The stored coins are
    // written by the callers that really pay or charge.
    balance = value;
    Write(balancetxt,
          localisation::Say(engine(), localisation::messages::rouletteBalance) + std::to_string(value));
}

void WheelScript::ClearBets() {
    SetBalance(prefs().GetInt(keys::Coins));
    // Setting a text to "0" removes the stake itself, as Staked reads the amount from there.
    for (const Label& bet : {orangebtntxt, blackbtntxt, greenbtntxt})
        Write(bet, "0");
    if (betinput) betinput->SetText("");
}

void WheelScript::ClearResult() {
    SetBalance(prefs().GetInt(keys::Coins));
    // An empty result word also makes Update hide the net amount beside it.
    Write(winlose, "");
    Write(resulttext, "0");
    for (const Label& text : {winlose, resulttext})
        if (text) text->color = games::drawColour;
    // The cover goes on even if bets are still placed; UpdateCover takes it off again on the next
    // frame if one of them has an amount.
    Show(spinblock, true);
    if (auto* outline = spinbut ? spinbut->GetComponent<platform::Outline>() : nullptr)
        outline->enabled = false;
}

bool WheelScript::PayCashback() {
    if (!rewvid) return false;
    // The flag is taken down before the payment, so a second call returns false and pays nothing
    // until another video has been started.
    rewvid = false;
    SetBalance(state::AddCoins(prefs(), rewardcash));
    return true;
}

// ---- Start and the per-frame step ---------------------------------------------------------------------

void WheelScript::Start() {
    wheelScript = this;
    Show(rewardbut, false);
    isGreen = isOrange = isBlack = false;
    SetBalance(prefs().GetInt(keys::Coins));
}

void WheelScript::Update() {
    // Turning comes first, so when the wheel stops in this frame the bets are already reset and
    // the cover is put back in the same frame.
    if (isSpin) Turn();
    UpdateCover();
    // The net amount shows only beside a result word: no bare "0" before the first spin.
    if (resulttext) resulttext->gameObject().SetActive(winlose && !winlose->text.empty());
}

void WheelScript::UpdateCover() {
    if (!spinblock) return;
    const bool anyBet = isGreen || isOrange || isBlack;
    const bool anyAmount = std::any_of(betSlots.begin(), betSlots.end(), [this](const BetSlot& slot) {
        return TextOf(this->*slot.text) != "0";
    });
    platform::Outline* outline = spinbut ? spinbut->GetComponent<platform::Outline>() : nullptr;
    // Each branch acts just when the cover is in the wrong state, so nothing is switched on frames
    // without a change. A held bet alone does not lift the cover; one of the amounts must also
    // differ from "0".
    if (anyBet && spinblock->activeSelf() && anyAmount) {
        spinblock->SetActive(false);
        if (outline) outline->enabled = true;
    } else if (!anyBet && !spinblock->activeSelf()) {
        spinblock->SetActive(true);
        if (outline) outline->enabled = false;
    }
}

// ---- Bets ----------------------------------------------------------------------------------------------

void WheelScript::Orangebtn() {
    PlaceBet(RouletteColour::Orange);
}
void WheelScript::Blackbtn() {
    PlaceBet(RouletteColour::Black);
}
void WheelScript::Greenbtn() {
    PlaceBet(RouletteColour::Green);
}

void WheelScript::PlaceBet(RouletteColour colour) {
    // The stakes were paid when the wheel started; the blockers keep the bet buttons out of reach until
    // it stops.
    if (isSpin) return;
    const BetSlot& slot = SlotOf(colour);
    const BetEntry entry = Entered();
    // Pressing a colour that already holds a bet changes that bet or takes it back, so each colour
    // has one stake at most.
    if (this->*slot.holds) {
        ChangeBet(colour, entry);
        return;
    }
    if (entry.kind == BetEntry::Kind::Empty) {
        Write(this->*slot.text, "0");
        return;
    }
    // The balance is tested first, so below the minimum the button does nothing and bad input
    // brings no notice.
    if (balance < minimumBalance || !Acceptable(entry)) return;
    std::int32_t amount = entry.value;
    // Betting 1000 with a balance of 300 places 300, and the field is corrected to show it.
    if (amount > balance) {
        amount = balance;
        SetInput(amount);
    }
    if (amount == 0) return;
    Write(this->*slot.text, std::to_string(amount));
    SetBalance(balance - amount);
    this->*slot.holds = true;
}

void WheelScript::ChangeBet(RouletteColour colour, const BetEntry& entry) {
    const BetSlot& slot = SlotOf(colour);
    if (!Acceptable(entry)) return;
    // The old stake must be read before its text is overwritten, since the text is its sole
    // record.
    const std::int32_t old = Staked(colour);
    // Entering the same amount again, or 0, takes the bet back. With 200 staked and 200 in the
    // field, the 200 returns to the working balance and the colour is free.
    if (entry.value == old || entry.value == 0) {
        SetBalance(Clamp32(std::int64_t{balance} + old));
        Write(this->*slot.text, "0");
        this->*slot.holds = false;
        return;
    }
    // Capped like a new bet, so the working balance never falls below what is really there.
    const std::int64_t available = std::int64_t{balance} + old;
    // With a balance of 100, an old stake of 200 and 500 entered, 300 is available. The stake
    // becomes 300, the field shows 300 and the balance drops to 0.
    const std::int32_t amount = Clamp32(std::min<std::int64_t>(entry.value, available));
    if (amount != entry.value) SetInput(amount);
    SetBalance(Clamp32(available - amount));
    Write(this->*slot.text, std::to_string(amount));
}

bool WheelScript::Acceptable(const BetEntry& entry) {
    // Zero passes, and the callers decide what it means. A blank field is refused here, which
    // matters when changing a bet; PlaceBet deals with it beforehand for a new one.
    if (entry.kind == BetEntry::Kind::Number && entry.value >= 0) return true;
    Refuse(engine(), entry.kind == BetEntry::Kind::Number ? localisation::messages::negativeBet
                                                          : localisation::messages::betNotNumber);
    return false;
}

// ---- Amount editors --------------------------------------------------------------------------------------

void WheelScript::Plus() {
    game::PlayClick();
    const BetEntry entry = Entered();
    if (balance < minimumBalance || entry.Other()) return;
    if (entry.EmptyOrZero()) {
        // A blank field counts up as if the minimum were already in it, so the first press gives
        // 51. The amount may exceed the balance here, because the bet buttons cap it later.
        SetInput(minimumBalance + 1);
    } else if (entry.value != maximumBet) {
        SetInput(std::int64_t{entry.value} + 1);
    }
}

void WheelScript::Minus() {
    if (balance <= minimumBalance) return;
    game::PlayClick();
    const BetEntry entry = Entered();
    if (entry.Other()) return;
    if (entry.EmptyOrZero()) {
        // A blank field counts down from the maximum, so the first press gives 499999. The count
        // then stops at 50.
        SetInput(maximumBet - 1);
    } else if (entry.value != minimumBalance) {
        SetInput(std::int64_t{entry.value} - 1);
    }
}

void WheelScript::Minbet() {
    if (balance >= minimumBalance && !Entered().Other()) SetInput(minimumBalance);
}

void WheelScript::polbet() {
    const BetEntry entry = Entered();
    if (balance < minimumBalance || entry.Other()) return;
    if (entry.kind == BetEntry::Kind::Number) {
        // Integer halves, with 50 as the floor: 101 gives 50, 250 gives 125, and 99 or less gives
        // 50.
        SetInput(entry.value >= 100 ? entry.value / 2 : minimumBalance);
    } else if (balance >= maximumBet / 2) {
        // With a blank field the balance is halved instead, up to half the maximum bet. A balance
        // of 400000 gives 250000, one of 120 gives 60.
        SetInput(maximumBet / 2);
    } else {
        SetInput(balance >= 100 ? balance / 2 : minimumBalance);
    }
}

void WheelScript::x2bet() {
    const BetEntry entry = Entered();
    if (balance < minimumBalance || entry.Other()) return;
    if (!entry.EmptyOrZero()) {
        const std::int64_t doubled = 2 * std::int64_t{entry.value};
        // A doubled amount above the balance leaves the field as it was. With a balance of 300,
        // 100 becomes 200 and then stays. Doubling in 64 bits keeps a large entry from overflowing
        // before the comparison.
        if (doubled <= balance) SetInput(doubled);
    } else if (balance >= 100) {
        SetInput(100);
    }
}

void WheelScript::allin() {
    if (balance >= minimumBalance && !Entered().Other()) SetInput(std::min(balance, maximumBet));
}

void WheelScript::InputCorrect() {
    const BetEntry entry = Entered();
    if (entry.Other()) return;
    // Below the minimum balance no bet is possible, so the field goes to 0. Otherwise a number is
    // pulled into the range from 50 to 500000: 30 becomes 50 and 600000 becomes 500000. A blank
    // field stays blank.
    if (balance < minimumBalance) {
        SetInput(0);
    } else if (entry.kind == BetEntry::Kind::Number && entry.value < minimumBalance) {
        SetInput(minimumBalance);
    } else if (entry.kind == BetEntry::Kind::Number && entry.value > maximumBet - 1) {
        SetInput(maximumBet);
    }
}

// ---- The spin ------------------------------------------------------------------------------------------

// What is paid is the bets on the table: a tab change or a cashback may have set the working balance
// back to "Coins" while bets stayed placed, and the balance alone would let those stakes ride for free.
void WheelScript::Spin() {
    if (isSpin) return; // the stakes on the table are already paid
    const std::int64_t left = std::int64_t{prefs().GetInt(keys::Coins)} - HeldStakes();
    // Nothing has been changed up to here, so a refusal leaves the bets and the stored coins as
    // they were.
    if (left < 0) {
        Refuse(engine(), localisation::messages::notEnoughCoins);
        return;
    }
    // The charge goes to the stored coins, and the working balance takes over the new total, which
    // wipes out any difference between the two.
    SetBalance(state::AddCoins(prefs(), -HeldStakes()));
    // A whole number from 250 to 599. Unlike on the fortune wheel no colour is drawn: where the
    // wheel stops follows from its present angle, this speed and the lengths of the frames.
    speed = static_cast<float>(random().Range(250, 600));
    isSpin = true;
    // Saved before the wheel has turned, so the charge is kept even if the game is closed during
    // the spin.
    game::SaveNow();
    Show(leftblock, true);
    Show(contentblock, true);
    Show(spinbut, false);
}

void WheelScript::Turn() {
    const float step = speed * time().deltaTime;
    // Each spin goes on from the angle where the last one ended. Wrapping keeps the value from
    // growing over many spins.
    if (roulette) roulette->localRotation = games::WrapDegrees(roulette->localRotation + step);
    if (vnutobod) vnutobod->localRotation = games::WrapDegrees(vnutobod->localRotation - step);
    ColourPointer(games::BandColour(games::WheelAngle(roulette ? roulette->localRotation : 0)));
    // The speed drops by 1 per frame, not per second, so a start speed of 400 lasts 400 frames at
    // any frame rate.
    speed -= 1;
    if (speed > 0) return;
    Stop();
}

void WheelScript::ColourPointer(RouletteColour colour) {
    const platform::Color fill = colour == RouletteColour::Orange  ? orange
                                 : colour == RouletteColour::Black ? black
                                                                   : green;
    if (Pointerimg) Pointerimg->color = fill;
    // On black the outline turns orange, because a black outline would vanish against the black
    // fill.
    if (pointerout) pointerout->effectColor = colour == RouletteColour::Black ? orange : black;
}

void WheelScript::Stop() {
    Show(leftblock, false);
    Show(contentblock, false);
    speed = 0;
    // Worked out from the angle just as Turn colours the pointer, so the colour paid is the colour
    // the pointer shows.
    const RouletteColour result =
        games::BandColour(games::WheelAngle(roulette ? roulette->localRotation : 0));
    if (const Object& entry = this->*SlotOf(result).history; entry) AddHistory(*entry);
    Settle(result);
    OfferCashback();
    ResetBets();
}

void WheelScript::goparent(const std::string& historyTemplate) {
    for (const BetSlot& slot : betSlots) {
        // The name is compared with the fixed names in betSlots, so a scene that passes another
        // one gets a log line and no entry.
        if (historyTemplate != slot.historyName) continue;
        if (const Object& entry = this->*slot.history; entry) AddHistory(*entry);
        return;
    }
    Log("goparent: no history template named " + historyTemplate);
}

// The newest entry goes last; the row keeps the last five.
void WheelScript::AddHistory(const platform::GameObject& entryTemplate) {
    if (!rollhistory) return;
    platform::GameObject& entry = scene().Instantiate(entryTemplate, rollhistory.get());
    entry.SetPosition(rollhistory->position());
    entry.localScale = {1, 1, 1};
    // Each call adds one entry, so removing the oldest one is enough to stay at five.
    if (rollhistory->childCount() > historyLength) scene().Destroy(*rollhistory->GetChild(0));
}

void WheelScript::Settle(RouletteColour result) {
    const std::int64_t stakes = HeldStakes();
    // The stakes were taken from the coins in Spin. Here they are summed just for the result text
    // and the history, and are not charged again.
    totalminus = Clamp32(std::int64_t{totalminus} + stakes);
    // If no bet lies on the winning colour, totalplus keeps the 0 that the last reset left, and
    // the payout comes to 0.
    if (this->*SlotOf(result).holds)
        totalplus = Clamp32(std::int64_t{Staked(result)} * games::Multiplier(result));
    const float gross = static_cast<float>(totalplus);
    // The tenth is taken from the whole payout, the returned stake included. A gross of 200 pays
    // 180, so with 100 staked the player gains 80, not 100.
    const float payout = gross - gross * payoutShare;
    const std::int32_t paid = RoundHalfEven(payout);
    platform::Prefs& prefs = this->prefs();
    state::AddCoins(prefs, paid);
    // This running total adds up payouts, not net gains: the stakes are not subtracted.
    const std::int32_t total = Clamp32(std::int64_t{prefs.GetInt(keys::Roulette)} + paid);
    prefs.SetInt(keys::Roulette, total);
    game::RefreshProfile();
    const char* colour = result == RouletteColour::Orange  ? "orange"
                         : result == RouletteColour::Black ? "black"
                                                           : "green";
    game::RecordHistory(
        HistoryEntry{.kind = "roulette", .SpriteName = colour, .value = paid, .price = Clamp32(stakes)});
    game::SaveNow();
    // Shown before ResetBets sets totalminus to 0, since the net amount is worked out from it.
    ShowResult(payout, paid);
}

void WheelScript::ShowResult(float payout, std::int32_t paid) {
    const float stakes = static_cast<float>(totalminus);
    const bool won = payout > stakes, lost = payout < stakes;
    const std::string net = std::to_string(std::int64_t{paid} - totalminus);
    Write(winlose, localisation::Say(engine(), won    ? localisation::messages::rouletteWin
                                               : lost ? localisation::messages::rouletteLose
                                                      : localisation::messages::rouletteDraw));
    // A loss already carries its minus sign from the number, so just a win needs a sign added: 180
    // paid on 100 staked reads "+80", nothing paid reads "-100".
    Write(resulttext, won ? "+" + net : net);
    const platform::Color colour = won ? games::winColour : lost ? games::loseColour : games::drawColour;
    for (const Label& text : {winlose, resulttext})
        if (text) text->color = colour;
    // A draw is neither won nor lost and gets the win sound.
    if (lost) {
        game::PlayLoseSound();
    } else {
        game::PlayWinSound();
    }
}

void WheelScript::OfferCashback() {
    const bool ready = game::RewardedVideoReady();
    Show(rewardbut, ready);
    if (!ready) return;
    std::int64_t stakes = 0;
    for (const BetSlot& slot : betSlots)
        stakes += Staked(slot.colour);
    // Worked out now because ResetBets wipes the amounts right afterwards; rewardcash keeps the
    // sum until PayCashback pays it. The offer depends on the stakes, not on whether the spin was
    // lost.
    rewardcash = games::Cashback(stakes);
    Write(rewardtext,
          localisation::Say(engine(), localisation::messages::rouletteCashback) + std::to_string(rewardcash));
}

void WheelScript::ResetBets() {
    totalplus = totalminus = 0;
    // Takes up the stored coins, which by now include the payout.
    SetBalance(prefs().GetInt(keys::Coins));
    // From here on the bet buttons react again and Update no longer turns the wheel.
    isSpin = false;
    Show(spinbut, true);
    for (const BetSlot& slot : betSlots) {
        this->*slot.holds = false;
        Write(this->*slot.text, "0");
    }
    SetInput(0);
}

// ---- Cashback ------------------------------------------------------------------------------------------

// The main menu pays the cashback once the video has been watched.
void WheelScript::rewardvidbut() {
    game::ShowRewardedVideo(cashbackVideo);
    Show(rewardbut, false);
    // The flag marks an open claim and is set when the video is requested, not when it ends.
    // PayCashback must therefore be called only after the video has been watched.
    rewvid = true;
}

namespace games {

std::int32_t Cashback(std::int64_t stakes) {
    // One rate applies to the whole sum, not step by step, so the cashback drops just past a
    // limit: 10000 gives 1500 but 10001 gives 1000, and 100000 gives 10000 but 100001 gives 5000.
    const float rate = stakes <= 10000 ? 0.15f : stakes <= 100000 ? 0.1f : 0.05f;
    return RoundHalfEven(static_cast<float>(stakes) * rate);
}

} // namespace games
