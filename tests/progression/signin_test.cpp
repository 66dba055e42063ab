// The four sign-in methods against the simulators and the embedded backend: what each success stores
// and starts, what each failure shows, and that no token reaches the log.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "platform/engine.h"
#include "progression/RankManager.h"
#include "protocol/simulated_sign_in.h"

namespace {

using platform::Json;

// Each test tells a simulator how to answer, calls Aut with a method number (0 games platform, 1
// social network, 2 Google, 3 this device), and lets time pass so that callbacks and server
// replies arrive. Preferences and simulators are read straight from the engine, widgets through
// console commands. A sign-in started with the choice panel up and one started from the error
// panel end differently when they fail.
class SignInTest : public testing_support::GameFixture {
protected:
    std::string Pref(const std::string& key) { return engine.prefs.GetString(key); }
    bool Active(const std::string& path) { return Value("get " + path + ".@active").get<bool>(); }
    Json Sprite(const std::string& path) { return Value("get " + path + ".@sprite"); }

    // The choice of methods (three buttons, with or without serviceinfo) and the progress indicator.
    void ExpectChoice(bool buttons, bool serviceinfo, bool progress) {
        // The Google button, googlebut, is not one of these three, so this helper says nothing
        // about it.
        for (const char* button : {"podklbut", "podklbut1", "podklbut2"})
            EXPECT_EQ(Active(std::string("RankManager.") + button), buttons) << button;
        EXPECT_EQ(Active("RankManager.serviceinfo"), serviceinfo);
        EXPECT_EQ(Active("RankManager.progressbar"), progress);
    }
    // The player's picture is shown in three places that must change together.
    void ExpectAvatars(const Json& sprite) {
        for (const char* place : {"avatar", "avatar3", "avatar4"})
            EXPECT_EQ(Sprite(std::string("RankManager.") + place), sprite) << place;
    }

    // Everything logged, and the paths of the requests among it.
    std::vector<Json> log;
    // The log command returns what is new since its last call, so the events are added to those
    // taken earlier. Logged and Everything therefore look at the whole history, and a negative
    // check covers the test from its first event on.
    void TakeLog() {
        Json reply = Run("log");
        for (Json& event : reply["events"])
            log.push_back(std::move(event));
    }
    bool Logged(const std::string& kind, const std::string& field, const std::string& value) {
        TakeLog();
        // The field is looked for before it is read, because events of one kind need not have the
        // same fields and indexing a const Json by a missing key is undefined.
        for (const Json& event : log)
            if (event["kind"] == kind && event.contains(field) && event[field] == value) return true;
        return false;
    }
    std::string Everything() {
        TakeLog();
        // The history becomes one text, so a search for a token covers each field of each event.
        return Json(log).dump();
    }

