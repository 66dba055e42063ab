// Local simulators of the outside clients, answering with the outcomes the console or a dialog set.
#include "platform/clients.h"

#include <algorithm>
#include <array>

#include "platform/json.h"
#include "platform/simulated_token.h"
#include "protocol/simulated_sign_in.h"

namespace platform {

// ---- Pictures -------------------------------------------------------------------------------------

namespace {

// Simulates the outside clients: a call changes local state, and its answer goes back through
// hooks_.post, except that the social network's Init completes inside the call. A sign-in takes
// its preset outcome out of next_, so a preset serves one attempt. The entry method picks the
// outcome and Finish applies it, storing the user, token or account before calling back. For the
// pictures, SolidPng lays out the rows, StoredZlib wraps them and PutChunk frames them. Posted
// tasks capture a raw this, so a client must outlive the tasks it has queued.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and kept: entry n is byte n after eight shift steps, which lets the
    // loop below take a whole byte per lookup.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    // PNG's CRC starts from all ones and is inverted at the end; with a start of zero, leading
    // zero bytes would leave no trace.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG numbers and the zlib checksum need: 96 goes out as 0, 0, 0,
// 96.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so the start is noted after the
    // length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// The rows as a zlib stream of uncompressed blocks: a picture of one colour needs no more.
std::vector<std::uint8_t> StoredZlib(const std::vector<std::uint8_t>& raw) {
    // zlib wants the two header bytes, read as one big-endian number, to divide by 31: 0x7801 is
    // 30721, or 31 * 991.
    std::vector<std::uint8_t> out = {0x78, 0x01};
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets a final block of length 0; without
    // one the stream would have no end.
    do {
        // The length field of a stored block has 16 bits: 70000 bytes become blocks of 65535 and
        // 4465, with the second marked last.
        const std::size_t size = std::min<std::size_t>(raw.size() - at, 65535);
        const bool last = at + size == raw.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<std::uint8_t>(size & 0xFF));
        out.push_back(static_cast<std::uint8_t>(size >> 8));
        // The one's complement of the length follows it, low byte first like the length itself; a
        // decoder rejects a block where the two disagree.
        out.push_back(static_cast<std::uint8_t>(~size & 0xFF));
        out.push_back(static_cast<std::uint8_t>((~size >> 8) & 0xFF));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + size));
        at += size;
    } while (at < raw.size());
    // Adler-32 over the uncompressed bytes, not the blocks. For the single byte 5, a and b both
    // end as 6 and the trailer is 0x00060006.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    PutBigEndian(out, (b << 16) | a);
    return out;
}

} // namespace

std::vector<std::uint8_t> SolidPng(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::vector<std::uint8_t> raw;
    // One filter byte and three colour bytes per pixel: 96 by 96 takes 96 * (1 + 288) = 27744
    // bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0); // no filter
        for (int x = 0; x < width; ++x)
            raw.insert(raw.end(), {r, g, b});
    }
    std::vector<std::uint8_t> header;
    PutBigEndian(header, static_cast<std::uint32_t>(width));
    PutBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB
    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", StoredZlib(raw));
    // An empty chunk still carries its length of 0 and a CRC over its type.
    PutChunk(png, "IEND", {});
    return png;
}

// ---- Advertising ----------------------------------------------------------------------------------

void AdsClient::Init(const std::string&) {
    initialized_ = true;
    hooks_.log(Json{{"kind", "ad"}, {"action", "init"}});
}

void AdsClient::Request() {
    requested_ = true;
    hooks_.log(Json{{"kind", "ad"}, {"action", "request"}});
    // SimulateLoad checks requested_ again when the task runs, so a request already answered by
    // then is not answered twice.
    if (loadOnRequest) hooks_.post([this] { SimulateLoad(); });
}

