// The inventory list's search field, grade menu and pager.
#include "content/scene_core.h"
#include "inventory/InventoryManager.h"
#include "inventory/SaveWeapon.h"

namespace content {

void BuildInventoryViews(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& bar = Made(b, "MainMenu/Screen/inventorypan/Filters1");
    auto* inventory = Made(b, "MainMenu/Screen/inventorypan/Scroll View/Content2").GetComponent<SaveWeapon>();
    auto* menu =
        Made(b, "MainMenu/Screen/inventorypan/Filters1/Dropdown1").GetComponent<platform::Dropdown>();
    if (!inventory || !menu || !inventory->IF)
        throw BuildError("the inventory lacks its list, grade menu or search");
    b.Wire(inventory->IF->onValueChanged, *inventory, "SearchWeap");
    FillGradeMenu(*menu);
    b.Wire(menu->onValueChanged, *inventory, "ChooseView", {}, 1);

    BuildPager<InventoryManager>(s, bar, "InventoryPager");
    b.registry().Add(InventoryManager::StaticClass());
}

} // namespace content
