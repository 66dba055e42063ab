// The account sync against the embedded backend: registration and fetch, the new player's first
// upload, uploads that fail and the reconnect, replies that are no record, and what the player is
// told when the backend refuses an account, cannot be reached or cannot store.
#include <gtest/gtest.h>

#include <algorithm>

#include "../game_fixture.h"
#include "../stub_backend.h"
#include "inventory/SaveWeapon.h"

namespace {

using platform::Json;

const std::string keptKnife =
    R"({"knifeID":0,"SpriteName":"adder_amethyst_fade","knifePrice":120,"bought":false,)"
    R"("stattrack":true,"type":"blue","weapName":"Adder | Amethyst Fade"})";

class SyncTest : public testing_support::GameFixture {
protected:
    bool Active(const std::string& path) { return Value("get " + path + ".@active").get<bool>(); }
    Json Record(const std::string& id) {
        const Json text = Value("server record " + id);
        return text.is_null() ? text : Json::parse(text.get<std::string>());
    }
    // The account sync's requests logged since the last call (other areas ask the backend too).
    std::vector<Json> Requests() {
        static const std::vector<std::string> syncPaths = {"/db/regcase4.php", "/db/lognew4.php",
                                                           "/db/getdata7.php", "/db/regemail.php"};
        std::vector<Json> found;
        const Json reply = Run("log");
        for (const Json& event : reply["events"])
            if (event["kind"] == "http" && std::ranges::count(syncPaths, event["path"].get<std::string>()))
                found.push_back(event);
        return found;
    }
    std::vector<std::string> Paths(const std::vector<Json>& requests) {
        std::vector<std::string> paths;
        for (const Json& request : requests)
            paths.push_back(request["path"]);
        return paths;
    }
    void SignIn(const std::string& method) {
        Value("call RankManager.Aut " + method);
        Value("wait 1");
        ASSERT_EQ(prefs().GetInt("GoToTimer"), 1);
    }
    // A state worth keeping: coins, a rank and one knife, saved.
    void Play() {
        prefs().SetString("SaveData",
                          R"({"shopList":[)" + keptKnife + R"(],"rank":3,"exp":1500,"money":4200})");
        SaveWeapon::saveWeapon->invitems.clear();
        SaveWeapon::saveWeapon->itemHolderList.clear();
        Value("call SaveLoad.Loading");
    }
};

TEST_F(SyncTest, WithoutAnAccountNothingIsSent) {
    Value("call DBManager.Aut");
    Value("call DBManager.BUTTONFOR");
    Value("wait 1");
    EXPECT_TRUE(Requests().empty());
    EXPECT_TRUE(Active("RankManager.autpan"));
}

TEST_F(SyncTest, ANewPlayerUploadsTheFirstRecordWithTheFirstSave) {
    SignIn("3");
    const std::vector<Json> signIn = Requests();
    EXPECT_EQ(Paths(signIn), (std::vector<std::string>{"/db/regcase4.php", "/db/lognew4.php"}));
    // The device secret goes last, and the log only shows that it went.
    EXPECT_EQ(signIn[1]["fields"].dump(),
              (Json{{"Id", "KNIFECASE-DEVICE-0001"}, {"SaveFile", ""}, {"Secret", "(hidden)"}}).dump());
    EXPECT_EQ(prefs().GetInt("Dailyrew"), 0);
    EXPECT_TRUE(Active("MainMenu.dailypan"));
    EXPECT_FALSE(Active("RankManager.autpan"));
    EXPECT_TRUE(Record("KNIFECASE-DEVICE-0001").is_null());

    prefs().SetInt("Coins", 350);
    Value("call SaveLoad.Saving");
    Value("wait 0.5");
    const std::vector<Json> save = Requests();
    ASSERT_EQ(Paths(save), std::vector<std::string>{"/db/getdata7.php"});
    const std::string record = prefs().GetString("SaveData");
    EXPECT_EQ(save[0]["fields"].dump(), Json({{"Id", "KNIFECASE-DEVICE-0001"},
                                              {"SaveFile", record},
                                              {"LastSeen", ""},
                                              {"Coins", "350"},
                                              {"Secret", "(hidden)"}})
                                            .dump());
    EXPECT_EQ(Value("server record KNIFECASE-DEVICE-0001"), record);
    EXPECT_EQ(Record("KNIFECASE-DEVICE-0001")["money"], 350);
}

TEST_F(SyncTest, AFailedFetchLeavesTheSignInPanelUpWithItsMethods) {
    Value("net off");
    Value("call RankManager.Aut 3");
    Value("wait 1");
    EXPECT_EQ(prefs().GetInt("GoToTimer"), 0);
    EXPECT_TRUE(Active("RankManager.autpan"));
    EXPECT_EQ(prefs().GetString("SaveData"), "");
    EXPECT_TRUE(Active("RankManager.podklbut2"));
    EXPECT_TRUE(Active("RankManager.serviceinfo"));
    EXPECT_FALSE(Active("RankManager.progressbar"));

    Value("net on");
    Value("tap MainMenu/autpan/podklbut2");
    Value("wait 1");
    EXPECT_EQ(prefs().GetInt("GoToTimer"), 1);
    EXPECT_FALSE(Active("RankManager.autpan"));
}

TEST_F(SyncTest, AnOfflineSaveOpensTheErrorPanelAndReconnectUploadsIt) {
    Value("platform signin ok Alice P-1");
    SignIn("0");
    Play();
    Value("net off");
    prefs().SetInt("Coins", 777);
    Value("call SaveLoad.Saving");
    Value("wait 0.5");
    EXPECT_TRUE(Active("DBManager.errorpan"));
    EXPECT_FALSE(Active("DBManager.progressbar"));
    EXPECT_TRUE(Record("P-1").is_null());

    // Still offline: only the notice.
    Requests();
    Value("call DBManager.Reconnect");
    Value("wait 0.5");
    EXPECT_EQ(Value("get MainMenu.notetxt.@text"), "No connection to Internet");
    EXPECT_TRUE(Active("DBManager.errorpan"));
    EXPECT_TRUE(Requests().empty());

    Value("net on");
    Value("call DBManager.Reconnect");
    Value("wait 0.5");
    EXPECT_FALSE(Active("DBManager.errorpan"));
    const Json stored = Record("P-1");
    EXPECT_EQ(stored["money"], 777);
    EXPECT_EQ(stored["rank"], 3);
    EXPECT_EQ(stored["shopList"].size(), 1u);
}

// Signed in on this device, the reconnect signs in again and fetches; the record that failed to go up
// goes first, so the fetch brings back the player's latest state and not the backend's older one.
TEST_F(SyncTest, AReconnectBySigningInAgainKeepsTheUnsentSave) {
    SignIn("3");
    Play();
    Value("call SaveLoad.Saving");
    Value("wait 0.5");
    Value("net off");
    prefs().SetInt("Coins", 999);
    Value("call SaveLoad.Saving");
    Value("wait 0.5");
    ASSERT_TRUE(Active("DBManager.errorpan"));
    EXPECT_EQ(Record("KNIFECASE-DEVICE-0001")["money"], 4200);

    Value("net on");
    Requests();
    Value("call DBManager.Reconnect");
    Value("wait 1");
    EXPECT_EQ(Paths(Requests()),
              (std::vector<std::string>{"/db/getdata7.php", "/db/regcase4.php", "/db/lognew4.php"}));
    EXPECT_FALSE(Active("DBManager.errorpan"));
    EXPECT_EQ(Record("KNIFECASE-DEVICE-0001")["money"], 999);
    EXPECT_EQ(prefs().GetInt("Coins"), 999);
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["money"], 999);
    EXPECT_EQ(SaveWeapon::saveWeapon->itemHolderList.size(), 1u);
}

