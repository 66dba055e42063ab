// The core loop's screens: the knife shop's cards and pager, the case list with each case's view, the
// rolling strip with its drop panel, and the inventory's search, grade menu and pager. Each fills the
// panels the main screen made.
#pragma once

#include <array>

#include "content/builder.h"
#include "content/catalogue.h"
#include "content/scene_menu.h"

namespace content {

// The catalogue and the cases, checked as the game relies on them; stops the build with the first fault.
Content LoadCoreContent(Builder& b);

void BuildKnifeShop(Builder& b);
void BuildCaseScreens(Builder& b, const Content& content);
void BuildInventoryViews(Builder& b);

// ---- Shared by these builders -------------------------------------------------------------------------

// The main screen's controllers, for wiring into the panels it made.
MenuScene MainScreen(Builder& b);
// An object the main screen made, by its path from the scene root; stops the build when it is missing.
GameObject& Made(Builder& b, const std::string& path);
// The button on an object the main screen made.
platform::Button& ButtonOf(GameObject& object);

// A knife picture between its grade's lower and upper smoke, as the drop panel and the buy panel show it.
struct Showcase {
    platform::Image* down = nullptr;
    platform::Image* knife = nullptr;
    platform::Image* up = nullptr;
};
Showcase BuildShowcase(MenuScene& s, GameObject& parent, const Place& place,
                       const std::array<const char*, 3>& names);

// The face of a knife card in the shop, the inventory and the contract lists: grade background, knife
// picture, a name of up to two lines, the price on a line of its own, the StatTrack mark and the grade's
// caption.
inline constexpr Vec2 knifeCardSize{170, 172};
struct CardFace {
    platform::Image* grade = nullptr;
    platform::Image* knife = nullptr;
    platform::Text* name = nullptr;
    platform::Text* price = nullptr;
    platform::Text* stat = nullptr;
};
CardFace BuildCardFace(MenuScene& s, GameObject& card);
// The face's parts into a shop or inventory card's fields, which bear the same names.
template <class Card> void BuildCardFace(MenuScene& s, GameObject& object, Card& card) {
    const CardFace face = BuildCardFace(s, object);
    card.itemImage = face.grade;
    card.itemImagesec = face.knife;
    card.weapNametxt = face.name;
    card.itemPrice = face.price;
    card.itemStat = face.stat;
}
// The small caption that names the grade of the card it is put in (the nearest object above it tagged
// with a grade word).
// Over a picture it is white; on a panel it takes the grade's colour.
platform::Text& GradeCaptionOn(MenuScene& s, GameObject& card, const Place& place, std::int32_t size,
                               bool overPicture = true);

// A label whose text, chosen by key, follows the player's language (LiveCaption).
platform::Text& LiveLabel(MenuScene& s, const std::string& name, GameObject& parent, const Place& place,
                          const std::string& key, std::int32_t size,
                          platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter,
                          Color colour = look::text);

// Makes an existing label, such as a button's caption, follow the player's language by key.
void MakeLive(platform::Text& label, const std::string& key);

// A close button's mark: its "X" label gives way to the drawn close mark.
void CloseMark(MenuScene& s, GameObject& button);

// A grade menu's entries in the order of the views: the six grades, then all grades.
void FillGradeMenu(platform::Dropdown& menu);

// Previous and next page buttons of a pager (leftb, rightb, GoLeft, GoRight) in a filter row.
template <class Pager> Pager& BuildPager(MenuScene& s, GameObject& bar, const std::string& name) {
    GameObject& object = s.b.Object(name, &bar, Place::Anchored({0, 0.5f}, {440, 0}, {150, 48}));
    Pager& pager = *object.AddComponent<Pager>();
    pager.leftb = &s.Button("leftb", object, Place::Anchored({0, 0.5f}, {0, 0}, {64, 48}),
                            {{&s.audio, "Sound"}, {&pager, "GoLeft"}});
    pager.rightb = &s.Button("rightb", object, Place::Anchored({1, 0.5f}, {0, 0}, {64, 48}),
                             {{&s.audio, "Sound"}, {&pager, "GoRight"}});
    pager.leftb->template GetComponentInChildren<platform::Text>()->text = "<";
    pager.rightb->template GetComponentInChildren<platform::Text>()->text = ">";
    return pager;
}

} // namespace content
