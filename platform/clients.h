// The outside clients (advertising, games platform, social network, Google sign-in with its identity
// service) and their local simulators. Nothing happens by itself: outcomes are set beforehand (or
// answered by the person at the screen through `ask`) and reported on a later frame.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/reflect.h"

namespace platform {

// Hands a callback to the main loop and writes an event of the run's log; the device's clock in
// seconds since 1970.
struct ClientHooks {
    std::function<void(std::function<void()>)> post;
    std::function<void(Json)> log;
    std::function<std::int64_t()> deviceTime;
};

// A plain picture of one colour as PNG bytes, the simulators' profile pictures.
std::vector<std::uint8_t> SolidPng(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

// Rewarded video network.
class AdsClient {
public:
    explicit AdsClient(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    std::function<void(bool)> onAvailabilityChanged; // a video has loaded (true) or gone (false)
    std::function<void()> onOpened;
    std::function<void(bool finished)> onClosed;
    std::function<void()> onRewarded;
    std::function<void(const std::string&)> onLoadFailed;

    // A person at the screen: a requested video loads by itself on the next frame, and a shown one is
    // played to them; done(true) when watched to the end, false when closed early.
    bool loadOnRequest = false;
    std::function<void(std::function<void(bool finished)> done)> play;

    void SetAutoLoad(bool on) { autoLoad_ = on; }
    void Init(const std::string& appKey);
    bool Initialized() const { return initialized_; }
    void Request();
    bool IsLoaded() const { return loaded_; }
    void Show();

    // The simulator's controls; each returns an error text when there is nothing to act on.
    std::string SimulateLoad();
    std::string SimulateFinish();
    std::string SimulateAbandon();
    std::string SimulateFail();

private:
    ClientHooks hooks_;
    bool autoLoad_ = true, initialized_ = false, requested_ = false, loaded_ = false, playing_ = false;
};

struct PlatformUser {
    std::string name, id;
};

// The three sign-in clients are simulators that answer only while switched on, which the console and
// the tests do; a player's window or page signs nobody in through them. A sign-in without a preset
// outcome is a cancellation, so that no two devices ever share a made-up identity.

// Games platform: sign-in, the user with name, identifier and picture, achievements and leaderboard.
class GamesPlatform {
public:
    explicit GamesPlatform(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    // The default configuration, then this client as the active games platform; a sign-in before
    // both fails.
    void Configure() { configured_ = true; }
    void Activate() { activated_ = true; }
    // Signs the local user in; done(true) on success.
    void Authenticate(std::function<void(bool)> done);
    bool Authenticated() const { return user_.has_value(); }
    std::string UserName() const { return user_ ? user_->name : ""; }
    std::string UserId() const { return user_ ? user_->id : ""; }
    // The identity token of the signed-in user (a credential: never logged or shown); empty without one.
    const std::string& IdToken() const { return idToken_; }
    // The user's picture as PNG bytes; empty until it has loaded, a frame after the sign-in.
    const std::vector<std::uint8_t>& UserImage() const { return image_; }
    // done(true) when the report reached the platform, which needs a signed-in user.
    void ReportProgress(const std::string& achievementId, double progress,
                        std::function<void(bool)> done = {});
    void ShowAchievements();
    void ShowLeaderboard();
    void SignOut();

    // Simulator: the outcome of the next sign-in (nullopt: a failure).
    void SetNextSignIn(std::optional<PlatformUser> outcome) { next_ = std::move(outcome), nextSet_ = true; }
    bool enabled = false;

private:
    void Finish(std::optional<PlatformUser> outcome, std::function<void(bool)> done);

    ClientHooks hooks_;
    bool configured_ = false, activated_ = false, nextSet_ = false;
    std::optional<PlatformUser> next_, user_;
    std::string idToken_;
    std::vector<std::uint8_t> image_;
    int signIns_ = 0;
};

// What the social-network simulator answers to the next login.
struct SocialLogin {
    bool cancelled = true;
    std::string userId, firstName;
};

// The session of a logged-in user. The token string and the identity token are credentials: they
// are never logged or shown.
struct AccessToken {
    std::string userId, tokenString, idToken;
    std::vector<std::string> permissions;
};

struct SocialLoginResult {
    bool cancelled = true;
    std::string error;
};

// The answer to a graph query: a JSON text or a picture, or an error.
struct GraphResult {
    std::string error;
    std::string text;
    std::vector<std::uint8_t> picture;
};

// Social network: initialisation, activation, login with read permissions, graph queries.
class SocialNetwork {
public:
    explicit SocialNetwork(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    // Initialises the client for the app; onGameShown(false) while the network's own screens cover
    // the game, (true) when it shows again.
    void Init(const std::string& appId, std::function<void()> onInitComplete,
              std::function<void(bool)> onGameShown = {});
    bool Initialized() const { return initialized_; }
    const std::string& AppId() const { return appId_; }
    void ActivateApp() { activations_++; }
    int Activations() const { return activations_; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const SocialLoginResult&)> done);
    bool LoggedIn() const { return token_.has_value(); }
    const AccessToken* CurrentAccessToken() const { return token_ ? &*token_ : nullptr; }
    // "/me?fields=first_name" answers {"first_name":..,"id":..}; "/me/picture..." the square picture.
    void GraphGet(const std::string& query, std::function<void(const GraphResult&)> done);

    // Simulator: the next login's outcome, and whether initialisation fails.
    void SetNextLogin(SocialLogin outcome) { next_ = std::move(outcome); }
    void SetInitFails(bool fails) { initFails_ = fails; }
    bool enabled = false;

private:
    void Finish(const SocialLogin& outcome, const std::vector<std::string>& permissions,
                std::function<void(const SocialLoginResult&)> done);

    ClientHooks hooks_;
    bool initialized_ = false, initFails_ = false;
    int activations_ = 0, logins_ = 0;
    std::function<void(bool)> onGameShown_;
    std::optional<SocialLogin> next_;
    std::optional<AccessToken> token_;
    std::string appId_, firstName_;
};

// How the Google sign-in is asked for.
struct GoogleSignInConfiguration {
    std::string WebClientId;
    bool RequestEmail = false;
    bool RequestIdToken = false;
    bool UseGameSignIn = false;
    static void Describe(ClassBuilder<GoogleSignInConfiguration>& c);
};

// A Google account as the simulator is told to answer (and as a sign-in reports it). The ID token
// is a credential: it is never logged or shown.
struct GoogleAccount {
    enum class Status { Ok, Cancelled, Error } status = Status::Cancelled;
    std::string email, name, pictureUrl, idToken;
    std::vector<std::string> errors; // the inner errors of a failed sign-in
};

// The identity service's default instance as the game keeps it: the app it serves.
struct IdentityInstance {
    std::string app;
    static void Describe(ClassBuilder<IdentityInstance>& c);
};

// Google account sign-in and the identity service of the same vendor.
class GoogleSignIn {
public:
    explicit GoogleSignIn(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    GoogleSignInConfiguration Configuration;

    void SignIn(std::function<void(const GoogleAccount&)> done);
    // Signs in again the account of the last sign-in without asking; cancelled when there is none.
    void SignInSilently(std::function<void(const GoogleAccount&)> done);
    void SignOut() { account_.reset(); }
    // The identity token of the account signed in last (a credential); empty without one.
    std::string IdToken() const { return account_ ? account_->idToken : std::string(); }
    void Disconnect() { account_.reset(), identityUser_.clear(); }

    // Identity service: whether its dependencies are there (then its default instance), and a
    // sign-in with an ID token that this client issued; done reports an error text, empty on success.
    void CheckDependencies(std::function<void(std::optional<IdentityInstance>)> done);
    void SignInWithIdToken(const std::string& idToken, std::function<void(const std::string& error)> done);
    const std::string& IdentityUser() const { return identityUser_; }

    void SetNextSignIn(GoogleAccount outcome) { next_ = std::move(outcome); }
    void SetDependenciesAvailable(bool available) { dependencies_ = available; }
    bool enabled = false;

private:
    void Finish(GoogleAccount outcome, std::function<void(const GoogleAccount&)> done);

    ClientHooks hooks_;
    std::optional<GoogleAccount> next_, account_;
    std::string identityUser_;
    bool dependencies_ = true;
};

} // namespace platform
