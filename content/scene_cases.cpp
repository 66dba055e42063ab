// The case screens: the case list, each case's view with its preview and open button, the confirmation,
// the rolling strip with its marker and card templates, and the drop panel.
//
// The strip's layout decides where a roll ends: a roll travels 8900 to 10400 screen units, so 50 cards
// of 240 units (232 of card, 8 of gap) with the marker 520 units into the strip always end on the strip,
// and the marker lands in a gap about one roll in thirty.
#include <array>

#include "cases/CaseScript.h"
#include "cases/Scroll.h"
#include "cases/casechoose.h"
#include "cases/droptable.h"
#include "content/odds.h"
#include "content/scene_core.h"
#include "state/grades.h"

namespace content {

using platform::TextAnchor;

namespace {

constexpr Vec2 cardSize{232, 150};
constexpr float cardGap = 8;
constexpr float stripHeight = 170;
// The strip starts with its left end at the view's left edge, 520 units left of the marker.
constexpr float markerFromStart = 520;

struct CaseParts {
    MenuScene& s;
    const Content& content;
    casechoose& chooser;
    CaseScript& roulette;
};

// ---- Case list ----

void BuildCaseList(CaseParts& p) {
    MenuScene& s = p.s;
    GameObject& list = *s.menu.caseslist;
    auto* grid = list.GetComponent<platform::LayoutGroup>();
    if (!grid) throw BuildError("the case list has no layout");
    grid->cellSize = {148, 152};
    grid->spacing = {12, 12};
    // Cases 0 to 2 are never sold for coins, so the list offers only the others.
    for (int k = 0; k < cases::caseCount; ++k) {
        const auto price = cases::CasePrice(k);
        if (!price) continue;
        const CaseContent& one = p.content.cases[static_cast<std::size_t>(k)];
        GameObject& tile =
            s.Panel("case" + std::to_string(k), list, Place::At({0, 0}, {148, 152}), look::card);
        platform::Button& button = s.b.Button(tile);
        s.b.Wire(button.onClick, s.audio, "Sound");
        s.b.Wire(button.onClick, p.chooser, "opencase", {k});
        s.b.Image(s.b.Object("artwork", &tile, Place::Anchored({0.5f, 1}, {0, -6}, {96, 96})), {},
                  "UI/Cases/" + one.artwork)
            .preserveAspect = true;
        s.Label("name", tile, Place{{0, 0}, {1, 0}, {0, 38}, {-8, 22}}, one.name, 15,
                TextAnchor::MiddleCenter);
        s.Label("price", tile, Place{{0, 0}, {1, 0}, {0, 14}, {-8, 22}}, std::to_string(*price), 17,
                TextAnchor::MiddleCenter, look::accent);
    }
}

// ---- A case's view ----

// A preview tile: its image the grade background, child 0 the knife, child 1 the name.
GameObject& BuildPreviewTile(MenuScene& s) {
    GameObject& tile = s.b.Template("PrefabIm", Place::At({0, 0}, {96, 104}));
    s.b.Image(tile, look::card);
    GameObject& knife = s.b.Object("knife", &tile, Inset(6, 6, 6, 32));
    s.b.Image(knife).preserveAspect = true;
    platform::Text& name =
        s.Label("name", tile, Place{{0, 0}, {1, 0}, {0, 17}, {-4, 30}}, "", 11, TextAnchor::MiddleCenter);
    name.bestFit = true;
    name.minSize = 9;
    // Inside the knife picture, so the tile keeps its two children.
    GradeCaptionOn(s, knife, Place::Anchored({1, 1}, {0, -1}, {80, 14}), 11);
    return tile;
}

// Honest odds from the very tables the roll uses: each grade's chance per card and the average sale
// value of a card, in the band above the strip, which stays empty until a roll.
void BuildOdds(CaseParts& p, GameObject& view, int k) {
    MenuScene& s = p.s;
    const CaseContent& one = p.content.cases[static_cast<std::size_t>(k)];
    // Sized so that four grades and the average return fit the band in every language.
    GameObject& row = s.b.Object("odds", &view, Place::Anchored({0.5f, 1}, {0, 333}, {900, 36}));
    auto* layout = row.AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutKind::Horizontal;
    layout->spacing = {10, 0};
    layout->fitContent = true;
    LiveLabel(s, "chances", row, Place::At({0, 0}, {160, 30}), "chances", 20, TextAnchor::MiddleRight,
              look::dim);
    const auto chances = cases::GradeChances(k);
    for (int g = 0; g < state::gradeCount; ++g) {
        if (chances[g] == 0) continue;
        const std::string word(state::Grades()[g].word);
        GameObject& chip = s.b.Object("chance_" + word, &row, Place::At({0, 0}, {150, 30}));
        chip.tag = word;
        GradeCaptionOn(s, chip, Place::Anchored({0, 0.5f}, {0, 0}, {88, 28}), 20, false);
        s.Label("chance", chip, Place::Anchored({1, 0.5f}, {0, 0}, {60, 28}), ChanceText(chances[g]), 20,
                TextAnchor::MiddleRight);
    }
    LiveLabel(s, "averageReturn", row, Place::At({0, 0}, {160, 30}), "averageReturn", 20,
              TextAnchor::MiddleRight, look::dim);
    s.b.Image(s.b.Object("returncoin", &row, Place::At({0, 0}, {28, 28})), {1, 1, 1, 1}, "UI/coin");
    const std::string value = ReturnText(AverageReturn(k, one.WScript, BySprite(p.content.knifelist)));
    s.Label("averagereturn", row, Place::At({0, 0}, {70, 30}), value, 22, TextAnchor::MiddleLeft,
            look::accent)
        .bold = true;
}

// Child 0 the case's artwork, name and open button; child 1 holds the preview container at its child 0.
void BuildCaseView(CaseParts& p, GameObject& area, int k) {
    MenuScene& s = p.s;
    const CaseContent& one = p.content.cases[static_cast<std::size_t>(k)];
    GameObject& view = s.b.Object("b" + std::to_string(k), &area, Place::Fill());
    GameObject& info = s.b.Object("info", &view, Place{{1, 0}, {1, 1}, {-125, 0}, {240, 0}});
    s.b.Image(s.b.Object("artwork", &info, Place::Anchored({0.5f, 1}, {0, -4}, {84, 84})), {},
              "UI/Cases/" + one.artwork)
        .preserveAspect = true;
    s.Label("name", info, Place::Anchored({0.5f, 1}, {0, -92}, {230, 28}), one.name, 18,
            TextAnchor::MiddleCenter);
    const auto price = cases::CasePrice(k);
    s.Label("price", info, Place::Anchored({0.5f, 1}, {0, -122}, {230, 28}),
            price ? std::to_string(*price) : "", 20, TextAnchor::MiddleCenter, look::accent);
    platform::Text* caption = nullptr;
    GameObject& open = s.Button("opencase", info, Place::Anchored({0.5f, 0}, {0, 4}, {220, 56}),
                                {{&s.audio, "Sound"}}, &caption, look::accent);
    s.b.Wire(ButtonOf(open).onClick, p.chooser, "podtv", {k});
    s.words.caseopen.emplace_back(caption);
    p.chooser.opencasesbut.emplace_back(&open);
    platform::Text& reason = s.Label("nomoney", info, Place::Anchored({0.5f, 0}, {0, 4}, {230, 56}), "", 18,
                                     TextAnchor::MiddleCenter, look::accent);
    reason.gameObject().SetActive(false);
    p.chooser.nomoney.emplace_back(&reason);

    GameObject& contents = s.b.Object("contents", &view, Inset(0, 250, 0, 0));
    GameObject& grid = s.b.Object("grid", &contents, Place::Fill());
    auto* layout = grid.AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutKind::Grid;
    layout->cellSize = {96, 104};
    layout->spacing = {8, 8};
    BuildOdds(p, view, k); // after the contents, which stay child 1
    p.chooser.b.emplace_back(&view);
}

// Under the question: the case's name, then the coin and the price the opening will take.
void NameTheConfirmation(MenuScene& s, GameObject& confirm, casechoose& chooser) {
    chooser.podtvname = &s.Label("podtvname", confirm, Place::Anchored({0.5f, 1}, {0, -86}, {480, 36}), "",
                                 26, TextAnchor::MiddleCenter);
    chooser.podtvname->bold = true;
    s.b.Image(s.b.Object("coin", &confirm, Place::Anchored({0.5f, 1}, {-30, -132}, {30, 30})), {1, 1, 1, 1},
              "UI/coin");
    chooser.podtvprice = &s.Label("podtvprice", confirm, Place::Anchored({0.5f, 1}, {34, -132}, {90, 34}), "",
                                  26, TextAnchor::MiddleLeft, look::accent);
}

// The opened case sits under the strip, inside the opening view, so leaving the view hides both.
void BuildOpenedCase(CaseParts& p) {
    MenuScene& s = p.s;
    MainMenu& m = s.menu;
    GameObject& view = *m.caseop;
    view.SetParent(m.opencasepan.get(), false);
    view.rect = {};
    view.rect.anchorMin = {0, 0};
    view.rect.anchorMax = {1, 0};
    view.rect.pivot = {0.5f, 0};
    view.rect.anchoredPosition = {0, 8};
    view.rect.sizeDelta = {-24, 280};
    if (GameObject* placeholder = view.Find("opencase")) s.b.scene().Destroy(*placeholder);
    if (s.words.thisguncase) s.words.thisguncase->gameObject().rect.anchoredPosition = {16, -6};
    GameObject& area = Made(s.b, "MainMenu/Screen/opencasepan/caseop/casecontent");
    area.rect = {};
    area.rect.anchorMax = {1, 1};
    area.rect.anchorMin = {0, 0};
    area.rect.sizeDelta = {-24, -56};
    area.rect.anchoredPosition = {0, -22};
    for (int k = 0; k < cases::caseCount; ++k)
        BuildCaseView(p, area, k);
    p.chooser.PrefabIm = &BuildPreviewTile(s);

    GameObject& confirm = Made(s.b, "MainMenu/Screen/opencasepan/caseop/confirm");
    NameTheConfirmation(s, confirm, p.chooser);
    GameObject& blocker = s.Panel("blockim2", view, Place::Fill(), look::shade);
    blocker.SetSiblingIndex(confirm.GetSiblingIndex());
    p.chooser.podtvwin = &confirm;
    p.chooser.blockim2 = &blocker;
    s.b.Wire(ButtonOf(Made(s.b, "MainMenu/Screen/opencasepan/caseop/confirm/Yea")).onClick, p.chooser, "Ok");
    s.b.Wire(ButtonOf(Made(s.b, "MainMenu/Screen/opencasepan/caseop/confirm/No")).onClick, p.chooser,
             "cancel");
}

// ---- The strip ----

// A card of one grade: background picture, child 0 the knife, child 1 its name; only two children, so
// every drop sells for half its price.
GameObject& BuildCardTemplate(MenuScene& s, const state::Grade& grade, CaseScript& roulette) {
    const std::string word(grade.word);
    GameObject& card = s.b.Template("card_" + word, Place::At({0, 0}, cardSize));
    card.tag = word;
    platform::Sprite* background = s.b.Sprite("Sprites/" + word);
    platform::Image& image = s.b.Image(card, {}, "Sprites/" + word);
    // Only the marker's ray looks for cards; as solid areas they are spared the overlap checks between
    // every pair of the 50 on each physics step.
    auto* area = card.AddComponent<platform::BoxCollider2D>();
    area->isTrigger = false;
    area->size = cardSize;
    GameObject& knife = s.b.Object("knife", &card, Inset(16, 16, 8, 34));
    s.b.Image(knife).preserveAspect = true;
    s.Label("name", card, Place{{0, 0}, {1, 0}, {0, 16}, {-12, 26}}, "", 15, TextAnchor::MiddleCenter)
        .bestFit = true;
    // Inside the knife picture: a card keeps its two children, which sets its sale at half price.
    GradeCaptionOn(s, knife, Place::Anchored({1, 1}, {-2, 4}, {100, 16}), 13);
    roulette.prefabs.emplace_back(&card);
    roulette.prefabsIm.emplace_back(&image);
    roulette.sec.push_back(background);
    return card;
}

// The third button: keep the knife and open the same case again, its price on the button.
void BuildOpenAgain(MenuScene& s, GameObject& drop, CaseScript& roulette) {
    GameObject& again =
        s.Panel("openagainbttn", drop, Place::Anchored({0.5f, 0}, {245, 30}, {230, 64}), look::button);
    platform::Button& press = s.b.Button(again);
    s.b.Wire(press.onClick, s.audio, "Sound");
    s.b.Wire(press.onClick, roulette, "OpenAgain");
    LiveLabel(s, "caption", again, Inset(14, 76, 6, 6), "openAgain", 20, TextAnchor::MiddleLeft);
    s.b.Image(s.b.Object("coin", &again, Place::Anchored({1, 0.5f}, {-64, 0}, {22, 22})), {1, 1, 1, 1},
              "UI/coin");
    s.Label("cost", again, Place::Anchored({1, 0.5f}, {-12, 0}, {52, 30}), "", 20, TextAnchor::MiddleRight,
            look::accent);
    again.SetActive(false);
    roulette.openagainbttn = &again;
}

// The won card's moment: a pulsing frame laid over it on the strip.
void BuildWinGlow(MenuScene& s, GameObject& strip, CaseScript& roulette) {
    constexpr Color gold{1, 0.85f, 0.35f, 1};
    GameObject& glow =
        s.Panel("winglow", strip, Place::At({0, 0}, cardSize + Vec2{12, 12}), {1, 0.9f, 0.5f, 0.12f});
    glow.GetComponent<platform::Image>()->raycastTarget = false;
    constexpr float edge = 6;
    const Place edges[] = {{{0, 1}, {1, 1}, {0, 0}, {0, edge}, {0.5f, 1}},
                           {{0, 0}, {1, 0}, {0, 0}, {0, edge}, {0.5f, 0}},
                           {{0, 0}, {0, 1}, {0, 0}, {edge, 0}, {0, 0.5f}},
                           {{1, 0}, {1, 1}, {0, 0}, {edge, 0}, {1, 0.5f}}};
    for (const Place& place : edges)
        s.Panel("edge", glow, place, gold).GetComponent<platform::Image>()->raycastTarget = false;
    glow.SetActive(false);
    roulette.winglow = &glow;
}

void BuildStrip(CaseParts& p) {
    MenuScene& s = p.s;
    CaseScript& roulette = p.roulette;
    GameObject& opening = *s.menu.opencasepan;
    GameObject& view = Made(s.b, "MainMenu/Screen/opencasepan/strip");
    view.rect = {};
    view.rect.anchorMin = {0, 0.5f};
    view.rect.anchorMax = {1, 0.5f};
    view.rect.anchoredPosition = {0, 60};
    view.rect.sizeDelta = {0, stripHeight};
    s.b.Image(view, look::panel);

    // The cards sit beside the strip's background rather than inside it: every physics step places all
    // fifty, and each level above them costs.
    const Place start{{0, 0.5f}, {0, 0.5f}, {0, 60}, {0, 0}, {0, 0.5f}};
    GameObject& anchor = s.b.Object("fakescroll", &opening, start);
    roulette.fakescroll = &anchor;
    Place strip = start;
    strip.size = {0, cardSize.y};
    GameObject& cards = s.b.Object("Cards", &opening, strip);
    auto* layout = cards.AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutKind::Horizontal;
    layout->spacing = {cardGap, 0};
    layout->fitContent = true;
    Scroll& mover = *cards.AddComponent<Scroll>();
    mover.cs = &roulette;
    roulette.sc = &mover;
    roulette.sp = &cards;
    BuildWinGlow(s, opening, roulette);
    s.Panel("marker", opening, Place::Anchored({0, 0.5f}, {markerFromStart - 2, 60}, {4, stripHeight + 16}),
            look::accent)
        .GetComponent<platform::Image>()
        ->raycastTarget = false;
    for (const state::Grade& grade : state::Grades())
        BuildCardTemplate(s, grade, roulette);

    GameObject& hint = s.b.Object("afterstat", &opening, Place::Anchored({0.5f, 1}, {0, -40}, {900, 40}));
    s.b.Text(hint, "", 22, look::dim);
    roulette.afterstat = &hint;
}

void FillPictureLists(CaseParts& p) {
    for (const CaseContent& one : p.content.cases) {
        WScript lists;
        const std::array<std::vector<platform::Sprite*>*, 6> byGrade{
            &lists.simpleW, &lists.aquaW, &lists.blueW, &lists.fioletW, &lists.pinkW, &lists.redW};
        for (int g = 0; g < state::gradeCount; ++g)
            for (const std::string& name : GradeList(one.WScript, g))
                byGrade[static_cast<std::size_t>(g)]->push_back(p.s.b.Sprite("Sprites/" + name));
        p.roulette.ws.push_back(std::move(lists));
    }
}

// ---- The drop panel ----

// The drop panel lies above the main screen's blocker position, where the stop puts the roulette's
// blocker, so only keep and sell can be pressed.
void BuildDropPanel(CaseParts& p) {
    MenuScene& s = p.s;
    MainMenu& m = s.menu;
    CaseScript& roulette = p.roulette;
    GameObject& root = m.gameObject();
    GameObject& drop = *m.casedrop;
    drop.SetParent(&root, true);
    drop.SetActive(false);
    roulette.dropPan = &drop;
    roulette.weapNametxt = &s.Label("weapNametxt", drop, Place::Anchored({0.5f, 1}, {0, -20}, {580, 44}), "",
                                    28, TextAnchor::MiddleCenter);
    roulette.dropgrade = &s.Label("dropgrade", drop, Place::Anchored({0.5f, 1}, {0, -68}, {580, 30}), "", 22,
                                  TextAnchor::MiddleCenter);
    roulette.dropgrade->bold = true;
    const Showcase showcase = BuildShowcase(s, drop, Place::Anchored({0.5f, 1}, {0, -102}, {360, 220}),
                                            {"downSmoke", "finalDrop", "upSmoke"});
    roulette.downSmoke = showcase.down;
    roulette.finalDrop = showcase.knife;
    roulette.upSmoke = showcase.up;

    GameObject& save = Made(s.b, "MainMenu/casedrop/savebttn");
    GameObject& sell = Made(s.b, "MainMenu/casedrop/sellbttn");
    s.b.Wire(ButtonOf(save).onClick, roulette, "SaveKnife");
    s.b.Wire(ButtonOf(sell).onClick, roulette, "Sellknife");
    roulette.savebttn = &save;
    roulette.sellbttn = &sell;
    if (s.words.sellbut) {
        s.words.sellbut->alignment = TextAnchor::MiddleLeft;
        s.words.sellbut->gameObject().rect.sizeDelta = {-28, 0};
    }
    roulette.costtxt = &s.Label("costtxt", sell, Place::Anchored({1, 0.5f}, {-14, 0}, {110, 40}), "", 24,
                                TextAnchor::MiddleRight, look::accent);
    if (m.casefinal) m.casefinal->SetActive(false);
    BuildOpenAgain(s, drop, roulette);

    GameObject& blocker = s.Panel("dropblock", root, Place::Fill(), look::shade);
    blocker.SetActive(false);
    roulette.blockimage = &blocker;
    // Over the tab column while the strip rolls.
    GameObject& sideBlock = s.b.Object("leftpanblock", &root, Place{{0, 0}, {0, 1}, {60, 0}, {120, 0}});
    s.b.Image(sideBlock, {0, 0, 0, 0.25f});
    sideBlock.SetActive(false);
    roulette.leftpanblock = &sideBlock;
}

void WireRoulette(CaseParts& p) {
    MenuScene& s = p.s;
    MainMenu& m = s.menu;
    CaseScript& roulette = p.roulette;
    m.opencasepan->AddComponent<platform::AudioSource>();
    roulette.ac = {s.b.resources().LoadClip("Sounds/tick"), s.b.resources().LoadClip("Sounds/drop")};
    if (!roulette.ac[0] || !roulette.ac[1]) throw BuildError("no Sounds/tick or Sounds/drop for the strip");
    roulette.dropcase = m.opencasepan;
    roulette.shop = m.shop;
    roulette.cross = m.cross;
    roulette.casesopen = m.caseop;
    roulette.caseslist = m.caseslist;
    roulette.upmenu = m.upcase;

    casechoose& chooser = p.chooser;
    chooser.caseslist = m.caseslist;
    chooser.upline = m.upcase;
    chooser.opencasepan = m.opencasepan;
    chooser.casesopen = m.caseop;
    chooser.cross = m.cross;
    // The close control, last in the opening view, leaves a shown case or a waiting confirmation for the
    // case list.
    m.cross->SetParent(m.opencasepan.get(), false);
    platform::Button& close = ButtonOf(*m.cross);
    s.b.Wire(close.onClick, chooser, "cancel");
    s.b.Wire(close.onClick, chooser, "CloseDrop");
    s.b.Wire(close.onClick, m, "caseandshop");
    // The free openings paid by a video: cases 3, 4 and 5.
    const std::array<GameObject*, 3> rewards{m.rewardbut1.get(), m.rewardbut2.get(), m.rewardbut3.get()};
    for (std::size_t i = 0; i < rewards.size(); ++i) {
        s.b.Wire(ButtonOf(*rewards[i]).onClick, m, "RewardVideo", {3 + static_cast<int>(i)});
        // Each free opening shows the case it opens at the left of its slot.
        const CaseContent& freeCase = p.content.cases[3 + i];
        GameObject& art =
            s.b.Object("freecase", rewards[i]->parent(),
                       Place::Anchored({0, 0.5f}, {20 + 370.0f * static_cast<float>(i), 0}, {68, 68}));
        s.b.Image(art, {1, 1, 1, 1}, "UI/Cases/" + freeCase.artwork).preserveAspect = true;
        art.SetSiblingIndex(0);
    }
}

} // namespace

// The opening view is a screen of its own, above the tabs' panels: showing a case shows it whatever tab
// is open. It stays hidden until the first case is shown.
void RaiseOpeningView(MenuScene& s) {
    GameObject& opening = *s.menu.opencasepan;
    opening.SetParent(&Made(s.b, "MainMenu/Screen"), false);
    opening.SetActive(false);
}

void BuildCaseScreens(Builder& b, const Content& content) {
    MenuScene s = MainScreen(b);
    if (content.cases.size() != static_cast<std::size_t>(cases::caseCount))
        throw BuildError("content has " + std::to_string(content.cases.size()) + " cases, the game needs " +
                         std::to_string(cases::caseCount));
    RaiseOpeningView(s);
    casechoose& chooser = *s.menu.casepan->AddComponent<casechoose>();
    CaseScript& roulette = *s.menu.opencasepan->AddComponent<CaseScript>();
    CaseParts parts{s, content, chooser, roulette};
    BuildCaseList(parts);
    BuildOpenedCase(parts);
    BuildStrip(parts);
    FillPictureLists(parts);
    BuildDropPanel(parts);
    WireRoulette(parts);
    for (const platform::ClassInfo* info :
         {&casechoose::StaticClass(), &CaseScript::StaticClass(), &Scroll::StaticClass()})
        b.registry().Add(*info);
}

} // namespace content
