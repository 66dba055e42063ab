// The case selection: list -> case shown -> confirming -> rolling (the roulette takes over there).
#include "cases/casechoose.h"

#include <optional>
#include <vector>

#include "cases/CaseScript.h"
#include "cases/droptable.h"
#include "game/services.h"
#include "localisation/messages.h"
#include "state/settingkeys.h"

platform::Ref<casechoose> casechoose::Casechoose;

void casechoose::Describe(platform::ClassBuilder<casechoose>& c) {
    c.Slot(&casechoose::Casechoose);
    c.Field("caseslist", &casechoose::caseslist).Field("upline", &casechoose::upline);
    c.Field("opencasepan", &casechoose::opencasepan).Field("casesopen", &casechoose::casesopen);
    c.Field("cross", &casechoose::cross).Field("podtvwin", &casechoose::podtvwin);
    c.Field("blockim2", &casechoose::blockim2).Field("PrefabIm", &casechoose::PrefabIm);
    c.Field("podtvname", &casechoose::podtvname).Field("podtvprice", &casechoose::podtvprice);
    c.Field("opencasesbut", &casechoose::opencasesbut).Field("nomoney", &casechoose::nomoney);
    c.Field("b", &casechoose::b);
    c.Field("tempsp", &casechoose::tempsp).Field("temp", &casechoose::temp);
    c.Op("opencase", &casechoose::opencase).Op("openscroll", &casechoose::openscroll);
    c.Op("CloseDrop", &casechoose::CloseDrop).Op("podtv", &casechoose::podtv).Op("Ok", &casechoose::Ok);
    c.Op("cancel", &casechoose::cancel).Op("NoMoney", &casechoose::NoMoney);
}

namespace {

// The preview container of a case view: child 0 of its child 1.
platform::GameObject* PreviewContainer(const platform::GameObject& view) {
    platform::GameObject* holder = view.GetChild(1);
    return holder ? holder->GetChild(0) : nullptr;
}

} // namespace

void casechoose::Start() {
    Casechoose = this;
    Show(podtvwin, false);
    Show(blockim2, false);
    for (const Object& view : b)
        Show(view, false);
}

void casechoose::opencase(std::int32_t k) {
    for (std::size_t idx = 0; idx < b.size(); ++idx) {
        if (static_cast<std::int32_t>(idx) != k) {
            Show(b[idx], false);
            continue;
        }
        if (!b[idx]) continue;
        b[idx]->SetActive(true);
        const std::vector<platform::Sprite*>* pictures = game::CasePictures(k);
        tempsp = pictures ? *pictures : std::vector<platform::Sprite*>{};
        // The preview is built once per case and kept for the life of the screen.
        platform::GameObject* container = PreviewContainer(*b[idx]);
        if (container && container->childCount() < tempsp.size()) BuildPreview(*container);
    }
    openscroll();
}

void casechoose::ShowOnly(std::int32_t caseIndex, const std::vector<platform::Sprite*>* pictures) {
    for (std::size_t k = 0; k < b.size(); ++k)
        Show(b[k], static_cast<std::int32_t>(k) == caseIndex);
    if (pictures) tempsp = *pictures;
}

void casechoose::BuildPreview(platform::GameObject& container) {
    if (!PrefabIm) return;
    for (platform::Sprite* picture : tempsp) {
        platform::GameObject& tile = scene().Instantiate(*PrefabIm, &container);
        tile.SetPosition(container.position());
        tile.localRotation = 0;
        tile.localScale = {1, 1, 1};
        if (picture) ShowShopFace(tile, *picture);
    }
}

// The tile shows the knife as the shop's card does; with no card of this picture it stays as made.
void casechoose::ShowShopFace(platform::GameObject& tile, platform::Sprite& picture) {
    const std::optional<game::ShopCardFace> face = game::ShopCardShowing(picture.name);
    if (!face) return;
    if (platform::GameObject* knife = tile.GetChild(0))
        if (auto* image = knife->GetComponent<platform::Image>()) image->sprite = &picture;
    if (auto* background = tile.GetComponent<platform::Image>(); background && face->background)
        background->sprite = *face->background;
    if (platform::GameObject* name = tile.GetChild(1))
        if (auto* text = name->GetComponent<platform::Text>()) text->text = face->name;
    tile.tag = face->grade; // the tile's grade caption reads it
}

void casechoose::openscroll() {
    Show(opencasepan, true);
    Show(casesopen, true);
    Show(cross, true);
    Show(caseslist, false);
    Show(upline, false);
    ShowOpenButtons(true);
}

void casechoose::CloseDrop() {
    for (const Object& view : b)
        Show(view, false);
    Show(caseslist, true);
}

// The price is checked here and taken when the roll starts.
void casechoose::podtv(std::int32_t i) {
    ShowOpenButtons(false);
    const auto price = cases::CasePrice(i);
    if (!price) return;
    if (prefs().GetInt(state::keys::Coins) < *price) {
        NoMoney();
        SayWhyClosed(i);
        return;
    }
    Show(podtvwin, true);
    Show(blockim2, true);
    temp = i;
    NameConfirmation(i, *price);
}

// The confirmation names the case as its view shows it, and the price it is about to take.
void casechoose::NameConfirmation(std::int32_t i, int price) {
    if (podtvprice) podtvprice->text = std::to_string(price);
    if (!podtvname) return;
    podtvname->text.clear();
    if (i < 0 || static_cast<std::size_t>(i) >= b.size() || !b[static_cast<std::size_t>(i)]) return;
    if (platform::GameObject* name = b[static_cast<std::size_t>(i)]->Find("info/name"))
        if (auto* text = name->GetComponent<platform::Text>()) podtvname->text = text->text;
}

void casechoose::Ok() {
    cancel();
    // The case roulette lives on the opening view and takes its slot when the view is first shown; a
    // confirmation reached without a case on screen shows the view first, so the paid opening runs.
    if (!CaseScript::cs) openscroll();
    if (CaseScript::cs) CaseScript::cs->caseBttn(temp);
}

void casechoose::cancel() {
    ShowOpenButtons(true);
    Show(podtvwin, false);
    Show(blockim2, false);
}

void casechoose::NoMoney() {
    game::Notice(localisation::Say(engine(), localisation::messages::notEnoughCoins));
    game::PlayErrorSound();
}

void casechoose::ShowOpenButtons(bool shown) {
    for (const Object& button : opencasesbut)
        Show(button, shown);
    if (shown)
        for (const auto& reason : nomoney)
            if (reason) reason->gameObject().SetActive(false);
}

// The open buttons stay hidden after a refusal; the case's own view says why in their place.
void casechoose::SayWhyClosed(std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= nomoney.size() || !nomoney[static_cast<std::size_t>(i)])
        return;
    platform::Text& reason = *nomoney[static_cast<std::size_t>(i)];
    reason.text = localisation::Say(engine(), localisation::messages::notEnoughCoins);
    reason.gameObject().SetActive(true);
}
