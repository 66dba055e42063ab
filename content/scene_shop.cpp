// The knife shop: the shop card with its buy panel, the shop controller, its pager and its tab.
#include <array>

#include "content/scene_core.h"
#include "inventory/Buybutton.h"
#include "inventory/Knifeshop.h"
#include "inventory/ShopManager.h"
#include "inventory/Shopmenu.h"

namespace content {

using platform::TextAnchor;

namespace {

// Measured from the bottom, the buttons take 24 to 88, the total 116 to 152, the quantity 160 to
// 208 and the picture 220 to 380. The picture and the name hang from the top edge, so a lower
// panel would push them into the quantity row.
constexpr Vec2 buyPanelSize{460, 440};

// The buy panel: name, smokes and picture, the quantity with its plus and minus buttons, the total, the
// buy button "butbuy" carrying the purchase control, and the cancel button.
void BuildBuyPanel(MenuScene& s, GameObject& card, ItemHolder& holder) {
    GameObject& panel = s.Panel("Buy", card, Place::At({0, 0}, buyPanelSize), look::panel);
    panel.SetActive(false);
    holder.buyt = &panel;
    holder.weapNametxt2 = &s.Label("weapNametxt2", panel, Place::Anchored({0.5f, 1}, {0, -16}, {420, 40}), "",
                                   24, TextAnchor::MiddleCenter);
    const Showcase showcase = BuildShowcase(s, panel, Place::Anchored({0.5f, 1}, {0, -60}, {300, 160}),
                                            {"smokedown", "itemim2", "smokeup"});
    holder.smokedown = showcase.down;
    holder.itemim2 = showcase.knife;
    holder.smokeup = showcase.up;

    GameObject& butbuy =
        s.Panel("butbuy", panel, Place::Anchored({0.5f, 0}, {-110, 24}, {200, 64}), look::accent);
    // Made before the quantity row, because minus, plus and the number field all send their events
    // to this component.
    Buybutton& purchase = *butbuy.AddComponent<Buybutton>();
    holder.TempText = &s.Label("TempText", butbuy, Place::Fill(), "", 24, TextAnchor::MiddleCenter);
    s.b.Wire(s.b.Button(butbuy).onClick, purchase, "BuyKnife");

    GameObject& quantity = s.b.Object("Quantity", &panel, Place::Anchored({0.5f, 0}, {0, 160}, {280, 48}));
    GameObject& minus = s.Button("minus", quantity, Place::Anchored({0, 0.5f}, {0, 0}, {48, 48}), {});
    minus.GetComponentInChildren<platform::Text>()->text = "-";
    // Minus is made with no actions and wired separately because MinusWeap is given an argument,
    // here 0, while PlusWeap is simply named in its button's list.
    s.b.Wire(ButtonOf(minus).onClick, purchase, "MinusWeap", {0});
    purchase.IF = &s.Input("IF", quantity, Place::At({0, 0}, {80, 48}));
    purchase.IF->numeric = true;
    purchase.IF->text = "1";
    // Attached after the field has its starting 1, so DelNull deals with later edits only.
    s.b.Wire(purchase.IF->onValueChanged, purchase, "DelNull");
    s.Button("plus", quantity, Place::Anchored({1, 0.5f}, {0, 0}, {48, 48}), {{&purchase, "PlusWeap"}})
        .GetComponentInChildren<platform::Text>()
        ->text = "+";
    purchase.cost = &s.Label("cost", panel, Place::Anchored({0.5f, 0}, {0, 116}, {280, 36}), "", 24,
                             TextAnchor::MiddleCenter, look::accent);

    platform::Text* cancel = nullptr;
    ButtonOf(s.Button("cancel", panel, Place::Anchored({0.5f, 0}, {110, 24}, {200, 64}),
                      {{&holder, "CancelBuy"}}, &cancel))
        .cancel = true;
    holder.TempText2 = cancel;
}

// The shop card: grade background, knife picture, name and price; a tap opens its buy panel.
GameObject& BuildShopCard(MenuScene& s) {
    GameObject& card = s.b.Template("ItemHolder", Place::At({0, 0}, knifeCardSize));
    s.b.Image(card, look::card);
    ItemHolder& holder = *card.AddComponent<ItemHolder>();
    s.b.Wire(s.b.Button(card).onClick, holder, "ViewBuy");
    BuildCardFace(s, card, holder);
    // Added after the card's face, so the opened panel lies over the picture and texts.
    BuildBuyPanel(s, card, holder);

    GameObject& blocker = s.b.Template("blockimage", Place::Fill());
    s.b.Image(blocker, look::shade);
    blocker.SetActive(false);
    holder.blockImage = &blocker;
    return card;
}

} // namespace

// Adds the behaviour to the panel BuildShop made, so BuildItemScreens must have run first: the
// paths, the stored panels and dropdlabel2 all come from it.
void BuildKnifeShop(Builder& b) {
    MenuScene s = MainScreen(b);
    MainMenu& m = s.menu;
    GameObject& shop = Made(b, "MainMenu/Screen/Shop");
    GameObject& bar = Made(b, "MainMenu/Screen/Shop/Filters2");

    Knifeshop& knifeshop = *shop.AddComponent<Knifeshop>();
    knifeshop.itemHolderPrefab = &BuildShopCard(s);
    knifeshop.inventorypan = m.inventorypanel;
    knifeshop.Content = m.Content;
    knifeshop.labeltxt = s.words.dropdlabel2;
    auto* search = Made(b, "MainMenu/Screen/Shop/Filters2/Search2").GetComponent<platform::InputField>();
    auto* menu = Made(b, "MainMenu/Screen/Shop/Filters2/Dropdown2").GetComponent<platform::Dropdown>();
    // GetComponent gives null where an object lacks the component. The check stops the build with
    // a clear message before either pointer is dereferenced.
    if (!search || !menu) throw BuildError("the shop's filter row lacks its search field or grade menu");
    knifeshop.IF = search;
    b.Wire(search->onValueChanged, knifeshop, "SearchWeap");
    FillGradeMenu(*menu);
    b.Wire(menu->onValueChanged, knifeshop, "ChooseView", {}, 1);
    GameObject& warning = s.Panel("warningImage", shop, Place::At({0, 0}, {360, 120}), look::accent);
    s.Label("warningText", warning, Place::Fill(), "!", 48, TextAnchor::MiddleCenter, look::background);
    warning.SetActive(false);
    knifeshop.warningImage = warning.GetComponent<platform::Image>();
    // The pager goes into the filter bar, outside the scroll view, so it stays put while the cards
    // scroll.
    BuildPager<ShopManager>(s, bar, "ShopPager");

    Shopmenu& tab = *shop.AddComponent<Shopmenu>();
    tab.shop = &shop;
    tab.cont1 = m.Content;
    // This is the scroll view that CardGrid put around the grid. Another object placed between the
    // two would leave pm without its ScrollRect.
    tab.content1 = m.Content->parent();
    tab.pm = tab.content1->GetComponent<platform::ScrollRect>();
    tab.casespan = m.casepan;
    tab.inventorypan = m.inventorypanel;
    b.Wire(ButtonOf(m.ShopAct->gameObject()).onClick, tab, "content1show");

    // The list holds pointers because an initializer list cannot hold references. A new component
    // class for the shop belongs here as well.
    for (const platform::ClassInfo* info :
         {&Knifeshop::StaticClass(), &ItemHolder::StaticClass(), &ShopManager::StaticClass(),
          &Shopmenu::StaticClass(), &Buybutton::StaticClass()})
        b.registry().Add(*info);
}

} // namespace content
