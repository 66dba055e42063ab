// The colour roulette's panel. The wheel is a generated ring of thirteen wedges, one per colour band, with a
// trigger tile on each, turning under a pointer that stands at the top; the bet controls sit left of the
// wheel, the spin button, the results, the history and the cashback offer right of it.
#include "content/scene_roulette.h"

#include <cmath>

#include "content/scene_core.h"
#include "games/WheelScript.h"
#include "games/rouletscriptpointer.h"
#include "games/roulettebands.h"

namespace content {

using games::RouletteColour;
using platform::TextAnchor;

namespace {

constexpr Color orange{0.95f, 0.55f, 0.15f, 1};
constexpr Color black{0.10f, 0.10f, 0.12f, 1};
constexpr Color green{0.13f, 0.70f, 0.30f, 1};
constexpr Color white{1, 1, 1, 1};
constexpr float ringRadius = 190; // the tiles' centre line, where the pointer reads them
constexpr float ringDepth = 64;
constexpr float columnWidth = 310;
constexpr float degree = 3.14159265358979f / 180;

Color ColourOf(RouletteColour colour) {
    return colour == RouletteColour::Orange ? orange : colour == RouletteColour::Black ? black : green;
}

// A light edge keeps the black pieces apart from the dark panel.
void ColouredTile(Builder& b, GameObject& tile, RouletteColour colour) {
    b.Image(tile, ColourOf(colour));
    auto* edge = tile.AddComponent<platform::Outline>();
    edge->effectColor = {0.78f, 0.8f, 0.84f, 1};
    edge->effectDistance = {2, -2};
}

struct RouletteParts {
    MenuScene& s;
    WheelScript& wheel;
    GameObject& panel;
};

// ---- The wheel ----

// A positive rotation turns the wheel anticlockwise, so at rest the band of angle a lies a degrees
// clockwise of the pointer. Whole angles first..last hold the rotations from first - 0.5 to last + 0.5;
// each tile is as wide as that arc's chord on the centre line, so neighbours meet where the pointer is.
void BuildSegments(Builder& b, GameObject& wheel) {
    for (std::size_t k = 0; k < games::colourBands.size(); ++k) {
        const games::ColourBand& band = games::colourBands[k];
        const float middle = static_cast<float>(band.first + band.last) / 2;
        const float arc = static_cast<float>(band.last - band.first + 1);
        const float at = (90 - middle) * degree;
        const float chord = 2 * ringRadius * std::sin(arc / 2 * degree);
        GameObject& tile =
            b.Object("segment" + std::to_string(k), &wheel,
                     Place::At({ringRadius * std::cos(at), ringRadius * std::sin(at)}, {chord, ringDepth}));
        tile.localRotation = -middle;
        tile.tag = k % 2 == 0 ? "Right" : "Left";
        // The wheel's picture draws the ring; the tile keeps its band's colour for what reads it.
        b.Image(tile, ColourOf(band.colour)).enabled = false;
        tile.AddComponent<platform::BoxCollider2D>();
    }
}

void BuildWheel(RouletteParts& p) {
    MenuScene& s = p.s;
    WheelScript& w = p.wheel;
    GameObject& place = Made(s.b, "MainMenu/Screen/tradepan/roulette");
    GameObject& wheel = s.b.Object("wheel", &place, Place::At({0, 0}, {440, 440}));
    s.b.Image(wheel, white, "UI/colourwheel");
    BuildSegments(s.b, wheel);
    w.roulette = &wheel;

    // The inner part turns the other way; its square and diamond show it.
    GameObject& hub = s.Panel("vnutobod", place, Place::At({0, 0}, {190, 190}), look::card);
    s.Panel("hubdiamond", hub, Place::At({0, 0}, {110, 110}), look::panel).localRotation = 45;
    s.Panel("hubcentre", hub, Place::At({0, 0}, {36, 36}), look::accent);
    w.vnutobod = &hub;

    // The trigger sits on the tiles' centre line; the arrow it colours stands over the rim, on top.
    GameObject& pointer = s.b.Object("Pointer", &place, Place::At({0, ringRadius}, {18, ringDepth + 24}));
    w.orange = orange;
    w.black = black;
    w.green = green;
    GameObject& arrow = s.b.Object("arrow", &pointer, Place::At({0, 220 - ringRadius + 4}, {44, 64}));
    w.Pointerimg = &s.b.Image(arrow, orange, "UI/pointer");
    auto* outline = arrow.AddComponent<platform::Outline>();
    outline->effectColor = black;
    outline->effectDistance = {2, -2};
    w.pointerout = outline;
    // Nearly a point on the centre line, where the tiles meet: it touches two tiles only within a quarter
    // of a degree of an edge.
    pointer.AddComponent<platform::BoxCollider2D>()->size = {1, 2};
    pointer.AddComponent<rouletscriptpointer>();
}

// ---- Bet controls ----

GameObject& SmallButton(RouletteParts& p, GameObject& parent, const std::string& name, const Place& place,
                        const std::string& caption, const char* op) {
    platform::Text* label = nullptr;
    GameObject& button = p.s.Button(name, parent, place, {{&p.wheel, op}}, &label);
    label->text = caption;
    if (const std::string key = std::string(op) == "Minbet"  ? "minBet"
                                : std::string(op) == "allin" ? "allIn"
                                                             : "";
        !key.empty())
        MakeLive(*label, key);
    return button;
}

void BuildColourBet(RouletteParts& p, GameObject& column, RouletteColour colour, float y) {
    struct Look {
        const char* name;
        const char* op;
        WheelScript::Label WheelScript::*text;
        Color ink;
    };
    static const Look looks[] = {{"orangebtn", "Orangebtn", &WheelScript::orangebtntxt, look::background},
                                 {"blackbtn", "Blackbtn", &WheelScript::blackbtntxt, look::text},
                                 {"greenbtn", "Greenbtn", &WheelScript::greenbtntxt, look::background}};
    const Look& l = looks[static_cast<std::size_t>(colour)];
    MenuScene& s = p.s;
    GameObject& button =
        s.Panel(l.name, column, Place::Anchored({0, 1}, {0, y}, {columnWidth, 76}), ColourOf(colour));
    platform::Button& press = s.b.Button(button);
    s.b.Wire(press.onClick, s.audio, "betrouletka");
    s.b.Wire(press.onClick, p.wheel, l.op);
    const std::string multiplier = "x" + std::to_string(games::Multiplier(colour));
    s.Label(std::string(l.name) + "Text", button, Inset(16, 160, 0, 0), multiplier, 28,
            TextAnchor::MiddleLeft, l.ink)
        .bold = true;
    p.wheel.*l.text = &s.Label(std::string(l.name) + "txt", button, Inset(120, 16, 0, 0), "0", 28,
                               TextAnchor::MiddleRight, l.ink);
}

void BuildBetColumn(RouletteParts& p) {
    MenuScene& s = p.s;
    WheelScript& w = p.wheel;
    GameObject& column =
        s.b.Object("BetColumn", &p.panel, Place::Anchored({0, 0.5f}, {20, -40}, {columnWidth, 540}));
    w.balancetxt = &s.Label("balancetxt", column, Place::Anchored({0, 1}, {0, 0}, {columnWidth, 44}), "", 26,
                            TextAnchor::MiddleLeft, look::accent);

    SmallButton(p, column, "Minus", Place::Anchored({0, 1}, {0, -60}, {56, 56}), "-", "Minus");
    platform::InputField& input =
        s.Input("betinput", column, Place::Anchored({0, 1}, {62, -60}, {186, 56}), "0");
    input.numeric = true;
    s.b.Wire(input.onEndEdit, w, "InputCorrect");
    w.betinput = &input;
    SmallButton(p, column, "Plus", Place::Anchored({0, 1}, {254, -60}, {56, 56}), "+", "Plus");

    const struct {
        const char* op;
        const char* caption;
    } editors[] = {{"Minbet", "MIN"}, {"polbet", "1/2"}, {"x2bet", "x2"}, {"allin", "ALL IN"}};
    float x = 0;
    for (const auto& editor : editors) {
        SmallButton(p, column, editor.op, Place::Anchored({0, 1}, {x, -130}, {72, 50}), editor.caption,
                    editor.op);
        x += 79;
    }

    BuildColourBet(p, column, RouletteColour::Orange, -210);
    BuildColourBet(p, column, RouletteColour::Black, -300);
    BuildColourBet(p, column, RouletteColour::Green, -390);
    LiveLabel(p.s, "housecut", column, Place::Anchored({0, 1}, {0, -478}, {columnWidth, 56}), "houseCut", 16,
              TextAnchor::MiddleLeft, look::dim);
}

// ---- Spin, results, history and cashback ----

void BuildHistoryTemplates(RouletteParts& p) {
    const struct {
        const char* name;
        WheelScript::Object WheelScript::*field;
        RouletteColour colour;
    } entries[] = {{"orangehistory", &WheelScript::orangehistory, RouletteColour::Orange},
                   {"blackhistory", &WheelScript::blackhistory, RouletteColour::Black},
                   {"greenhistory", &WheelScript::greenhistory, RouletteColour::Green}};
    for (const auto& entry : entries) {
        GameObject& picture = p.s.b.Template(entry.name, Place::At({0, 0}, {44, 44}));
        ColouredTile(p.s.b, picture, entry.colour);
        p.wheel.*entry.field = &picture;
    }
}

void BuildResultColumn(RouletteParts& p) {
    MenuScene& s = p.s;
    WheelScript& w = p.wheel;
    GameObject& column =
        s.b.Object("ResultColumn", &p.panel, Place::Anchored({1, 0.5f}, {-20, -40}, {columnWidth, 540}));

    platform::Text* caption = nullptr;
    GameObject& spin = s.Button("spinbut", column, Place::Anchored({1, 1}, {0, 0}, {columnWidth, 80}),
                                {{&s.audio, "Sound"}, {&w, "Spin"}}, &caption, look::accent);
    MakeLive(*caption, "spin");
    caption->fontSize = 30;
    caption->color = look::background;
    auto* ready = spin.AddComponent<platform::Outline>();
    ready->effectColor = white;
    ready->effectDistance = {4, -4};
    ready->enabled = false;
    w.spinbut = &spin;
    w.spinblock =
        &s.Panel("spinblock", column, Place::Anchored({1, 1}, {0, 0}, {columnWidth, 80}), look::shade);

    w.winlose = &s.Label("winlose", column, Place::Anchored({1, 1}, {0, -100}, {columnWidth, 56}), "", 40,
                         TextAnchor::MiddleCenter, games::drawColour);
    w.winlose->bold = true;
    w.resulttext = &s.Label("resulttext", column, Place::Anchored({1, 1}, {0, -160}, {columnWidth, 44}), "",
                            30, TextAnchor::MiddleCenter, games::drawColour);

    LiveLabel(s, "historytitle", column, Place::Anchored({1, 1}, {0, -230}, {columnWidth, 30}), "history", 20,
              TextAnchor::MiddleLeft, look::dim);
    GameObject& history =
        s.b.Object("rollhistory", &column, Place::Anchored({1, 1}, {0, -270}, {columnWidth, 50}));
    auto* row = history.AddComponent<platform::LayoutGroup>();
    row->kind = platform::LayoutKind::Horizontal;
    row->spacing = {8, 0};
    row->paddingLeft = 4;
    w.rollhistory = &history;
    BuildHistoryTemplates(p);

    GameObject& reward = s.Button("rewardbut", column, Place::Anchored({1, 1}, {0, -350}, {columnWidth, 100}),
                                  {{&s.audio, "Sound"}, {&w, "rewardvidbut"}}, &caption, look::accent);
    caption->color = look::background;
    w.rewardtext = caption;
    w.rewardbut = &reward;
}

} // namespace

void BuildRoulette(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& panel = *s.menu.tradepan;
    WheelScript& wheel = *panel.AddComponent<WheelScript>();
    RouletteParts parts{s, wheel, panel};
    BuildWheel(parts);
    BuildBetColumn(parts);
    BuildResultColumn(parts);
    wheel.leftblock = &Made(b, "MainMenu/leftblock");
    // Over everything on the panel, invisible: while the wheel turns nothing on it takes a click.
    GameObject& block = b.Object("contentblock", &panel, Place::Fill());
    b.Image(block, {0, 0, 0, 0});
    block.SetActive(false);
    wheel.contentblock = &block;
    b.registry().Add(WheelScript::StaticClass());
    b.registry().Add(rouletscriptpointer::StaticClass());
}

} // namespace content
