// The inventory pager.
#include "inventory/InventoryManager.h"

#include "inventory/SaveWeapon.h"

using I = InventoryManager;

// Start and Awake both write this slot, and it is an empty reference until one of them has run.
platform::Ref<InventoryManager> InventoryManager::inventoryManager;

void InventoryManager::Describe(platform::ClassBuilder<InventoryManager>& c) {
    c.Slot(&I::inventoryManager);
    c.Field("leftb", &I::leftb).Field("rightb", &I::rightb).Field("s", &I::s).Field("k1", &I::k1);
    c.Field("k2", &I::k2);
    c.Op("GoRight", &I::GoRight).Op("GoLeft", &I::GoLeft).Op("ChangePage", &I::ChangePage);
}

void InventoryManager::Awake() {
    inventoryManager = this;
}

void InventoryManager::Start() {
    inventoryManager = this;
    s = 1;
    k1 = pageSize;
    k2 = -1;
}

void InventoryManager::GoRight() {
    ++s;
    k1 += pageSize;
    k2 += pageSize;
    ChangePage();
}

void InventoryManager::GoLeft() {
    --s;
    k1 -= pageSize;
    k2 -= pageSize;
    ChangePage();
}

void InventoryManager::FirstPage() {
    s = 1;
    k1 = pageSize;
    k2 = -1;
    ChangePage();
}

void InventoryManager::ChangePage() {
    // GoRight, GoLeft and FirstPage have already moved s, k1 and k2 by now, so without an
    // inventory only the redraw is left out.
    if (!SaveWeapon::saveWeapon) return;
    // Pages follow the order the cards are shown in.
    const std::vector<HolderItem*> cards = SaveWeapon::saveWeapon->CardsInOrder();
    const auto n = static_cast<std::int32_t>(cards.size());
    if (k1 == pageSize && n > pageSize) {
        Show(leftb, false);
        Show(rightb, true);
    } else if (n <= pageSize) {
        Show(leftb, false);
        Show(rightb, false);
    } else {
        Show(leftb, true);
        // True while n > s * 16, so 32 cards on page 2 give 16 > 16 and hide the button. The
        // division is done in double because 33 / 2 in integers is 16 and would hide page 3.
        Show(rightb, s != 0 && static_cast<double>(n) / s > pageSize);
    }
    // Both bounds are exclusive: page 1 has k2 = -1 and k1 = 16 and shows positions 0 to 15, page
    // 2 has 15 and 32 and shows 16 to 31.
    for (std::int32_t i = 0; i < n; ++i)
        cards[static_cast<std::size_t>(i)]->gameObject().SetActive(i > k2 && i < k1);
}
