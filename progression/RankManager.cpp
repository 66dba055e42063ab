// The rank controller: the rank table with one rank-up per call, the bar redrawn every frame, the
// achievements, and the sign-in methods that hand the account identifier to the account sync.
#include "progression/RankManager.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "game/services.h"
#include "localisation/messages.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "progression/GPGSIds.h"
#include "progression/GoogleSignInDemo.h"
#include "progression/RankList.h"
#include "state/DBManager.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
using R = RankManager;

// Turns saved experience into ranks, draws the rank bar, and runs the sign-in methods, numbered 0
// to 3. Levels moves the player up one rank when the experience suffices and then announces it and
// reports the achievement, while Update redraws the bar from the save each frame. Sign-in starts
// in Aut, which hides the choice and starts the chosen method; the answers come back through
// callbacks. A successful one ends in HandOverToSync, which passes the proof to DBManager and
// saves the method number for RetrySignIn. Failures bring the choice of methods back.
platform::Ref<RankManager> RankManager::rankManager;

namespace {

struct RankRow {
    const char* name;
    std::int32_t threshold; // experience that leaves the rank; 0 for the top rank
};

// Rank n sits at index n - 1. Experience counts from zero within each rank, because Levels takes
// the threshold off on the way up. Update's bar formula repeats these numbers (1000 times the rank
// up to 16, 100000 for 17), so a changed threshold must be changed there as well.
constexpr std::array<RankRow, 18> rankTable{{
    {"Bronze 1", 1000},
    {"Bronze 2", 2000},
    {"Bronze 3", 3000},
    {"Bronze 4", 4000},
    {"Silver 1", 5000},
    {"Silver 2", 6000},
    {"Silver 3", 7000},
    {"Silver 4", 8000},
    {"Gold 1", 9000},
    {"Gold 2", 10000},
    {"Gold 3", 11000},
    {"Gold 4", 12000},
    {"Master 1", 13000},
    {"Master 2", 14000},
    {"Master 3", 15000},
    {"Platinum 1", 16000},
    {"Platinum 2", 100000},
    {"Diamond", 0},
}};

// Changes ASCII letters alone, whatever the locale; digits and other bytes pass through.
std::string UpperCase(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

void RankManager::Describe(platform::ClassBuilder<RankManager>& c) {
    c.Slot(&R::rankManager);
    c.Field("rankim", &R::rankim).Field("progressim", &R::progressim).Field("rank", &R::rank);
    c.Field("process", &R::process);
    c.Field("avatar", &R::avatar).Field("avatar3", &R::avatar3).Field("avatar4", &R::avatar4);
    c.Field("autpan", &R::autpan).Field("progressbar", &R::progressbar);
    c.Field("podklbut", &R::podklbut).Field("podklbut1", &R::podklbut1).Field("podklbut2", &R::podklbut2);
    c.Field("serviceinfo", &R::serviceinfo).Field("ranks", &R::ranks).Field("raznica", &R::raznica);
    c.Field("googlebut", &R::googlebut).Field("playhint", &R::playhint);
    c.Field("otheraccounts", &R::otheraccounts).Field("signinmessage", &R::signinmessage);
    c.Field("retrybut", &R::retrybut);
    // Registers the identifiers as achiv1 to achiv17, in the order of Achievements().
    for (std::size_t i = 0; i < Achievements().size(); ++i)
        c.Field("achiv" + std::to_string(i + 1), Achievements()[i]);
    c.Op("Levels", &R::Levels).Op("NoteRank", &R::NoteRank).Op("UpdateName", &R::UpdateName);
    c.Op("GetTheAchiv", &R::GetTheAchiv).Op("AchivBut", &R::AchivBut);
    c.Op("Aut", &R::Aut).Op("FaceLog", &R::FaceLog).Op("GoogleLog", &R::GoogleLog);
    c.Op("DownloadImage", &R::DownloadImage).Op("localImage", &R::localImage);
    c.Op("Authentification", &R::Authentification).Op("RetrySignIn", &R::RetrySignIn);
    c.Op("OfferMethods", &R::OfferMethods);
}

// Index i belongs to rank i + 2, since rank 1 is the starting rank and has no achievement. Awake
// fills the fields by this rule and Levels reads them by it, so the order must stay.
const std::array<RankManager::Achievement, 17>& RankManager::Achievements() {
    static const std::array<Achievement, 17> fields{
        &R::achiv1,  &R::achiv2,  &R::achiv3,  &R::achiv4,  &R::achiv5,  &R::achiv6,
        &R::achiv7,  &R::achiv8,  &R::achiv9,  &R::achiv10, &R::achiv11, &R::achiv12,
        &R::achiv13, &R::achiv14, &R::achiv15, &R::achiv16, &R::achiv17};
    return fields;
}

// A number outside 1 to 18 gives an empty name, which UpdateName takes as a reason to leave the
// label alone.
std::string RankManager::RankName(std::int32_t rankNumber) {
    if (rankNumber < 1 || rankNumber > 18) return {};
    return rankTable[static_cast<std::size_t>(rankNumber - 1)].name;
}

// Returns 0 both for the top rank and for a number outside the table, so a caller that must tell
// them apart checks the range itself.
std::int32_t RankManager::Threshold(std::int32_t rankNumber) {
    if (rankNumber < 1 || rankNumber > 18) return 0;
    return rankTable[static_cast<std::size_t>(rankNumber - 1)].threshold;
}

// ---- Start-up -----------------------------------------------------------------------------------------

void RankManager::Awake() {
    rankManager = this;
    const GPGSIds ids = GPGSIds::FromConfig(engine());
    // The first identifier, at index 0, is the one for rank 2.
    for (std::size_t i = 0; i < Achievements().size(); ++i)
        this->*Achievements()[i] = ids.ForRank(static_cast<int>(i) + 2);
    Authentification();
    ranks = resources().LoadAll("RanksIco/");
    Show(progressbar, false);
}

void RankManager::Start() {
    Show(autpan, true);
    OfferMethods();
}

// What is not offered stays away; the note says so in place of the hint.
void RankManager::OfferMethods() {
    ShowButtons(true);
    Show(googlebut, MethodOffered(2));
    Show(playhint, MethodOffered(0));
    Show(otheraccounts, !MethodOffered(0) || !MethodOffered(1) || !MethodOffered(2));
    ShowMessage("", false);
}

// Methods 0 to 2 need both a non-empty setting in the configuration and their service enabled on
// this platform. Method 3, which signs in with the device's own identifier, needs neither.
bool RankManager::MethodOffered(std::int32_t method) const {
    if (method == 3) return true;
    // Also keeps the index into providerKeys within range.
    if (method < 0 || method > 2) return false;
    const platform::Engine& game = engine();
    if (game.Config(providerKeys[static_cast<std::size_t>(method)]).empty()) return false;
    switch (method) {
    case 0:
        return game.gamesPlatform.enabled;
    case 1:
        return game.social.enabled;
    default:
        return game.google.enabled;
    }
}

void RankManager::Authentification() {
    platform::Engine& game = engine();
    // An already initialised network is just activated again, without a second Init.
    if (game.social.Initialized()) {
        game.social.ActivateApp();
        return;
    }
    platform::Ref<RankManager> self(this);
    const auto appId = game.config.find("social.appid");
    game.social.Init(
        appId == game.config.end() ? "" : appId->second,
        [self, &game] {
            if (game.social.Initialized()) {
                game.social.ActivateApp();
                return;
            }
            game.Log("Couldn't Init");
            // The network could not start, so the buttons return and another method can be picked.
            if (self) self->ShowChoice(true);
        },
        // The network's own screens pause the game while they cover it.
        [&game](bool gameShown) { game.time.timeScale = gameShown ? 1.0f : 0.0f; });
}

// ---- Ranks --------------------------------------------------------------------------------------------

void RankManager::Levels() {
    platform::Prefs& prefs = this->prefs();
    // A fresh save holds 0, which has no row in the table; without this step the player could not
    // climb at all.
    if (prefs.GetInt(keys::Rank) == 0) prefs.SetInt(keys::Rank, 1);
    const std::int32_t current = prefs.GetInt(keys::Rank);
    const std::int32_t exp = prefs.GetInt(keys::Exp);
    // The top rank has no row to leave, so it matches nothing.
    if (current < 1 || current > 17 || exp < Threshold(current)) {
        UpdateName();
        return;
    }
    raznica = exp - Threshold(current);
    const std::int32_t reached = current + 1;
    // Saved before the calls below, because NoteRank and UpdateName read the rank from the save
    // and would otherwise announce the old one.
    prefs.SetInt(keys::Rank, reached);
    prefs.SetInt(keys::Exp, raznica);
    ShowRankPicture(reached);
    NoteRank();
    // The new rank is between 2 and 18 here, so the index runs from 0 to 16 and fits the 17
    // achievements. Reaching rank 2 reports achiv1.
    GetTheAchiv(this->*Achievements()[static_cast<std::size_t>(reached - 2)]);
    UpdateName();
}

// Finds the icon by its name, which is the plain rank number such as "7". If none matches, the
// picture stays as it was.
void RankManager::ShowRankPicture(std::int32_t rankNumber) {
    if (!rankim) return;
    const std::string iconName = std::to_string(rankNumber);
    for (platform::Sprite* icon : ranks)
        if (icon->name == iconName) rankim->sprite = icon;
}

void RankManager::UpdateName() {
    const std::string name = RankName(prefs().GetInt(keys::Rank));
    if (!name.empty() && rank) rank->text = name;
}

void RankManager::NoteRank() {
    // Refreshes the label first, as the notice takes the name from it; without a label the name
    // comes from the table.
    UpdateName();
    const std::string name = rank ? rank->text : RankName(prefs().GetInt(keys::Rank));
    game::LevelNotice(localisation::Say(engine(), localisation::messages::rankUp) + name + "!");
}

// Reports the achievement as fully complete. The identifier is copied into the callback, since the
// answer may come after this call has returned.
void RankManager::GetTheAchiv(std::string id) {
    platform::Engine& game = engine();
    game.gamesPlatform.ReportProgress(id, 100.0, [&game, id](bool reported) {
        if (reported) game.Log("Получено достижение: " + id);
    });
}

// Asks the games platform for its achievements first and stops there if the device is online and
// signed in. Otherwise the ranks list stands in where the platform is not offered; where it is
// offered, the player gets an error sound and a notice.
void RankManager::AchivBut() {
    platform::Engine& game = engine();
    game.gamesPlatform.ShowAchievements();
    if (game.device.reachable && game.gamesPlatform.Authenticated()) return;
    // Without the games platform here, the game's own list shows each rank's achievement.
    if (!MethodOffered(0) && RankList::rankList) {
        RankList::rankList->ShowRanks();
        return;
    }
    game::PlayErrorSound();
    game::Notice(localisation::Say(game, localisation::messages::noPlayServices));
}

// Expects a share from 0 to 1 and shows no trailing zeros: 0.25 gives "25%" and a third gives
// "33.33%".
std::string RankManager::PercentText(float fill) {
    const double percent = static_cast<double>(fill * 100.0f);
    // Two decimal places, halves to even (the default rounding mode).
    const double rounded = std::nearbyint(percent * 100.0) / 100.0;
    char buffer[32];
    // Without a precision, to_chars writes the shortest digits that identify the value, which is
    // why whole percentages carry no decimals.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed);
    return std::string(buffer, result.ptr) + "%";
}

void RankManager::Update() {
    const std::int32_t current = prefs().GetInt(keys::Rank);
    float fill = 0;
    if (current != 0) {
        const auto exp = static_cast<float>(prefs().GetInt(keys::Exp));
        // Experience divided by the rank's threshold, written as a factor: rank 4 with 1000
        // experience gives 0.00025 * 1000 = 0.25. Rank 17 breaks the pattern with its 100000 and
        // has its own factor.
        fill = current == 17 ? exp * 0.00001f : (0.001f / static_cast<float>(current)) * exp;
    }
    // Experience past the threshold, still waiting for Levels, shows as a full bar.
    fill = std::clamp(fill, 0.0f, 1.0f);
    if (progressim) {
        progressim->fillAmount = fill;
        // Read back so that the text agrees with what the picture holds.
        fill = progressim->fillAmount;
    }
    if (process) process->text = current == 0 ? "0%" : PercentText(fill);
}

// ---- Sign-in ------------------------------------------------------------------------------------------

void RankManager::ShowButtons(bool shown) {
    Show(podklbut, shown && MethodOffered(0));
    Show(podklbut1, shown && MethodOffered(1));
    Show(podklbut2, shown && MethodOffered(3));
}

void RankManager::ShowMessage(const std::string& message, bool retry) {
    if (signinmessage) {
        signinmessage->text = message;
        // An empty message hides the label, so ShowMessage("", false) clears both the note and the
        // retry button.
        signinmessage->gameObject().SetActive(!message.empty());
    }
    Show(retrybut, retry);
}

void RankManager::ShowChoice(bool shown) {
    ShowButtons(shown);
    Show(serviceinfo, shown);
}

void RankManager::ShowAvatar(platform::Sprite* picture) {
    for (Picture* place : {&avatar, &avatar3, &avatar4})
        if (*place) (*place)->sprite = picture;
}

// The common end of every successful sign-in. The proof is given to the sync before its Aut
// starts, so that it is in place when the sync begins.
void RankManager::HandOverToSync(std::int32_t method, std::string proofField, std::string proof) {
    if (DBManager::dBManager) {
        DBManager& sync = *DBManager::dBManager;
        // Without a proof its field name is dropped too, so the sync gets an empty pair and not a
        // named field with no value.
        if (proof.empty()) proofField.clear();
        sync.Prove({std::move(proofField), std::move(proof)});
        sync.Aut();
        Show(sync.progressbar, false);
        Show(sync.errorpan, false);
    }
    // Saved even when there is no sync object, so RetrySignIn knows which method to repeat.
    prefs().SetInt(keys::whatlog, method);
}

// A failed retry from the error panel (the sign-in panel is gone by then) opens that panel again.
void RankManager::FailedWhileAway() {
    // While the sign-in panel is visible, the player already sees the choice there and needs no
    // error panel.
    if (autpan && autpan->activeInHierarchy()) return;
    if (!DBManager::dBManager) return;
    Show(DBManager::dBManager->errorpan, true);
    Show(DBManager::dBManager->progressbar, false);
}

// Returns false and changes nothing when the sign-in panel is not visible, so the caller knows the
// message was not shown and can report it another way.
bool RankManager::OfferChoiceAgain(const std::string& message, bool retry) {
    if (!autpan || !autpan->activeInHierarchy()) return false;
    Show(progressbar, false);
    ShowChoice(true);
    ShowMessage(message, retry);
    return true;
}

void RankManager::RetrySignIn() {
    Aut(prefs().GetInt(keys::whatlog));
}

// Starts the method with the given number. Methods 0 to 2 answer later through their callbacks,
// while method 3 finishes within this call. A number outside 0 to 3 starts nothing.
void RankManager::Aut(std::int32_t log) {
    ShowMessage("", false);
    // A method the panel does not offer signs nobody in, whoever calls it.
    if (log >= 0 && log <= 2 && !MethodOffered(log)) {
        Log("Aut: sign-in method " + std::to_string(log) + " is not available here");
        ShowChoice(true);
        return;
    }
    // The choice stays hidden while a sign-in runs, which keeps a second one from being started
    // from its buttons.
    ShowChoice(false);
    Show(progressbar, true);
    platform::Engine& game = engine();
    platform::Ref<RankManager> self(this);
    switch (log) {
    case 0:
        game.gamesPlatform.Configure();
        game.gamesPlatform.Activate();
        // The component is tested again when the answer arrives, since it may be gone by then.
        game.gamesPlatform.Authenticate([self](bool success) {
            if (self) self->OnPlatformSignIn(success);
        });
        break;
    case 1:
        FaceLog();
        break;
    case 2:
        if (GoogleSignInDemo::googleSign) GoogleSignInDemo::googleSign->SignInWithGoogle();
        break;
    case 3: {
        const std::string id = UpperCase(game.device.uniqueIdentifier);
        // Without an identifier there is no account to name, so the choice returns just as after a
        // failed sign-in.
        if (id.empty()) {
            Show(progressbar, false);
            ShowChoice(true);
            FailedWhileAway();
            break;
        }
        // The name and the account identifier are saved before the hand-over, so they are already
        // there when the sync starts. The device gives no player name, hence the fixed text.
        game.prefs.SetString(keys::username, "Your name");
        game.prefs.SetString(keys::googleid, id);
        HandOverToSync(3, "Secret", game.device.secret);
        game::CheckName();
        break;
    }
    default:
        break;
    }
}

// Success counts only while the device is online; otherwise it is treated as a failure and the
// choice returns.
void RankManager::OnPlatformSignIn(bool success) {
    platform::Engine& game = engine();
    if (game.device.reachable && success) {
        game.prefs.SetString(keys::username, game.gamesPlatform.UserName());
        game.prefs.SetString(keys::googleid, game.gamesPlatform.UserId());
        // The picture loads on its own, and the hand-over below does not wait for it.
        StartRoutine(localImage());
        HandOverToSync(0, "IdToken", game.gamesPlatform.IdToken());
        game::CheckName();
        return;
    }
    Show(progressbar, false);
    ShowChoice(true);
    if (!game.device.reachable && DBManager::dBManager) Show(DBManager::dBManager->progressbar, false);
    FailedWhileAway();
    Log("Fail login Play Games");
}

// The picture may arrive some time after the sign-in, so this looks once per frame until there are
// bytes. Bytes that do not decode leave the avatar unchanged.
platform::Routine RankManager::localImage() {
    while (gamesPlatform().UserImage().empty())
        co_await NextFrame();
    const std::vector<std::uint8_t>& image = gamesPlatform().UserImage();
    if (platform::Sprite* picture = resources().FromBytes("platform-avatar", image)) ShowAvatar(picture);
}

void RankManager::FaceLog() {
    platform::Ref<RankManager> self(this);
    social().LogInWithReadPermissions({"public_profile"}, [self](const platform::SocialLoginResult& result) {
        if (self) self->AuthCallback(result);
    });
}

// The client's own logged-in state decides: a cancelled second login keeps the first session.
void RankManager::AuthCallback(const platform::SocialLoginResult&) {
    platform::Engine& game = engine();
    if (!game.social.LoggedIn()) {
        Log("User cancelled login");
        ShowChoice(true);
        return;
    }
    // The token may be dereferenced because the logged-in state was checked just above.
    const platform::AccessToken token = *game.social.CurrentAccessToken();
    game.prefs.SetString(keys::googleid, token.userId);
    Log(token.userId);
    for (const std::string& permission : token.permissions)
        Log(permission);
    platform::Ref<RankManager> self(this);
    // The name and the picture are separate requests whose answers may come in either order, after
    // the hand-over below. Neither decides whether the sign-in succeeds.
    game.social.GraphGet("/me?fields=first_name", [self](const platform::GraphResult& answer) {
        if (self) self->NameCallBack(answer);
    });
    game.social.GraphGet("/me/picture?type=square&height=256&256",
                         [self](const platform::GraphResult& answer) {
                             if (self) self->ImageCallBack(answer);
                         });
    HandOverToSync(1, "IdToken", token.idToken);
    game::CheckName();
}

// A failed request keeps the saved name, while an answer without a text first_name replaces it
// with an empty one.
void RankManager::NameCallBack(const platform::GraphResult& result) {
    if (!result.error.empty()) {
        Log("NameCallBack: " + result.error);
        return;
    }
    // Parsing with exceptions turned off yields a discarded value for malformed text, which then
    // fails the is_object test.
    const platform::Json answer = platform::Json::parse(result.text, nullptr, false);
    const bool named =
        answer.is_object() && answer.contains("first_name") && answer["first_name"].is_string();
    prefs().SetString(keys::username, named ? answer["first_name"].get<std::string>() : "");
}

// An error, an empty picture or bytes that do not decode keep the avatar already shown.
void RankManager::ImageCallBack(const platform::GraphResult& result) {
    if (!result.error.empty()) {
        Log("ImageCallBack: " + result.error);
        return;
    }
    if (result.picture.empty()) return;
    if (platform::Sprite* picture = resources().FromBytes("social-avatar", result.picture))
        ShowAvatar(picture);
}

// Finishes method 2 once the account's picture address is known. The download runs beside the
// hand-over, so a missing picture does not hold up the sign-in.
void RankManager::GoogleLog(std::string MediaUrl) {
    StartRoutine(DownloadImage(MediaUrl));
    HandOverToSync(2, "IdToken", google().IdToken());
}

// The address is taken by value so that the routine owns it while it waits for the reply.
platform::Routine RankManager::DownloadImage(std::string MediaUrl) {
    const platform::HttpReply reply = co_await Get(MediaUrl);
    if (reply.failed()) {
        Log(reply.error);
        co_return;
    }
    // The reply body is copied into bytes, the form in which the picture loader takes an image.
    platform::Sprite* picture = resources().FromBytes(
        "google-avatar", std::vector<std::uint8_t>(reply.body.begin(), reply.body.end()));
    if (!picture) {
        Log("DownloadImage: the reply is not a PNG picture");
        co_return;
    }
    ShowAvatar(picture);
}
