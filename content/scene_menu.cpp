// The main screen's shell: the main menu's object and controllers, the tab column, the top bar and the
// profile, trade, chat and settings tabs.
#include "content/scene_menu.h"

#include <array>

#include "content/catalogue.h"
#include "content/scene_core.h"
#include "localisation/GradeCaption.h"
#include "localisation/LiveCaption.h"
#include "localisation/language.h"
#include "menu/LoadingCircle.h"
#include "menu/QuickOpenSwitch.h"
#include "state/SaveLoad.h"

namespace content {

using platform::TextAnchor;

// Builds the main screen's object tree in code and hands its parts to the controllers.
// BuildMainMenu is the entry: it puts the controllers on the root, bundles them with the builder
// in a MenuScene and passes that to the Build functions. They make objects through MenuScene's
// helpers, store pointers to them in controller fields, and wire buttons to operations by name.
// Tables of member pointers let one loop fill many such fields. Later siblings lie over earlier
// ones, so the order of building is also the order of layers.
Place Inset(float left, float right, float top, float bottom) {
    Place place = Place::Fill();
    // With stretched anchors the size is added to the parent's, so a negative one shrinks the
    // rectangle.
    place.size = {-(left + right), -(top + bottom)};
    // The centre moves by half the difference of opposite margins. For the chat log, Inset(30, 30,
    // 30, 110) gives size (-60, -140) and offset (0, 40): 140 shorter and 40 higher, which leaves
    // 110 below and 30 above.
    place.offset = {(left - right) / 2, (bottom - top) / 2};
    return place;
}

GameObject& MenuScene::Panel(const std::string& name, GameObject& parent, const Place& place, Color color) {
    GameObject& panel = b.Object(name, &parent, place);
    b.Image(panel, color);
    return panel;
}

platform::Text& MenuScene::Label(const std::string& name, GameObject& parent, const Place& place,
                                 const std::string& text, std::int32_t size, TextAnchor alignment,
                                 Color color) {
    GameObject& object = b.Object(name, &parent, place);
    return b.Text(object, text, size, color, alignment);
}

// Builds a panel, makes it a button and lays an empty label over it. The object is returned and
// the label goes out through caption, which may be null; the label can then be found with
// GetComponentInChildren, as is done for the player id buttons.
GameObject& MenuScene::Button(const std::string& name, GameObject& parent, const Place& place,
                              std::initializer_list<std::pair<platform::Component*, const char*>> calls,
                              platform::Text** caption, Color color) {
    GameObject& object = Panel(name, parent, place, color);
    platform::Button& button = b.Button(object);
    // Calls are wired in the order listed, and the targets are dereferenced, so none may be null.
    for (const auto& [target, op] : calls)
        b.Wire(button.onClick, *target, op);
    platform::Text& label = Label(name + "Text", object, Place::Fill(), "", 22, TextAnchor::MiddleCenter);
    if (caption) *caption = &label;
    return object;
}

platform::InputField& MenuScene::Input(const std::string& name, GameObject& parent, const Place& place,
                                       const std::string& placeholder) {
    GameObject& object = Panel(name, parent, place, {0.95f, 0.95f, 0.97f, 1});
    platform::InputField& input = b.Input(object, placeholder);
    // Unlike in Button, the text sits on the field's own object; it is nearly black because the
    // background given to Panel above is nearly white.
    b.Text(object, "", 22, {0.1f, 0.1f, 0.1f, 1}, TextAnchor::MiddleLeft);
    return input;
}

namespace {

// ---- Controllers and sounds ----

platform::AudioClip* Clip(Builder& b, const std::string& name) {
    platform::AudioClip* clip = b.resources().LoadClip("Sounds/" + name);
    // A missing file ends the build with its name and the assets directory, so WireSounds never
    // stores a null clip.
    if (!clip) throw BuildError("no sound Sounds/" + name + " in " + b.resources().AssetsDir());
    return clip;
}

void WireSounds(MenuScene& s, GameObject& root) {
    ButtonsAudio& a = s.audio;
    struct Effect {
        platform::AudioClip* ButtonsAudio::*clip;
        const char* name;
    };
    // The array size must equal the number of rows: too small does not compile, and too large
    // leaves a null member pointer that the loop would dereference.
    const std::array<Effect, 11> effects{{{&ButtonsAudio::Click, "Click"},
                                          {&ButtonsAudio::BuySom, "BuySom"},
                                          {&ButtonsAudio::ErrorSound, "ErrorSound"},
                                          {&ButtonsAudio::coinUp, "coinUp"},
                                          {&ButtonsAudio::Contract, "Contract"},
                                          {&ButtonsAudio::clicktabs, "clicktabs"},
                                          {&ButtonsAudio::rouletteclick, "rouletteclick"},
                                          {&ButtonsAudio::rouletteclick2, "rouletteclick2"},
                                          {&ButtonsAudio::winroulet, "winroulet"},
                                          {&ButtonsAudio::loseroulet, "loseroulet"},
                                          {&ButtonsAudio::bet, "bet"}}};
    for (const Effect& effect : effects)
        a.*effect.clip = Clip(s.b, effect.name);
    GameObject& sources = s.b.Object("Audio", &root, Place::At({0, 0}, {0, 0}));
    const std::array<ButtonsAudio::Source ButtonsAudio::*, 8> fields{
        &ButtonsAudio::as1, &ButtonsAudio::as2, &ButtonsAudio::as3, &ButtonsAudio::as4,
        &ButtonsAudio::as5, &ButtonsAudio::as6, &ButtonsAudio::as7, &ButtonsAudio::as8};
    // Fields count from 1 and the array from 0: i = 0 makes the object "as1" and fills as1, i = 7
    // makes "as8" and fills as8.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        GameObject& source = s.b.Object("as" + std::to_string(i + 1), &sources, Place::At({0, 0}, {0, 0}));
        a.*fields[i] = source.AddComponent<platform::AudioSource>();
    }
}

// The knife pictures each case can drop, from the authored case lists.
void FillCaseLists(Builder& b, MainMenu& menu, const Content& content) {
    for (std::size_t i = 0; i < content.cases.size(); ++i) {
        // A case is matched to its list by position alone, so the order of content.cases has to
        // agree with the menu's lists. A null result means there is no list for that index, and
        // the build stops.
        MainMenu::Sprites* list = menu.CaseSprites(static_cast<int>(i));
        if (!list) throw BuildError("content has more cases than the main menu's 23 lists");
        for (const std::string& name : content.cases[i].weaps)
            list->push_back(b.Sprite("Sprites/" + name));
    }
}

// ---- Tab column and top bar ----

void BuildTabs(MenuScene& s, GameObject& root) {
    MainMenu& m = s.menu;
    Builder& b = s.b;
    GameObject& tabs =
        s.Panel("Tabs", root, Place{{0, 0}, {0, 1}, {tabWidth / 2, 0}, {tabWidth, 0}}, look::panel);
    // One row per tab: the object's name, the MainMenu operation its click calls, and the MainMenu
    // fields that receive its image, its two sprites and its line. The member pointers are applied
    // to m in the loop below.
    struct TabButton {
        const char* name;
        const char* handler;
        MainMenu::Picture MainMenu::*image;
        platform::Sprite* MainMenu::*normal;
        const char* normalPicture; // under "UI/Tabs/", named like the sprite field
        platform::Sprite* MainMenu::*pressed;
        const char* pressedPicture;
        MainMenu::Object MainMenu::*line;
        const char* lineName;
    };
    using M = MainMenu;
    const std::array<TabButton, 6> buttons{{
        {"profileim", "profile", &M::profileim, &M::profilesp, "profilesp", &M::profilesppres,
         "profilesppres", &M::lineprof, "lineprof"},
        {"caseim", "caseandshop", &M::caseim, &M::casesp, "casesp", &M::casesppres, "casesppres",
         &M::linecase, "linecase"},
        {"inventim", "invent", &M::inventim, &M::inventsp, "inventsp", &M::inventsppres, "inventsppres",
         &M::lineinv, "lineinv"},
        {"tradeimg", "tradeshow", &M::tradeimg, &M::tradesp, "tradesp", &M::tradepres, "tradepres",
         &M::linetrade, "linetrade"},
        {"chatimg", "chatshow", &M::chatimg, &M::chatsp, "chatsp", &M::chatpres, "chatpres", &M::linechat,
         "linechat"},
        {"settimg", "settings", &M::settimg, &M::settimgsp, "settimgsp", &M::settimgsppres, "settimgsppres",
         &M::lineset, "lineset"},
    }};
    // The six tabs share a column taken as 720 high, so each has 120. With seven the step would
    // fall to about 103, and the lines, step - 24 high, would shrink with it while the 96-high
    // pictures would not.
    const float step = 720.0f / buttons.size();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const TabButton& t = buttons[i];
        m.*t.normal = b.Sprite(std::string("UI/Tabs/") + t.normalPicture);
        m.*t.pressed = b.Sprite(std::string("UI/Tabs/") + t.pressedPicture);
        // The middle of the tab's share, measured down from the column's top: -60 for the first,
        // -180 for the second, -660 for the last.
        const float y = -step * (static_cast<float>(i) + 0.5f);
        GameObject& tab = b.Object(t.name, &tabs, Place{{0.5f, 1}, {0.5f, 1}, {0, y}, {96, 96}});
        platform::Image& image = b.Image(tab);
        image.sprite = m.*t.normal;
        image.preserveAspect = true;
        m.*t.image = &image;
        platform::Button& button = b.Button(tab);
        b.Wire(button.onClick, s.audio, "SoundLeft");
        b.Wire(button.onClick, m, t.handler);
        // A strip 6 wide along the column's right edge, level with its tab. None is hidden here;
        // the main menu gets a pointer to each so that it can switch them.
        m.*t.line = &s.Panel(t.lineName, tabs, Place{{1, 1}, {1, 1}, {-3, y}, {6, step - 24}}, look::accent);
    }
}

