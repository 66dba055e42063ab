// The backend as the game embeds it: loopback address, console values, clock, records, threads.
#include <gtest/gtest.h>
#include <thread>

#include "protocol/paths.h"
#include "server/embedded.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

// Checks the in-process server both through its own methods and over HTTP, so that a value set by
// a direct call is seen in the reply a client gets. SetUp gives each test a new directory,
// database and server, and the tests then work through server_ and url_. A fatal failure in SetUp
// keeps the test body from running, so the bodies use server_ without checking it. The clock
// function returns the same instant on each call, and time therefore moves only through MoveClock.
class Embedded : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        EmbeddedOptions options{dir_.File("knifecase.db"), [] { return FixedTime(); }};
        options.allowUnproved = true;
        server_ = EmbeddedServer::Start(options, &error);
        ASSERT_TRUE(server_) << error;
        url_ = server_->BaseUrl();
    }

    // Declared before server_ so that it is destroyed after it: members go in reverse order, and
    // the database file lies in this directory.
    TempDir dir_{"knifecase-embedded"};
    std::unique_ptr<EmbeddedServer> server_;
    std::string url_;
};

TEST_F(Embedded, ListensOnLoopbackAndKeepsRecords) {
    ASSERT_TRUE(url_.starts_with("http://127.0.0.1:")) << url_;
    EXPECT_EQ(server_->Record("nobody"), std::nullopt);
    ASSERT_EQ(Post(url_, paths::RegisterUser, {{"Id", "me"}, {"SaveFile", ""}}).status, 200);
    // Record returns nullopt both for an unknown account and for one registered with an empty
    // SaveFile; only an upload with a record changes that.
    EXPECT_EQ(server_->Record("me"), std::nullopt) << "registered, but no record yet";
    ASSERT_EQ(Post(url_, paths::SetCoin, {{"Id", "me"}, {"SaveFile", SaveRecord(4)}}).status, 200);
    EXPECT_EQ(server_->Record("me"), SaveRecord(4));
}

TEST_F(Embedded, ConsoleValuesAndClock) {
    WriteFile(dir_.File("banner.png"), TinyPng());
    struct Setting {
        const char* name;
        std::string value;
        const char* path;
        Fields form; // empty: a GET
        std::string served;
    };
    // The version row carries a dummy field because an empty form selects a GET below, and that
    // path takes a POST. The picture is set by file name here, while the reply must be the bytes
    // of the file.
    const Setting settings[] = {
        {"day", "42", paths::Day, {}, "42"},
        {"dailymoney", "75", paths::DailyMoney, {}, "75"},
        {"dailycase", "3", paths::DailyCase, {}, "3"},
        {"version", "1.4.2", paths::Version, {{"x", ""}}, "1.4.2"},
        {"promo.015", "LEADING", paths::PromoCode, {{"Promo", "015"}, {"Idpromo", "1"}}, "LEADING"},
        {"promo.15", "PLAIN", paths::PromoCode, {{"Promo", "15"}, {"Idpromo", "1"}}, "PLAIN"},
        {"promotion", "9", paths::PromotionNumber, {}, "9"},
        {"promotion.url", "https://example.com/x", paths::PromotionUrl, {}, "https://example.com/x"},
        {"promotion.image", dir_.File("banner.png"), paths::PromotionImage, {}, TinyPng()},
    };
    for (const auto& setting : settings) {
        std::string error;
        ASSERT_TRUE(server_->SetValue(setting.name, setting.value, &error)) << setting.name << ": " << error;
        Answer answer =
            setting.form.empty() ? Get(url_, setting.path) : Post(url_, setting.path, setting.form);
        EXPECT_EQ(answer.body, setting.served) << setting.name;
    }
    // Reads slot 015 again now that slot 15 has been set, to show that the later setting did not
    // replace it.
    EXPECT_EQ(Post(url_, paths::PromoCode, {{"Promo", "015"}, {"Idpromo", "1"}}).body, "LEADING");

    // In turn: an unknown name, a number out of range, a promo slot that does not exist and a
    // picture file that is not there. Each must be refused with a message.
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"days", "1"},
                                                          {"dailycase", "0"},
                                                          {"promo.016", "X"},
                                                          {"promotion.image", dir_.File("none.png")}}) {
        std::string error;
        EXPECT_FALSE(server_->SetValue(name, value, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
    }

    std::string error;
    // The value auto drops the fixed 42 and lets the day follow the clock again.
    ASSERT_TRUE(server_->SetValue("day", "auto", &error)) << error;
    EXPECT_EQ(Get(url_, paths::Day).body, "20458");
    server_->MoveClock(std::chrono::hours(3) + std::chrono::minutes(1));
    EXPECT_EQ(Get(url_, paths::Time).body, "2026-01-05 15:01:00");
    // Moves add up: 3 h 1 min forward and 27 h back make 23 h 59 min back from 12:00, which is
    // 12:01 on the day before. The day number falls by one with it.
    server_->MoveClock(std::chrono::hours(-27));
    EXPECT_EQ(Get(url_, paths::Time).body, "2026-01-04 12:01:00");
    EXPECT_EQ(Get(url_, paths::Day).body, "20457");
}

TEST_F(Embedded, ConsoleCallsWhileTheServerServes) {
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> players;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by copy because the loop variable changes while the thread runs.
        // The other captures are references to locals that outlive the threads, which are joined
        // below.
        players.emplace_back([&, i] {
            std::string id = "player-" + std::to_string(i);
            for (int n = 0; !stop; ++n) {
                if (Post(url_, paths::SetCoin, {{"Id", id}, {"SaveFile", SaveRecord(1, id, n)}}).status !=
                        200 ||
                    Get(url_, paths::DailyCase).status != 200) {
                    ++failures;
                }
            }
        });
    }
    for (int n = 1; n <= 200; ++n) {
        std::string error;
        // A fatal assertion here would return with the threads still joinable, and destroying a
        // joinable std::thread ends the program.
        EXPECT_TRUE(server_->SetValue("dailycase", std::to_string(n), &error)) << error;
        server_->MoveClock(std::chrono::seconds(1));
        server_->Record("player-" + std::to_string(n % 4));
    }
    // Must come before the joins, since the players loop until they see it.
    stop = true;
    for (auto& player : players)
        player.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(Get(url_, paths::DailyCase).body, "200");
    // 200 moves of one second are 3 min 20 s, so no move was lost while requests were being
    // served.
    EXPECT_EQ(Get(url_, paths::Time).body, "2026-01-05 12:03:20");
    server_->Stop();
    // Status 0 stands for no reply at all, as opposed to an error status from a live server.
    EXPECT_EQ(Get(url_, paths::Day).status, 0) << "stopped";
}

} // namespace
} // namespace knifecase::server::support
