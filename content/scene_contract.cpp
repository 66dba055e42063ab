// The contract screen: the controller on the contract panel, the two card grids, the back button, the
// blocker and the result panel's pictures.
#include "content/scene_contract.h"

#include "content/scene_core.h"
#include "games/ContractManager.h"
#include "localisation/LiveCaption.h"

namespace content {

using platform::TextAnchor;

namespace {

constexpr const char* panelPath = "MainMenu/Screen/contrpan";

// Cards in the candidate and contract lists sit in a grid of small cells.
platform::LayoutGroup& CardCells(GameObject& list) {
    auto* layout = list.AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutKind::Grid;
    layout->cellSize = {98, 150};
    layout->spacing = {8, 8};
    layout->paddingLeft = layout->paddingTop = 10;
    return *layout;
}

// The candidates can be many: the panel the main screen made becomes their area, and the list itself
// ("weap-list", the name the cards' taps look for) scrolls inside it.
GameObject& CandidateList(Builder& b, GameObject& area) {
    area.name = "weapcontent";
    GameObject& view = b.Object("Scroll View", &area, Place::Fill());
    GameObject& list = b.Object("weap-list", &view, Place{{0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}});
    CardCells(list).fitContent = true;
    view.AddComponent<platform::ScrollRect>()->content = &list;
    return list;
}

// The result's knife between its lower and upper smoke.
void ResultPictures(MenuScene& s, GameObject& result, ContractManager& contract) {
    GameObject& knife = Made(s.b, std::string(panelPath) + "/contractdrop/dropim");
    const Place around{{0.5f, 0.5f}, {0.5f, 0.5f}, knife.rect.anchoredPosition, {320, 240}};
    GameObject& down = s.b.Object("downsmoke", &result, around);
    down.SetSiblingIndex(knife.GetSiblingIndex());
    GameObject& up = s.b.Object("upsmoke", &result, around);
    up.SetSiblingIndex(knife.GetSiblingIndex() + 1);
    contract.downsmoke = &s.b.Image(down);
    contract.dropim = &s.b.Image(knife);
    contract.dropim->preserveAspect = true;
    contract.upsmoke = &s.b.Image(up);

    contract.resultname = &s.Label("resultname", result, Place::Anchored({0.5f, 0.5f}, {170, 60}, {280, 70}),
                                   "", 24, TextAnchor::MiddleLeft);
    contract.resultname->bold = true;
    contract.resultgrade =
        &s.Label("resultgrade", result, Place::Anchored({0.5f, 0.5f}, {170, 10}, {280, 30}), "", 22,
                 TextAnchor::MiddleLeft);
    GameObject& coin = s.b.Object("resultcoin", &result, Place::Anchored({0.5f, 0.5f}, {34, -25}, {28, 28}));
    s.b.Image(coin, {1, 1, 1, 1}, "UI/coin");
    contract.resultprice =
        &s.Label("resultprice", result, Place::Anchored({0.5f, 0.5f}, {188, -25}, {244, 30}), "", 22,
                 TextAnchor::MiddleLeft, look::accent);
}

// "n / 10" over the contract list, so the player sees how many more the exchange needs.
void ChosenCounter(MenuScene& s, GameObject& panel, ContractManager& contract) {
    contract.counttxt = &s.Label("counttxt", panel, Place::Anchored({1, 0}, {-20, 484}, {540, 36}), "0 / 10",
                                 24, TextAnchor::MiddleRight, look::accent);
    // Beside the list it counts, under the result's blocker.
    contract.counttxt->gameObject().SetSiblingIndex(contract.contractlist->GetSiblingIndex() + 1);
}

} // namespace

void BuildContractScreen(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& panel = Made(b, panelPath);
    ContractManager& contract = *panel.AddComponent<ContractManager>();
    b.registry().Add(ContractManager::StaticClass());

    GameObject& area = Made(b, std::string(panelPath) + "/weap-list");
    contract.weapcontent = &area;
    contract.weaplist = &CandidateList(b, area);
    platform::Text& hint = LiveLabel(s, "emptyhint", area, Inset(30, 30, 0, 0), "emptyContract", 22,
                                     TextAnchor::MiddleCenter, look::dim);
    contract.contractlist = &Made(b, std::string(panelPath) + "/contract-list");
    // The hint is for a player with nothing to trade, not for one whose cards all sit in the contract.
    auto& caption = *hint.gameObject().GetComponent<LiveCaption>();
    caption.emptyOf = contract.weaplist.get();
    caption.alsoEmpty = contract.contractlist.get();
    CardCells(*contract.contractlist);
    contract.inventorypan = &Made(b, "MainMenu/Screen/inventorypan");
    contract.Content = &Made(b, "MainMenu/Screen/inventorypan/Scroll View/Content2");

    GameObject& obmen = Made(b, std::string(panelPath) + "/obmen");
    contract.obmen = &obmen;
    b.Wire(ButtonOf(obmen).onClick, contract, "GoObmen");
    contract.back = &s.Button("back", panel, Place::Anchored({0, 0}, {20, 20}, {160, 64}),
                              {{&s.audio, "Sound"}, {&contract, "BackInv"}});
    contract.back->GetComponentInChildren<platform::Text>()->text = "<";
    contract.anothergun = &b.Object("anothergun", &panel, Place::At({0, 0}, {0, 0}));

    // The blocker takes its place under the result panel, which is moved last to stay on top.
    GameObject& blocker = b.Object("blockimage", &panel, Place::Fill());
    b.Image(blocker, look::shade);
    contract.blockimage = &blocker;
    GameObject& result = Made(b, std::string(panelPath) + "/contractdrop");
    result.SetSiblingIndex(panel.childCount() - 1);
    contract.contractdrop = &result;
    ResultPictures(s, result, contract);
    ChosenCounter(s, panel, contract);
    platform::Button& ok = ButtonOf(Made(b, std::string(panelPath) + "/contractdrop/okbut"));
    b.Wire(ok.onClick, contract, "BackInv");
    b.Wire(ok.onClick, contract, "Advert");

    // Opening the contract sub-tab fills the candidate list.
    b.Wire(ButtonOf(Made(b, "MainMenu/TopBar/upinv/ContrAct")).onClick, contract, "viewWeap");
}

} // namespace content
