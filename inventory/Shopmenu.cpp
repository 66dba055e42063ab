// The shop tab.
#include "inventory/Shopmenu.h"

#include <vector>

#include "game/services.h"

// Switches the item area to the shop: the case and inventory panels are hidden, the shop's panel
// and cards shown, and the shared scroll view is pointed at the shop's content.
platform::Ref<Shopmenu> Shopmenu::shopmenu;

void Shopmenu::Describe(platform::ClassBuilder<Shopmenu>& c) {
    c.Slot(&Shopmenu::shopmenu);
    c.Field("shop", &Shopmenu::shop).Field("content1", &Shopmenu::content1).Field("pm", &Shopmenu::pm);
    c.Field("casespan", &Shopmenu::casespan).Field("inventorypan", &Shopmenu::inventorypan);
    c.Field("cont1", &Shopmenu::cont1);
    c.Op("content1show", &Shopmenu::content1show);
}

namespace {

// Walks the whole tree below the object and matches by name alone.
void CollectOpenLists(platform::GameObject& at, std::vector<platform::GameObject*>& out) {
    for (const auto& child : at.children()) {
        if (child->name == "Dropdown List") out.push_back(child.get());
        CollectOpenLists(*child, out);
    }
}

} // namespace

void Shopmenu::Awake() {
    shopmenu = this;
}

void Shopmenu::content1show() {
    Show(casespan, false);
    Show(shop, true);
    game::MarkSubTab(game::SubTab::Shop);
    if (pm) pm->content = cont1;
    // Open menu lists are collected first and destroyed afterwards, so the tree is not changed
    // during the walk.
    std::vector<platform::GameObject*> openLists;
    CollectOpenLists(scene().Root(), openLists);
    for (platform::GameObject* list : openLists)
        scene().Destroy(*list);
    Show(inventorypan, false);
    Show(content1, true);
}
