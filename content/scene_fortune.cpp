// The fortune wheel's panel. The wheel is a ring of eight sectors, one per prize band, turning under a
// pointer at the top; the knife bands show their knife, the results stand left of the wheel.
#include "content/scene_fortune.h"

#include <cmath>

#include "content/scene_core.h"
#include "games/FortuneWheel.h"
#include "games/PointerFortuneSound.h"

namespace content {

using platform::TextAnchor;

namespace {

constexpr Color purple{0.55f, 0.30f, 0.90f, 1};
constexpr Color pink{0.95f, 0.40f, 0.75f, 1};
constexpr Color red{0.90f, 0.18f, 0.15f, 1};
constexpr Color yellow{0.98f, 0.80f, 0.20f, 1};
constexpr Color superred{0.70f, 0.00f, 0.12f, 1};
constexpr float ringRadius = 150; // the sectors' centre line, where the pointer reads them
constexpr float ringDepth = 90;
constexpr float degree = 3.14159265358979f / 180;

struct Sector {
    const char* name;
    int first, last;
    Color colour;
    FortuneWheel::Picture FortuneWheel::*knife; // null on a coin sector
};

const std::array<Sector, 8> sectors{{
    {"yellow1", 0, 45, yellow, nullptr},
    {"superred", 46, 90, superred, &FortuneWheel::superredim},
    {"purple1", 91, 135, purple, &FortuneWheel::purple1im},
    {"pink1", 136, 180, pink, &FortuneWheel::pink1im},
    {"yellow2", 181, 225, yellow, nullptr},
    {"red", 226, 270, red, &FortuneWheel::redim},
    {"purple2", 271, 315, purple, &FortuneWheel::purple2im},
    {"pink2", 316, 359, pink, &FortuneWheel::pink2im},
}};

std::vector<platform::Sprite*> Pictures(Builder& b, const std::vector<std::string>& names) {
    std::vector<platform::Sprite*> pictures;
    for (const std::string& name : names)
        pictures.push_back(b.Sprite("Sprites/" + name));
    return pictures;
}

// A positive rotation turns the wheel anticlockwise, so at rest the band of angle a lies a degrees
// clockwise of the pointer; whole angles first..last hold the rotations first - 0.5 to last + 0.5.
void BuildSectors(Builder& b, GameObject& wheel, FortuneWheel& w) {
    for (const Sector& sector : sectors) {
        const float middle = static_cast<float>(sector.first + sector.last) / 2;
        const float arc = static_cast<float>(sector.last - sector.first + 1);
        const float at = (90 - middle) * degree;
        const float chord = 2 * ringRadius * std::sin(arc / 2 * degree);
        GameObject& tile =
            b.Object(sector.name, &wheel,
                     Place::At({ringRadius * std::cos(at), ringRadius * std::sin(at)}, {chord, ringDepth}));
        tile.localRotation = -middle;
        b.Image(tile, sector.colour);
        tile.AddComponent<platform::BoxCollider2D>();
        if (!sector.knife) continue;
        GameObject& knife = b.Object(std::string(sector.name) + "im", &tile, Place::At({0, 0}, {80, 60}));
        w.*sector.knife = &b.Image(knife, {1, 1, 1, 1});
    }
}

void BuildWheel(MenuScene& s, GameObject& place, FortuneWheel& w) {
    GameObject& wheel = s.b.Object("roulette", &place, Place::At({0, 0}, {400, 400}));
    BuildSectors(s.b, wheel, w);
    w.roulette = &wheel;
    GameObject& hub = s.Panel("vnutobod", place, Place::At({0, 0}, {110, 110}), look::card);
    s.Panel("hubdiamond", hub, Place::At({0, 0}, {64, 64}), look::panel).localRotation = 45;
    w.vnutobod = &hub;

    GameObject& pointer = s.b.Object("Pointer", &place, Place::At({0, ringRadius}, {16, ringDepth + 20}));
    w.purple = purple;
    w.pink = pink;
    w.red = red;
    w.yellow = yellow;
    w.superred = superred;
    w.Pointerimg = &s.b.Image(pointer, yellow);
    // Nearly a point on the centre line: it touches two sectors only right at an edge.
    pointer.AddComponent<platform::BoxCollider2D>()->size = {1, 2};
    pointer.AddComponent<PointerFortuneSound>();
}

} // namespace

void BuildFortune(Builder& b, const Content& content) {
    MenuScene s = MainScreen(b);
    MainMenu& m = s.menu;
    GameObject& panel = *m.fortune;
    FortuneWheel& w = *panel.AddComponent<FortuneWheel>();
    w.purplesp = Pictures(b, content.wheel.purplesp);
    w.pinksp = Pictures(b, content.wheel.pinksp);
    w.redsp = Pictures(b, content.wheel.redsp);
    w.superredsp = Pictures(b, content.wheel.superredsp);
    BuildWheel(s, Made(b, "MainMenu/" + panel.name + "/wheel"), w);

    w.winlose = &s.Label("winlose", panel, Place::Anchored({0, 0.5f}, {24, 40}, {210, 50}), "", 30,
                         TextAnchor::MiddleCenter, look::accent);
    w.whatwin = &s.Label("whatwin", panel, Place::Anchored({0, 0.5f}, {24, -20}, {210, 40}), "", 22,
                         TextAnchor::MiddleCenter);
    // The spin button lives inside the offer button, so the offer's hiding hides it too.
    platform::Text* caption = nullptr;
    w.spinbut = &s.Button("spinbut", *m.fortunebut, Place::Fill(), {{&s.audio, "Sound"}, {&w, "Spin"}},
                          &caption, look::accent);
    caption->text = "SPIN";
    ButtonOf(s.Button("FortuneOff", panel, Place::Anchored({1, 1}, {-12, -12}, {48, 48}),
                      {{&s.audio, "Sound"}, {&m, "FortuneOff"}}, &caption))
        .cancel = true;
    caption->text = "X";
    // Over everything on the panel, invisible: while the wheel turns nothing on it takes a click.
    GameObject& block = b.Object("spinblock", &panel, Place::Fill());
    b.Image(block, {0, 0, 0, 0});
    block.SetActive(false);
    w.spinblock = &block;

    // In the gap between the profile's stats and its action buttons.
    s.Button("fortuneopen", *m.profilepanel, Place::Anchored({1, 1}, {-30, -312}, {620, 46}),
             {{&s.audio, "Sound"}, {&m, "Fortune"}}, &caption, look::accent);
    caption->text = "WHEEL OF FORTUNE";
    b.engine().registry.Add(FortuneWheel::StaticClass());
    b.engine().registry.Add(PointerFortuneSound::StaticClass());
}

} // namespace content
