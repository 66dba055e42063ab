// The inventory list's search field, grade menu and pager, and below them its tools: the sort menu, the
// total value and the choice of cards to sell together with its confirmation.
#include "content/scene_core.h"
#include "inventory/InventoryManager.h"
#include "inventory/InventoryTools.h"
#include "inventory/SaveWeapon.h"
#include "inventory/sorting.h"

namespace content {

using platform::TextAnchor;

namespace {

// Completes an inventory panel that is already in the scene. BuildInventoryViews looks its parts
// up by path, connects the search field and the grade menu to the SaveWeapon list, puts the pager
// in the filter bar, then has BuildTools lower the list and add a tools row beneath the filters.
// The InventoryTools component made with that row is passed on to the confirmation dialog, so both
// work on one object. Sibling order matters, since later children lie over earlier ones.
constexpr float filtersHeight = 64;
constexpr float toolsHeight = 60;

// A chosen card wears a frame and a tint in the accent colour; neither takes a tap from the card.
void BuildChosenMark(MenuScene& s, SaveWeapon& inventory) {
    GameObject& card = *inventory.itemHolderPrefab;
    auto* holder = card.GetComponent<HolderItem>();
    GameObject& mark = s.b.Object("chosen", &card, Place::Fill());
    Color tint = look::accent;
    tint.a = 0.22f;
    s.b.Image(mark, tint).raycastTarget = false;
    // Each strip is 6 thick and its centre lies 3 inside the edge it follows, so the frame stays
    // within the card: the top strip covers 0 to 6 below the card's top.
    const Place edges[] = {{{0, 1}, {1, 1}, {0, -3}, {0, 6}},
                           {{0, 0}, {1, 0}, {0, 3}, {0, 6}},
                           {{0, 0}, {0, 1}, {3, 0}, {6, 0}},
                           {{1, 0}, {1, 1}, {-3, 0}, {6, 0}}};
    for (const Place& edge : edges)
        s.b.Image(s.b.Object("edge", &mark, edge), look::accent).raycastTarget = false;
    mark.SetActive(false);
    holder->chosenmark = &mark;
}

// The Dropdown and a Button share one object: the button's click calls Show, and a choice goes on
// to ChooseSort. Only the number of options is fixed here; their texts start empty, as does the
// caption.
platform::Dropdown& BuildSortMenu(MenuScene& s, GameObject& row, SaveWeapon& inventory) {
    LiveLabel(s, "sortby", row, Place::Anchored({0, 0.5f}, {20, 0}, {140, 44}), "sortCaption", 22,
              TextAnchor::MiddleLeft);
    GameObject& object =
        s.Panel("SortMenu", row, Place::Anchored({0, 0.5f}, {170, 0}, {240, 44}), look::button);
    platform::Text& caption = s.Label("sortlabel", object, Place::Fill(), "", 22, TextAnchor::MiddleCenter);
    caption.bestFit = true;
    auto& menu = *object.AddComponent<platform::Dropdown>();
    menu.captionText = &caption;
    menu.options.assign(inventory::sortOrderCount, "");
    platform::Button& opener = s.b.Button(object);
    s.b.Wire(opener.onClick, s.audio, "Sound");
    s.b.Wire(opener.onClick, menu, "Show");
    s.b.Wire(menu.onValueChanged, inventory, "ChooseSort", {}, 1);
    // The same Text serves the dropdown as its caption and the list as its sort label, so a write
    // through either shows in one place.
    inventory.sortLabel = &caption;
    return menu;
}

InventoryTools& BuildToolsRow(MenuScene& s, GameObject& panel, SaveWeapon& inventory) {
    // Each Button call overwrites this, so a caption has to be stored before the next button is
    // made.
    platform::Text* caption = nullptr;
    GameObject& row =
        s.Panel("Tools1", panel,
                Place{{0, 1}, {1, 1}, {0, -filtersHeight - toolsHeight / 2}, {0, toolsHeight}}, look::panel);
    auto& tools = *row.AddComponent<InventoryTools>();
    tools.sortmenu = &BuildSortMenu(s, row, inventory);
    tools.totaltxt = &s.Label("totaltxt", row, Place::Anchored({0, 0.5f}, {430, 0}, {280, 44}), "", 22,
                              TextAnchor::MiddleLeft, look::accent);
    tools.totaltxt->bestFit = true;
    GameObject& sell = s.Button("sellchosen", row, Place::Anchored({1, 0.5f}, {-180, 0}, {250, 48}),
                                {{&s.audio, "Sound"}, {&tools, "SellChosen"}}, &caption, look::accent);
    caption->bestFit = true;
    tools.sellchosen = &sell;
    tools.sellchosentxt = caption;
    sell.SetActive(false);
    // Has the exact place and size of the sell button. Both start hidden, and they would overlap
    // if both were active.
    tools.choosehint = &LiveLabel(s, "choosehint", row, Place::Anchored({1, 0.5f}, {-180, 0}, {250, 48}),
                                  "chooseHint", 18, TextAnchor::MiddleCenter, look::dim)
                            .gameObject();
    tools.choosehint->SetActive(false);
    s.Button("selectbttn", row, Place::Anchored({1, 0.5f}, {-20, 0}, {150, 48}),
             {{&s.audio, "Sound"}, {&tools, "Select"}}, &caption);
    caption->bestFit = true;
    tools.selecttxt = caption;
    return tools;
}

// Over the whole inventory, with the tab column and the top bar blocked while it is open.
void BuildSaleConfirm(MenuScene& s, GameObject& panel, InventoryTools& tools) {
    platform::Text* caption = nullptr;
    // The dialog is a child of the shade, so switching the shade through tools.confirm takes the
    // whole confirmation with it.
    GameObject& shade = s.Panel("sellconfirm", panel, Place::Fill(), look::shade);
    shade.SetActive(false);
    tools.confirm = &shade;
    GameObject& dialog = s.Panel("dialog", shade, Place::At({0, 0}, {620, 270}), look::card);
    tools.confirmtxt = &s.Label("confirmtxt", dialog, Place::Anchored({0.5f, 1}, {0, -24}, {560, 120}), "",
                                26, TextAnchor::MiddleCenter);
    tools.confirmtxt->bestFit = true;
    s.Button("confirmyes", dialog, Place::Anchored({0.5f, 0}, {-130, 28}, {220, 64}),
             {{&s.audio, "Sound"}, {&tools, "ConfirmSale"}}, &caption, look::accent);
    tools.confirmyes = caption;
    ButtonOf(s.Button("confirmno", dialog, Place::Anchored({0.5f, 0}, {130, 28}, {220, 64}),
                      {{&s.audio, "Sound"}, {&tools, "CancelSale"}}, &caption))
        .cancel = true;
    tools.confirmno = caption;
}

void BuildTools(MenuScene& s, GameObject& panel, GameObject& filters, SaveWeapon& inventory) {
    GameObject& view = Made(s.b, "MainMenu/Screen/inventorypan/Scroll View");
    // The list starts 64 + 60 + 10 = 134 below the panel's top, 10 clear of the tools row. Only
    // offset and size are replaced, so the view's anchors must already stretch over the panel, as
    // Inset assumes.
    const Place list = Inset(10, 10, filtersHeight + toolsHeight + 10, 10);
    view.rect.anchoredPosition = list.offset;
    view.rect.sizeDelta = list.size;
    BuildChosenMark(s, inventory);

    InventoryTools& tools = BuildToolsRow(s, panel, inventory);
    // The filters come after the tools row, so that the grade menu's open list lies over it.
    filters.SetSiblingIndex(panel.childCount() - 1);
    // Comes after the filters have been moved to the end, so that the shade covers them too.
    BuildSaleConfirm(s, panel, tools);
}

} // namespace

void BuildInventoryViews(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& panel = Made(b, "MainMenu/Screen/inventorypan");
    GameObject& bar = Made(b, "MainMenu/Screen/inventorypan/Filters1");
    auto* inventory = Made(b, "MainMenu/Screen/inventorypan/Scroll View/Content2").GetComponent<SaveWeapon>();
    auto* menu =
        Made(b, "MainMenu/Screen/inventorypan/Filters1/Dropdown1").GetComponent<platform::Dropdown>();
    // Stops the build before a missing part is dereferenced below. The test order matters, as IF
    // is read only once inventory is known to exist.
    if (!inventory || !menu || !inventory->IF)
        throw BuildError("the inventory lacks its list, grade menu or search");
    b.Wire(inventory->IF->onValueChanged, *inventory, "SearchWeap");
    FillGradeMenu(*menu);
    b.Wire(menu->onValueChanged, *inventory, "ChooseView", {}, 1);

    BuildPager<InventoryManager>(s, bar, "InventoryPager");
    b.registry().Add(InventoryManager::StaticClass());
    b.registry().Add(InventoryTools::StaticClass());
    BuildTools(s, panel, bar, *inventory);
}

} // namespace content
