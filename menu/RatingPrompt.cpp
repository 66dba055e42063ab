// The main menu's rating prompt, version check and outward links.
#include "game/backend.h"
#include "game/links.h"
#include "game/services.h"
#include "menu/MainMenu.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "protocol/paths.h"
#include "state/settingkeys.h"

using M = MainMenu;

namespace {

constexpr const char* gamePackage = "store.game";
constexpr const char* otherGamePackage = "store.othergame";

} // namespace

void MainMenu::DescribeRatingPrompt(platform::ClassBuilder<MainMenu>& c) {
    c.Field("zvact", &M::zvact).Field("zvnonact", &M::zvnonact);
    c.Op("Zvezda", &M::Zvezda).Op("Like", &M::Like).Op("PozheOcenka", &M::PozheOcenka);
    c.Op("updatever", &M::updatever).Op("AnotherGames", &M::AnotherGames).Op("VK", &M::VK);
    c.Op("Facebook", &M::Facebook).Op("GetVer", &M::GetVer);
}

// ---- Rating prompt ------------------------------------------------------------------------------------

// Lights the stars up to the chosen one; the choice itself goes nowhere.
void MainMenu::Zvezda(std::int32_t countzv) {
    if (countzv >= 1 && countzv <= 5 && zvconteiner) {
        for (std::int32_t star = 1; star <= 5; ++star) {
            platform::GameObject* child = zvconteiner->GetChild(static_cast<std::size_t>(star - 1));
            platform::Image* image = child ? child->GetComponent<platform::Image>() : nullptr;
            if (image) image->sprite = star == 1 || star <= countzv ? zvact : zvnonact;
        }
    }
    Show(zvocenitbtn, true);
}

void MainMenu::Like() {
    game::OpenLink(*this, game::StorePage(engine(), gamePackage));
    prefs().SetInt(state::keys::Like, 1);
    if (fivestar && fivestar->activeSelf()) {
        Show(fivestar, false);
        Show(blockimage, false);
    }
    game::SaveNow();
}

void MainMenu::PozheOcenka() {
    Show(fivestar, false);
    Show(blockimage, false);
    pozhe = true;
}

// ---- Version check ------------------------------------------------------------------------------------

platform::Routine MainMenu::GetVer() {
    const platform::HttpReply reply =
        co_await PostForm(game::BackendUrl(engine(), knifecase::paths::Version), {});
    if (reply.failed()) {
        Log("GetVer: " + reply.error);
        co_return;
    }
    // An empty answer is a server without a current version, not an outdated game.
    if (reply.body.empty()) {
        Log("GetVer: the server names no current version");
        co_return;
    }
    // Character for character: a trailing line break is a different version.
    Show(noverspan, reply.body != device().appVersion);
}

// Once shown, the update panel stays for the rest of the run.
void MainMenu::updatever() {
    game::OpenLink(*this, game::StorePage(engine(), gamePackage));
}

// ---- Links --------------------------------------------------------------------------------------------

void MainMenu::AnotherGames() {
    game::OpenLink(*this, game::StorePage(engine(), otherGamePackage));
}

void MainMenu::VK() {
    game::OpenLink(*this, Config("link.vk"));
}

void MainMenu::Facebook() {
    game::OpenLink(*this, Config("link.facebook"));
}
