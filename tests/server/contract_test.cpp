// The game's contract, on SQLite and on PostgreSQL: every path, the account flow, bad input, values.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "protocol/paths.h"
#include "tests/server/backend_fixture.h"

namespace knifecase::server::support {
namespace {

// Drives a running server over HTTP and compares its replies with fixed expectations. Each test
// builds a config, starts a server through the fixture and sends requests to the first URL it
// reports. Requests in a test share one database, so an earlier upload decides what a later fetch
// returns. Two tests also reach past HTTP: one changes operator values and the clock in the
// running server and then restarts it, the other damages the storage underneath it.
class Contract : public BackendTest {};
KNIFECASE_ON_BOTH_BACKENDS(Contract);

// Slots promo.015 and promo.15 differ only by a leading zero and hold different texts, so a server
// that read the slot as a number would mix up ZERO and FIFTEEN. Slots 4 and 99 have no entry here,
// and the first test expects an empty 200 for both.
ValueMap OperatorSettings() {
    return {{"day", "20458"},
            {"dailymoney", "250"},
            {"dailycase", "7"},
            {"version", "2.0.1"},
            {"promo.015", "ZERO"},
            {"promo.15", "FIFTEEN"},
            {"promo.25", "Big Prize"},
            {"promotion", "3"},
            {"promotion.url", "https://example.com/other-game"},
            {"promotion.image", TinyPng()}};
}

// One request with its expected reply. Send ignores fields for a GET. An empty body is compared
// literally in the first test, but in the storage failure test it stands for any non-empty text.
struct Call {
    const char* method;
    const char* path;
    Fields fields;
    int status;
    std::string body;
};

// The method is turned into a std::string because == on two char pointers would compare addresses.
// Anything other than GET goes out as a POST.
Answer Send(const std::string& url, const Call& call) {
    return std::string(call.method) == "GET" ? Get(url, call.path) : Post(url, call.path, call.fields);
}

TEST_P(Contract, EveryPathAnswersAsTheGameExpects) {
    auto server = StartServer(Config(OperatorSettings()));
    ASSERT_TRUE(server);
    std::string url = server->Urls().front();
    std::string record = SaveRecord(3);
    // The first four rows depend on their order: p1 is registered with an empty SaveFile, reads
    // back as empty, receives a record through SetCoin and then reads back exactly that record.
    // The rows after the e-mail one do not depend on p1.
    const Call calls[] = {
        {"POST", paths::RegisterUser, {{"Id", "p1"}, {"SaveFile", ""}}, 200, "ok"},
        {"POST", paths::GetUser, {{"Id", "p1"}, {"SaveFile", ""}}, 200, ""},
        {"POST",
         paths::SetCoin,
         {{"Id", "p1"}, {"SaveFile", record}, {"LastSeen", ""}, {"Coins", "5000"}},
         200,
         "ok"},
        {"POST", paths::GetUser, {{"Id", "p1"}, {"SaveFile", ""}}, 200, record},
        {"POST", paths::RegisterEmail, {{"Id", "p1"}, {"Email", "p1@example.com"}}, 200, "ok"},
        {"GET", paths::Day, {}, 200, "20458"},
        {"GET", paths::DailyMoney, {}, 200, "250"},
        {"GET", paths::DailyCase, {}, 200, "7"},
        {"POST", paths::PromoCode, {{"Promo", "015"}, {"Idpromo", "1"}}, 200, "ZERO"},
        {"POST", paths::PromoCode, {{"Promo", "15"}, {"Idpromo", "1"}}, 200, "FIFTEEN"},
        {"POST", paths::PromoCode, {{"Promo", "25"}, {"Idpromo", "1"}}, 200, "Big Prize"},
        {"POST", paths::PromoCode, {{"Promo", "4"}, {"Idpromo", "1"}}, 200, ""},
        {"POST", paths::PromoCode, {{"Promo", "99"}, {"Idpromo", "1"}}, 200, ""},
        {"GET", paths::Time, {}, 200, "2026-01-05 12:00:00"},
        {"POST", paths::Version, {}, 200, "2.0.1"},
        {"GET", paths::PromotionNumber, {}, 200, "3"},
        {"GET", paths::PromotionUrl, {}, 200, "https://example.com/other-game"},
        {"GET", paths::PromotionImage, {}, 200, TinyPng()},
        {"GET", paths::Health, {}, 200, "ok"},
    };
    for (const auto& call : calls) {
        Answer answer = Send(url, call);
        EXPECT_EQ(answer.status, call.status) << call.method << " " << call.path;
        EXPECT_EQ(answer.body, call.body) << call.method << " " << call.path;
        // The picture is the one reply with its own content type; even the numbers and the health
        // answer must be UTF-8 plain text.
        bool picture = std::string(call.path) == paths::PromotionImage;
        EXPECT_EQ(answer.contentType, picture ? "image/png" : "text/plain; charset=utf-8") << call.path;
    }
}

// A known path asked with the wrong method must give 405, and a path that is not known must give
// 404, so the two mistakes stay distinguishable.
TEST_P(Contract, WrongMethodsAndUnknownPathsAreRefused) {
    auto server = StartServer(Config());
    ASSERT_TRUE(server);
    std::string url = server->Urls().front();
    // These paths take a POST, Version included although it only reads a value.
    for (const char* path : {paths::RegisterUser, paths::GetUser, paths::SetCoin, paths::RegisterEmail,
                             paths::PromoCode, paths::Version}) {
        EXPECT_EQ(Get(url, path).status, 405) << path;
    }
    for (const char* path : {paths::Day, paths::DailyMoney, paths::DailyCase, paths::Time,
                             paths::PromotionNumber, paths::PromotionUrl, paths::PromotionImage}) {
        EXPECT_EQ(Post(url, path, {}).status, 405) << path;
    }
    // Paths are matched byte for byte: a trailing slash or another letter case makes a path
    // unknown. The last entry would normalise to /db/day.php, yet it must give 404 as well, so dot
    // segments are not resolved.
    for (const char* path : {"/", "/db/day.php/", "/db/DAY.php", "/db/getdata9.php", "/db/../db/day.php"}) {
        EXPECT_EQ(Get(url, path).status, 404) << path;
    }
}

TEST_P(Contract, AccountsKeepTheirLatestRecord) {
    auto server = StartServer(Config());
    ASSERT_TRUE(server);
    std::string url = server->Urls().front();
    const std::string first = SaveRecord(1, "First");
    const std::string second = SaveRecord(2, "Second");
    const std::string knives500 = SaveRecord(500, "Collector");
    // Guards the test's own data: the round trip of knives500 below covers a large record only
    // while the helper really produces more than 60000 bytes.
    ASSERT_GT(knives500.size(), 60000u);

    EXPECT_EQ(Post(url, paths::RegisterUser, {{"Id", "alice"}, {"SaveFile", ""}}).status, 200);
    // An account registered without a record reads as empty, and so does dave further down, who
    // was never registered. A client cannot tell the two apart by the body.
    EXPECT_EQ(Fetch(url, "alice"), "");
    EXPECT_EQ(Post(url, paths::SetCoin, {{"Id", "alice"}, {"SaveFile", first}}).status, 200);
    EXPECT_EQ(Fetch(url, "alice"), first);
    // Registration never replaces a record, whatever it carries.
    EXPECT_EQ(Post(url, paths::RegisterUser, {{"Id", "alice"}, {"SaveFile", second}}).status, 200);
    EXPECT_EQ(Fetch(url, "alice"), first);
    EXPECT_EQ(Post(url, paths::SetCoin, {{"Id", "alice"}, {"SaveFile", second}}).status, 200);
    EXPECT_EQ(Fetch(url, "alice"), second);
    EXPECT_EQ(Post(url, paths::SetCoin, {{"Id", "alice"}, {"SaveFile", knives500}}).status, 200);
    EXPECT_EQ(Fetch(url, "alice"), knives500);

    // A new account registered with a record holds it; an upload needs no registration first.
    EXPECT_EQ(Post(url, paths::RegisterUser, {{"Id", "bob"}, {"SaveFile", first}}).status, 200);
    EXPECT_EQ(Fetch(url, "bob"), first);
    EXPECT_EQ(Post(url, paths::SetCoin, {{"Id", "carol"}, {"SaveFile", second}}).status, 200);
    EXPECT_EQ(Fetch(url, "carol"), second);
    EXPECT_EQ(Fetch(url, "dave"), "");

    // Identifiers are data, never SQL, and are compared exactly.
    const std::string tricky[] = {"x'); DROP TABLE accounts; --", "Alice", "alice ", std::string(128, 'z'),
                                  "Игрок-7 日本"};
    for (const auto& id : tricky) {
        EXPECT_EQ(Post(url, paths::SetCoin, {{"Id", id}, {"SaveFile", SaveRecord(0, id)}}).status, 200) << id;
    }
    // Fetching starts only after all the uploads are done. If two of these identifiers fell
    // together, the later upload would have replaced the earlier record and the comparison would
    // show it.
    for (const auto& id : tricky)
        EXPECT_EQ(Fetch(url, id), SaveRecord(0, id)) << id;
    // The uploads for "Alice" and "alice " must not have touched this account.
    EXPECT_EQ(Fetch(url, "alice"), knives500);
}

TEST_P(Contract, BadInputIsRefusedAndStoresNothing) {
    auto server = StartServer(Config());
    ASSERT_TRUE(server);
    std::string url = server->Urls().front();
    const std::string kept = SaveRecord(2, "Kept");
    // Gives the account a known record first, so that a refused request that stored something
    // anyway would show up as a change at the end.
    ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", "keep"}, {"SaveFile", kept}}).status, 200);

    // The name alone is 1 MiB, so the record around it exceeds that size while the whole form
    // stays below 4 MiB. This reaches the limit on the field and not the one on the body, which a
    // later row exceeds with 5 MiB.
    std::string huge = SaveRecord(0, std::string(1024 * 1024, 'n'));
    struct Case {
        const char* what;
        const char* path;
        std::string body;
        std::string contentType;
        int status;
    };
    const std::string form = "application/x-www-form-urlencoded";
    // Malformed content expects 400, excess size 413 and a body that is not declared as a form
    // 415. In the row with two Ids, %7B%7D decodes to {}, and the request must be refused as a
    // whole, with neither Id winning. The row before it ends in %7, an escape that is one digit
    // short.
    const Case cases[] = {
        {"no Id", paths::SetCoin, FormBody({{"SaveFile", SaveRecord(0)}}), form, 400},
        {"empty Id", paths::SetCoin, FormBody({{"Id", ""}, {"SaveFile", SaveRecord(0)}}), form, 400},
        {"Id over 128 bytes", paths::SetCoin,
         FormBody({{"Id", std::string(129, 'k')}, {"SaveFile", SaveRecord(0)}}), form, 400},
        {"Id with a control byte", paths::SetCoin, FormBody({{"Id", "keep\n"}, {"SaveFile", SaveRecord(0)}}),
         form, 400},
        {"Id not UTF-8", paths::SetCoin, FormBody({{"Id", "keep\xff"}, {"SaveFile", SaveRecord(0)}}), form,
         400},
        {"no SaveFile", paths::SetCoin, FormBody({{"Id", "keep"}}), form, 400},
        {"empty SaveFile", paths::SetCoin, FormBody({{"Id", "keep"}, {"SaveFile", ""}}), form, 400},
        {"SaveFile not JSON", paths::SetCoin, FormBody({{"Id", "keep"}, {"SaveFile", "{\"money\":"}}), form,
         400},
        {"SaveFile a list", paths::SetCoin, FormBody({{"Id", "keep"}, {"SaveFile", "[]"}}), form, 400},
        {"SaveFile with a wrong type", paths::SetCoin,
         FormBody({{"Id", "keep"}, {"SaveFile", "{\"money\":\"9\"}"}}), form, 400},
        {"SaveFile over 1 MiB", paths::SetCoin, FormBody({{"Id", "keep"}, {"SaveFile", huge}}), form, 413},
        {"body over 4 MiB", paths::SetCoin, "Id=keep&SaveFile=" + std::string(5 * 1024 * 1024, 'x'), form,
         413},
        {"bad percent escape", paths::SetCoin, "Id=keep&SaveFile=%7B%7", form, 400},
        {"field given twice", paths::SetCoin, "Id=keep&Id=other&SaveFile=%7B%7D", form, 400},
        {"not a form", paths::SetCoin, FormBody({{"Id", "keep"}, {"SaveFile", "{}"}}), "text/plain", 415},
        {"JSON body", paths::SetCoin, R"({"Id":"keep","SaveFile":"{}"})", "application/json", 415},
        {"registration with a bad record", paths::RegisterUser,
         FormBody({{"Id", "newbie"}, {"SaveFile", "nope"}}), form, 400},
        {"registration without Id", paths::RegisterUser, "", form, 400},
        {"e-mail without Id", paths::RegisterEmail, FormBody({{"Email", "a@b.c"}}), form, 400},
        {"e-mail too long", paths::RegisterEmail,
         FormBody({{"Id", "keep"}, {"Email", std::string(300, 'e')}}), form, 400},
        {"fetch without Id", paths::GetUser, FormBody({{"SaveFile", ""}}), form, 400},
        {"promo without slot", paths::PromoCode, FormBody({{"Idpromo", "1"}}), form, 400},
    };
    for (const auto& c : cases) {
        Answer answer = PostBody(url, c.path, c.body, c.contentType);
        EXPECT_EQ(answer.status, c.status) << c.what;
        // A refusal has to carry some text, because an empty body is what a fetch returns for an
        // account without a record.
        EXPECT_FALSE(answer.body.empty()) << c.what;
    }
    // The record of keep is unchanged, and neither the failed registration nor the second Id of
    // the doubled field left a record behind.
    EXPECT_EQ(Fetch(url, "keep"), kept);
    EXPECT_EQ(Fetch(url, "newbie"), "");
    EXPECT_EQ(Fetch(url, "other"), "");
}

TEST_P(Contract, OperatorValuesChangeWhileRunningAndOutliveRestarts) {
    ValueMap configured = {{"dailycase", "7"}, {"promo.015", "ZERO"}};
    auto server = StartServer(Config(configured));
    ASSERT_TRUE(server);
    std::string url = server->Urls().front();
    // With no version set the reply is 204 without a body, unlike an unset promo slot, which
    // answers 200 with an empty one.
    const Answer noVersion = Post(url, paths::Version, {});
    EXPECT_EQ(noVersion.status, 204) << "no version set yet";
    EXPECT_EQ(noVersion.body, "");
    EXPECT_EQ(Get(url, paths::PromotionImage).status, 404) << "no picture set yet";
    EXPECT_EQ(Get(url, paths::Day).body, "20458") << "days since 1970-01-01 by default";

    std::string error;
    // Belongs to the server running now. After the restart below, the test asks the new server for
    // its own values instead of using this reference again.
    OperatorValues& values = server->Values();
    ASSERT_TRUE(values.Set("dailycase", "12", &error)) << error;
    ASSERT_TRUE(values.Set("promo.15", "FIFTEEN", &error)) << error;
    ASSERT_TRUE(values.Set("version", "3.1", &error)) << error;
    ASSERT_TRUE(values.Set("promotion.image", TinyPng(), &error)) << error;
    // A refused value must leave the earlier one in force, so the next line still reads 12 and not
    // -2 or the configured 7.
    EXPECT_FALSE(values.Set("dailycase", "-2", &error));
    EXPECT_EQ(Get(url, paths::DailyCase).body, "12");
    EXPECT_EQ(Post(url, paths::PromoCode, {{"Promo", "015"}, {"Idpromo", "1"}}).body, "ZERO");
    EXPECT_EQ(Post(url, paths::PromoCode, {{"Promo", "15"}, {"Idpromo", "1"}}).body, "FIFTEEN");
    EXPECT_EQ(Post(url, paths::Version, {}).body, "3.1");
    EXPECT_EQ(Get(url, paths::PromotionImage).body, TinyPng());

    // From 2026-01-05 12:00, 36 hours lead to midnight on 2026-01-07. With no day set, the day
    // number follows the clock from 20458 to 20460; once day is set to 5, the set value wins.
    server->Clock().Move(std::chrono::hours(36));
    EXPECT_EQ(Get(url, paths::Time).body, "2026-01-07 00:00:00");
    EXPECT_EQ(Get(url, paths::Day).body, "20460");
    ASSERT_TRUE(values.Set("day", "5", &error)) << error;
    EXPECT_EQ(Get(url, paths::Day).body, "5");

    // Destroys the first server before the second starts. Assigning directly would start the new
    // one while the old one was still running.
    server.reset();
    server = StartServer(Config(configured));
    ASSERT_TRUE(server);
    url = server->Urls().front();
    // The stored 12 takes precedence over the configured 7 after the restart. Unset then removes
    // the stored value, which uncovers the configured one again.
    EXPECT_EQ(Get(url, paths::DailyCase).body, "12");
    EXPECT_EQ(Get(url, paths::Day).body, "5");
    ASSERT_TRUE(server->Values().Unset("dailycase", &error)) << error;
    EXPECT_EQ(Get(url, paths::DailyCase).body, "7") << "back to the configured value";
}

// Breaks the database under a running server: SQLite loses its tables, PostgreSQL goes down.
void BreakDatabase(const std::string& database, PostgresCluster* cluster) {
    // A cluster pointer selects the PostgreSQL way; without one, the database string is taken as
    // an SQLite path.
    if (cluster) return cluster->Stop();
    sqlite3* db = nullptr;
    // Cuts off the seven characters of "sqlite:", so "sqlite:/tmp/a.db" opens /tmp/a.db. This is a
    // second connection beside the one the server holds.
    ASSERT_EQ(sqlite3_open(database.substr(7).c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DROP TABLE accounts; DROP TABLE server_values;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
}

TEST_P(Contract, StorageFailuresAreErrorsNeverEmptyReplies) {
    ServerConfig config = Config();
    // The last check reads the metrics through the game's URL, which needs them served on that
    // port.
    config.metricsOnGamePort = true;
    auto server = StartServer(std::move(config));
    ASSERT_TRUE(server);
    std::string url = server->Urls().front();
    // The account has a record before the damage, so an empty reply to the later fetch would be a
    // false statement about it and not merely a missing account.
    ASSERT_EQ(Post(url, paths::SetCoin, {{"Id", "p"}, {"SaveFile", SaveRecord(1)}}).status, 200);
    BreakDatabase(Database(), cluster_.get());
    const Call calls[] = {
        {"POST", paths::GetUser, {{"Id", "p"}, {"SaveFile", ""}}, 503, ""},
        {"POST", paths::SetCoin, {{"Id", "p"}, {"SaveFile", SaveRecord(2)}}, 503, ""},
        {"POST", paths::RegisterUser, {{"Id", "q"}, {"SaveFile", ""}}, 503, ""},
        {"GET", paths::Health, {}, 503, ""},
        // The operators' values are served from memory, as they were last read.
        {"GET", paths::DailyCase, {}, 200, "10"},
        {"GET", paths::PromotionImage, {}, 404, "No promotion picture is set"},
    };
    for (const auto& call : calls) {
        Answer answer = Send(url, call);
        EXPECT_EQ(answer.status, call.status) << call.path;
        EXPECT_FALSE(answer.body.empty()) << call.path;
        // Rows with an empty expected body, here the 503 ones, only require that some text came
        // back.
        if (!call.body.empty()) {
            EXPECT_EQ(answer.body, call.body) << call.path;
        }
    }
    // Four is the number of 503 rows above: fetch, upload, registration and health. The two rows
    // answered from memory must not add to it.
    EXPECT_NE(Get(url, paths::Metrics).body.find("knifecase_storage_failures_total 4"), std::string::npos);
}

} // namespace
} // namespace knifecase::server::support