void AdsClient::Show() {
    hooks_.log(Json{{"kind", "ad"}, {"action", "show"}});
    // The attempt has been logged, but without a loaded video no callback follows.
    if (!loaded_) return;
    // One load serves one showing. Both flags change before play is called, because play may
    // report back at once and SimulateFinish needs playing_ set.
    loaded_ = false;
    playing_ = true;
    // Queued before play is called, so it stands ahead of the closing callbacks even when play
    // reports back at once.
    if (onOpened) hooks_.post(onOpened);
    // Without a play handler the video stays open until SimulateFinish or SimulateAbandon is
    // called. The first of them clears playing_, so a second report does nothing.
    if (play) play([this](bool finished) { finished ? SimulateFinish() : SimulateAbandon(); });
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
    // The reward and the closing share one task to keep their order: onRewarded has run by the
    // time onClosed(true) arrives.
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

// Uses up the request as a load would, but leaves loaded_ alone, so a video from an earlier
// request can still be shown.
std::string AdsClient::SimulateFail() {
    if (!requested_) return "no video has been requested";
    requested_ = false;
    if (onLoadFailed) hooks_.post([this] { onLoadFailed("the video failed to load"); });
    return {};
}

// ---- Games platform -------------------------------------------------------------------------------

void GamesPlatform::Authenticate(std::function<void(bool)> done) {
    // Taken out before the checks, so a preset is spent even when the attempt fails because the
    // client is switched off, unconfigured or not activated.
    std::optional<PlatformUser> outcome = std::exchange(next_, std::nullopt);
    const bool preset = std::exchange(nextSet_, false);
    if (!enabled || !configured_ || !activated_ || !preset) outcome.reset();
    Finish(std::move(outcome), std::move(done));
}

// The user changes inside the posted task, so Authenticated() keeps its former answer until then.
// A failed sign-in also clears a user who was signed in before.
void GamesPlatform::Finish(std::optional<PlatformUser> outcome, std::function<void(bool)> done) {
    hooks_.post([this, outcome, done] {
        user_ = outcome;
        idToken_ = outcome ? SimulatedIdToken({knifecase::simulated_sign_in::GamesIssuer, outcome->id, ""},
                                              hooks_.deviceTime())
                           : std::string();
        image_.clear();
        // Numbers this sign-in for the picture task. If sign-in 2 completes before the picture of
        // sign-in 1 is due, that task finds signIns_ at 2 and leaves image_ alone. The test of
        // user_ covers a SignOut in between, which does not change the number.
        const int signIn = ++signIns_;
        // The picture arrives a frame after the user, as a real platform loads it afterwards.
        if (outcome)
            hooks_.post([this, signIn] {
                if (user_ && signIn == signIns_) image_ = SolidPng(96, 96, 60, 140, 90);
            });
        if (done) done(outcome.has_value());
    });
}

// The progress value is ignored, and the report is logged with or without a user. done tells
// whether a user is signed in when its task runs, not when the report was made.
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

void GamesPlatform::SignOut() {
    user_.reset();
    idToken_.clear();
    image_.clear();
}

// ---- Social network -------------------------------------------------------------------------------

void SocialNetwork::Init(const std::string& appId, std::function<void()> onInitComplete,
                         std::function<void(bool)> onGameShown) {
    // Completes at once, so a login asked for before the first frame finds the client ready.
    appId_ = appId;
    initialized_ = !initFails_;
    // After a simulated failure the handler is not kept, yet onInitComplete still runs, so the
    // caller must ask Initialized() for the result.
    if (initialized_) onGameShown_ = std::move(onGameShown);
    if (onInitComplete) onInitComplete();
}

void SocialNetwork::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                             std::function<void(const SocialLoginResult&)> done) {
    // This refusal leaves a preset in next_ for a later login. It reports cancelled as false with
    // an error text, so callers need to look at both fields.
    if (!initialized_ || !enabled) {
        hooks_.post([done] {
            if (done) done(SocialLoginResult{false, "the social network client is not initialised"});
        });
        return;
    }
    // The login screen covers the game until the answer comes.
    if (onGameShown_) hooks_.post([shown = onGameShown_] { shown(false); });
    // Without a preset the default SocialLogin applies, whose cancelled is true.
    Finish(std::exchange(next_, std::nullopt).value_or(SocialLogin{}), permissions, std::move(done));
}

void SocialNetwork::Finish(const SocialLogin& outcome, const std::vector<std::string>& permissions,
                           std::function<void(const SocialLoginResult&)> done) {
    // Posted from a posted task, so the answer comes a frame after the screen covered the game.
    hooks_.post([this, outcome, permissions, done] {
        hooks_.post([this, outcome, permissions, done] {
            // A cancelled login keeps an earlier token and first name, so the former session goes
            // on; the game is uncovered either way.
            if (!outcome.cancelled) {
                token_ = AccessToken{
                    outcome.userId, "simulated-access-token-" + std::to_string(++logins_),
                    SimulatedIdToken({knifecase::simulated_sign_in::SocialIssuer, outcome.userId, ""},
                                     hooks_.deviceTime()),
                    permissions};
                firstName_ = outcome.firstName;
            }
            if (onGameShown_) onGameShown_(true);
            if (done) done(SocialLoginResult{outcome.cancelled, ""});
        });
    });
}

