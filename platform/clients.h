// The outside clients (advertising, games platform, social network, Google sign-in) and their local
// simulators. Nothing happens by itself: outcomes are set beforehand and answered on the next frame.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/reflect.h"

namespace platform {

// Hands a callback to the main loop and writes an event of the run's log.
struct ClientHooks {
    std::function<void(std::function<void()>)> post;
    std::function<void(Json)> log;
};

// Rewarded video network.
class AdsClient {
public:
    explicit AdsClient(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    std::function<void(bool)> onAvailabilityChanged; // a video has loaded (true) or gone (false)
    std::function<void()> onOpened;
    std::function<void(bool finished)> onClosed;
    std::function<void()> onRewarded;
    std::function<void(const std::string&)> onLoadFailed;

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

// Games platform: sign-in, the user, achievements and leaderboard screens.
class GamesPlatform {
public:
    explicit GamesPlatform(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    void Activate() { activated_ = true; }
    void Authenticate(std::function<void(bool)> done);
    bool Authenticated() const { return user_.has_value(); }
    std::string UserName() const { return user_ ? user_->name : ""; }
    std::string UserId() const { return user_ ? user_->id : ""; }
    void ReportProgress(const std::string& achievementId, double progress,
                        std::function<void(bool)> done = {});
    void ShowAchievements();
    void ShowLeaderboard();
    void SignOut() { user_.reset(); }

    // Simulator: the outcome of the next sign-in (nullopt: a failure).
    void SetNextSignIn(std::optional<PlatformUser> outcome) { next_ = std::move(outcome), nextSet_ = true; }

private:
    ClientHooks hooks_;
    bool activated_ = false, nextSet_ = false;
    std::optional<PlatformUser> next_, user_;
};

struct SocialLogin {
    bool cancelled = true;
    std::string userId, firstName;
};

// Social network: initialisation, activation, login with read permissions, graph queries.
class SocialNetwork {
public:
    explicit SocialNetwork(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    void Init(std::function<void()> done);
    bool Initialized() const { return initialized_; }
    void ActivateApp() { activations_++; }
    int Activations() const { return activations_; }
    void LogIn(const std::vector<std::string>& permissions, std::function<void(const SocialLogin&)> done);
    bool LoggedIn() const { return user_.has_value(); }
    // "/me?fields=first_name" answers the first name; a picture query answers no text.
    void GraphGet(const std::string& query,
                  std::function<void(const std::string& error, const std::string& text)> done);

    void SetNextLogin(SocialLogin outcome) { next_ = std::move(outcome); }

private:
    ClientHooks hooks_;
    bool initialized_ = false;
    int activations_ = 0;
    std::optional<SocialLogin> next_, user_;
};

struct GoogleAccount {
    enum class Status { Ok, Cancelled, Error } status = Status::Cancelled;
    std::string email, name, pictureUrl, idToken;
};

// Google account sign-in and the identity service of the same vendor.
class GoogleSignIn {
public:
    explicit GoogleSignIn(ClientHooks hooks) : hooks_(std::move(hooks)) {}

    void SignIn(const std::string& webClientId, std::function<void(const GoogleAccount&)> done);
    void SignInWithIdToken(const std::string& idToken, std::function<void(bool ok)> done);
    void SignOut() { account_.reset(); }

    void SetNextSignIn(GoogleAccount outcome) { next_ = std::move(outcome); }

private:
    ClientHooks hooks_;
    std::optional<GoogleAccount> next_, account_;
    int tokens_ = 0;
};

} // namespace platform