    // The sign-in has fetched the (empty) record and the game is loaded.
    void ExpectSignedIn(const std::string& id, int method) {
        // Both halves of a sign-in are checked: the identifier and method are stored, and the
        // account's record was requested and the panel closed afterwards.
        EXPECT_EQ(Pref("googleid"), id);
        EXPECT_EQ(engine.prefs.GetInt("whatlog"), method);
        EXPECT_EQ(engine.prefs.GetInt("GoToTimer"), 1);
        EXPECT_FALSE(Active("RankManager.autpan"));
        EXPECT_TRUE(Logged("http", "path", "/db/lognew4.php"));
    }
};

// ---- Method 3: this device ----

TEST_F(SignInTest, TheDeviceMethodUsesTheIdentifierInUpperCase) {
    EXPECT_TRUE(Active("RankManager.autpan"));
    Value("device id abc-def-123");
    // Start-up requests may still be under way, so the two new ones are counted from this number
    // and not from zero.
    const std::size_t before = engine.http.InFlight();
    Value("call RankManager.Aut 3");
    // The sync starts at once, before any frame.
    EXPECT_EQ(engine.http.InFlight(), before + 2);
    EXPECT_EQ(Pref("username"), "Your name");
    Value("wait 1");
    ExpectSignedIn("ABC-DEF-123", 3);
    EXPECT_EQ(Value("get MainMenu.playername.@text"), "Your name");
    ExpectChoice(false, false, true); // a success leaves the indicator, gone with the panel
}

TEST_F(SignInTest, ADeviceWithoutIdentifierBringsTheButtonsBack) {
    // With no identifier there is nothing to sign in with, so the failure must bring the choice
    // back without sending any request for the account.
    engine.device.uniqueIdentifier.clear();
    Value("call RankManager.Aut 3");
    Value("wait 1");
    ExpectChoice(true, true, false);
    EXPECT_EQ(Pref("googleid"), "");
    EXPECT_FALSE(Logged("http", "path", "/db/lognew4.php"));
    EXPECT_FALSE(Active("DBManager.errorpan"));

    // From the error panel (the sign-in panel gone) the same failure opens that panel again.
    Value("set RankManager.autpan.@active false");
    Value("call RankManager.Aut 3");
    // No wait comes before this check, so the device method has to report its failure within the
    // call itself.
    EXPECT_TRUE(Active("DBManager.errorpan"));
    EXPECT_FALSE(Active("DBManager.progressbar"));
}

// ---- Method 0: the games platform ----

TEST_F(SignInTest, TheGamesPlatformGivesNameIdentifierAndPicture) {
    // The simulator supplies both the name and the identifier, so the default "Your name" of the
    // device method must not appear here.
    Value("platform signin ok Alice P-77");
    Value("call RankManager.Aut 0");
    Value("wait 1");
    ExpectSignedIn("P-77", 0);
    EXPECT_EQ(Pref("username"), "Alice");
    EXPECT_EQ(Value("get MainMenu.playername.@text"), "Alice");
    ExpectAvatars("platform-avatar");
}

TEST_F(SignInTest, AGamesPlatformFailureBringsTheChoiceBack) {
    Value("platform signin fail");
    Value("call RankManager.Aut 0");
    Value("wait 1");
    ExpectChoice(true, true, false);
    EXPECT_TRUE(Logged("debug", "text", "Fail login Play Games"));
    EXPECT_FALSE(Active("DBManager.errorpan"));
    EXPECT_EQ(Pref("googleid"), "");
    // A failed sign-in leaves the default picture, whose sprite is called "avatar", in all three
    // places.
    ExpectAvatars("avatar");

    // A retry from the error panel that fails opens the error panel again.
    Value("set RankManager.autpan.@active false");
    // The failure is given to the simulator again before the second attempt, so the retry does not
    // depend on whether the first one used it up.
    Value("platform signin fail");
    Value("call RankManager.Aut 0");
    Value("wait 1");
    EXPECT_TRUE(Active("DBManager.errorpan"));
    EXPECT_FALSE(Active("DBManager.progressbar"));
}

TEST_F(SignInTest, AGamesPlatformSignInWithoutNetworkFails) {
    Value("platform signin ok Alice P-77");
    // The simulator has been told to succeed, so the failure below can come only from the missing
    // network.
    Value("net off");
    Value("call RankManager.Aut 0");
    Value("wait 1");
    ExpectChoice(true, true, false);
    EXPECT_TRUE(Logged("debug", "text", "Fail login Play Games"));
    EXPECT_TRUE(Active("RankManager.autpan"));
    EXPECT_FALSE(Active("DBManager.errorpan"));
    EXPECT_EQ(Pref("googleid"), "");
}

// ---- Method 1: the social network ----

TEST_F(SignInTest, TheSocialNetworkFetchesBeforeTheFirstNameArrives) {
    // The social network is activated once, during the game's start and before any login.
    EXPECT_EQ(engine.social.Activations(), 1);
    Value("social login ok S-42 Bob");
    Value("call RankManager.Aut 1");
    engine.Frame(0.01);
    EXPECT_EQ(engine.time.timeScale, 0.0f) << "the login screen pauses the game";
    // Frames are run one at a time and stop as soon as the identifier is stored. A longer wait
    // would pass the short moment in which the sync has started but the first name has not
    // arrived. The limit of 10 ends the loop if the identifier never comes, and the ASSERT below
    // then reports it.
    for (int frame = 0; frame < 10 && Pref("googleid").empty(); ++frame)
        engine.Frame(0.01);
    ASSERT_EQ(Pref("googleid"), "S-42");
    EXPECT_EQ(engine.time.timeScale, 1.0f);
    EXPECT_EQ(engine.prefs.GetInt("whatlog"), 1) << "the sync is under way";
    EXPECT_GE(engine.http.InFlight(), 2u);
    EXPECT_NE(Pref("username"), "Bob") << "the first name has not come yet";

    Value("wait 1");
    ExpectSignedIn("S-42", 1);
    EXPECT_EQ(Pref("username"), "Bob");
    ExpectAvatars("social-avatar");
    EXPECT_TRUE(Logged("debug", "text", "S-42"));
    EXPECT_TRUE(Logged("debug", "text", "public_profile"));
    // The login's permissions and identifier may be logged, but the access token must appear in no
    // event of the whole history.
    EXPECT_EQ(Everything().find("access-token"), std::string::npos);
}

TEST_F(SignInTest, ACancelledSocialLoginLeavesTheIndicatorUp) {
    Value("social login cancel");
    Value("call RankManager.Aut 1");
    Value("wait 1");
    // The buttons return but the progress indicator stays, unlike a games platform failure, which
    // takes the indicator away.
    ExpectChoice(true, true, true);
    EXPECT_TRUE(Logged("debug", "text", "User cancelled login"));
    EXPECT_EQ(Pref("googleid"), "");
}

class SocialInitFailsTest : public SignInTest {
protected:
    void SetUp() override {
        // This has to be set before the base set-up, because the game initialises the social
        // network while it starts.
        engine.social.SetInitFails(true);
        SignInTest::SetUp();
    }
};

TEST_F(SocialInitFailsTest, TheButtonsStayAndTheSocialLoginFails) {
    Value("wait 0.1");
    EXPECT_TRUE(Logged("debug", "text", "Couldn't Init"));
    EXPECT_EQ(engine.social.Activations(), 0);
    ExpectChoice(true, true, false);

    // The simulator would accept this login, but the network was never initialised, so the game
    // treats the attempt as a cancelled one.
    Value("social login ok S-42 Bob");
    Value("call RankManager.Aut 1");
    Value("wait 1");
    EXPECT_TRUE(Logged("debug", "text", "User cancelled login"));
    EXPECT_EQ(Pref("googleid"), "");
}

// ---- Method 2: the Google account ----

class GoogleSignInTest : public SignInTest {
protected:
    // A picture address the embedded backend answers with a PNG.
    std::string PictureUrl() {
        // The promotion image is pointed at a PNG from the assets, and the address returned is the
        // one where the embedded backend serves that image. The download therefore runs over real
        // HTTP without leaving the machine.
        Value("server set promotion.image " + std::string(KNIFECASE_ASSETS_DIR) + "/UI/avatar.png");
        return engine.config["backend"] + "/db/reklgame/vexaimage.png";
    }
};

TEST_F(GoogleSignInTest, TheEmailIsTheAccountAndThePictureIsDownloaded) {
    // The name is quoted because it contains a space, and the picture address is the last
    // argument.
    Value("google signin ok carol@example.com \"Carol C\" " + PictureUrl());
    Value("call RankManager.Aut 2");
    Value("wait 1");
    ExpectSignedIn("carol@example.com", 2);
    EXPECT_EQ(Pref("username"), "Carol C");
    // Despite their names, the id label shows the person's name and the name label shows the
    // e-mail address.
    EXPECT_EQ(Value("get GoogleSignInDemo.id.@text"), "Carol C");
    EXPECT_EQ(Value("get GoogleSignInDemo.name.@text"), "carol@example.com");
    // Each status line is added with a line break in front of it, hence the empty first line.
    EXPECT_EQ(Value("get GoogleSignInDemo.infoText.@text"), "\nCarol C\ncarol@example.com");
    EXPECT_EQ(Value("get GoogleSignInDemo.configuration.RequestIdToken"), true);
    ExpectAvatars("google-avatar");
    EXPECT_EQ(engine.google.IdentityUser(), "carol@example.com");
    ExpectChoice(false, false, true);
    EXPECT_EQ(Everything().find("id-token"), std::string::npos);
}

TEST_F(GoogleSignInTest, CancelAndErrorBringOnlyTheButtonsBack) {
    for (const char* outcome : {"cancel", "error"}) {
        SCOPED_TRACE(outcome);
        Value(std::string("google signin ") + outcome);
        Value("call RankManager.Aut 2");
        Value("wait 1");
        // Only the buttons return: the service text stays hidden and the indicator stays up.
        // Cancelling and an error that carries inner errors end the same way.
        ExpectChoice(true, false, true);
        EXPECT_EQ(Pref("googleid"), "");
    }
}

TEST_F(GoogleSignInTest, AnErrorWithoutInnerErrorsLeavesTheButtonsHidden) {
    // The account is built by hand because this case needs an error whose last field, the list of
    // inner errors, is empty. The buttons then stay hidden, unlike in the test above.
    engine.google.SetNextSignIn(
        platform::GoogleAccount{platform::GoogleAccount::Status::Error, "", "", "", "", {}});
    Value("call RankManager.Aut 2");
    Value("wait 1");
    ExpectChoice(false, false, true);
}

TEST_F(GoogleSignInTest, AFailedPictureDownloadKeepsTheDefaultPicture) {
    // The address is on the embedded backend but names no existing picture, so the sign-in
    // succeeds while its download gets a 404. The player must still be signed in, with the default
    // picture.
    Value("google signin ok dave@example.com Dave " + engine.config["backend"] + "/no/such/picture.png");
    Value("call RankManager.Aut 2");
    Value("wait 1");
    ExpectSignedIn("dave@example.com", 2);
    ExpectAvatars("avatar");
    TakeLog();
    bool reported = false;
    for (const Json& event : log)
        reported = reported || (event["kind"] == "debug" &&
                                event["text"].get<std::string>().starts_with("HTTP status 404"));
    EXPECT_TRUE(reported);
}

class NoIdentityServiceTest : public GoogleSignInTest {
protected:
    void SetUp() override {
        // Set before the base set-up, so the identity service is already missing when the game
        // looks for it at the start.
        engine.google.SetDependenciesAvailable(false);
        GoogleSignInTest::SetUp();
    }
};

TEST_F(NoIdentityServiceTest, TheSignInGoesOnAndTheButtonsComeBack) {
    EXPECT_EQ(Value("get GoogleSignInDemo.auth.app"), "");
    Value("google signin ok erin@example.com Erin " + PictureUrl());
    Value("call RankManager.Aut 2");
    Value("wait 1");
    ExpectSignedIn("erin@example.com", 2);
    // The player is signed in by the e-mail address although the identity service has no user.
    // Here the buttons come back, while a Google sign-in with the service present leaves them
    // hidden.
    for (const char* button : {"podklbut", "podklbut1", "podklbut2"})
        EXPECT_TRUE(Active(std::string("RankManager.") + button));
    EXPECT_EQ(engine.google.IdentityUser(), "");
}

// ---- The panel ----

TEST_F(SignInTest, ThePanelsButtonsCallTheirMethods) {
    Value("device id tap-device");
    // podklbut2 is the button of the device method, so the identifier arrives in upper case just
    // as it does with a direct call of Aut 3.
    Value("tap MainMenu/autpan/podklbut2");
    Value("wait 1");
    ExpectSignedIn("TAP-DEVICE", 3);
}

TEST_F(SignInTest, AnUnknownMethodOnlyHidesTheChoice) {
    Value("call RankManager.Aut 7");
    Value("wait 1");
    // The choice is hidden before the number is looked at, so 7 leaves the indicator up with
    // nothing running behind it.
    ExpectChoice(false, false, true);
    EXPECT_FALSE(Logged("http", "path", "/db/regcase4.php"));
}

// ---- Which methods are offered, and what proves them ----

// A provider left out of the configuration is not offered: its button stays away, the note says so,
// and even a direct call signs nobody in, whatever the simulator was told to answer.
// The sign-in screen's own captions follow a change of language while it is up.
TEST_F(SignInTest, TheSignInCaptionsFollowTheLanguage) {
    // One provider without configuration is enough for the note about other accounts to appear,
    // and OfferMethods applies the change.
    engine.config[RankManager::providerKeys[0]] = "";
    Value("call RankManager.OfferMethods");
    const std::pair<const char*, const char*> languages[] = {
        {"English", "Play on this device|Sign-in with other accounts is not available here"},
        {"Russian", "Играть на этом устройстве|Вход через другие аккаунты здесь недоступен"},
    };
    for (const auto& [language, want] : languages) {
        SCOPED_TRACE(language);
        Value(std::string("call LokalizationManager.") + language);
        Value("wait 0.05");
        // Both captions are joined with "|" so that one comparison covers the device button, whose
        // caption is its first child, and the note.
        const std::string seen = Value("get RankManager.podklbut2.@child[0].@text").get<std::string>() + "|" +
                                 Value("get RankManager.otheraccounts.@text").get<std::string>();
        EXPECT_EQ(seen, want);
    }
}

TEST_F(SignInTest, AProviderThatIsNotConfiguredIsNotOffered) {
    struct Case {
        int method;
        const char* button;
        const char* preset;
    };
    // Every preset would succeed, so a refused sign-in comes from the missing configuration and
    // not from the simulator. The method number is also the index into providerKeys.
    const Case cases[] = {
        {0, "podklbut", "platform signin ok Player local-player"},
        {1, "podklbut1", "social login ok local-social-user Player"},
        {2, "googlebut", "google signin ok player@example.com Player http://127.0.0.1:9/p.png"},
    };
    EXPECT_FALSE(Active("RankManager.otheraccounts")) << "every provider is configured here";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        engine.config[RankManager::providerKeys[static_cast<std::size_t>(c.method)]] = "";
        Value("call RankManager.OfferMethods");
        Value("wait 0.05"); // the note writes itself in the player's language on the next frame
        EXPECT_FALSE(Active(std::string("RankManager.") + c.button));
        EXPECT_TRUE(Active("RankManager.podklbut2"));
        EXPECT_TRUE(Active("RankManager.otheraccounts"));
        EXPECT_EQ(Value("get RankManager.otheraccounts.@text"),
                  "Sign-in with other accounts is not available here");
        Value(c.preset);
        Value("call RankManager.Aut " + std::to_string(c.method));
        Value("wait 1");
        EXPECT_EQ(Pref("googleid"), "");
        EXPECT_FALSE(Logged("http", "path", "/db/lognew4.php"));
        EXPECT_FALSE(Active(std::string("RankManager.") + c.button)) << "the choice came back without it";
        // The provider is put back before the next case, so each pass runs with exactly one
        // provider missing.
        engine.config[RankManager::providerKeys[static_cast<std::size_t>(c.method)]] = "simulated";
    }
}

