// The inventory controller: renumbering and the rebuild from the save record.
#include "inventory/SaveWeapon.h"

#include <stdexcept>

#include "state/SaveLoad.h"
#include "state/settingkeys.h"

platform::Ref<SaveWeapon> SaveWeapon::saveWeapon;

void SaveWeapon::Describe(platform::ClassBuilder<SaveWeapon>& c) {
    c.Slot(&SaveWeapon::saveWeapon);
    c.Field("itemHolderList", &SaveWeapon::itemHolderList).Field("invitems", &SaveWeapon::invitems);
    c.Field("itemHolderPrefab", &SaveWeapon::itemHolderPrefab).Field("Content", &SaveWeapon::Content);
    c.Field("IF", &SaveWeapon::IF).Field("dropLabel", &SaveWeapon::dropLabel);
    c.Field("itemStatTrack", &SaveWeapon::itemStatTrack).Field("v", &SaveWeapon::v);
    c.Op("SortFunc2", &SaveWeapon::SortFunc2).Op("Destroychild", &SaveWeapon::Destroychild);
}

void SaveWeapon::Awake() {
    saveWeapon = this;
}

void SaveWeapon::Start() {
    Content = &gameObject();
    v = 0;
}

void SaveWeapon::SortFunc2() {
    for (std::size_t i = 0; i < itemHolderList.size(); ++i) {
        const auto id = static_cast<std::int32_t>(i);
        if (itemHolderList[i]) itemHolderList[i]->itemID = id;
        if (i < invitems.size()) invitems[i].knifeID = id;
    }
}

void SaveWeapon::Destroychild() {
    RemoveCards();
    if (SaveLoad::saveload) SaveLoad::saveload->Loading();
    engine().prefs.SetInt(state::keys::WeapCount, static_cast<std::int32_t>(invitems.size()));
}

HolderItem& SaveWeapon::MakeCard() {
    platform::GameObject& container = Content ? *Content : gameObject();
    platform::GameObject& card = engine().scene.Instantiate(*itemHolderPrefab, &container);
    auto* holder = card.GetComponent<HolderItem>();
    if (!holder) throw std::logic_error("the inventory card template has no HolderItem");
    return *holder;
}

void SaveWeapon::RemoveCards() {
    platform::GameObject& container = Content ? *Content : gameObject();
    std::vector<platform::GameObject*> cards;
    for (const auto& child : container.children())
        if (child->GetComponent<HolderItem>()) cards.push_back(child.get());
    for (platform::GameObject* card : cards)
        engine().scene.Destroy(*card);
}
