// Backups and move codes on one device, through the console: a file loads only after the player agrees,
// a damaged or foreign one changes nothing, and move codes work once, for 15 minutes, and not too often.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/json.h"
#include "state/Backup.h"
#include "tests/files.h"
#include "tests/game_fixture.h"

namespace {

namespace fs = std::filesystem;
using platform::Json;

using testing_support::ReadFile;
using testing_support::WriteFile;

// Drives the Backup controller with console commands sent through Value, then compares its status
// text, the saved preferences and the server's record with what the step should leave behind. Each
// test has a temporary folder of its own. Play usually makes the first saved state; a test then
// exports it or asks for a move code, changes the device and tries to bring the old state back.
// File refusals are read at once, while Play, NewCode and Redeem wait before returning, to let the
// exchange with the server finish.
class BackupTest : public testing_support::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        // mkdtemp overwrites the six X's in place, so pattern holds the real folder name only
        // after the call. If it fails, folder stays empty and TearDown has nothing to remove.
        std::string pattern = (fs::temp_directory_path() / "knifecase-backup-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
        Value("call RankManager.Aut 3");
        Value("wait 2");
        Value("call MainMenu.CloseDaily");
    }
    void TearDown() override {
        // The overload with an error code does not throw when the folder cannot be removed, so
        // cleanup cannot fail a test.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Some progress, saved: coins and two knives of the catalogue.
    void Play(std::int32_t coins) {
        Value("pref set Coins int " + std::to_string(coins));
        for (int n = 0; n < 2; ++n)
            Value("call SaveWeapon.SavingWeap2 sprite:" + Knifelist()[n].SpriteName + " false");
        // Saving turns the preferences and knives set above into the SaveData record; without it
        // that text would still describe the earlier state.
        Value("call SaveLoad.Saving");
        Value("wait 1");
    }
    std::string Status() { return Value("get Backup.status.@text"); }
    // Dumping the path as a JSON string adds the quotes and escapes any quote or backslash inside
    // it.
    std::string Arg(const fs::path& path) { return Json(path.string()).dump(); }
    std::string NewCode() {
        Value("call Backup.MoveCode");
        Value("wait 1");
        return Value("get Backup.code.@text");
    }
    void Redeem(const std::string& typed) {
        Value("call Backup.Redeem " + Json(typed).dump());
        Value("wait 1");
    }

    fs::path folder;
};

// These texts are compared whole with the status line, so rewording a message in the game means
// changing it here too.
const std::string damaged = "This backup is damaged: its checksum does not match. Nothing was changed.";
const std::string foreign = "This is not a knifecase backup. Nothing was changed.";
const std::string wrongCode = "This code is wrong or was used already.";

// The button asks first, naming what the file holds; No changes nothing, Yes loads and uploads.
TEST_F(BackupTest, LoadingAFileAsksFirstThenReplacesAndUploads) {
    Play(7777);
    const Json knives = Value("list SaveWeapon.invitems");
    const fs::path file = folder / "saves" / "mine.knifecase";
    Value("call Backup.Open");
    // SetUp creates only the outer folder, so SaveToFile has to create "saves" itself to succeed.
    Value("set Backup.path.@text " + Arg(file));
    Value("call Backup.SaveToFile");
    EXPECT_EQ(Status(), "Saved to " + file.string());
    EXPECT_EQ((fs::status(file).permissions() & fs::perms::group_all), fs::perms::none);

    // The device now differs from the file in both coins and knives. The question must still show
    // 7777 and the earlier knife count, which proves that it reads the file and not the current
    // progress.
    Value("call SaveWeapon.SavingWeap2 sprite:" + Knifelist()[5].SpriteName + " false");
    Value("pref set Coins int 5");
    Value("call SaveLoad.Saving");
    Value("call Backup.LoadFromFile");
    EXPECT_EQ(Value("get Backup.confirm.@active"), true);
    EXPECT_EQ(Value("get Backup.confirmtxt.@text"),
              "Replace the progress on this device with the backup? Coins: 7777, knives: " +
                  std::to_string(knives.size()));
    Value("call Backup.ConfirmNo");
    EXPECT_EQ(prefs().GetInt("Coins"), 5);

    Value("call Backup.LoadFromFile");
    Value("call Backup.ConfirmYes");
    Value("wait 1");
    EXPECT_EQ(Status(), "The backup is loaded.");
    EXPECT_EQ(prefs().GetInt("Coins"), 7777);
    EXPECT_EQ(Value("list SaveWeapon.invitems"), knives);
    const std::string id = Value("pref get googleid");
    // The console returns the record as a text that is itself JSON, hence the second parse. Its
    // "money" is what the device keeps as Coins.
    EXPECT_EQ(Json::parse(Value("server record " + id).get<std::string>())["money"], 7777);

    // Offline, the loaded progress stays on the device and the error panel says the upload failed.
    Value("net off");
    // Import takes the path directly and loads without the question, so no ConfirmYes follows.
    Value("call Backup.Import " + Arg(file));
    Value("wait 1");
    EXPECT_EQ(Value("get DBManager.errorpan.@active"), true);
}

// Every single byte of a backup counts: changed anywhere, the file is refused and nothing changes.
TEST_F(BackupTest, ADamagedOrForeignFileIsRefusedAndChangesNothing) {
    Play(7777);
    const fs::path good = folder / "good.knifecase";
    Value("call Backup.Export " + Arg(good));
    const std::string text = ReadFile(good);
    ASSERT_FALSE(text.empty());
    // With 12 coins on the device and 7777 in the file, a damaged copy loaded by mistake would
    // change SaveData and be noticed.
    Value("pref set Coins int 12");
    Value("call SaveLoad.Saving");
    const std::string before = prefs().GetString("SaveData");

    const fs::path bad = folder / "bad.knifecase";
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::string changed = text;
        // A byte that is already 'x' becomes 'y', so the copy differs from the good file at every
        // position.
        changed[at] = changed[at] == 'x' ? 'y' : 'x';
        WriteFile(bad, changed);
        Value("call Backup.Import " + Arg(bad));
        const std::string said = Status();
        // Either refusal will do, because a changed byte may spoil what marks the file as a backup
        // or only what the checksum covers.
        ASSERT_TRUE(said == damaged || said == foreign) << "byte " << at << ": " << said;
        ASSERT_EQ(prefs().GetString("SaveData"), before) << "byte " << at;
    }
    struct Case {
        std::string content;
        std::string said;
    };
    // The first two contents lack the marks of a backup. The next two start like one but are a
    // byte too short and four bytes too long, which must count as damage, not be ignored.
    const Case cases[] = {
        {"", foreign},
        {before, foreign}, // a bare save record
        {text.substr(0, text.size() - 1), damaged},
        {text + "more", damaged},
        // A checksum that holds over a record the game would not load.
        {state::BackupText(R"({"money":"lots"})"), damaged},
    };
    for (const Case& c : cases) {
        WriteFile(bad, c.content);
        Value("call Backup.Import " + Arg(bad));
        EXPECT_EQ(Status(), c.said) << c.content;
    }
    Value("call Backup.Import " + Arg(folder / "missing"));
    EXPECT_EQ(Status(), "The file cannot be read. Nothing was changed.");
    // The loop above compares only messages; these two checks cover all its files and the missing
    // one together.
    EXPECT_EQ(prefs().GetString("SaveData"), before);
    EXPECT_EQ(prefs().GetInt("Coins"), 12);
}