TEST_F(SyncTest, TheEmailRegistrationSendsTheAccountAndItsAddress) {
    Value("call DBManager.RegisterEmail");
    Value("wait 0.5");
    std::vector<Json> requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["fields"], Json::object());

    // An account nobody signed in to cannot have its address changed; the signed-in one can.
    Value("pref set googleid text G-5");
    Value("pref set Email text g5@example.com");
    Value("call DBManager.RegisterEmail");
    Value("wait 0.5");
    requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["fields"].dump(), Json({{"Id", "G-5"}, {"Email", "g5@example.com"}}).dump());
    EXPECT_EQ(requests[0]["status"], 403);

    SignIn("3");
    Requests();
    Value("call DBManager.RegisterEmail");
    Value("wait 0.5");
    requests = Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(
        requests[0]["fields"].dump(),
        Json({{"Id", "KNIFECASE-DEVICE-0001"}, {"Email", "g5@example.com"}, {"Secret", "(hidden)"}}).dump());
    EXPECT_EQ(requests[0]["status"], 200);
}

// The embedded backend replaced by one of fixed answers.
class StubBackendTest : public SyncTest {
protected:
    testing_support::StubBackend stub;

    void Answer(const std::string& path, int status, const std::string& body) {
        stub.Answer(path, status, body);
    }
    void Start() {
        const std::string url = stub.Start();
        ASSERT_NE(url, "");
        config()["backend"] = url;
    }
};

