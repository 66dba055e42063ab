// The console's protocol: one reply per command, errors for bad lines, and the game goes on.
#include <gtest/gtest.h>

#include "../game_fixture.h"

namespace {

// Feeds command lines to the console and checks the replies, the game time they advance and the
// prefs they change. The tests on this fixture talk to a console inside the test process, while
// the last one starts the built game and speaks to it through a pipe.
class ConsoleTest : public testing_support::GameFixture {};

TEST_F(ConsoleTest, EveryBadLineGetsAnErrorReplyAndTheNextCommandStillWorks) {
    // The numbers lie just outside what an int holds: 4294967299 would wrap round to 3 if cut to
    // 32 bits, and -2147483649 is one below the smallest value.
    const char* bad[] = {
        "nonsense",
        "get",
        "get NoSuchClass.field",
        "get Canvas",
        "set x",
        "set Anything.x {not json",
        "call",
        "call NoDot",
        "call casechoose.podtv 4294967299",
        "call casechoose.podtv -2147483649",
        "tap Nowhere/At/All",
        "wait",
        "wait -1",
        "wait soon",
        "until x",
        "until a == ",
        "pref",
        "pref set Coins int 1.5",
        "pref set Coins int 99999999999",
        "pref get",
        "net maybe",
        "device",
        "ads load",
        "ads finish",
        "ads dance",
        "platform signin",
        "social login ok onlyid",
        "google signin ok a b",
        "dump No/Such/Object",
        "quit now",
        "\"unterminated",
        "log extra",
    };
    for (const char* line : bad) {
        const platform::Json reply = Run(line);
        EXPECT_EQ(reply["ok"], false) << line;
        EXPECT_TRUE(reply["error"].is_string()) << line;
        // A valid command follows each bad one, so an unterminated quote, for example, must not
        // swallow the next line.
        EXPECT_EQ(Value("pref set Coins int 5")["ok"], true) << "after " << line;
    }
    // The list holds "quit now", whose extra word must make it an error and not a request to quit.
    EXPECT_FALSE(console.QuitRequested());
}

TEST_F(ConsoleTest, CommentsAndBlankLinesGetNoReply) {
    EXPECT_EQ(console.Execute("# a comment"), "");
    EXPECT_EQ(console.Execute("   "), "");
}

TEST_F(ConsoleTest, WaitAdvancesGameTimeAndPrefsRoundTrip) {
    // Time adds up over the waits: 1, then 1.5.
    EXPECT_EQ(Run("wait 1")["time"], 1);
    EXPECT_EQ(Run("wait 0.5")["time"], 1.5);
    Value("pref set username text \"Ann Lee\"");
    EXPECT_EQ(Value("pref get username"), "Ann Lee");
    Value("pref set Coins int -3");
    EXPECT_EQ(Value("pref get Coins"), -3);
    Value("pref del Coins");
    // The console answers null for a deleted key, which keeps it distinct from a stored 0.
    EXPECT_TRUE(Value("pref get Coins").is_null());
    EXPECT_EQ(Run("quit")["ok"], true);
    EXPECT_TRUE(console.QuitRequested());
}

TEST_F(ConsoleTest, AQuotedValueIsOneTextEvenWhenItHoldsSpacesOrQuotes) {
    // After C++ unescaping the console receives \" inside the quotes, which stands for a quote
    // within the text.
    Value("set MainMenu.notetxt.@text \"Hello \\\"you\\\" there\"");
    EXPECT_EQ(Value("get MainMenu.notetxt.@text"), "Hello \"you\" there");
    EXPECT_EQ(Run("until MainMenu.notetxt.@text == \"Hello \\\"you\\\" there\" 0")["ok"], true);
}

TEST(ConsoleProcessTest, TheGameAnswersOnStandardOutputAndExitsCleanly) {
    // The wait after quit must get no reply, so four commands give three lines of output.
    const std::string command = std::string("printf 'nonsense\\nwait 1\\nquit\\nwait 1\\n' | ") +
                                KNIFECASE_BINARY_DIR + "/knifecase --automate";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    const int status = pclose(pipe);
    // A shell pipeline reports the status of its last command, here the game and not printf.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(
        output,
        "{\"ok\":false,\"error\":\"unknown command: nonsense\"}\n{\"ok\":true,\"time\":1}\n{\"ok\":true}\n");
}

} // namespace
