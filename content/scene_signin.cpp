// The sign-in panel with its methods, the error panel's reconnect, the rank display and the avatars.
#include "content/scene_signin.h"

#include "content/scene_menu.h"
#include "progression/GoogleSignInDemo.h"
#include "progression/RankManager.h"
#include "state/DBManager.h"

namespace content {

using platform::TextAnchor;

namespace {

// An object the main screen has built; the sign-in cannot work without it.
GameObject& Find(Builder& b, const std::string& path) {
    GameObject* object = b.scene().Find(path);
    if (!object) throw BuildError("the main screen has no " + path);
    return *object;
}

template <class T> T& Part(Builder& b, const std::string& path) {
    T* component = Find(b, path).GetComponent<T>();
    if (!component) throw BuildError("the main screen's " + path + " has no " + T::StaticClass().name);
    return *component;
}

platform::Image& Avatar(MenuScene& s, GameObject& parent, const Place& place) {
    GameObject& object = s.b.Object("avatar", &parent, place);
    return s.b.Image(object, {}, "UI/avatar");
}

void WireRanks(MenuScene& s, RankManager& ranks) {
    const std::string card = "MainMenu/Screen/profilepanel/PlayerCard/";
    ranks.rankim = &Part<platform::Image>(s.b, card + "Rank/rankim");
    ranks.progressim = &Part<platform::Image>(s.b, card + "Rank/progressbg/progressim");
    ranks.rank = &Part<platform::Text>(s.b, card + "Rank/rank");
    // A new player's first rank shows before any experience is counted, beside the first icon.
    ranks.rank->text = RankManager::RankName(1);
    ranks.process = &Part<platform::Text>(s.b, card + "Rank/process");
    s.b.Wire(Part<platform::Button>(s.b, "MainMenu/Screen/profilepanel/Actions/achiv").onClick, ranks,
             "AchivBut");

    ranks.avatar = &Part<platform::Image>(s.b, card + "avatar");
    ranks.avatar3 =
        &Avatar(s, Find(s.b, "MainMenu/Screen/chatpan"), Place::Anchored({1, 0}, {-40, 30}, {56, 56}));
    ranks.avatar4 =
        &Avatar(s, Find(s.b, "MainMenu/Screen/settingspan"), Place::Anchored({0, 1}, {40, -40}, {120, 120}));
}

// The three account buttons, and beside them the hint with the Google-account method.
void BuildMethods(MenuScene& s, RankManager& ranks, GoogleSignInDemo& google) {
    GameObject& panel = Find(s.b, "MainMenu/autpan");
    ranks.autpan = &panel;
    ranks.progressbar = &Find(s.b, "MainMenu/autpan/progressbar");
    s.Label("title", panel, Place::Anchored({0.5f, 1}, {0, -60}, {900, 70}), "knifecase", 48,
            TextAnchor::MiddleCenter, look::accent);

    struct Method {
        RankManager::Object RankManager::*field;
        const char* name;
        const char* caption;
        int log;
        float y;
    };
    const std::array<Method, 3> methods{{
        {&RankManager::podklbut, "podklbut", "Google Play Games", 0, 280},
        {&RankManager::podklbut1, "podklbut1", "Facebook", 1, 190},
        {&RankManager::podklbut2, "podklbut2", "Play on this device", 3, 100},
    }};
    for (const Method& m : methods) {
        platform::Text* caption = nullptr;
        GameObject& button = s.Button(m.name, panel, Place::At({0, m.y}, {420, 72}), {{&s.audio, "Sound"}},
                                      &caption, look::accent);
        s.b.Wire(button.GetComponent<platform::Button>()->onClick, ranks, "Aut",
                 platform::Json::array({m.log}));
        caption->text = m.caption;
        ranks.*m.field = &button;
    }

    GameObject& info = s.b.Object("serviceinfo", &panel, Place::Anchored({0.5f, 0}, {0, 40}, {900, 230}));
    ranks.serviceinfo = &info;
    GameObject& hint = Find(s.b, "MainMenu/autpan/textgoogle");
    hint.SetParent(&info, false);
    platform::Text* caption = nullptr;
    GameObject& googleButton = s.Button("googlebut", info, Place::Anchored({0.5f, 1}, {0, -10}, {420, 64}),
                                        {{&s.audio, "Sound"}}, &caption);
    s.b.Wire(googleButton.GetComponent<platform::Button>()->onClick, ranks, "Aut",
             platform::Json::array({2}));
    caption->text = "Google account";
    google.id = &s.Label("id", info, Place::Anchored({0.5f, 1}, {0, -84}, {900, 30}), "", 20,
                         TextAnchor::MiddleCenter, look::dim);
    google.name = &s.Label("name", info, Place::Anchored({0.5f, 1}, {0, -114}, {900, 30}), "", 20,
                           TextAnchor::MiddleCenter, look::dim);
    google.infoText = &s.Label("infoText", panel, Place::Anchored({0, 0}, {20, 20}, {400, 120}), "", 14,
                               TextAnchor::LowerLeft, look::dim);
}

void WireErrorPanel(MenuScene& s, DBManager& sync) {
    sync.errorpan = &Find(s.b, "MainMenu/errorpan");
    // The panel's connecting text is the indicator of a sign-in retry, hidden until one runs.
    GameObject& connecting = Find(s.b, "MainMenu/errorpan/connecttxt");
    connecting.SetActive(false);
    sync.progressbar = &connecting;
    s.b.Wire(Part<platform::Button>(s.b, "MainMenu/errorpan/errorbut").onClick, sync, "Reconnect");
}

std::string ConfigValue(const platform::Engine& engine, const std::string& key) {
    const auto found = engine.config.find(key);
    return found == engine.config.end() ? "" : found->second;
}

} // namespace

void BuildSignIn(Builder& b) {
    GameObject& menuObject = Find(b, "MainMenu");
    auto* menu = menuObject.GetComponent<MainMenu>();
    auto* audio = menuObject.GetComponent<ButtonsAudio>();
    auto* words = menuObject.GetComponent<LokalizationManager>();
    if (!menu || !audio || !words) throw BuildError("the sign-in needs the main screen's controllers");
    MenuScene s{b, *menu, *audio, *words};

    GameObject& object = b.Object("SignIn", &b.scene().Root(), Place::At({0, 0}, {0, 0}));
    auto& ranks = *object.AddComponent<RankManager>();
    auto& sync = *object.AddComponent<DBManager>();
    auto& google = *object.AddComponent<GoogleSignInDemo>();
    google.webClientId = ConfigValue(b.engine(), "google.webclientid");

    WireRanks(s, ranks);
    BuildMethods(s, ranks, google);
    WireErrorPanel(s, sync);

    b.engine().registry.Add(RankManager::StaticClass());
    b.engine().registry.Add(DBManager::StaticClass());
    b.engine().registry.Add(GoogleSignInDemo::StaticClass());
}

} // namespace content