// Refusals of move codes on one device and one backend: the moves between devices are in
// returning_player_test.cpp.
TEST_F(BackupTest, UsedExpiredWrongAndReplacedCodesAreRefused) {
    Play(100);
    const std::string first = NewCode();
    ASSERT_EQ(first.size(), 9u) << first;
    EXPECT_EQ(Value("get Backup.codehint.@text"),
              "Type this code on the new device within 15 minutes. It works once.");
    const std::string second = NewCode();
    ASSERT_NE(first, second);
    Redeem(second);
    EXPECT_EQ(Status(), "The account has moved to this device.");

    const std::string late = NewCode();
    // Fifteen minutes are 900 seconds, so 901 puts the code just past its end.
    Value("server clock 901");
    struct Case {
        std::string typed;
        std::string said;
    };
    // Order matters for the two late entries: the first try reports the expiry and uses the code
    // up, so the second finds it unknown. The six refusals stay below the ten wrong guesses that
    // exhaust the limit in the next test.
    const Case cases[] = {
        {second, wrongCode}, // used
        {first, wrongCode},  // replaced by the next one
        {late, "This code has expired. Ask for a new one on the other device."},
        {late, wrongCode},
        {"2345-6789", wrongCode},
        {"not a code", wrongCode},
    };
    const std::string id = Value("pref get googleid");
    for (const Case& c : cases) {
        Redeem(c.typed);
        EXPECT_EQ(Status(), c.said) << c.typed;
        EXPECT_EQ(Value("pref get googleid"), id);
    }
}