void BuildTopBar(MenuScene& s, GameObject& root) {
    MainMenu& m = s.menu;
    LokalizationManager& w = s.words;
    // Starts where the tab column ends: the bar is tabWidth narrower than the root and moved right
    // by half of that.
    GameObject& bar = s.Panel("TopBar", root,
                              Place{{0, 1}, {1, 1}, {tabWidth / 2, -topHeight / 2}, {-tabWidth, topHeight}});
    m.playername2 = &s.Label("playername2", bar, Place::Anchored({0, 0.5f}, {24, 0}, {300, 40}), "", 24);

    // The item area's sub-tabs: cases and shop above the case screens, inventory and contract above
    // the inventory.
    m.upcase = &s.b.Object("upcase", &bar, Place::Anchored({0.5f, 0.5f}, {-60, 0}, {420, 64}));
    m.upinv = &s.b.Object("upinv", &bar, Place::Anchored({0.5f, 0.5f}, {-60, 0}, {420, 64}));
    m.Active = s.b.Sprite("UI/Tabs/Active");
    m.Noactive = s.b.Sprite("UI/Tabs/Noactive");
    struct SubTab {
        GameObject* parent;
        const char* name;
        MainMenu::Picture MainMenu::*image;
        LokalizationManager::Label LokalizationManager::*caption;
        platform::Component* target;
        const char* op;
        float x;
    };
    // Reads upcase and upinv, so both objects have to exist by now. CaseAct and InvAct call the
    // same operations as the case and inventory tabs of the column, so either way in runs the same
    // code. At x = -105 and 105 with a width of 200, a pair leaves 10 between its buttons.
    const std::array<SubTab, 4> subTabs{{
        {m.upcase.get(), "CaseAct", &MainMenu::CaseAct, &LokalizationManager::casebut, &m, "caseandshop",
         -105},
        {m.upcase.get(), "ShopAct", &MainMenu::ShopAct, &LokalizationManager::shopbut, &m, "Shop", 105},
        {m.upinv.get(), "InvAct", &MainMenu::InvAct, &LokalizationManager::invbut, &m, "invent", -105},
        {m.upinv.get(), "ContrAct", &MainMenu::ContrAct, &LokalizationManager::contrbut, &m, "Contract", 105},
    }};
    for (const SubTab& t : subTabs) {
        GameObject& tab = s.b.Object(t.name, t.parent, Place::At({t.x, 0}, {200, 56}));
        platform::Image& image = s.b.Image(tab);
        image.sprite = m.Noactive;
        m.*t.image = &image;
        platform::Button& button = s.b.Button(tab);
        s.b.Wire(button.onClick, s.audio, "Sound");
        s.b.Wire(button.onClick, *t.target, t.op);
        w.*t.caption =
            &s.Label(std::string(t.name) + "Text", tab, Place::Fill(), "", 22, TextAnchor::MiddleCenter);
    }

    // Made before the coin and the amount, which are its siblings and not its children: they lie
    // over the frame, but moving or hiding it leaves them as they are.
    m.MoneyFrame = &s.Panel("MoneyFrame", bar, Place::Anchored({1, 0.5f}, {-16, 0}, {230, 56}), look::card);
    GameObject& coin = s.b.Object("moneyim", &bar, Place::Anchored({1, 0.5f}, {-196, 0}, {40, 40}));
    s.b.Image(coin, {}, "UI/coin");
    coin.SetActive(false); // the game opens on the profile tab, which has no coin display
    m.moneyim = &coin;
    GameObject& coins = s.b.Object("moneytext", &bar, Place::Anchored({1, 0.5f}, {-28, 0}, {150, 48}));
    m.moneytxt = &s.b.Text(coins, "0", 26, look::accent, TextAnchor::MiddleRight);
    m.moneytext = &coins;
}

