// The fortune wheel's panel. The wheel is a picture of eight sectors, one per prize band, turning under a
// pointer at the top; the knife sectors show their knife, the coin sectors their coins, the results
// stand left of the wheel.
#include "content/scene_fortune.h"

#include <cmath>

#include "content/scene_core.h"
#include "games/FortuneWheel.h"
#include "games/PointerFortuneSound.h"
#include "games/fortunesectors.h"

namespace content {

using platform::TextAnchor;

namespace {

constexpr Color purple{0.55f, 0.30f, 0.90f, 1};
constexpr Color pink{0.95f, 0.40f, 0.75f, 1};
constexpr Color red{0.90f, 0.18f, 0.15f, 1};
constexpr Color yellow{0.98f, 0.80f, 0.20f, 1};
constexpr Color superred{0.70f, 0.00f, 0.12f, 1};
constexpr Color white{1, 1, 1, 1};
constexpr float wheelSize = 400;
constexpr float ringRadius = 150; // the sectors' centre line, where the pointer reads them
constexpr float ringDepth = 90;
constexpr float degree = 3.14159265358979f / 180;

// The knife shown on each knife sector, by the sector's name.
FortuneWheel::Picture FortuneWheel::*KnifeOf(const std::string& sector) {
    if (sector == "superred") return &FortuneWheel::superredim;
    if (sector == "purple1") return &FortuneWheel::purple1im;
    if (sector == "pink1") return &FortuneWheel::pink1im;
    if (sector == "red") return &FortuneWheel::redim;
    if (sector == "purple2") return &FortuneWheel::purple2im;
    if (sector == "pink2") return &FortuneWheel::pink2im;
    return nullptr;
}

std::vector<platform::Sprite*> Pictures(Builder& b, const std::vector<std::string>& names) {
    std::vector<platform::Sprite*> pictures;
    for (const std::string& name : names)
        pictures.push_back(b.Sprite("Sprites/" + name));
    return pictures;
}

// A positive rotation turns the wheel anticlockwise, so at rest the band of angle a lies a degrees
// clockwise of the pointer; whole angles first..last hold the rotations first - 0.5 to last + 0.5. The
// wheel's picture draws the sectors; each sector object carries its trigger area and what it shows.
void BuildSectors(MenuScene& s, GameObject& wheel, FortuneWheel& w) {
    Builder& b = s.b;
    for (const games::FortuneSector& sector : games::fortuneSectors) {
        const float middle = static_cast<float>(sector.first + sector.last) / 2;
        const float arc = static_cast<float>(sector.last - sector.first + 1);
        const float at = (90 - middle) * degree;
        const float chord = 2 * ringRadius * std::sin(arc / 2 * degree);
        GameObject& tile =
            b.Object(sector.name, &wheel,
                     Place::At({ringRadius * std::cos(at), ringRadius * std::sin(at)}, {chord, ringDepth}));
        tile.localRotation = -middle;
        tile.AddComponent<platform::BoxCollider2D>();
        if (auto knife = KnifeOf(sector.name)) {
            GameObject& picture =
                b.Object(std::string(sector.name) + "im", &tile, Place::At({0, 0}, {96, 72}));
            w.*knife = &b.Image(picture, white);
            (w.*knife)->preserveAspect = true;
            continue;
        }
        b.Image(b.Object("coin", &tile, Place::At({0, 16}, {44, 44})), white, "UI/coin");
        s.Label("amount", tile, Place::At({0, -26}, {110, 30}), "1 000", 24, TextAnchor::MiddleCenter,
                look::background)
            .bold = true;
    }
    // The won sector's glow, over every sector, shown from the stop until the next spin.
    for (const games::FortuneSector& sector : games::fortuneSectors) {
        GameObject& glow =
            b.Object(std::string(sector.name) + "glow", &wheel, Place::At({0, 0}, {wheelSize, wheelSize}));
        glow.localRotation = -static_cast<float>(sector.first + sector.last) / 2;
        b.Image(glow, white, "UI/sectorglow").raycastTarget = false;
        glow.SetActive(false);
    }
}

void BuildWheel(MenuScene& s, GameObject& place, FortuneWheel& w) {
    GameObject& wheel = s.b.Object("roulette", &place, Place::At({0, 0}, {wheelSize, wheelSize}));
    s.b.Image(wheel, white, "UI/fortunewheel");
    BuildSectors(s, wheel, w);
    w.roulette = &wheel;
    GameObject& hub = s.Panel("vnutobod", place, Place::At({0, 0}, {64, 64}), look::card);
    s.Panel("hubdiamond", hub, Place::At({0, 0}, {36, 36}), look::accent).localRotation = 45;
    w.vnutobod = &hub;

    // The trigger sits on the sectors' centre line; the arrow it colours stands over the rim, on top.
    GameObject& pointer = s.b.Object("Pointer", &place, Place::At({0, ringRadius}, {16, ringDepth + 20}));
    w.purple = purple;
    w.pink = pink;
    w.red = red;
    w.yellow = yellow;
    w.superred = superred;
    GameObject& arrow =
        s.b.Object("arrow", &pointer, Place::At({0, wheelSize / 2 - ringRadius + 8}, {44, 64}));
    w.Pointerimg = &s.b.Image(arrow, yellow, "UI/pointer");
    // Nearly a point on the centre line: it touches two sectors only right at an edge.
    pointer.AddComponent<platform::BoxCollider2D>()->size = {1, 2};
    pointer.AddComponent<PointerFortuneSound>();
}

// Left of the wheel: the headline, then what was won, by picture, name and grade, then the coin line.
void BuildResults(MenuScene& s, GameObject& panel, FortuneWheel& w) {
    w.winlose = &s.Label("winlose", panel, Place::Anchored({0, 0.5f}, {20, 150}, {210, 50}), "", 30,
                         TextAnchor::MiddleCenter, look::accent);
    GameObject& prize = s.b.Object("prizeim", &panel, Place::Anchored({0, 0.5f}, {25, 40}, {200, 150}));
    w.prizeim = &s.b.Image(prize, white);
    w.prizeim->preserveAspect = true;
    prize.SetActive(false);
    w.prizetxt = &s.Label("prizetxt", panel, Place::Anchored({0, 0.5f}, {20, -90}, {210, 100}), "", 20,
                          TextAnchor::MiddleCenter);
    w.whatwin = &s.Label("whatwin", panel, Place::Anchored({0, 0.5f}, {20, -170}, {210, 40}), "", 22,
                         TextAnchor::MiddleCenter);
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
    BuildResults(s, panel, w);
    // The spin button lives inside the offer button, so the offer's hiding hides it too.
    platform::Text* caption = nullptr;
    w.spinbut = &s.Button("spinbut", *m.fortunebut, Place::Fill(), {{&s.audio, "Sound"}, {&w, "Spin"}},
                          &caption, look::accent);
    MakeLive(*caption, "spin");
    GameObject& close = s.Button("FortuneOff", panel, Place::Anchored({1, 1}, {-12, -12}, {48, 48}),
                                 {{&s.audio, "Sound"}, {&m, "FortuneOff"}});
    ButtonOf(close).cancel = true;
    CloseMark(s, close);
    // Over everything on the panel, invisible: while the wheel turns nothing on it takes a click.
    GameObject& block = b.Object("spinblock", &panel, Place::Fill());
    b.Image(block, {0, 0, 0, 0});
    block.SetActive(false);
    w.spinblock = &block;

    // In the gap between the profile's stats and its action buttons.
    s.Button("fortuneopen", *m.profilepanel, Place::Anchored({1, 1}, {-30, -312}, {620, 46}),
             {{&s.audio, "Sound"}, {&m, "Fortune"}}, &caption, look::accent);
    MakeLive(*caption, "wheelOfFortune");
    b.registry().Add(FortuneWheel::StaticClass());
    b.registry().Add(PointerFortuneSound::StaticClass());
}

} // namespace content
