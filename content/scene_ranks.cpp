// The ranks list: two columns of nine ranks with icon, name, the experience that leaves each and the
// player's mark, the way to the next rank below; the medals panel gains each medal's progress.
#include "content/scene_ranks.h"

#include "content/scene_core.h"
#include "progression/RankList.h"
#include "progression/RankManager.h"

namespace content {

using platform::TextAnchor;

namespace {

// The height holds nine rows and a footer: the last row ends at 84 + 8 * 52 + 48 = 548, and the
// remaining 72 take the bar and the line of text above it.
constexpr Vec2 kPanelSize{920, 620};
// Inside the width of 420 the icon ends at 46, the name runs from 54 to 184, the needs text from
// 186 to 312 and the state from 320 to 412.
constexpr Vec2 kRowSize{420, 48};

void BuildRow(MenuScene& s, RankList& list, GameObject& panel, std::int32_t rank) {
    const int column = (rank - 1) / 9, line = (rank - 1) % 9;
    GameObject& row =
        s.b.Object("rank" + std::to_string(rank), &panel,
                   Place::Anchored({0, 1}, {30 + 440.0f * column, -84 - 52.0f * line}, kRowSize));
    list.rows.emplace_back(&s.b.Image(row, look::card));
    s.b.Image(s.b.Object("icon", &row, Place::Anchored({0, 0.5f}, {6, 0}, {40, 40})), {},
              "RanksIco/" + std::to_string(rank))
        .preserveAspect = true;
    s.Label("name", row, Place::Anchored({0, 0.5f}, {54, 0}, {130, 40}), RankManager::RankName(rank), 20);
    platform::Text& needs = s.Label("needs", row, Place::Anchored({0, 0.5f}, {186, 0}, {126, 40}), "", 18,
                                    TextAnchor::MiddleRight, look::dim);
    needs.bestFit = true;
    list.needs.emplace_back(&needs);
    platform::Text& state = s.Label("state", row, Place::Anchored({1, 0.5f}, {-8, 0}, {92, 40}), "", 17,
                                    TextAnchor::MiddleRight, look::accent);
    state.bestFit = true;
    list.states.emplace_back(&state);
}

void BuildPanel(MenuScene& s, RankList& list) {
    GameObject& root = Made(s.b, "MainMenu");
    GameObject& medals = Made(s.b, "MainMenu/medalpan");
    GameObject& panel = s.Panel("rankspan", root, Place::At({tabWidth / 2, -topHeight / 2}, kPanelSize));
    // A new panel lands last among its siblings, over the connection panel. This puts it just
    // above the medals and under the panels that follow them.
    panel.SetSiblingIndex(medals.GetSiblingIndex() + 1);
    panel.SetActive(false);
    list.rankspan = &panel;
    LiveLabel(s, "title", panel, Place::Anchored({0.5f, 1}, {0, -18}, {600, 50}), "ranksTitle", 30);
    GameObject& close = s.Button("CloseRanks", panel, Place::Anchored({1, 1}, {-12, -12}, {48, 48}),
                                 {{&s.audio, "Sound"}, {&list, "CloseRanks"}});
    CloseMark(s, close);
    ButtonOf(close).cancel = true;
    // Ascending order matters: BuildRow appends to rows, needs and states, which puts a rank at
    // index rank - 1 in all three.
    for (std::int32_t rank = 1; rank <= 18; ++rank)
        BuildRow(s, list, panel, rank);

    GameObject& bar = s.Panel("nextbg", panel, Place::Anchored({0.5f, 0}, {0, 18}, {860, 12}), look::card);
    platform::Image& fill = s.b.Image(s.b.Object("nextfill", &bar, Place::Fill()), look::accent);
    fill.filled = true;
    fill.fillAmount = 0;
    list.nextfill = &fill;
    list.nexttxt = &s.Label("nexttxt", panel, Place::Anchored({0.5f, 0}, {0, 36}, {860, 32}), "", 20,
                            TextAnchor::MiddleCenter);
}

// The rank on the player's card opens the list; a caption under the rank's name says so.
void WireProfileRank(MenuScene& s, RankList& list) {
    GameObject& rank = Made(s.b, "MainMenu/Screen/profilepanel/PlayerCard/Rank");
    // The transparent image gives the rank a surface to click without changing how the card looks.
    s.b.Image(rank, {0, 0, 0, 0});
    platform::Button& button = s.b.Button(rank);
    s.b.Wire(button.onClick, s.audio, "Sound");
    s.b.Wire(button.onClick, list, "ShowRanks");
    LiveLabel(s, "allranks", rank, Place::Anchored({0, 0}, {110, 40}, {220, 26}), "allRanks", 18,
              TextAnchor::MiddleLeft, look::accent);
}

// Each medal's line makes room on its right for the cases opened toward it and a bar.
void BuildMedalProgress(MenuScene& s, RankList& list) {
    GameObject& panel = Made(s.b, "MainMenu/medalpan");
    // The names must match the labels made in BuildMedals. Their order sets the order of medaltxt
    // and medalfill, with bronze first.
    for (const char* medal : {"bronzmed", "silvermed", "goldmed", "platmed", "brillmed"}) {
        GameObject& line = Made(s.b, std::string("MainMenu/medalpan/") + medal);
        // Narrowed from 760 so that the label, which starts at 100, ends at 670, clear of the
        // count and the bar at 690 to 870.
        line.rect.sizeDelta.x = 570;
        if (auto* text = line.GetComponent<platform::Text>()) text->bestFit = true, text->minSize = 14;
        // Read back from the label so that the count and the bar follow its line: for bronze at
        // -180 the count starts at -174 and the bar at -206.
        const float y = line.rect.anchoredPosition.y;
        list.medaltxt.emplace_back(&s.Label(std::string(medal) + "count", panel,
                                            Place::Anchored({1, 1}, {-30, y + 6}, {180, 30}), "", 18,
                                            TextAnchor::MiddleRight, look::accent));
        GameObject& bar = s.Panel(std::string(medal) + "bar", panel,
                                  Place::Anchored({1, 1}, {-30, y - 26}, {180, 8}), look::card);
        platform::Image& fill = s.b.Image(s.b.Object("fill", &bar, Place::Fill()), look::accent);
        fill.filled = true;
        fill.fillAmount = 0;
        list.medalfill.emplace_back(&fill);
    }
}

} // namespace

// The medals panel with its five labels and the profile's rank must exist by now, because the
// three steps find them by path. The controller is created first, as each step stores references
// in it.
void BuildRankList(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& controller = b.Object("RankList", &b.scene().Root(), Place::At({0, 0}, {0, 0}));
    RankList& list = *controller.AddComponent<RankList>();
    BuildPanel(s, list);
    WireProfileRank(s, list);
    BuildMedalProgress(s, list);
    b.registry().Add(RankList::StaticClass());
}

} // namespace content