TEST_F(StubBackendTest, AReplyThatIsNoRecordChangesNothing) {
    Answer("/db/regcase4.php", 200, "");
    Answer("/db/lognew4.php", 200, "<html>maintenance</html>");
    Start();
    Value("call RankManager.Aut 3");
    Value("wait 1");
    EXPECT_EQ(prefs().GetString("SaveData"), "");
    EXPECT_EQ(prefs().GetInt("GoToTimer"), 0);
    EXPECT_TRUE(Active("RankManager.autpan"));
    EXPECT_TRUE(Active("RankManager.podklbut"));
    bool reported = false;
    const Json reply = Run("log");
    for (const Json& event : reply["events"])
        reported = reported || (event["kind"] == "debug" && event["text"].get<std::string>().starts_with(
                                                                "GetUser: the backend's reply is not"));
    EXPECT_TRUE(reported);
}

// Uploads refused while fetches still answer with the older copy: the reconnect must not fetch that copy
// over the player's newer state, nor close the error panel.
TEST_F(StubBackendTest, AReconnectWhoseUploadFailsKeepsTheNewerStateAndTheErrorPanel) {
    Answer("/db/regcase4.php", 200, "");
    Answer("/db/lognew4.php", 200, R"({"shopList":[)" + keptKnife + R"(],"rank":3,"exp":1500,"money":4200})");
    Answer("/db/getdata7.php", 503, "");
    Start();
    SignIn("3");
    ASSERT_EQ(prefs().GetInt("Coins"), 4200);
    prefs().SetInt("Coins", 999);
    Value("call SaveLoad.Saving");
    Value("wait 0.5");
    ASSERT_TRUE(Active("DBManager.errorpan"));

    Requests();
    Value("call DBManager.Reconnect");
    Value("wait 1");
    EXPECT_EQ(Paths(Requests()), std::vector<std::string>{"/db/getdata7.php"});
    EXPECT_TRUE(Active("DBManager.errorpan"));
    EXPECT_FALSE(Active("DBManager.progressbar"));
    EXPECT_EQ(prefs().GetInt("Coins"), 999);
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["money"], 999);
    EXPECT_EQ(SaveWeapon::saveWeapon->itemHolderList.size(), 1u);
}

// ---- Refusals, a dead backend and a backend that cannot store ----

// A fetch refused for its proof: the reason's first word and the kind of account decide the message,
// in the player's language; nothing is loaded or overwritten and the methods come back, without a
// retry of the refused one.
TEST_F(StubBackendTest, ARefusedSignInSaysWhyAndKeepsTheLocalRecord) {
    struct Case {
        const char* method;
        const char* reply;
        const char* language;
        const char* message;
    };
    const Case cases[] = {
        {"3", "bound: this account belongs to another device", "English",
         "This account belongs to another device"},
        {"3", "bound: this account belongs to another device", "Russian",
         "Этот аккаунт принадлежит другому устройству"},
        {"3", "bound: this account belongs to another device", "Arabic", "هذا الحساب يخص جهازًا آخر"},
        {"0", "bound: this account belongs to another sign-in", "English",
         "This account belongs to another sign-in"},
        {"0", "token: expired", "English", "The sign-in could not be verified. Please sign in again."},
        {"3", "proof: proof required", "German",
         "Die Anmeldung konnte nicht bestätigt werden. Bitte melde dich erneut an."},
    };
    Answer("/db/regcase4.php", 403, "");
    Answer("/db/lognew4.php", 403, "");
    Start();
    const std::string local = R"({"shopList":[],"money":7,"name":"Mine"})";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " / " + c.language);
        Answer("/db/lognew4.php", 403, c.reply);
        prefs().SetString("Language", c.language);
        prefs().SetString("SaveData", local);
        Value("platform signin ok Alice P-1");
        Value("call RankManager.Aut " + std::string(c.method));
        Value("wait 1");
        EXPECT_EQ(Value("get RankManager.signinmessage.@text"), c.message);
        EXPECT_TRUE(Active("RankManager.signinmessage"));
        EXPECT_FALSE(Active("RankManager.retrybut"));
        EXPECT_FALSE(Active("RankManager.progressbar"));
        EXPECT_TRUE(Active("RankManager.podklbut2"));
        EXPECT_TRUE(Active("RankManager.autpan"));
        EXPECT_EQ(prefs().GetString("SaveData"), local);
        EXPECT_EQ(prefs().GetInt("GoToTimer"), 0);
    }
    // A new attempt clears the old reason at once.
    Value("call RankManager.Aut 3");
    EXPECT_FALSE(Active("RankManager.signinmessage"));
}

