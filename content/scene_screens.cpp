// The item area's screens: the knife shop at the bottom, the case screens, the inventory with its card
// template and the contract screen. Each tab panel is opaque and covers the shop beneath it.
#include <array>

#include "content/scene_core.h"
#include "content/scene_menu.h"
#include "inventory/SaveWeapon.h"
#include "localisation/LiveCaption.h"

namespace content {

using platform::TextAnchor;

namespace {

// A grade menu, a search label and a search field in one row along the top of a list.
struct FilterRow {
    // BuildInventory hands the caption and the search field to its SaveWeapon. The shop ignores
    // the returned row and finds its menu and field by path in BuildKnifeShop.
    platform::Text* menuCaption = nullptr;
    platform::Dropdown* menu = nullptr;
    platform::InputField* search = nullptr;
};

// The grade menu is light like its open list, so every grade's colour and the black all-grades caption
// read on it.
constexpr Color menuLight{0.93f, 0.94f, 0.96f, 1};

// Serves both the shop and the inventory: the member pointers say which localisation labels to
// fill, and the suffix keeps the object names apart. With suffix "2" the bar becomes "Filters2"
// and holds "Search2" and "Dropdown2", names that BuildKnifeShop looks up by path, so a change to
// them has to be made there too.
FilterRow BuildFilterRow(MenuScene& s, GameObject& panel,
                         LokalizationManager::Label LokalizationManager::*show,
                         LokalizationManager::Label LokalizationManager::*caption,
                         LokalizationManager::Label LokalizationManager::*showAll,
                         LokalizationManager::Label LokalizationManager::*search, const std::string& suffix) {
    LokalizationManager& w = s.words;
    FilterRow row;
    // Centred 32 below the top edge and 64 high, the bar takes the top 64 units. CardGrid starts
    // its view 74 down, which leaves a gap of 10, so a taller bar needs a larger inset there.
    GameObject& bar =
        s.Panel("Filters" + suffix, panel, Place{{0, 1}, {1, 1}, {0, -32}, {0, 64}}, look::panel);
    w.*show = &s.Label("showonly" + suffix, bar, Place::Anchored({0, 0.5f}, {20, 0}, {140, 48}), "", 22);
    GameObject& menuObject =
        s.Panel("Dropdown" + suffix, bar, Place::Anchored({0, 0.5f}, {170, 0}, {240, 48}), menuLight);
    row.menuCaption = &s.Label("dropdlabel" + suffix, menuObject, Place::Fill(), "", 22,
                               TextAnchor::MiddleCenter, {0, 0, 0, 1});
    row.menuCaption->bold = true;
    w.*caption = row.menuCaption;
    row.menu = menuObject.AddComponent<platform::Dropdown>();
    row.menu->captionText = row.menuCaption;
    // The all-grades entry's own label; the grade views copy its text into the menu caption.
    GameObject& entries = s.b.Object("Entries", &menuObject, Place::Fill());
    // The entry's label fills the menu just as the caption does, so with an active parent the two
    // texts would overlap. Inactive, it still holds a text that can be copied.
    entries.SetActive(false);
    w.*showAll = &s.Label("showall" + suffix, entries, Place::Fill(), "", 22);
    platform::Button& opener = s.b.Button(menuObject);
    s.b.Wire(opener.onClick, s.audio, "Sound");
    s.b.Wire(opener.onClick, *row.menu, "Show");
    w.*search = &s.Label("search" + suffix, bar, Place::Anchored({1, 0.5f}, {-370, 0}, {150, 48}), "", 22,
                         TextAnchor::MiddleRight);
    row.search = &s.Input("Search" + suffix, bar, Place::Anchored({1, 0.5f}, {-20, 0}, {340, 48}));
    return row;
}

// A vertical scroll view below the filter row whose content holds the cards in a grid.
GameObject& CardGrid(MenuScene& s, GameObject& panel, const std::string& contentName) {
    GameObject& view = s.b.Object("Scroll View", &panel, Inset(10, 10, 74, 10));
    // Anchored along the top with its pivot on the top edge and no height of its own, the grid
    // grows downwards as fitContent stretches it. With a centred pivot, added rows would also push
    // it up past the view.
    GameObject& grid = s.b.Object(contentName, &view, Place{{0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}});
    auto* layout = grid.AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutKind::Grid;
    layout->cellSize = knifeCardSize;
    layout->spacing = {12, 12};
    layout->paddingLeft = layout->paddingTop = 12;
    layout->fitContent = true;
    // The scroll component sits on the grid's direct parent, and the shop tab depends on that: it
    // goes from Content to its parent and asks that object for a ScrollRect.
    view.AddComponent<platform::ScrollRect>()->content = &grid;
    return grid;
}

// ---- Knife shop ----

void BuildShop(MenuScene& s, GameObject& screen) {
    GameObject& shop = s.Panel("Shop", screen, Place::Fill(), look::background);
    s.menu.shop = &shop;
    BuildFilterRow(s, shop, &LokalizationManager::showonly2, &LokalizationManager::dropdlabel2,
                   &LokalizationManager::showall2, &LokalizationManager::search2, "2");
    s.menu.Content = &CardGrid(s, shop, "Content");
    s.b.Object("Example", &shop, Place::At({0, 0}, {10, 10}));
}

// ---- Case screens ----

void BuildCases(MenuScene& s, GameObject& screen) {
    MainMenu& m = s.menu;
    LokalizationManager& w = s.words;
    // A Button call that is given &caption overwrites it, so the pointer has to be stored in its
    // localisation field before the next such call.
    platform::Text* caption = nullptr;
    GameObject& panel = s.Panel("casepan", screen, Place::Fill(), look::background);
    m.casepan = &panel;

    GameObject& list = s.b.Object("caseslist", &panel, Inset(20, 20, 20, 130));
    auto* layout = list.AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutKind::Grid;
    layout->cellSize = {200, 200};
    layout->spacing = {16, 16};
    m.caseslist = &list;

    // The free openings paid by a video, each with its countdown.
    GameObject& rewards = s.Panel("Rewards", panel, Place{{0, 0}, {1, 0}, {0, 60}, {-40, 110}}, look::panel);
    // Buttons and timers are paired by index, so both arrays must keep the same order: index 0
    // fills rewardbut1 and timeto1, and the object names use i + 1 to match.
    const std::array<MainMenu::Object MainMenu::*, 3> buttons{&MainMenu::rewardbut1, &MainMenu::rewardbut2,
                                                              &MainMenu::rewardbut3};
    const std::array<MainMenu::Label MainMenu::*, 3> timers{&MainMenu::timeto1, &MainMenu::timeto2,
                                                            &MainMenu::timeto3};
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const std::string n = std::to_string(i + 1);
        // The slots start at 20, 390 and 760. In the first one the button runs from 96 to 360,
        // which leaves 76 units on its left for the case and 30 before the next slot.
        const float x = 20 + 370.0f * static_cast<float>(i);
        // Left of each slot the case it opens (added with the cases), then its button over its countdown.
        m.*buttons[i] =
            &s.Button("rewardbut" + n, rewards, Place::Anchored({0, 0.5f}, {x + 76, 18}, {264, 50}),
                      {{&s.audio, "Sound"}}, &caption, look::accent);
        w.free.emplace_back(caption);
        m.*timers[i] = &s.Label("timeto" + n, rewards, Place::Anchored({0, 0.5f}, {x + 76, -30}, {264, 34}),
                                "", 16, TextAnchor::MiddleCenter, look::dim);
    }
    m.noteVideo = &s.Panel("noteVideo", panel, Place::Anchored({0.5f, 0}, {0, 120}, {700, 50}), look::card);
    w.notevid.emplace_back(
        &s.Label("notevid", *m.noteVideo, Place::Fill(), "", 20, TextAnchor::MiddleCenter));
    m.noteVideo->SetActive(false);

