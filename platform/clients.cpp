// Local simulators of the outside clients, answering with the outcomes the console or a dialog set.
#include "platform/clients.h"

namespace platform {

void AdsClient::Init(const std::string&) {
    initialized_ = true;
    hooks_.log(Json{{"kind", "ad"}, {"action", "init"}});
}

void AdsClient::Request() {
    requested_ = true;
    hooks_.log(Json{{"kind", "ad"}, {"action", "request"}});
}

void AdsClient::Show() {
    hooks_.log(Json{{"kind", "ad"}, {"action", "show"}});
    if (!loaded_) return;
    loaded_ = false;
    playing_ = true;
    if (onOpened) hooks_.post(onOpened);
}

std::string AdsClient::SimulateLoad() {
    if (!requested_) return "no video has been requested";
    requested_ = false;
    loaded_ = true;
    if (onAvailabilityChanged) hooks_.post([this] { onAvailabilityChanged(true); });
    return {};
}

std::string AdsClient::SimulateFinish() {
    if (!playing_) return "no video is playing";
    playing_ = false;
    hooks_.post([this] {
        if (onRewarded) onRewarded();
        if (onClosed) onClosed(true);
    });
    return {};
}

std::string AdsClient::SimulateAbandon() {
    if (!playing_) return "no video is playing";
    playing_ = false;
    if (onClosed) hooks_.post([this] { onClosed(false); });
    return {};
}

std::string AdsClient::SimulateFail() {
    if (!requested_) return "no video has been requested";
    requested_ = false;
    if (onLoadFailed) hooks_.post([this] { onLoadFailed("the video failed to load"); });
    return {};
}

void GamesPlatform::Authenticate(std::function<void(bool)> done) {
    std::optional<PlatformUser> outcome = nextSet_ ? next_ : std::nullopt;
    next_.reset();
    nextSet_ = false;
    hooks_.post([this, outcome, done] {
        user_ = outcome;
        if (done) done(outcome.has_value());
    });
}

void GamesPlatform::ReportProgress(const std::string& achievementId, double, std::function<void(bool)> done) {
    hooks_.log(Json{{"kind", "achievement"}, {"id", achievementId}});
    if (done) hooks_.post([this, done] { done(user_.has_value()); });
}

void GamesPlatform::ShowAchievements() {
    hooks_.log(Json{{"kind", "screen"}, {"what", "achievements"}});
}

void GamesPlatform::ShowLeaderboard() {
    hooks_.log(Json{{"kind", "screen"}, {"what", "leaderboard"}});
}

void SocialNetwork::Init(std::function<void()> done) {
    hooks_.post([this, done] {
        initialized_ = true;
        if (done) done();
    });
}

void SocialNetwork::LogIn(const std::vector<std::string>&, std::function<void(const SocialLogin&)> done) {
    SocialLogin outcome = next_.value_or(SocialLogin{});
    next_.reset();
    hooks_.post([this, outcome, done] {
        if (!outcome.cancelled) user_ = outcome;
        if (done) done(outcome);
    });
}

void SocialNetwork::GraphGet(const std::string& query,
                             std::function<void(const std::string& error, const std::string& text)> done) {
    std::optional<SocialLogin> user = user_;
    hooks_.post([user, query, done] {
        if (!done) return;
        if (!user) return done("not logged in", "");
        if (query.starts_with("/me?fields=first_name")) return done("", user->firstName);
        done("", "");
    });
}

void GoogleSignIn::SignIn(const std::string&, std::function<void(const GoogleAccount&)> done) {
    GoogleAccount outcome = next_.value_or(GoogleAccount{});
    next_.reset();
    if (outcome.status == GoogleAccount::Status::Ok && outcome.idToken.empty())
        outcome.idToken = "simulated-id-token-" + std::to_string(++tokens_);
    hooks_.post([this, outcome, done] {
        if (outcome.status == GoogleAccount::Status::Ok) account_ = outcome;
        if (done) done(outcome);
    });
}

void GoogleSignIn::SignInWithIdToken(const std::string& idToken, std::function<void(bool ok)> done) {
    const bool ok = account_ && account_->idToken == idToken;
    hooks_.post([ok, done] {
        if (done) done(ok);
    });
}

} // namespace platform
