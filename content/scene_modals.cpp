// The main screen's modal panels and notices: daily gift, medals, the rating and version prompts, the
// connection panels and the two timed notices.
#include "content/scene_menu.h"

#include "content/scene_core.h"
#include "menu/LoadingCircle.h"

namespace content {

using platform::TextAnchor;

namespace {

// Makes a hidden panel that its caller then fills. The centre is moved right by half the tab
// column and down by half the top bar, {60, -40} for sizes of 120 and 80, so the panel sits in the
// middle of the area they leave free rather than of the window. Panels that must cover the tabs
// too are made with Place::Fill() instead.
GameObject& Modal(MenuScene& s, GameObject& root, const std::string& name, Vec2 size) {
    GameObject& panel = s.Panel(name, root, Place::At({tabWidth / 2, -topHeight / 2}, size), look::panel);
    panel.SetActive(false);
    return panel;
}

// One name serves two uses: op names the button object and is also the MainMenu operation it
// calls, so "CloseDaily" makes an object CloseDaily inside its panel. The sound is listed first
// and therefore runs before the operation.
void CloseButton(MenuScene& s, GameObject& panel, const char* op) {
    GameObject& close = s.Button(std::string(op), panel, Place::Anchored({1, 1}, {-12, -12}, {48, 48}),
                                 {{&s.audio, "Sound"}, {&s.menu, op}});
    CloseMark(s, close);
    ButtonOf(close).cancel = true;
}

// The labels start empty and go to the localisation manager. BuildDayCell later finds the same
// cells and adds their reward marks and progress bars.
void BuildDaily(MenuScene& s, GameObject& root) {
    GameObject& panel = Modal(s, root, "dailypan", {1000, 520});
    s.menu.dailypan = &panel;
    s.words.daylitask.emplace_back(&s.Label("daylitask", panel,
                                            Place::Anchored({0.5f, 1}, {0, -20}, {600, 50}), "", 30,
                                            TextAnchor::MiddleCenter));
    CloseButton(s, panel, "CloseDaily");
    for (int day = 0; day < 7; ++day) {
        // Cells 128 wide stand 138 apart, leaving gaps of 10; the last starts at 24 + 828 = 852
        // and ends at 980 in a panel of 1000. The daily gift wiring picks the cells by the prefix
        // "day", so the names matter.
        GameObject& cell =
            s.Panel("day" + std::to_string(day + 1), panel,
                    Place::Anchored({0, 0.5f}, {24 + 138.0f * day, -20}, {128, 300}), look::card);
        s.words.dayweek.emplace_back(&s.Label("dayweek", cell,
                                              Place::Anchored({0.5f, 1}, {0, -10}, {124, 40}), "", 18,
                                              TextAnchor::MiddleCenter));
        s.words.cases.emplace_back(&s.Label("cases", cell, Place::Anchored({0.5f, 0}, {0, 60}, {124, 36}), "",
                                            18, TextAnchor::MiddleCenter));
    }
}

void BuildMedals(MenuScene& s, GameObject& root) {
    MainMenu& m = s.menu;
    LokalizationManager& w = s.words;
    GameObject& panel = Modal(s, root, "medalpan", {900, 560});
    m.medalpan = &panel;
    CloseButton(s, panel, "CloseMedal");
    w.medalinfo = &s.Label("medalinfo", panel, Place::Anchored({0.5f, 1}, {0, -70}, {820, 90}), "", 20,
                           TextAnchor::UpperLeft);
    // Pairs each object name with the LokalizationManager field that receives its label, so one
    // loop can fill five differently named fields. BuildMedalProgress looks the labels up by these
    // same names, so a rename has to be made in both places.
    const std::array<std::pair<const char*, LokalizationManager::Label LokalizationManager::*>, 5> medals{{
        {"bronzmed", &LokalizationManager::bronzmed},
        {"silvermed", &LokalizationManager::silvermed},
        {"goldmed", &LokalizationManager::goldmed},
        {"platmed", &LokalizationManager::platmed},
        {"brillmed", &LokalizationManager::brillmed},
    }};
    for (std::size_t i = 0; i < medals.size(); ++i) {
        // Lines step down by 56 from -180 to -404. The picture is raised by 6 so that its height
        // of 56 is centred on the label's 44, and its number is twice the index: 0, 2, 4, 6, 8.
        const float y = -180 - 56.0f * static_cast<float>(i);
        // The stars of the medal items, bronze to diamond.
        s.b.Image(s.b.Object(std::string(medals[i].first) + "im", &panel,
                             Place::Anchored({0, 1}, {34, y + 6}, {56, 56})),
                  {1, 1, 1, 1}, "Sprites/medal_" + std::to_string(2 * i))
            .preserveAspect = true;
        w.*medals[i].second =
            &s.Label(medals[i].first, panel, Place::Anchored({0, 1}, {100, y}, {760, 44}), "", 20);
    }
    // The identifier button and the input field fill the same rectangle; the field's holder starts
    // hidden, so only the button shows at first.
    GameObject& id = s.b.Object("PlayerId4", &panel, Place::Anchored({0.5f, 0}, {0, 20}, {300, 50}));
    m.myidbut4 = &s.Button("myidbut4", id, Place::Fill(), {{&s.audio, "Sound"}, {&m, "Copy"}});
    MakeLive(*m.myidbut4->GetComponentInChildren<platform::Text>(), "playerId");
    m.myid4 = &s.b.Object("myid4", &id, Place::Fill());
    m.myid4->SetActive(false);
    m.myidinput4 = &s.Input("myidinput4", *m.myid4, Place::Fill());
}

// The buttons share one caption pointer. A Button call that gets its address overwrites it, so the
// value has to be stored in its field before the next such call.
void BuildPromptPanels(MenuScene& s, GameObject& root) {
    MainMenu& m = s.menu;
    LokalizationManager& w = s.words;
    platform::Text* caption = nullptr;

    GameObject& policy = Modal(s, root, "policy", {900, 560});
    m.policy = &policy;
    CloseButton(s, policy, "PolicyOff");
    s.Label("policytext", policy, Inset(40, 40, 80, 40),
            "knifecase keeps your progress on its server under your account identifier. It stores no other "
            "personal data.",
            20, TextAnchor::UpperLeft);

    GameObject& rate = Modal(s, root, "fivestar", {760, 460});
    m.fivestar = &rate;
    w.ocenitepr = &s.Label("ocenitepr", rate, Place::Anchored({0.5f, 1}, {0, -20}, {700, 50}), "", 30,
                           TextAnchor::MiddleCenter);
    w.textfivest = &s.Label("textfivest", rate, Place::Anchored({0.5f, 1}, {0, -80}, {680, 100}), "", 20,
                            TextAnchor::UpperCenter);
    m.zvconteiner = &s.b.Object("zvconteiner", &rate, Place::Anchored({0.5f, 0.5f}, {0, -20}, {400, 72}));
    // Stars of 64 set 80 apart from 8 end at 392, which leaves a margin of 8 at both ends of the
    // 400 wide row. They are plain panels until WireRatingPrompt finds them as star1 to star5 and
    // gives them a picture and a click.
    for (int star = 0; star < 5; ++star)
        s.Panel("star" + std::to_string(star + 1), *m.zvconteiner,
                Place::Anchored({0, 0.5f}, {8 + 80.0f * star, 0}, {64, 64}), look::dim);
    // Only the sound is wired here. WireRatingPrompt appends the operation to this button, to
    // pozhebut and to updatebut by path, so the sound stays first.
    m.zvocenitbtn = &s.Button("zvocenitbtn", rate, Place::Anchored({0.5f, 0}, {-170, 30}, {300, 64}),
                              {{&s.audio, "Sound"}}, &caption, look::accent);
    w.ocenitbtn = caption;
    s.Button("pozhebut", rate, Place::Anchored({0.5f, 0}, {170, 30}, {300, 64}), {{&s.audio, "Sound"}},
             &caption);
    w.pozhe = caption;

    GameObject& update = Modal(s, root, "noverspan", {760, 360});
    m.noverspan = &update;
    w.updatevers = &s.Label("updatevers", update, Place::Anchored({0.5f, 1}, {0, -40}, {680, 140}), "", 24,
                            TextAnchor::UpperCenter);
    s.Button("updatebut", update, Place::Anchored({0.5f, 0}, {0, 40}, {300, 70}), {{&s.audio, "Sound"}},
             &caption, look::accent);
    w.updatebut = caption;

    GameObject& wheel = Modal(s, root, "fortune", {900, 600});
    m.fortune = &wheel;
    w.watchandroll = &s.Label("watchandroll", wheel, Place::Anchored({0.5f, 1}, {0, -20}, {800, 50}), "", 26,
                              TextAnchor::MiddleCenter);
    s.b.Object("wheel", &wheel, Place::At({0, -14}, {400, 400}));
    m.fortunebut = &s.Button("fortunebut", wheel, Place::Anchored({0.5f, 0}, {-170, 24}, {300, 64}),
                             {{&s.audio, "Sound"}});
    m.fortunebut2 = &s.Button("fortunebut2", wheel, Place::Anchored({0.5f, 0}, {170, 24}, {300, 64}),
                              {{&s.audio, "Sound"}}, &caption, look::accent);
    m.fortunebut2txt = caption;
}

// Builds two hidden panels that fill the window. Each has its own connecttxt label, and both
// labels go into one list, the sign-in's first.
void BuildConnectionPanels(MenuScene& s, GameObject& root) {
    LokalizationManager& w = s.words;
    platform::Text* caption = nullptr;

    // The sign-in panel covers the whole screen; the sign-in shows it and fills in its methods.
    GameObject& signIn = s.Panel("autpan", root, Place::Fill(), look::background);
    signIn.SetActive(false);
    w.textgoogle = &s.Label("textgoogle", signIn, Place::Anchored({0.5f, 0}, {0, 60}, {900, 60}), "", 22,
                            TextAnchor::MiddleCenter, look::dim);
    GameObject& progress = s.b.Object("progressbar", &signIn, Place::At({0, 0}, {400, 120}));
    // Hidden separately, so showing the sign-in panel doesn't bring up the spinner until this
    // object is activated too.
    progress.SetActive(false);
    GameObject& spinner = s.b.Object("spinner", &progress, Place::Anchored({0.5f, 1}, {0, 0}, {64, 64}));
    s.b.Image(spinner, look::accent, "UI/spinner");
    spinner.AddComponent<LoadingCircle>();
    w.connecttxt.emplace_back(&s.Label("connecttxt", progress, Place::Anchored({0.5f, 0}, {0, 0}, {400, 40}),
                                       "", 24, TextAnchor::MiddleCenter));

    // Without a connection nothing else may be played: the panel's shade covers the whole window and
    // takes every click that misses the panel.
    GameObject& error = s.Panel("errorpan", root, Place::Fill(), look::shade);
    error.SetActive(false);
    // The box is made before the text and the button because they are its siblings, not its
    // children, and must be drawn over it. From the window's centre the box reaches 200 up and
    // down, the text takes 160 to 0, the small line -40 to -80 and the button -90 to -160.
    s.Panel("errorbox", error, Place::At({0, 0}, {800, 400}), look::panel);
    w.errorinfo =
        &s.Label("errorinfo", error, Place::At({0, 80}, {720, 160}), "", 22, TextAnchor::UpperCenter);
    s.Button("errorbut", error, Place::At({0, -125}, {320, 70}), {{&s.audio, "Sound"}}, &caption,
             look::accent);
    w.errorbut = caption;
    w.connecttxt.emplace_back(&s.Label("connecttxt", error, Place::At({0, -60}, {400, 40}), "", 22,
                                       TextAnchor::MiddleCenter, look::dim));
}

// The notices stand over the top bar's middle, between the player's name and the coins. A click on one
// closes it, so nothing hidden under it is pressed unseen.
void BuildNotices(MenuScene& s, GameObject& root) {
    MainMenu& m = s.menu;
    // The notices are stacked: this one runs from 6 to 74 below the top edge and Notelvl starts at
    // 78, so neither covers the other.
    GameObject& note =
        s.Panel("Note", root, Place::Anchored({0.5f, 1}, {tabWidth / 2, -6}, {600, 68}), look::card);
    m.notetxt = &s.Label("notetxt", note, Inset(16, 16, 4, 4), "", 22, TextAnchor::MiddleCenter);
    m.Note = &note;
    GameObject& level =
        s.Panel("Notelvl", root, Place::Anchored({0.5f, 1}, {tabWidth / 2, -78}, {600, 68}), look::accent);
    m.notetxt2 =
        &s.Label("notetxt2", level, Inset(16, 16, 4, 4), "", 22, TextAnchor::MiddleCenter, look::background);
    m.Notelvl = &level;
    // A long message draws smaller rather than spill out of its notice.
    for (platform::Text* text : {m.notetxt.get(), m.notetxt2.get()})
        text->bestFit = true, text->minSize = 14;
    // Both notices call CloseNotes without an argument, so the operation isn't told which one was
    // clicked.
    for (GameObject* notice : {&note, &level}) {
        s.b.Wire(s.b.Button(*notice).onClick, m, "CloseNotes");
        auto* edge = notice->AddComponent<platform::Outline>();
        edge->effectColor = look::accent;
        edge->effectDistance = {2, -2};
    }
}

} // namespace

// Siblings are drawn in order, so the last index, childCount() - 1, is on top. A panel appended to
// the main menu after this call would land over it, so the call belongs after the last builder
// that adds one.
void RaiseConnectionPanel(Builder& b) {
    GameObject& panel = Made(b, "MainMenu/errorpan");
    panel.SetSiblingIndex(panel.parent()->childCount() - 1);
}

// The order of the calls is the drawing order. The notices therefore lie above the connection
// panel until RaiseConnectionPanel moves that panel to the end.
void BuildModalPanels(MenuScene& s, GameObject& root) {
    BuildDaily(s, root);
    BuildMedals(s, root);
    BuildPromptPanels(s, root);
    BuildConnectionPanels(s, root);
    BuildNotices(s, root);
}

} // namespace content