    // Same inset as caseslist, so the view of one case lies exactly over the list. The 130 kept
    // free below it clears the rewards bar, whose top is at 115.
    GameObject& view = s.Panel("caseop", panel, Inset(20, 20, 20, 130), look::panel);
    m.caseop = &view;
    w.thisguncase = &s.Label("thisguncase", view, Place::Anchored({0, 1}, {20, -16}, {600, 40}), "", 24);
    // The title ends 56 below the top and the opencase button reaches 84 above the bottom, so
    // insets of 70 and 100 keep the contents clear of both.
    s.b.Object("casecontent", &view, Inset(20, 20, 70, 100));
    s.Button("opencase", view, Place::Anchored({0.5f, 0}, {0, 20}, {320, 64}), {{&s.audio, "Sound"}},
             &caption, look::accent);
    w.caseopen.emplace_back(caption);
    GameObject& confirm = s.Panel("confirm", view, Place::At({0, 0}, {540, 270}), look::card);
    // The question is a child of the case view and goes away with it, but it needs its own hidden
    // state, or it would show as soon as the view does.
    confirm.SetActive(false);
    w.Sure = &s.Label("Sure", confirm, Place::Anchored({0.5f, 1}, {0, -24}, {480, 50}), "", 28,
                      TextAnchor::MiddleCenter);
    s.Button("Yea", confirm, Place::Anchored({0.5f, 0}, {-120, 24}, {200, 64}), {{&s.audio, "Sound"}},
             &caption, look::accent);
    w.Yea = caption;
    ButtonOf(s.Button("No", confirm, Place::Anchored({0.5f, 0}, {120, 24}, {200, 64}), {{&s.audio, "Sound"}},
                      &caption))
        .cancel = true;
    w.No = caption;