// ---- Tabs' panels ----

void BuildProfile(MenuScene& s, GameObject& screen) {
    MainMenu& m = s.menu;
    LokalizationManager& w = s.words;
    GameObject& panel = s.Panel("profilepanel", screen, Place::Fill(), look::background);
    m.profilepanel = &panel;

    GameObject& card =
        s.Panel("PlayerCard", panel, Place::Anchored({0, 1}, {30, -30}, {460, 580}), look::panel);
    GameObject& avatar = s.b.Object("avatar", &card, Place::Anchored({0.5f, 1}, {0, -24}, {160, 160}));
    s.b.Image(avatar, {}, "UI/avatar");
    m.playername = &s.Label("playername", card, Place::Anchored({0.5f, 1}, {0, -196}, {420, 40}), "", 28,
                            TextAnchor::MiddleCenter);
    m.IF = &s.Input("IF", card, Place::Anchored({0, 1}, {30, -250}, {300, 48}));
    GameObject& rename = s.Button("ChangeName", card, Place::Anchored({1, 1}, {-30, -250}, {90, 48}),
                                  {{&s.audio, "Sound"}, {&m, "ChangeName"}});
    MakeLive(*rename.GetComponentInChildren<platform::Text>(), "ok");

    // The rank's place: its icon, name, bar and percentage are the rank controller's.
    GameObject& rank = s.b.Object("Rank", &card, Place::Anchored({0.5f, 1}, {0, -320}, {420, 110}));
    // None of the rank's parts goes into a MainMenu field here, so their object names are the
    // handle left to other code; renaming one needs care.
    GameObject& rankim = s.b.Object("rankim", &rank, Place::Anchored({0, 0.5f}, {0, 0}, {96, 96}));
    s.b.Image(rankim, {}, "RanksIco/1");
    s.Label("rank", rank, Place::Anchored({0, 1}, {110, -6}, {300, 36}), "", 24);
    GameObject& bar = s.Panel("progressbg", rank, Place::Anchored({0, 0}, {110, 14}, {250, 22}), look::card);
    GameObject& fill = s.b.Object("progressim", &bar, Place::Fill());
    platform::Image& fillImage = s.b.Image(fill, look::accent);
    fillImage.filled = true;
    fillImage.fillAmount = 0;
    s.Label("process", rank, Place::Anchored({1, 0}, {0, 8}, {60, 34}), "0%", 20, TextAnchor::MiddleRight);

    GameObject& id = s.b.Object("PlayerId", &card, Place::Anchored({0.5f, 0}, {0, 24}, {420, 56}));
    m.myidbut = &s.Button("myidbut", id, Place::Fill(), {{&s.audio, "Sound"}, {&m, "Copy"}});
    MakeLive(*m.myidbut->GetComponentInChildren<platform::Text>(), "playerId");
    // Fills the same box as myidbut and is made later, so its input field lies over the button
    // while it is active.
    m.myid = &s.b.Object("myid", &id, Place::Fill());
    m.myidinput = &s.Input("myidinput", *m.myid, Place::Fill());

    GameObject& stats = s.Panel("Stats", panel, Place::Anchored({1, 1}, {-30, -30}, {620, 280}), look::panel);
    // A row has two texts with different keepers: the wording goes to LokalizationManager, the
    // figure to MainMenu.
    struct Stat {
        const char* caption;
        LokalizationManager::Label LokalizationManager::*label;
        const char* value;
        MainMenu::Label MainMenu::*text;
    };
    const std::array<Stat, 4> rows{{
        {"numberofcase", &LokalizationManager::numberofcase, "CaseCount", &MainMenu::CaseCount},
        {"weapininv", &LokalizationManager::weapininv, "WeapCount", &MainMenu::WeapCount},
        {"mymoney", &LokalizationManager::mymoney, "MoneyCount", &MainMenu::MoneyCount},
        {"rouletkakol", &LokalizationManager::rouletkakol, "roulettetxt", &MainMenu::roulettetxt},
    }};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Rows are 60 apart, at -30, -90, -150 and -210. The last, 44 high, ends at 254 of the
        // card's 280, so a fifth would not fit.
        const float y = -30 - 60.0f * static_cast<float>(i);
        w.*rows[i].label =
            &s.Label(rows[i].caption, stats, Place::Anchored({0, 1}, {30, y}, {420, 44}), "", 24);
        m.*rows[i].text = &s.Label(rows[i].value, stats, Place::Anchored({1, 1}, {-30, y}, {150, 44}), "0",
                                   24, TextAnchor::MiddleRight, look::accent);
    }

    GameObject& actions = s.b.Object("Actions", &panel, Place::Anchored({1, 0}, {-30, 30}, {620, 250}));
    // Reused for each button below; its value has to be stored in the right field before the next
    // Button call replaces it.
    platform::Text* caption = nullptr;
    s.Button("medalbut", actions, Place::Anchored({0, 1}, {0, 0}, {300, 70}),
             {{&s.audio, "Sound"}, {&m, "ShowMedal"}}, &caption);
    w.medalbut = caption;
    s.Button("leader", actions, Place::Anchored({1, 1}, {0, 0}, {300, 70}),
             {{&s.audio, "Sound"}, {&m, "LeaderBut"}}, &caption);
    w.leader = caption;
    s.Button("achiv", actions, Place::Anchored({0, 0.5f}, {0, 0}, {300, 70}), {{&s.audio, "Sound"}},
             &caption);
    w.achiv = caption;
    s.Button("dailybut", actions, Place::Anchored({1, 0.5f}, {0, 0}, {300, 70}),
             {{&s.audio, "Sound"}, {&m, "ShowDaily"}}, &caption);
    // daylitask is a collection of labels, so this one is added to it where the others are
    // assigned.
    w.daylitask.emplace_back(caption);
    s.Button("likebut", actions, Place::Anchored({0.5f, 0}, {0, 0}, {620, 70}), {{&s.audio, "Sound"}},
             &caption, look::accent);
    w.like = caption;
}

