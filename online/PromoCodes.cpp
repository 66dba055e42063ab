// The main menu's promo codes: the player's code is compared with the code each backend slot holds,
// one slot after the other, and the first match pays that slot's coins once per player.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/backend.h"
#include "game/services.h"
#include "localisation/messages.h"
#include "menu/MainMenu.h"
#include "platform/prefs.h"
#include "protocol/paths.h"
#include "state/coins.h"
#include "state/settingkeys.h"

using M = MainMenu;
namespace messages = localisation::messages;

namespace {

struct PromoSlot {
    const char* routine;
    const char* promo; // sent exactly as written: "015" is not "15"
    std::int32_t coins;
};

constexpr std::array<PromoSlot, 15> promoSlots{{
    {"GetCode", "4", 5000},
    {"GetCode2", "5", 5000},
    {"GetCode3", "9", 5000},
    {"GetCode4", "10", 5000},
    {"GetCode5", "14", 10000},
    {"GetCode6", "15", 10000},
    {"GetCode7", "19", 10000},
    {"GetCode8", "20", 10000},
    {"GetCode9", "24", 20000},
    {"GetCode11", "015", 15000},
    {"GetCode12", "115", 15000},
    {"GetCode13", "125", 15000},
    {"GetCode14", "135", 15000},
    {"GetCode15", "145", 15000},
    {"GetCode10", "25", 30000},
}};

void Notify(MainMenu& menu, const localisation::Message& notice, const std::string& tail = "") {
    if (menu.notetxt) menu.notetxt->text = localisation::Say(menu.engine(), notice) + tail;
    menu.StartRoutine(menu.NoteApp());
}

// Back to the closed entry, with the outcome as a notice; the entry opens again empty, so a new code is
// not typed onto the old one.
void Finish(MainMenu& menu, const localisation::Message& notice, const std::string& tail = "") {
    if (menu.inputpromo) menu.inputpromo->text.clear();
    Show(menu.vvestpromo, true);
    Show(menu.progbar, false);
    Show(menu.inputpromooj, false);
    Notify(menu, notice, tail);
}

} // namespace

void MainMenu::DescribePromoCodes(platform::ClassBuilder<MainMenu>& c) {
    c.Field("inputpromo", &M::inputpromo);
    c.Op("ShowInput", &M::ShowInput).Op("SendPromoCode", &M::SendPromoCode).Op("CheckPromo", &M::CheckPromo);
    [&]<std::size_t... Order>(std::index_sequence<Order...>) {
        (c.Op(promoSlots[Order].routine, &M::GetCodeAt<Order>), ...);
    }
    (std::make_index_sequence<promoSlots.size()>{});
}

void MainMenu::ShowInput() {
    Show(inputpromooj, true);
    Show(sendpromo, true);
}

void MainMenu::SendPromoCode() {
    StartRoutine(GetCodeAt<0>());
}

platform::Routine MainMenu::AskPromoSlot(std::size_t order) {
    const PromoSlot& slot = promoSlots.at(order);
    Show(progbar, true);
    Show(sendpromo, false);
    Show(vvestpromo, false);
    std::vector<std::pair<std::string, std::string>> form{{"Promo", slot.promo}, {"Idpromo", "1"}};
    const platform::HttpReply reply =
        co_await PostForm(game::BackendUrl(engine(), knifecase::paths::PromoCode), std::move(form));
    // A failure ends the check with the entry open as it was, so the code can be sent again.
    if (reply.failed()) {
        Log(std::string(slot.routine) + ": " + reply.error);
        Show(progbar, false);
        Show(vvestpromo, true);
        Show(sendpromo, true);
        Notify(*this, messages::promoUnchecked);
        co_return;
    }
    // Exactly as typed: no trimming, letter case counts. A slot that holds no code matches nothing.
    const std::string typed = inputpromo ? inputpromo->text : std::string();
    if (!reply.body.empty() && typed == reply.body) {
        CheckPromo(slot.coins, reply.body);
        co_return;
    }
    if (order + 1 < promoSlots.size()) {
        StartRoutine(AskPromoSlot(order + 1));
        co_return;
    }
    // Codes are compared exactly, spaces too: a code typed with spaces around it is told so.
    const bool spaced = !typed.empty() && (typed.front() == ' ' || typed.back() == ' ');
    Finish(*this, spaced ? messages::promoSpaces : messages::promoUnknown);
}

void MainMenu::CheckPromo(std::int32_t money, std::string fromserver) {
    bool used = false;
    for (const promolist& entry : promo) {
        if (entry.name != fromserver) continue;
        used = true;
        Finish(*this, messages::promoUsed);
    }
    if (used) return;
    platform::Prefs& prefs = this->prefs();
    const std::int32_t coins = state::AddCoins(prefs, money);
    if (moneytxt) moneytxt->text = std::to_string(coins);
    promo.push_back(promolist{1, fromserver});
    // The reward is saved before the player is told.
    game::SaveNow();
    Finish(*this, messages::promoPaid, std::to_string(money));
}