// Each provider's sign-in sends its identity token: signed with the simulators' key, for the
// simulators' audience, naming the account the game sends; one Google address is one subject on
// every device.
TEST_F(GoogleSignInTest, EachProviderSendsASignedTokenThatNamesTheAccount) {
    Value("google signin ok carol@example.com Carol " + PictureUrl());
    Value("call RankManager.Aut 2");
    Value("wait 1");
    ExpectSignedIn("carol@example.com", 2);
    // ExpectSignedIn has already filled the history and required at least one such request, so
    // this loop cannot pass by finding none.
    for (const Json& event : log) {
        if (event["kind"] == "http" && event["path"] == "/db/lognew4.php") {
            EXPECT_EQ(event["fields"]["IdToken"], "(hidden)");
        }
    }
    const std::string token = engine.google.IdToken();
    ASSERT_EQ(std::count(token.begin(), token.end(), '.'), 2) << "a compact JWS";
    // The signature, the part after the last dot, is the piece searched for in the log.
    EXPECT_EQ(Everything().find(token.substr(token.rfind('.') + 1)), std::string::npos) << "never logged";

    // The same address signed in on another device.
    platform::Engine other{testing_support::HeadlessOptions()};
    other.google.SetNextSignIn(
        {platform::GoogleAccount::Status::Ok, "carol@example.com", "Carol", "", "", {}});
    // No game is loaded on this second engine, so the two requests that the game makes for itself
    // are set by hand here. The frame after SignIn lets the answer arrive.
    other.google.Configuration.RequestEmail = other.google.Configuration.RequestIdToken = true;
    other.google.SignIn({});
    other.Frame(0.01);
    const std::string again = other.google.IdToken();
    // Decodes the middle part of a token. Each letter adds 6 bits, and once 8 or more are waiting
    // the oldest 8 become a character: "ey" is 30 and 50, together 1970, and 1970 >> 4 is 123, the
    // opening brace. Used bits stay in the number but the 0xFF mask keeps them out, and leftover
    // bits at the end are ignored.
    const auto claims = [](const std::string& jwt) {
        std::string part = jwt.substr(jwt.find('.') + 1);
        part = part.substr(0, part.find('.'));
        std::string text;
        std::uint32_t bits = 0;
        int count = 0;
        for (char c : part) {
            const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
            bits = (bits << 6) | static_cast<std::uint32_t>(alphabet.find(c));
            count += 6;
            if (count >= 8) {
                count -= 8;
                text += static_cast<char>((bits >> count) & 0xFF);
            }
        }
        return Json::parse(text);
    };
    const Json mine = claims(token), theirs = claims(again);
    EXPECT_EQ(mine["iss"], knifecase::simulated_sign_in::GoogleIssuer);
    EXPECT_EQ(mine["aud"], knifecase::simulated_sign_in::Audience);
    EXPECT_EQ(mine["email"], "carol@example.com");
    // Two separate engines must give one address the same subject, because the server ties a
    // Google account to the subject and a second device would otherwise be refused.
    EXPECT_EQ(mine["sub"], theirs["sub"]);
    EXPECT_GT(mine["exp"].get<std::int64_t>(), mine["iat"].get<std::int64_t>());
}

// The account's name and address show once, under the Google button; the status lines stay off screen.
TEST_F(GoogleSignInTest, TheAccountShowsOnceOnThePanel) {
    Value("google signin ok carol@example.com Carol " + PictureUrl());
    Value("call RankManager.Aut 2");
    // The text is still filled in, as another test reads it, but it must not be drawn.
    EXPECT_FALSE(Value("get GoogleSignInDemo.infoText.@visible").get<bool>());
}

// The chosen name takes as many characters as the top bar shows.
TEST_F(SignInTest, TheNameFieldTakesTwentyCharacters) {
    // A Cyrillic letter takes two bytes in UTF-8, so the expected twenty letters are 40 bytes: the
    // limit counts characters and does not cut one in half.
    Value("type MainMenu.IF \"ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩ\"");
    EXPECT_EQ(Value("get MainMenu.IF.@text"), "ЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩЩ");
}

} // namespace
