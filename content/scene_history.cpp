// The player's history and honest luck: two buttons on the profile's player card, the History screen
// with one row per line, and the luck screen with its totals and a row per case opened. Both screens
// cover the profile and close back to it.
#include "content/scene_history.h"

#include <array>
#include <cmath>

#include "content/odds.h"
#include "content/scene_core.h"
#include "progression/OpeningHistory.h"

namespace content {

using platform::TextAnchor;

namespace {

constexpr Vec2 rowSize{1060, 80};
constexpr Vec2 caseRowSize{600, 40};

// A scroll view whose content stacks its children from the top, as the inventory's list scrolls.
GameObject& ScrollingColumn(MenuScene& s, GameObject& parent, const Place& place, const std::string& name,
                            float spacing) {
    GameObject& view = s.b.Object(name + "View", &parent, place);
    GameObject& column = s.b.Object(name, &view, Place{{0, 1}, {1, 1}, {0, 0}, {0, 0}, {0.5f, 1}});
    auto* layout = column.AddComponent<platform::LayoutGroup>();
    layout->kind = platform::LayoutKind::Vertical;
    layout->spacing = {0, spacing};
    layout->paddingTop = layout->paddingBottom = 8;
    layout->fitContent = true;
    view.AddComponent<platform::ScrollRect>()->content = &column;
    return column;
}

platform::Text& Fitting(platform::Text& label, std::int32_t least = 12) {
    label.bestFit = true;
    label.minSize = least;
    return label;
}

// A screen over the whole profile with its title and its close button.
GameObject& CoverScreen(MenuScene& s, GameObject& profile, const std::string& name, OpeningHistory& history,
                        const char* close, OpeningHistory::Label& title) {
    GameObject& screen = s.Panel(name, profile, Place::Fill(), look::background);
    title = &s.Label("title", screen, Place::Anchored({0, 1}, {30, -16}, {700, 48}), "", 30);
    title->bold = true;
    GameObject& cross = s.Button("close", screen, Place::Anchored({1, 1}, {-16, -12}, {56, 56}),
                                 {{&s.audio, "Sound"}, {&history, close}});
    CloseMark(s, cross);
    ButtonOf(cross).cancel = true;
    return screen;
}

// Picture on its grade background, name over grade, where it came from over when, the coins paid and
// the coins it brought, kept or sold.
GameObject& BuildHistoryRow(MenuScene& s) {
    GameObject& row = s.b.Template("historyrow", Place::At({0, 0}, rowSize));
    s.b.Image(row, look::panel);
    GameObject& background = s.b.Object("background", &row, Place::Anchored({0, 0.5f}, {8, 0}, {72, 72}));
    s.b.Image(background, {1, 1, 1, 1});
    s.b.Image(s.b.Object("picture", &background, Place::Fill())).preserveAspect = true;
    const auto line = [&](const char* name, float x, float y, float width, std::int32_t size,
                          TextAnchor anchor, Color colour) -> platform::Text& {
        return Fitting(
            s.Label(name, row, Place::Anchored({0, 0.5f}, {x, y}, {width, 34}), "", size, anchor, colour));
    };
    line("name", 92, 16, 380, 22, TextAnchor::MiddleLeft, look::text).bold = true;
    line("grade", 92, -18, 380, 18, TextAnchor::MiddleLeft, look::dim);
    line("source", 482, 16, 220, 18, TextAnchor::MiddleLeft, look::text);
    line("time", 482, -18, 220, 16, TextAnchor::MiddleLeft, look::dim);
    line("price", 710, 0, 100, 22, TextAnchor::MiddleRight, look::dim);
    line("value", 816, 0, 100, 22, TextAnchor::MiddleRight, look::accent).bold = true;
    s.b.Image(s.b.Object("coin", &row, Place::Anchored({0, 0.5f}, {922, 0}, {26, 26})), {1, 1, 1, 1},
              "UI/coin");
    line("kept", 956, 0, 96, 18, TextAnchor::MiddleCenter, look::text);
    return row;
}

void BuildHistoryScreen(MenuScene& s, GameObject& profile, OpeningHistory& history) {
    GameObject& screen = CoverScreen(s, profile, "historypan", history, "CloseHistory", history.historytitle);
    history.historypan = &screen;
    history.historylist = &ScrollingColumn(s, screen, Inset(20, 20, 76, 16), "historylist", 8);
    history.historyrow = &BuildHistoryRow(s);
    history.historyempty = &Fitting(s.Label("historyempty", screen, Place::At({0, 0}, {900, 80}), "", 24,
                                            TextAnchor::MiddleCenter, look::dim));
}

// The case's name, then how often it was opened, the coins paid, the coins the drops are worth and the
// average return per opening its preview shows.
GameObject& BuildCaseRow(MenuScene& s, GameObject& row, Color background, std::int32_t size) {
    s.b.Image(row, background);
    const std::array<std::pair<const char*, float>, 5> columns{
        {{"case", 190}, {"opened", 90}, {"spent", 100}, {"returned", 100}, {"average", 120}}};
    float x = 0;
    for (const auto& [name, width] : columns) {
        const TextAnchor anchor = x == 0 ? TextAnchor::MiddleLeft : TextAnchor::MiddleRight;
        Fitting(s.Label(name, row, Place::Anchored({0, 0.5f}, {x + 6, 0}, {width - 12, row.rect.sizeDelta.y}),
                        "", size, anchor, x == 0 ? look::text : look::accent),
                10);
        x += width;
    }
    return row;
}

void BuildLuckScreen(MenuScene& s, GameObject& profile, OpeningHistory& history) {
    GameObject& screen = CoverScreen(s, profile, "luckpan", history, "CloseLuck", history.lucktitle);
    history.luckpan = &screen;

    GameObject& filled = s.b.Object("luckfilled", &screen, Place::Fill());
    history.luckfilled = &filled;
    const std::array<OpeningHistory::Label OpeningHistory::*, 5> lines{
        &OpeningHistory::luckopened, &OpeningHistory::luckspent, &OpeningHistory::luckreturned,
        &OpeningHistory::luckexpected, &OpeningHistory::luckbeaten};
    const std::array<const char*, 5> names{"luckopened", "luckspent", "luckreturned", "luckexpected",
                                           "luckbeaten"};
    for (std::size_t i = 0; i < lines.size(); ++i)
        history.*lines[i] = &Fitting(
            s.Label(names[i], filled,
                    Place::Anchored({0, 1}, {30, -90 - 52.0f * static_cast<float>(i)}, {480, 46}), "", 22));
    history.luckbest =
        &Fitting(s.Label("luckbest", filled, Place::Anchored({0, 1}, {30, -360}, {480, 46}), "", 22));
    GameObject& best = s.b.Object("bestbackground", &filled, Place::Anchored({0, 1}, {30, -414}, {200, 150}));
    history.bestbackground = &s.b.Image(best, {1, 1, 1, 1});
    history.bestpicture = &s.b.Image(s.b.Object("bestpicture", &best, Place::Fill()));
    history.bestpicture->preserveAspect = true;

    GameObject& table = s.Panel("casetableframe", filled, Place::Anchored({1, 1}, {-20, -80}, {620, 540}));
    GameObject& column = ScrollingColumn(s, table, Inset(10, 10, 0, 0), "casetable", 4);
    GameObject& head = s.b.Object("head", &column, Place::At({0, 0}, {caseRowSize.x, 56}));
    BuildCaseRow(s, head, look::panel, 16);
    history.casetable = &column;
    GameObject& row = s.b.Template("caserow", Place::At({0, 0}, caseRowSize));
    history.caserow = &BuildCaseRow(s, row, look::card, 18);

    // Before the first opening: what to do, and the way there.
    GameObject& empty = s.b.Object("luckempty", &screen, Place::Fill());
    history.luckempty = &empty;
    history.luckhint = &Fitting(
        s.Label("luckhint", empty, Place::At({0, 60}, {820, 140}), "", 26, TextAnchor::MiddleCenter));
    platform::Text* caption = nullptr;
    s.Button("luckgo", empty, Place::At({0, -70}, {320, 64}),
             {{&s.audio, "Sound"}, {&history, "CloseLuck"}, {&s.menu, "caseandshop"}}, &caption,
             look::accent);
    history.luckgo = caption;
}

// Beneath the rank on the player card: History and Honest luck side by side.
void BuildProfileButtons(MenuScene& s, GameObject& card, OpeningHistory& history) {
    GameObject& row = s.b.Object("HistoryButtons", &card, Place::Anchored({0.5f, 1}, {0, -440}, {420, 52}));
    platform::Text* caption = nullptr;
    s.Button("historybut", row, Place::Anchored({0, 0.5f}, {0, 0}, {205, 52}),
             {{&s.audio, "Sound"}, {&history, "ShowHistory"}}, &caption);
    history.historybut = &Fitting(*caption);
    s.Button("luckbut", row, Place::Anchored({1, 0.5f}, {0, 0}, {205, 52}),
             {{&s.audio, "Sound"}, {&history, "ShowLuck"}}, &caption);
    history.luckbut = &Fitting(*caption);
}

} // namespace

void BuildHistory(Builder& b, const Content& content) {
    MenuScene s = MainScreen(b);
    // On the main interface object, which is always active, so that the history takes its slot at once.
    OpeningHistory& history = *s.menu.gameObject().AddComponent<OpeningHistory>();
    const KnivesBySprite bySprite = BySprite(content.knifelist);
    for (std::size_t k = 0; k < content.cases.size(); ++k) {
        const CaseContent& one = content.cases[k];
        history.caseNames.push_back(one.name);
        history.averageReturn.push_back(static_cast<std::int32_t>(
            std::llround(AverageReturn(static_cast<int>(k), one.WScript, bySprite))));
    }
    GameObject& profile = Made(b, "MainMenu/Screen/profilepanel");
    BuildProfileButtons(s, Made(b, "MainMenu/Screen/profilepanel/PlayerCard"), history);
    BuildHistoryScreen(s, profile, history);
    BuildLuckScreen(s, profile, history);
    b.registry().Add(OpeningHistory::StaticClass());
}

} // namespace content
