// Loading the content the core loop's screens are built from.
#include "content/scene_core.h"

#include "content/contentcheck.h"
#include "localisation/GradeCaption.h"
#include "localisation/LiveCaption.h"
#include "state/grades.h"

namespace content {

// Only the first fault reaches the error message, even when the check found several.
Content LoadCoreContent(Builder& b) {
    Loaded loaded = LoadAndCheck(b.resources().AssetsDir());
    if (!loaded.errors.empty()) throw BuildError("content: " + loaded.errors.front());
    // The content is a member of the local result, so a plain return would copy it; the move hands
    // it over instead.
    return std::move(loaded.content);
}

// Needs the main screen to be built already. All three controllers are looked up on the root
// object itself, and one missing stops the build here, so the references passed on are never taken
// from a null pointer.
MenuScene MainScreen(Builder& b) {
    GameObject& root = Made(b, "MainMenu");
    auto* menu = root.GetComponent<MainMenu>();
    auto* audio = root.GetComponent<ButtonsAudio>();
    auto* words = root.GetComponent<LokalizationManager>();
    if (!menu || !audio || !words) throw BuildError("the main screen lacks its controllers");
    return MenuScene{b, *menu, *audio, *words};
}

// Callers use the returned reference without a null check, since a wrong path ends in the
// exception, which quotes the path in full.
GameObject& Made(Builder& b, const std::string& path) {
    GameObject* object = b.scene().Find(path);
    if (!object) throw BuildError("the main screen has no " + path);
    return *object;
}

platform::Button& ButtonOf(GameObject& object) {
    auto* button = object.GetComponent<platform::Button>();
    if (!button) throw BuildError(object.name + " is not a button");
    return *button;
}

} // namespace content

namespace content {

// The names come in drawing order: lower smoke, knife, upper smoke. Later siblings are drawn over
// earlier ones, so creating the three in another order would put the knife over or under both
// smokes.
Showcase BuildShowcase(MenuScene& s, GameObject& parent, const Place& place,
                       const std::array<const char*, 3>& names) {
    GameObject& show = s.b.Object("Show", &parent, place);
    Showcase showcase;
    showcase.down = &s.b.Image(s.b.Object(names[0], &show, Place::Fill()));
    showcase.knife = &s.b.Image(s.b.Object(names[1], &show, Inset(24, 24, 16, 16)));
    showcase.knife->preserveAspect = true;
    showcase.up = &s.b.Image(s.b.Object(names[2], &show, Place::Fill()));
    // The smoke fills the whole area, the upper one over the knife, so neither may catch taps
    // meant for what lies beneath.
    for (platform::Image* smoke : {showcase.down, showcase.up})
        smoke->raycastTarget = false;
    return showcase;
}

// The texts start empty, and the card's own code fills them through the returned pointers. Places
// are anchored to the card's edges, so the face also fits cards of another size.
CardFace BuildCardFace(MenuScene& s, GameObject& card) {
    using platform::TextAnchor;
    CardFace face;
    face.grade = &s.b.Image(s.b.Object("itemImage", &card, Inset(6, 6, 6, 68)));
    face.knife = &s.b.Image(s.b.Object("itemImagesec", &card, Inset(14, 14, 18, 74)));
    face.knife->preserveAspect = true;
    face.name = &s.Label("weapNametxt", card, Place{{0, 0}, {1, 0}, {0, 46}, {-12, 38}}, "", 15,
                         TextAnchor::MiddleCenter);
    face.name->bestFit = true;
    // The price is anchored to the right half of the card and its caption to the left half, each 9
    // narrower than its half: on a card 170 wide that is 85 - 9 = 76.
    face.price = &s.Label("itemPrice", card, Place{{0.5f, 0}, {1, 0}, {3, 14}, {-9, 22}}, "", 16,
                          TextAnchor::MiddleLeft, look::accent);
    face.stat = &s.Label("itemStat", card, Place::Anchored({0, 1}, {10, -8}, {90, 20}), "", 14,
                         TextAnchor::MiddleLeft, look::accent);
    face.stat->bestFit = true;
    GradeCaptionOn(s, card, Place::Anchored({1, 1}, {-9, -9}, {72, 18}), 13);
    // The card's number is what the knife costs; its sell panel names the lower sale price.
    LiveLabel(s, "pricecaption", card, Place{{0, 0}, {0.5f, 0}, {-3, 14}, {-9, 22}}, "priceCaption", 14,
              TextAnchor::MiddleRight, look::dim);
    return face;
}

platform::Text& GradeCaptionOn(MenuScene& s, GameObject& card, const Place& place, std::int32_t size,
                               bool overPicture) {
    // The text stays empty here and is left to the GradeCaption component. Best fit may shrink it
    // down to size 8, and the dark outline keeps it legible on bright pictures.
    platform::Text& caption =
        s.Label("gradecaption", card, place, "", size, platform::TextAnchor::MiddleRight);
    caption.bold = true;
    caption.bestFit = true;
    caption.minSize = 8;
    auto* edge = caption.gameObject().AddComponent<platform::Outline>();
    edge->effectColor = {0, 0, 0, 0.85f};
    edge->effectDistance = {1, -1};
    caption.gameObject().AddComponent<GradeCaption>()->inGradeColour = !overPicture;
    return caption;
}

// The label starts without text and only the key is stored. Best fit is on because the same key
// gives texts of different length from language to language.
platform::Text& LiveLabel(MenuScene& s, const std::string& name, GameObject& parent, const Place& place,
                          const std::string& key, std::int32_t size, platform::TextAnchor alignment,
                          Color colour) {
    platform::Text& label = s.Label(name, parent, place, "", size, alignment, colour);
    label.bestFit = true;
    label.gameObject().AddComponent<LiveCaption>()->key = key;
    return label;
}

// Call it once per label: each call adds another LiveCaption without looking for an existing one.
void MakeLive(platform::Text& label, const std::string& key) {
    label.text.clear();
    label.bestFit = true;
    label.gameObject().AddComponent<LiveCaption>()->key = key;
}

// The old label is emptied, not removed, and a button without one is accepted. The mark takes no
// taps itself, leaving them to the button.
void CloseMark(MenuScene& s, GameObject& button) {
    if (auto* label = button.GetComponentInChildren<platform::Text>()) label->text.clear();
    s.b.Image(s.b.Object("closemark", &button, Place::At({0, 0}, {28, 28})), {1, 1, 1, 1}, "UI/close")
        .raycastTarget = false;
}

// Entries are appended without clearing, so the menu must come in empty: anything already there
// would shift each grade's index.
void FillGradeMenu(platform::Dropdown& menu) {
    for (const state::Grade& grade : state::Grades())
        menu.options.emplace_back(grade.label);
    // Added last, so its index equals the number of grades: 6 after grades 0 to 5.
    menu.options.emplace_back("Show All");
    // No entry chosen yet, so the first choice of any entry applies its view.
    menu.value = -1;
}

} // namespace content