    GameObject& opening = s.Panel("opencasepan", panel, Place::Fill(), look::background);
    m.opencasepan = &opening;
    s.b.Object("strip", &opening, Place::At({0, 80}, {1100, 200}));
    m.drop1 = &s.b.Object("drop1", &opening, Place::At({-300, -160}, {200, 100}));
    m.drop2 = &s.b.Object("drop2", &opening, Place::At({0, -160}, {200, 100}));
    m.drop3 = &s.b.Object("drop3", &opening, Place::At({300, -160}, {200, 100}));
    GameObject& drop = s.Panel("casedrop", opening, Place::At({0, -20}, {760, 460}), look::card);
    m.casedrop = &drop;
    s.Button("savebttn", drop, Place::Anchored({0.5f, 0}, {-245, 30}, {230, 64}), {{&s.audio, "Sound"}},
             &caption, look::accent);
    w.savebut = caption;
    s.Button("sellbttn", drop, Place::Anchored({0.5f, 0}, {0, 30}, {230, 64}), {{&s.audio, "Sound"}},
             &caption);
    w.sellbut = caption;
    // The sell button says it already; its caption stays off the panel.
    w.sellfake = &s.Label("sellfake", drop, Place::Anchored({0.5f, 0}, {0, 100}, {230, 30}), "", 18,
                          TextAnchor::MiddleCenter, look::dim);
    w.sellfake->gameObject().SetActive(false);
    m.casefinal = &s.Panel("casefinal", opening, Place::At({0, -20}, {620, 420}), look::card);
    // Made last and under the case panel itself, not under caseop or opencasepan, so one cross
    // lies over both and does not vanish when either of them is hidden.
    m.cross = &s.Button("cross", panel, Place::Anchored({1, 1}, {-10, -10}, {56, 56}), {{&s.audio, "Sound"}});
    CloseMark(s, *m.cross);
    ButtonOf(*m.cross).cancel = true;
    m.cross->SetActive(false); // shown with an opened case
}

// ---- Inventory ----

// The card's own sell panel opens over the list. A knife that sells for nothing hides the panel's
// elements 3, 4, 6 and 9: the sale price, its coin, the sell button and the price's caption.
void BuildSellPanel(MenuScene& s, GameObject& card, HolderItem& holder) {
    GameObject& sell = s.Panel("Sell", card, Place::At({0, 0}, {420, 360}));
    sell.SetActive(false);
    holder.sellbutton = &sell;
    const Place show = Place::Anchored({0.5f, 1}, {0, -82}, {300, 124});
    // The order of creation sets the child positions, counted from 0: smokes and picture take 0 to
    // 2, cost 3, coin 4, weapNametxt2 5, sellbttn 6, itemStat2 7, closebttn 8 and sellsfor 9. An
    // element added or moved among them would make a worthless knife hide the wrong ones. The
    // order also puts the picture between the two smokes, which share its place.
    holder.downsmoke = &s.b.Image(s.b.Object("downsmoke", &sell, show));
    holder.itemim2 = &s.b.Image(s.b.Object("itemim2", &sell, show));
    holder.itemim2->preserveAspect = true;
    holder.upsmoke = &s.b.Image(s.b.Object("upsmoke", &sell, show));
    for (platform::Image* smoke : {holder.downsmoke.get(), holder.upsmoke.get()})
        smoke->raycastTarget = false;
    // The price row reads caption, coin, sum: sellsfor ends at -8, the coin takes 0 to 32 and this
    // label starts at 40, so the gaps are 8 each.
    holder.cost = &s.Label("cost", sell, Place::Anchored({0.5f, 0}, {100, 112}, {120, 36}), "", 26,
                           TextAnchor::MiddleLeft, look::accent);
    s.b.Image(s.b.Object("coin", &sell, Place::Anchored({0.5f, 0}, {16, 114}, {32, 32})), {}, "UI/coin");
    holder.weapNametxt2 = &s.Label("weapNametxt2", sell, Place::Anchored({0.5f, 1}, {0, -16}, {380, 36}), "",
                                   24, TextAnchor::MiddleCenter);
    platform::Text* caption = nullptr;
    s.Button("sellbttn", sell, Place::Anchored({0.5f, 0}, {-110, 24}, {200, 64}), {{&holder, "SellWeap"}},
             &caption, look::accent);
    holder.TempText1 = caption;
    holder.itemStat2 = &s.Label("itemStat2", sell, Place::Anchored({0.5f, 1}, {0, -52}, {380, 26}), "", 18,
                                TextAnchor::MiddleCenter, look::accent);
    ButtonOf(s.Button("closebttn", sell, Place::Anchored({0.5f, 0}, {110, 24}, {200, 64}),
                      {{&holder, "CancelBuy"}}, &caption))
        .cancel = true;
    holder.TempText2 = caption;
    LiveLabel(s, "sellsfor", sell, Place::Anchored({0.5f, 0}, {-98, 112}, {180, 36}), "sellsFor", 22,
              TextAnchor::MiddleRight, look::dim);
}

// The card every owned knife is shown on; the rebuild fills its texts and pictures.
GameObject& BuildCardTemplate(MenuScene& s) {
    // The template has the size of CardGrid's cells, so offsets laid out for it still fit once a
    // card stands in the grid.
    GameObject& card = s.b.Template("HolderItem", Place::At({0, 0}, knifeCardSize));
    s.b.Image(card, look::card);
    HolderItem& holder = *card.AddComponent<HolderItem>();
    BuildCardFace(s, card, holder);
    s.b.Wire(s.b.Button(card).onClick, holder, "ViewBuy");
    BuildSellPanel(s, card, holder);

    // The blocker is a template of its own and not a child of the card, so the holder has to be
    // given a pointer to it.
    GameObject& blocker = s.b.Template("blockImage", Place::Fill());
    s.b.Image(blocker, look::shade);
    blocker.SetActive(false);
    holder.blockImage = &blocker;
    return card;
}

// A hint of what to do, shown while the list has no card.
LiveCaption& EmptyHint(MenuScene& s, GameObject& parent, const Place& place, const std::string& key,
                       GameObject& list) {
    platform::Text& hint =
        LiveLabel(s, "emptyhint", parent, place, key, 24, TextAnchor::MiddleCenter, look::dim);
    // LiveLabel has to leave a LiveCaption on the label it returns, because the result is used
    // here without a null check.
    auto* caption = hint.gameObject().GetComponent<LiveCaption>();
    caption->emptyOf = &list;
    return *caption;
}

// Returns the SaveWeapon it puts on the grid, since BuildContract has one more label to give it.
SaveWeapon& BuildInventory(MenuScene& s, GameObject& screen) {
    GameObject& panel = s.Panel("inventorypan", screen, Place::Fill(), look::background);
    s.menu.inventorypanel = &panel;
    const FilterRow row =
        BuildFilterRow(s, panel, &LokalizationManager::showonly1, &LokalizationManager::dropdlabel1,
                       &LokalizationManager::showall1, &LokalizationManager::search1, "1");
    GameObject& grid = CardGrid(s, panel, "Content2");
    // The hint hangs on the panel and not on the grid, whose layout would treat it as a card and
    // give it a cell.
    LiveCaption& hint = EmptyHint(s, panel, Place::At({0, 0}, {800, 80}), "emptyInventory", grid);
    SaveWeapon& inventory = *grid.AddComponent<SaveWeapon>();
    inventory.emptyHint = &hint;
    inventory.itemHolderPrefab = &BuildCardTemplate(s);
    inventory.IF = row.search;
    inventory.dropLabel = row.menuCaption;
    s.b.Object("Example1", &panel, Place::At({0, 0}, {10, 10}));
    return inventory;
}

// ---- Contract ----

void BuildContract(MenuScene& s, GameObject& screen, SaveWeapon& inventory) {
    LokalizationManager& w = s.words;
    platform::Text* caption = nullptr;
    GameObject& panel = s.Panel("contrpan", screen, Place::Fill(), look::background);
    s.menu.contrpan = &panel;
    w.contrbutfake = &s.Label("contrbutfake", panel, Place::Anchored({0, 1}, {20, -12}, {300, 44}), "", 26);
    w.contrinfo = &s.Label("contrinfo", panel, Place::Anchored({0.5f, 1}, {0, -60}, {900, 40}), "", 24,
                           TextAnchor::MiddleCenter);
    w.contrinfo2 = &s.Label("contrinfo2", panel, Place::Anchored({0.5f, 1}, {0, -100}, {900, 34}), "", 18,
                            TextAnchor::MiddleCenter, look::dim);
    s.Panel("weap-list", panel, Place::Anchored({0, 0}, {20, 100}, {540, 380}), look::panel);
    s.Panel("contract-list", panel, Place::Anchored({1, 0}, {-20, 100}, {540, 380}), look::panel);
    // This button calls Contractaft on the audio object where okbut calls Sound. Handlers are
    // named by strings, so a renamed method has to be changed here by hand.
    s.Button("obmen", panel, Place::Anchored({0.5f, 0}, {0, 20}, {320, 64}), {{&s.audio, "Contractaft"}},
             &caption, look::accent);
    w.obmenbut = caption;

    GameObject& result = s.Panel("contractdrop", panel, Place::At({0, 0}, {680, 440}), look::card);
    result.SetActive(false);
    w.contrcong = &s.Label("contrcong", result, Place::Anchored({0.5f, 1}, {0, -24}, {620, 44}), "", 26,
                           TextAnchor::MiddleCenter);
    // The knife on the left, what it is on the right: name, grade, price and the StatTrack mark.
    s.b.Object("dropim", &result, Place::At({-160, 20}, {260, 200}));
    // The label stands on the contract's result, but the SaveWeapon on the inventory grid keeps
    // it, which is why this function takes the inventory. Centred at 170 and 280 wide, the label
    // starts at 30, clear of the picture, which ends at -30.
    inventory.itemStatTrack =
        &s.Label("itemStatTrack", result, Place::Anchored({0.5f, 0.5f}, {170, -60}, {280, 30}), "", 20,
                 TextAnchor::MiddleLeft, look::accent);
    s.Button("okbut", result, Place::Anchored({0.5f, 0}, {0, 24}, {220, 64}), {{&s.audio, "Sound"}}, &caption,
             look::accent);
    w.okbut = caption;
}

} // namespace

// The order matters twice: the shop goes first so that the tab panels lie over it, and the
// inventory goes before the contract, which needs its SaveWeapon. BuildKnifeShop has to come
// later, as it reads the panels and the Content stored here.
void BuildItemScreens(MenuScene& s, GameObject& screen) {
    BuildShop(s, screen);
    BuildCases(s, screen);
    SaveWeapon& inventory = BuildInventory(s, screen);
    BuildContract(s, screen, inventory);
    s.b.registry().Add(SaveWeapon::StaticClass());
    s.b.registry().Add(HolderItem::StaticClass());
}

} // namespace content