void BuildTrade(MenuScene& s, GameObject& screen) {
    GameObject& panel = s.Panel("tradepan", screen, Place::Fill(), look::background);
    s.menu.tradepan = &panel;
    s.words.rollopis = &s.Label("rollopis", panel, Place::Anchored({0.5f, 1}, {0, -20}, {900, 50}), "", 24,
                                TextAnchor::MiddleCenter, look::dim);
    // A quick sound switch beside the roulette.
    GameObject& sound = s.b.Object("SoundSwitch", &panel, Place::Anchored({1, 1}, {-20, -20}, {200, 50}));
    platform::Text* caption = nullptr;
    // SoundOn is listed ahead of Sound, while the other buttons put their sound first, so the
    // switch is wired before the click. The On button of the settings tab keeps the same order.
    s.Button("On2", sound, Place::Anchored({0, 0.5f}, {0, 0}, {96, 50}),
             {{&s.audio, "SoundOn"}, {&s.audio, "Sound"}}, &caption);
    s.words.On2 = caption;
    s.Button("Off2", sound, Place::Anchored({1, 0.5f}, {0, 0}, {96, 50}),
             {{&s.audio, "SoundDisable"}, {&s.audio, "SoundOff"}}, &caption);
    s.words.Off2 = caption;
    s.b.Object("roulette", &panel, Place::At({0, -30}, {460, 460}));
}

