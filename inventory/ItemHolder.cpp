// The shop card: its buy panel opens over the shop on a tap and returns into the card on cancel.
#include "inventory/ItemHolder.h"

#include <deque>

#include "game/services.h"
#include "inventory/purchase.h"
#include "inventory/shoptext.h"
#include "state/Catalogue.h"
#include "state/grades.h"

using H = ItemHolder;

void ItemHolder::Describe(platform::ClassBuilder<ItemHolder>& c) {
    c.Field("itemPrice", &H::itemPrice).Field("TempText", &H::TempText).Field("weapNametxt", &H::weapNametxt);
    c.Field("weapNametxt2", &H::weapNametxt2)
        .Field("TempText2", &H::TempText2)
        .Field("itemStat", &H::itemStat);
    c.Field("itemImage", &H::itemImage).Field("itemImagesec", &H::itemImagesec);
    c.Field("smokedown", &H::smokedown).Field("smokeup", &H::smokeup).Field("itemim2", &H::itemim2);
    c.Field("buybutton", &H::buybutton).Field("buyt", &H::buyt).Field("itemID", &H::itemID);
    c.Field("type", &H::type).Field("weapName", &H::weapName).Field("SpriteName", &H::SpriteName);
    c.Field("smokes", &H::smokes).Field("blockImage", &H::blockImage).Field("temp", &H::temp);
    c.Field("mainmenu", &H::mainmenu).Field("shop", &H::shop).Field("parent", &H::parent);
    c.Field("oldparent", &H::oldparent).Field("example", &H::example).Field("bought", &H::bought);
    c.Field("statrack", &H::statrack);
    c.Op("ViewBuy", &H::ViewBuy).Op("CancelBuy", &H::CancelBuy).Op("Translate", &H::Translate);
}

namespace {

// The shown object of that name nearest the root; the shop's own objects sit high above its many cards.
platform::GameObject* FindShown(const platform::Scene& scene, std::string_view name) {
    // Breadth first through a queue, so a shallower object of the name wins over a deeper one.
    std::deque<platform::GameObject*> queue{&scene.Root()};
    while (!queue.empty()) {
        platform::GameObject* object = queue.front();
        queue.pop_front();
        // Skipping a hidden object also skips everything below it, because its children are never
        // queued.
        if (!object->activeSelf()) continue;
        if (object->name == name) return object;
        for (const auto& child : object->children())
            queue.push_back(child.get());
    }
    return nullptr;
}

void ShowBlockers(const platform::Ref<platform::GameObject>& mainmenu, bool shown) {
    if (!mainmenu) return;
    for (const char* name : {"leftblock", "upblock"})
        if (platform::GameObject* blocker = mainmenu->Find(name)) blocker->SetActive(shown);
}

} // namespace

void ItemHolder::Awake() {
    // The path runs through this card's own "Buy" child, so it is looked up before ViewBuy can
    // move that panel out to the shop.
    buybutton = gameObject().Find("Buy/butbuy");
}

void ItemHolder::Start() {
    const platform::Scene& scene = this->scene();
    // These three lookups see only what is shown at this moment. If "Shop" is hidden, shop and
    // parent stay empty; ViewBuy then lays no blocker and leaves the panel inside the card, and
    // CancelBuy stops early.
    example = FindShown(scene, "Example");
    mainmenu = FindShown(scene, "MainMenu");
    shop = FindShown(scene, "Shop");
    parent = shop;
    oldparent = &gameObject();
    if (const Catalogue* catalogue = state::CatalogueOf(*this)) smokes = catalogue->smokes;
}

void ItemHolder::ViewBuy() {
    game::PlayClick();
    ShowBlockers(mainmenu, true);
    // The labels are written at each opening, so a language changed since the last one is picked
    // up.
    Translate();
    if (blockImage && shop) {
        // Created before the panel is moved into the shop at the end of this method; that order is
        // what puts the panel after the blocker among the shop's children.
        platform::GameObject& blocker = scene().Instantiate(*blockImage, shop.get());
        // Named as the main menu's clean-up looks for it.
        blocker.name = blockImage->name + "(Clone)";
        temp = &blocker;
    }
    if (!buyt) return;
    buyt->SetActive(true);
    if (example) buyt->SetPosition(example->position());
    // The tag holds the grade word that Knifeshop::FillCard wrote. An unknown word, or a grade
    // without cardSmoke, leaves the smoke pictures as they are.
    const state::Grade* grade = state::FindGrade(gameObject().tag);
    if (grade && grade->cardSmoke) {
        if (smokedown) smokedown->sprite = state::PictureNamed(smokes, grade->smokeDown);
        if (smokeup) smokeup->sprite = state::PictureNamed(smokes, grade->smokeUp);
    }
    const Catalogue* catalogue = state::CatalogueOf(*this);
    // The panel's picture is found through the name of the sprite the card already shows. A card
    // without a sprite, or a name the catalogue doesn't have, keeps the panel's present picture.
    if (itemim2 && itemImagesec && itemImagesec->sprite && catalogue)
        if (platform::Sprite* picture = catalogue->Picture(itemImagesec->sprite->name))
            itemim2->sprite = picture;
    // Last in the shop panel, so the panel lies above the blocker and the cards.
    if (parent) buyt->SetParent(parent.get(), true);
    Show(temp, true);
}

void ItemHolder::CancelBuy() {
    // The purchase reset and the blockers come before the shop check, so both are done even when
    // the shop was not found.
    inventory::ResetSlotPurchase();
    ShowBlockers(mainmenu, false);
    if (!shop) return;
    // The panels are collected first because SetParent below takes them out of shop->children(),
    // which must not change while it is being walked.
    std::vector<platform::GameObject*> panels;
    for (const auto& child : shop->children())
        if (child->name == "Buy") panels.push_back(child.get());
    for (platform::GameObject* panel : panels) {
        if (temp) scene().Destroy(*temp);
        // Hidden before it goes back, so the card never shows an open panel inside itself. ViewBuy
        // switches it on again.
        panel->SetActive(false);
        panel->SetParent(&gameObject(), true);
    }
}

void ItemHolder::Translate() {
    if (TempText) TempText->text = localisation::Say(engine(), inventory::buyLabel);
    if (TempText2) TempText2->text = localisation::Say(engine(), inventory::cancelLabel);
}