// Codes are rationed per account, and wrong guesses per address.
TEST_F(BackupTest, CodesAndGuessesAreRationed) {
    for (int n = 0; n < 5; ++n) {
        NewCode();
        ASSERT_EQ(Status(), "") << n;
    }
    // Five codes were granted without a message; the sixth request is refused. Moving the clock
    // 3601 seconds, just over an hour, makes requests possible again.
    NewCode();
    EXPECT_EQ(Status(), "Too many tries. Please wait a while and try again.");
    Value("server clock 3601");
    const std::string code = NewCode();
    EXPECT_EQ(Status(), "");

    for (int n = 0; n < 10; ++n)
        Redeem("2345-6789");
    // This code is valid and fresh, yet it is refused: after ten wrong guesses the limit applies
    // before the code itself is judged.
    Redeem(code);
    EXPECT_EQ(Status(), "Too many tries. Please wait a while and try again.");
}

TEST_F(BackupTest, OnlyADeviceAccountMovesWithACode) {
    Value("google signin ok ann@example.org Ann https://example.org/ann.png");
    Value("call RankManager.Aut 2");
    Value("wait 2");
    ASSERT_EQ(Value("pref get whatlog"), 2);
    // The result is dropped on purpose: this read gets past the events of signing in, so the loop
    // below looks at what NewCode caused. No "http" event there means the device refused without
    // asking the server.
    Value("log");
    NewCode();
    EXPECT_EQ(Status(),
              "Only an account of this device moves with a code. On the new device, sign in the same way.");
    EXPECT_EQ(Value("get Backup.code.@text"), "");
    for (const Json& event : Value("log")["events"])
        EXPECT_NE(event["kind"], "http") << event.dump();
}

// A knife won and not yet kept or sold would land in the progress that replaced it: first Keep or Sell.
TEST_F(BackupTest, AWonKnifeWaitingKeepsTheProgressFromBeingReplaced) {
    Play(100000);
    const fs::path file = folder / "before.knifecase";
    Value("call Backup.Export " + Arg(file));
    for (const char* line :
         {"call MainMenu.caseandshop", "call casechoose.opencase 3", "call casechoose.podtv 3",
          "call casechoose.Ok", "until CaseScript.dropPan.@active == true 30"})
        Value(line);
    // Taken after the win and before the choice, so it shows that neither refused attempt touched
    // the record.
    const std::string before = prefs().GetString("SaveData");
    const std::string first = "Keep or sell the knife you won first.";
    Value("call Backup.Import " + Arg(file));
    EXPECT_EQ(Status(), first);
    // The code is a wrong one, but the answer is about the knife, so the waiting knife is checked
    // before the code's own verdict counts.
    Value("call Backup.Redeem \"2345-6789\"");
    Value("wait 1");
    EXPECT_EQ(Status(), first);
    EXPECT_EQ(prefs().GetString("SaveData"), before);

    Value("call CaseScript.SaveKnife");
    Value("wait 1");
    Value("call Backup.Import " + Arg(file));
    EXPECT_EQ(Status(), "The backup is loaded.");
    EXPECT_EQ(prefs().GetInt("Coins"), 100000);
}

TEST_F(BackupTest, TheScreenSpeaksThePlayersLanguage) {
    // Set before Open, the language has to reach both the panel's title and the status written
    // later by a failed import.
    Value("pref set Language text Russian");
    Value("call Backup.Open");
    EXPECT_EQ(Value("get Backup.backuppanel.@active"), true);
    EXPECT_EQ(Value("get Backup.titletxt.@text"), "Резервная копия и перенос");
    Value("call Backup.Import \"/nonexistent\"");
    EXPECT_EQ(Status(), "Не удаётся прочитать файл. Ничего не изменено.");
}

} // namespace