void BuildChat(MenuScene& s, GameObject& screen) {
    MainMenu& m = s.menu;
    GameObject& panel = s.Panel("chatpan", screen, Place::Fill(), look::background);
    m.chatpan = &panel;
    // Leaves 110 free at the bottom for the input row, which starts 30 up and is 56 high, so 24
    // remain between them.
    s.Panel("ChatLog", panel, Inset(30, 30, 30, 110), look::panel);
    s.Input("ChatInput", panel, Place::Anchored({0, 0}, {30, 30}, {820, 56}));
    platform::Text* caption = nullptr;
    s.Button("sendbut2", panel, Place::Anchored({0, 0}, {870, 30}, {160, 56}), {{&s.audio, "Sound"}},
             &caption, look::accent);
    s.words.sendbut2 = caption;
    GameObject& id = s.b.Object("PlayerId3", &panel, Place::Anchored({1, 1}, {-40, -40}, {300, 50}));
    m.myidbut3 = &s.Button("myidbut3", id, Place::Fill(), {{&s.audio, "Sound"}, {&m, "Copy"}});
    MakeLive(*m.myidbut3->GetComponentInChildren<platform::Text>(), "playerId");
    m.myid3 = &s.b.Object("myid3", &id, Place::Fill());
    // Hidden at first, so that it does not cover the button beneath it.
    m.myid3->SetActive(false);
    m.myidinput3 = &s.Input("myidinput3", *m.myid3, Place::Fill());
}