// The answer is settled during the call and only its delivery is posted, so a login that completes
// in between does not change it. Queries match by their beginning: further parameters of a picture
// query have no effect on its 256 by 256 size.
void SocialNetwork::GraphGet(const std::string& query, std::function<void(const GraphResult&)> done) {
    GraphResult result;
    if (!token_) {
        result.error = "not logged in";
    } else if (query.starts_with("/me?fields=first_name")) {
        result.text = Json{{"first_name", firstName_}, {"id", token_->userId}}.dump();
    } else if (query.starts_with("/me/picture")) {
        result.picture = SolidPng(256, 256, 70, 110, 180);
    } else {
        result.error = "the simulator does not answer " + query;
    }
    hooks_.post([result, done] {
        if (done) done(result);
    });
}

// ---- Google sign-in and the identity service --------------------------------------------------------

void GoogleSignInConfiguration::Describe(ClassBuilder<GoogleSignInConfiguration>& c) {
    c.Field("WebClientId", &GoogleSignInConfiguration::WebClientId)
        .Field("RequestEmail", &GoogleSignInConfiguration::RequestEmail)
        .Field("RequestIdToken", &GoogleSignInConfiguration::RequestIdToken)
        .Field("UseGameSignIn", &GoogleSignInConfiguration::UseGameSignIn);
}

void IdentityInstance::Describe(ClassBuilder<IdentityInstance>& c) {
    c.Field("app", &IdentityInstance::app);
}

// A preset is spent even while the client is switched off, when the error account replaces it.
void GoogleSignIn::SignIn(std::function<void(const GoogleAccount&)> done) {
    GoogleAccount outcome = std::exchange(next_, std::nullopt).value_or(GoogleAccount{});
    if (!enabled)
        outcome = GoogleAccount{GoogleAccount::Status::Error, "", "", "", "", {"no Google sign-in here"}};
    Finish(std::move(outcome), std::move(done));
}

// Looks at account_ alone, ignoring enabled and leaving a preset in place. Finish then makes a new
// token and applies the current Configuration again.
void GoogleSignIn::SignInSilently(std::function<void(const GoogleAccount&)> done) {
    Finish(account_.value_or(GoogleAccount{}), std::move(done));
}

void GoogleSignIn::Finish(GoogleAccount outcome, std::function<void(const GoogleAccount&)> done) {
    if (outcome.status == GoogleAccount::Status::Ok) {
        // Cleared before the token is made, so without RequestEmail the token is built from the
        // empty address too. Configuration is read during the call; changing it before the answer
        // arrives has no effect.
        if (!Configuration.RequestEmail) outcome.email.clear();
        outcome.idToken = Configuration.RequestIdToken
                              ? SimulatedIdToken({knifecase::simulated_sign_in::GoogleIssuer,
                                                  SimulatedGoogleSubject(outcome.email), outcome.email},
                                                 hooks_.deviceTime())
                              : std::string();
    }
    hooks_.post([this, outcome, done] {
        // Only a success replaces account_, so a cancelled or failed attempt leaves the earlier
        // account for SignInSilently.
        if (outcome.status == GoogleAccount::Status::Ok) account_ = outcome;
        if (done) done(outcome);
    });
}

void GoogleSignIn::CheckDependencies(std::function<void(std::optional<IdentityInstance>)> done) {
    const bool available = dependencies_;
    hooks_.post([available, done] {
        if (done) done(available ? std::optional(IdentityInstance{"[DEFAULT]"}) : std::nullopt);
    });
}

void GoogleSignIn::SignInWithIdToken(const std::string& idToken,
                                     std::function<void(const std::string&)> done) {
    // The empty test matters because an account signed in without RequestIdToken holds an empty
    // token, which an empty argument would otherwise match. A refusal leaves identityUser_ as it
    // was.
    const bool valid = account_ && !idToken.empty() && account_->idToken == idToken;
    if (valid) identityUser_ = account_->email;
    hooks_.post([valid, done] {
        if (done) done(valid ? "" : "the ID token was not accepted");
    });
}

} // namespace platform
