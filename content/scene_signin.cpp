// The sign-in panel with its methods, the error panel's reconnect, the rank display and the avatars.
#include "content/scene_signin.h"

#include "content/scene_core.h"
#include "platform/engine.h"
#include "progression/GoogleSignInDemo.h"
#include "progression/RankManager.h"
#include "state/DBManager.h"

namespace content {

using platform::TextAnchor;

namespace {

constexpr std::int32_t kNameCharacters = 20;

template <class T> T& Part(Builder& b, const std::string& path) {
    T* component = Made(b, path).GetComponent<T>();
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
    // Room for the widest percentage, "100%" and "99.99%", beside a shorter bar.
    ranks.process->gameObject().rect.sizeDelta.x = 86;
    Made(s.b, card + "Rank/progressbg").rect.sizeDelta.x = 220;
    s.b.Wire(ButtonOf(Made(s.b, "MainMenu/Screen/profilepanel/Actions/achiv")).onClick, ranks, "AchivBut");

    ranks.avatar = &Part<platform::Image>(s.b, card + "avatar");
    ranks.avatar3 =
        &Avatar(s, Made(s.b, "MainMenu/Screen/chatpan"), Place::Anchored({1, 0}, {-40, 30}, {56, 56}));
    ranks.avatar4 =
        &Avatar(s, Made(s.b, "MainMenu/Screen/settingspan"), Place::Anchored({0, 1}, {40, -40}, {120, 120}));
}

// The three account buttons, and beside them the hint with the Google-account method.
void BuildMethods(MenuScene& s, RankManager& ranks, GoogleSignInDemo& google) {
    GameObject& panel = Made(s.b, "MainMenu/autpan");
    ranks.autpan = &panel;
    GameObject& progress = Made(s.b, "MainMenu/autpan/progressbar");
    // Below the buttons, as a failed Google sign-in shows both; the spinner turns about its centre.
    progress.rect.anchoredPosition = {0, -80};
    GameObject& spinner = Made(s.b, "MainMenu/autpan/progressbar/spinner");
    spinner.rect.pivot = {0.5f, 0.5f};
    spinner.rect.anchoredPosition = {0, -32};
    ranks.progressbar = &progress;
    s.Label("title", panel, Place::Anchored({0.5f, 1}, {0, -20}, {900, 60}), "knifecase", 48,
            TextAnchor::MiddleCenter, look::accent);

    struct Method {
        RankManager::Object RankManager::*field;
        const char* name;
        const char* caption;
        int log;
        float y;
    };
    const std::array<Method, 3> methods{{
        {&RankManager::podklbut, "podklbut", "Google Play Games", 0, 220},
        {&RankManager::podklbut1, "podklbut1", "Facebook", 1, 140},
        {&RankManager::podklbut2, "podklbut2", "Play on this device", 3, 60},
    }};
    for (const Method& m : methods) {
        platform::Text* caption = nullptr;
        GameObject& button = s.Button(m.name, panel, Place::At({0, m.y}, {420, 64}), {{&s.audio, "Sound"}},
                                      &caption, look::accent);
        s.b.Wire(ButtonOf(button).onClick, ranks, "Aut", {m.log});
        caption->text = m.caption;
        ranks.*m.field = &button;
    }

    GameObject& info = s.b.Object("serviceinfo", &panel, Place::Anchored({0.5f, 0}, {0, 10}, {900, 190}));
    ranks.serviceinfo = &info;
    GameObject& hint = Made(s.b, "MainMenu/autpan/textgoogle");
    hint.SetParent(&info, false);
    hint.rect.anchoredPosition = {0, 0};
    platform::Text* caption = nullptr;
    GameObject& googleButton = s.Button("googlebut", info, Place::Anchored({0.5f, 1}, {0, -10}, {420, 56}),
                                        {{&s.audio, "Sound"}}, &caption);
    s.b.Wire(ButtonOf(googleButton).onClick, ranks, "Aut", {2});
    caption->text = "Google account";
    ranks.googlebut = &googleButton;
    ranks.playhint = &hint;
    ranks.otheraccounts = &s.Label("otheraccounts", info, Place::Anchored({0.5f, 1}, {0, -40}, {900, 40}), "",
                                   22, TextAnchor::MiddleCenter, look::dim)
                               .gameObject();
    google.id = &s.Label("id", info, Place::Anchored({0.5f, 1}, {0, -72}, {900, 26}), "", 20,
                         TextAnchor::MiddleCenter, look::dim);
    google.name = &s.Label("name", info, Place::Anchored({0.5f, 1}, {0, -98}, {900, 26}), "", 20,
                           TextAnchor::MiddleCenter, look::dim);
    // The status lines are for the console; the account's name and address show once, under the button.
    google.infoText = &s.Label("infoText", panel, Place::Anchored({0, 1}, {20, -20}, {360, 120}), "", 14,
                               TextAnchor::UpperLeft, look::dim);
    google.infoText->gameObject().SetActive(false);

    // Why the last sign-in did not load the game, in the spinner's place, and its retry.
    ranks.signinmessage = &s.Label("signinmessage", panel, Place::At({0, -40}, {900, 64}), "", 24,
                                   TextAnchor::MiddleCenter, look::accent);
    GameObject& retry = s.Button("retrybut", panel, Place::At({0, -110}, {320, 56}), {{&s.audio, "Sound"}});
    s.b.Wire(ButtonOf(retry).onClick, ranks, "RetrySignIn");
    ranks.retrybut = &retry;
}

void WireErrorPanel(MenuScene& s, DBManager& sync) {
    sync.errorpan = &Made(s.b, "MainMenu/errorpan");
    // The panel's connecting text is the indicator of a sign-in retry, hidden until one runs.
    GameObject& connecting = Made(s.b, "MainMenu/errorpan/connecttxt");
    connecting.SetActive(false);
    sync.progressbar = &connecting;
    // A server that answered but did not store says so in the connection caption's place.
    GameObject& caption = Made(s.b, "MainMenu/errorpan/errorinfo");
    sync.errorcaption = &caption;
    sync.errorreason =
        &s.Label("errorreason", Made(s.b, "MainMenu/errorpan"),
                 Place::Anchored({0.5f, 1}, {0, -40}, {720, 160}), "", 22, TextAnchor::UpperCenter);
    sync.errorreason->gameObject().SetActive(false);
    s.b.Wire(ButtonOf(Made(s.b, "MainMenu/errorpan/errorbut")).onClick, sync, "Reconnect");
}

} // namespace

void BuildSignIn(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& object = b.Object("SignIn", &b.scene().Root(), Place::At({0, 0}, {0, 0}));
    auto& ranks = *object.AddComponent<RankManager>();
    auto& sync = *object.AddComponent<DBManager>();
    auto& google = *object.AddComponent<GoogleSignInDemo>();
    google.webClientId = b.engine().Config("google.webclientid");

    WireRanks(s, ranks);
    BuildMethods(s, ranks, google);
    WireErrorPanel(s, sync);
    // The chosen name stays within the top bar's two lines even in its widest letters.
    s.menu.IF->characterLimit = kNameCharacters;

    b.registry().Add(RankManager::StaticClass());
    b.registry().Add(DBManager::StaticClass());
    b.registry().Add(GoogleSignInDemo::StaticClass());
}

} // namespace content