// Right of the promo button: the caption, then the switch; the controller lives on the main screen so it
// starts with the scene and puts the kept value back at once.
void BuildQuickOpenSwitch(MenuScene& s, GameObject& box) {
    // The root already holds MainMenu by now, so this component comes after it and cannot take its
    // first place there.
    auto& control = *s.menu.gameObject().AddComponent<QuickOpenSwitch>();
    GameObject& row = s.b.Object("QuickOpen", &box, Place::Anchored({1, 1}, {-40, -200}, {260, 56}));
    // Keeps 100 free on the right for the track, which is 88 wide.
    LiveLabel(s, "quickopen", row, Inset(0, 100, 0, 0), "quickOpen", 22, TextAnchor::MiddleLeft);
    GameObject& track = s.Panel("track", row, Place::Anchored({1, 0.5f}, {0, 0}, {88, 44}), look::button);
    control.track = track.GetComponent<platform::Image>();
    // The knob starts in the track's left half: centred at -22 and 36 wide, it covers -40 to -4 of
    // a track that runs from -44 to 44, which leaves 4 at the edge.
    control.knob = &s.Panel("knob", track, Place::At({-22, 0}, {36, 36}), look::text);
    platform::Button& press = s.b.Button(track);
    s.b.Wire(press.onClick, s.audio, "Sound");
    s.b.Wire(press.onClick, control, "Switch");
}