// No backend listening: the message and its retry come with the failed fetch, and the retry asks again.
TEST_F(SyncTest, AnUnreachableBackendOffersARetryOnTheSignInScreen) {
    config()["backend"] = "http://127.0.0.1:9";
    Value("call RankManager.Aut 3");
    Value("wait 1");
    EXPECT_EQ(Value("get RankManager.signinmessage.@text"),
              "The server cannot be reached. Check your connection and try again.");
    EXPECT_TRUE(Active("RankManager.retrybut"));
    EXPECT_EQ(Value("get RankManager.retrybut.@child[0].@text"), "Retry");
    EXPECT_FALSE(Active("RankManager.progressbar"));
    Requests();

    Value("call RankManager.RetrySignIn");
    EXPECT_FALSE(Active("RankManager.retrybut")) << "the retry runs";
    EXPECT_TRUE(Active("RankManager.progressbar"));
    Value("wait 1");
    std::vector<std::string> asked = Paths(Requests());
    std::ranges::sort(asked);
    EXPECT_EQ(asked, (std::vector<std::string>{"/db/lognew4.php", "/db/regcase4.php"}));
    EXPECT_TRUE(Active("RankManager.retrybut"));
    EXPECT_EQ(prefs().GetInt("GoToTimer"), 0);
}

// An upload the server answered but did not store: the panel says what the server said, not "check
// your internet connection", and the record stays on the device until an upload goes through.
TEST_F(StubBackendTest, AnUploadTheServerDidNotStoreIsToldAndKeptForTheNextUpload) {
    struct Case {
        int status;
        const char* reply;
        const char* reason;
    };
    const Case cases[] = {
        {503, "cannot store",
         "The server cannot save your progress right now. It is kept on this device and sent with the next "
         "save."},
        {403, "bound: this account belongs to another device",
         "This account has moved to another device\nThe server refused to save this account. Your progress "
         "is "
         "kept on this device."},
    };
    Answer("/db/regcase4.php", 200, "");
    Answer("/db/lognew4.php", 200, R"({"shopList":[],"money":4200})");
    Answer("/db/getdata7.php", 200, "");
    Start();
    SignIn("3");
    int coins = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        Answer("/db/getdata7.php", c.status, c.reply);
        prefs().SetInt("Coins", ++coins);
        Value("call SaveLoad.Saving");
        Value("wait 0.5");
        EXPECT_TRUE(Active("DBManager.errorpan"));
        EXPECT_EQ(Value("get DBManager.errorreason.@text"), c.reason);
        EXPECT_TRUE(Active("DBManager.errorreason"));
        EXPECT_FALSE(Active("DBManager.errorcaption"));
        EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["money"], coins);

        // The server stores again: the kept record is what goes up.
        Answer("/db/getdata7.php", 200, "");
        Requests();
        Value("call DBManager.Reconnect");
        Value("wait 1");
        const std::vector<Json> sent = Requests();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0]["path"], "/db/getdata7.php");
        EXPECT_EQ(sent[0]["status"], 200);
        EXPECT_EQ(Json::parse(sent[0]["fields"]["SaveFile"].get<std::string>())["money"], coins);
    }
    // A plain connection failure shows the connection caption again.
    config()["backend"] = "http://127.0.0.1:9";
    Value("call SaveLoad.Saving");
    Value("wait 0.5");
    EXPECT_TRUE(Active("DBManager.errorcaption"));
    EXPECT_FALSE(Active("DBManager.errorreason"));
}

// The reconnect signs in again from the error panel: a fetch refused there reopens that panel with
// the reason, rather than leaving the player with no word of it.
TEST_F(StubBackendTest, ARefusalAfterTheReconnectReopensTheErrorPanelWithTheReason) {
    Answer("/db/regcase4.php", 200, "");
    Answer("/db/lognew4.php", 200, R"({"shopList":[],"money":4200})");
    Answer("/db/getdata7.php", 503, "");
    Start();
    SignIn("3");
    Value("call SaveLoad.Saving");
    Value("wait 0.5");
    ASSERT_TRUE(Active("DBManager.errorpan"));

    Answer("/db/getdata7.php", 200, "");
    Answer("/db/lognew4.php", 403, "bound: this account belongs to another device");
    Value("call DBManager.Reconnect");
    Value("wait 1");
    EXPECT_TRUE(Active("DBManager.errorpan"));
    EXPECT_EQ(Value("get DBManager.errorreason.@text"), "This account belongs to another device");
    EXPECT_FALSE(Active("DBManager.progressbar"));
    EXPECT_EQ(prefs().GetInt("Coins"), 4200);
}

} // namespace
