// The fortune panel's opening and its gate: one spin every three hours by the backend server's clock,
// offered only while a rewarded video is ready.
#include <cmath>

#include "game/backend.h"
#include "game/services.h"
#include "localisation/messages.h"
#include "menu/MainMenu.h"
#include "platform/prefs.h"
#include "protocol/paths.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
namespace messages = localisation::messages;
namespace paths = knifecase::paths;
using M = MainMenu;

namespace {

constexpr std::int64_t hour = 3600;
constexpr std::int64_t spinPause = 3 * hour;

const localisation::Message& WaitingText(double elapsed) {
    const double hours = std::floor(elapsed / hour);
    return hours < 1 ? messages::fortuneLess3 : hours == 1 ? messages::fortuneLess2 : messages::fortuneLess1;
}

} // namespace

void MainMenu::DescribeFortune(platform::ClassBuilder<MainMenu>& c) {
    c.Op("Fortune", &M::Fortune).Op("FortuneOff", &M::FortuneOff).Op("CheckFortune", &M::CheckFortune);
}

void MainMenu::Fortune() {
    StartRoutine(CheckFortune());
    ShowModal(fortune, true);
}

void MainMenu::FortuneOff() {
    ShowModal(fortune, false);
}

platform::Routine MainMenu::CheckFortune() {
    const std::string last = prefs().GetString(keys::FortuneTime);
    if (last.empty()) {
        OfferFortune();
        co_return;
    }
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::Time));
    if (reply.failed()) co_return;
    const auto now = platform::ParseDateTime(reply.body);
    const auto then = platform::ParseDateTime(last);
    if (!now || !then) {
        Log("CheckFortune: unreadable server time \"" + reply.body + "\" or FortuneTime \"" + last + "\"");
        co_return;
    }
    const double elapsed = platform::SecondsBetween(*now, *then);
    if (elapsed >= spinPause) {
        OfferFortune();
    } else {
        WaitFortune(localisation::Say(engine(), WaitingText(elapsed)));
    }
}

void MainMenu::OfferFortune() {
    if (prefs().GetInt(keys::precache) == 0) {
        WaitFortune(localisation::Say(engine(), messages::fortuneWaitVideo));
        return;
    }
    Show(fortunebut, true);
    Show(fortunebut2, false);
    // An abandoned video hid the wheel's spin button; a new offer brings it back.
    game::OfferFortuneSpin();
    // Every save checks the wheel again: only a new offer is announced, so the notices of the save's
    // own action (a sale, a purchase) are not replaced.
    const bool announced = isfortune;
    isfortune = true;
    if (announced) return;
    if (notetxt) notetxt->text = localisation::Say(engine(), messages::fortuneOffered);
    StartRoutine(NoteApp());
}

void MainMenu::WaitFortune(const std::string& caption) {
    Show(fortunebut2, true);
    Show(fortunebut, false);
    isfortune = false;
    if (fortunebut2txt) fortunebut2txt->text = caption;
}