void BuildSettings(MenuScene& s, GameObject& screen) {
    MainMenu& m = s.menu;
    LokalizationManager& w = s.words;
    ButtonsAudio& a = s.audio;
    GameObject& panel = s.Panel("settingspan", screen, Place::Fill(), look::background);
    m.settingspan = &panel;
    GameObject& box = s.Panel("SettingsBox", panel, Place::At({0, 20}, {760, 540}), look::panel);

    w.sound = &s.Label("sound", box, Place::Anchored({0, 1}, {40, -40}, {260, 56}), "", 26);
    platform::Text* caption = nullptr;
    // This panel and the next are frames behind the On and Off buttons. Each is 8 larger both ways
    // and starts 4 further out, so 4 of the accent colour shows on every side. They must be made
    // before the buttons, or they would cover them.
    a.soundonobj = &s.Panel("soundonobj", box, Place::Anchored({1, 1}, {-206, -36}, {140, 64}), look::accent);
    a.soundoffobj =
        &s.Panel("soundoffobj", box, Place::Anchored({1, 1}, {-36, -36}, {140, 64}), look::accent);
    s.Button("On", box, Place::Anchored({1, 1}, {-210, -40}, {132, 56}), {{&a, "SoundOn"}, {&a, "Sound"}},
             &caption);
    w.On = caption;
    s.Button("Off", box, Place::Anchored({1, 1}, {-40, -40}, {132, 56}),
             {{&a, "SoundDisable"}, {&a, "SoundOff"}}, &caption);
    w.Off = caption;

    w.language = &s.Label("language", box, Place::Anchored({0, 1}, {40, -120}, {260, 56}), "", 26);
    GameObject& menuObject =
        s.Panel("LanguageMenu", box, Place::Anchored({1, 1}, {-40, -120}, {302, 56}), look::button);
    w.dropcur = &s.Label("dropcur", menuObject, Place::Fill(), "", 24, TextAnchor::MiddleCenter);
    auto* dropdown = menuObject.AddComponent<platform::Dropdown>();
    // Options follow the order of Languages(), so an option's index is also the language's index
    // there; the two must not drift apart.
    for (const localisation::LanguageInfo& info : localisation::Languages())
        dropdown->options.push_back(info.refillMenu);
    dropdown->captionText = w.dropcur;
    s.b.Wire(dropdown->onValueChanged, w, "SelectLanguage", {}, 1);
    platform::Button& opener = s.b.Button(menuObject);
    s.b.Wire(opener.onClick, a, "Sound");
    s.b.Wire(opener.onClick, *dropdown, "Show");
    w.languageMenu = dropdown;

    // Promo codes: the entry opens on its button.
    m.vvestpromo = &s.Button("vvestpromo", box, Place::Anchored({0, 1}, {40, -200}, {400, 56}),
                             {{&a, "Sound"}}, &caption);
    w.vvodbut = caption;
    BuildQuickOpenSwitch(s, box);
    m.inputpromooj = &s.b.Object("inputpromooj", &box, Place::Anchored({0, 1}, {40, -270}, {680, 56}));
    s.Input("PromoInput", *m.inputpromooj, Place::Anchored({0, 0.5f}, {0, 0}, {480, 56}));
    m.sendpromo = &s.Button("sendpromo", *m.inputpromooj, Place::Anchored({1, 0.5f}, {0, 0}, {180, 56}),
                            {{&a, "Sound"}}, &caption, look::accent);
    w.sendbut = caption;
    m.progbar = &s.b.Object("progbar", &box, Place::Anchored({1, 1}, {-6, -274}, {40, 40}));
    s.b.Image(*m.progbar, look::accent, "UI/spinner");
    m.progbar->AddComponent<loading>();

    s.Button("anothergame", box, Place::Anchored({0, 1}, {40, -350}, {680, 56}), {{&a, "Sound"}}, &caption);
    w.anothergame = caption;
    s.Button("policybut", box, Place::Anchored({0, 1}, {40, -420}, {330, 56}),
             {{&a, "Sound"}, {&m, "PolicyOn"}}, &caption);
    MakeLive(*caption, "privacyPolicy");

    GameObject& id = s.b.Object("PlayerId2", &box, Place::Anchored({1, 1}, {-40, -420}, {330, 56}));
    m.myidbut2 = &s.Button("myidbut2", id, Place::Fill(), {{&a, "Sound"}, {&m, "Copy"}});
    MakeLive(*m.myidbut2->GetComponentInChildren<platform::Text>(), "playerId");
    m.myid2 = &s.b.Object("myid2", &id, Place::Fill());
    m.myid2->SetActive(false);
    m.myidinput2 = &s.Input("myidinput2", *m.myid2, Place::Fill());

    m.versionapp = &s.Label("versionapp", box, Place::Anchored({0.5f, 0}, {0, 16}, {300, 30}), "", 18,
                            TextAnchor::MiddleCenter, look::dim);
}

} // namespace

