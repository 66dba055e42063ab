// The save controller's cross-promotion banner: shown once per promotion number from the backend, to
// players who have opened at least 50 cases; its button opens the promoted game's link.
#include <vector>

#include "game/services.h"
#include "game/links.h"
#include "game/backend.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "protocol/paths.h"
#include "state/SaveLoad.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
namespace paths = knifecase::paths;
using S = SaveLoad;

namespace {

constexpr std::int32_t casesForBanner = 50;

} // namespace

void SaveLoad::DescribeCrossPromotion(platform::ClassBuilder<SaveLoad>& c) {
    c.Field("rekl", &S::rekl).Field("playnow", &S::playnow).Field("reklimage", &S::reklimage);
    c.Op("Reklgamecheck", &S::Reklgamecheck).Op("Reklurl", &S::Reklurl).Op("Reklcor", &S::Reklcor);
    c.Op("DownloadGameRekl", &S::DownloadGameRekl).Op("CloseRekl", &S::CloseRekl);
}

platform::Routine SaveLoad::Reklgamecheck() {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::PromotionNumber));
    if (reply.failed()) {
        Log("Reklgamecheck: " + reply.error);
        co_return;
    }
    const platform::Prefs& prefs = this->prefs();
    if (prefs.GetInt(keys::CaseCount) < casesForBanner) co_return;
    const std::optional<std::int32_t> number = game::WholeNumberReply(reply);
    if (!number) {
        Log("Reklgamecheck: the promotion number is not a whole number: " + reply.body);
        co_return;
    }
    const std::int32_t shown = prefs.GetInt(keys::Lastrekl);
    Log(std::to_string(*number) + " + " + std::to_string(shown));
    // 0 is no promotion; any other number than the last one shown is a new one, an earlier one too.
    if (*number == 0 || *number == shown) co_return;
    Log("klek");
    StartRoutine(Reklurl());
    StartRoutine(Reklcor(*number));
}

platform::Routine SaveLoad::Reklurl() {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::PromotionUrl));
    if (reply.failed()) {
        Log("Reklurl: " + reply.error);
        co_return;
    }
    prefs().SetString(keys::Reklbutton, reply.body);
}

// The banner shows when its picture arrives, whether or not the link has.
platform::Routine SaveLoad::Reklcor(std::int32_t reklbool) {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::PromotionImage));
    if (reply.failed()) {
        Log("Reklcor: " + reply.error);
        co_return;
    }
    platform::Sprite* picture =
        resources().FromBytes("vexaimage", std::vector<std::uint8_t>(reply.body.begin(), reply.body.end()));
    // Anything but a PNG is no banner; the next check asks again.
    if (!picture) {
        Log("Reklcor: the promotion picture is not a PNG image");
        co_return;
    }
    if (reklimage) reklimage->sprite = picture;
    game::ShowBlocker(true);
    Show(playnow, true);
    Show(rekl, true);
    prefs().SetInt(keys::Lastrekl, reklbool);
}

void SaveLoad::DownloadGameRekl() {
    game::OpenLink(*this, prefs().GetString(keys::Reklbutton));
    HideRekl();
}

void SaveLoad::CloseRekl() {
    HideRekl();
}

// The save stores "Lastrekl" with the record, so the banner stays away in later launches too.
void SaveLoad::HideRekl() {
    Show(rekl, false);
    game::ShowBlocker(false);
    Saving();
}