// Has to run before BuildInventoryViews, which looks up objects by paths that start with
// "MainMenu/Screen". Renaming either object here breaks those lookups.
void BuildMainMenu(Builder& b, const Content& content) {
    GameObject& root = b.Object("MainMenu", &b.scene().Root());
    b.Image(root, look::background);
    // First on the main interface object: the main menu wipes the settings store before anyone reads it.
    MainMenu& menu = *root.AddComponent<MainMenu>();
    root.AddComponent<SaveLoad>();
    ButtonsAudio& audio = *root.AddComponent<ButtonsAudio>();
    LokalizationManager& words = *root.AddComponent<LokalizationManager>();
    MenuScene s{b, menu, audio, words};

    // Sounds and case pictures come first, so a missing sound or a surplus case stops the build
    // before any screen is made.
    WireSounds(s, root);
    FillCaseLists(b, menu, content);

    // The root without the tab column on the left and the top bar: tabWidth narrower and topHeight
    // lower, shifted right and down by half of each.
    GameObject& screen = b.Object("Screen", &root, Inset(tabWidth, 0, topHeight, 0));
    // The trade, chat, settings, profile and shop panels each fill Screen, so of those active at
    // once the one made last covers the rest. MainMenu gets a pointer to each so that it can
    // switch them.
    BuildItemScreens(s, screen);
    BuildTrade(s, screen);
    BuildChat(s, screen);
    BuildSettings(s, screen);
    BuildProfile(s, screen);
    menu.shoppanel = &s.Panel("shoppanel", screen, Place::Fill(), look::background);

    BuildTabs(s, root);
    BuildTopBar(s, root);
    // Blockers the item cards lay over the tab column and the top bar while a card's panel is open.
    s.Panel("leftblock", root, Place{{0, 0}, {0, 1}, {tabWidth / 2, 0}, {tabWidth, 0}}, look::shade)
        .SetActive(false);
    // Has the top bar's rectangle and is made after it, so it lies over the bar's buttons once
    // active. No pointer is kept here, so its name is the way to reach it.
    s.Panel("upblock", root, Place{{0, 1}, {1, 1}, {tabWidth / 2, -topHeight / 2}, {-tabWidth, topHeight}},
            look::shade)
        .SetActive(false);

    // Covers the whole root, tabs and top bar included. The modal panels are built after it, so
    // what they add to the root lies over it.
    GameObject& blocker = s.Panel("blockimage", root, Place::Fill(), look::shade);
    blocker.SetActive(false);
    menu.blockimage = &blocker;
    BuildModalPanels(s, root);

    // Registers the component classes for the main screen. The inventory's own two,
    // InventoryManager and InventoryTools, are added by BuildInventoryViews.
    b.registry().Add(MainMenu::StaticClass());
    b.registry().Add(GradeCaption::StaticClass());
    b.registry().Add(LiveCaption::StaticClass());
    b.registry().Add(QuickOpenSwitch::StaticClass());
    b.registry().Add(SaveLoad::StaticClass());
    b.registry().Add(ButtonsAudio::StaticClass());
    b.registry().Add(LokalizationManager::StaticClass());
    b.registry().Add(LoadingCircle::StaticClass());
    b.registry().Add(loading::StaticClass());
}

} // namespace content
