// Move codes in both stores and at the endpoints: a code is spent once and only by moving its account,
// expires, gives way to the next, moves only a device account, and is kept only as its hash.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

#include "protocol/paths.h"
#include "server/embedded.h"
#include "server/move_codes.h"
#include "server/proof.h"
#include "server/store.h"
#include "tests/server/support.h"

namespace knifecase::server {
namespace {

using support::TempDir;
using Outcome = MoveCodeRedeemed::Outcome;

const std::string secretA(64, 'a');
const std::string secretB(64, 'b');

const std::int64_t now = 1'800'000'000; // seconds since 1970

void StoreDeviceAccount(Store& store, const std::string& id, const std::string& secret) {
    std::string error;
    ASSERT_EQ(store.WriteAndWait(
                  {StoreWrite::Kind::Upload, id, support::SaveRecord(1), BindDeviceSecret(secret)}, &error),
              WriteResult::Stored)
        << error;
}

// The whole life of codes in one store: replaced, spent once, expired, and kept while its account
// does not move.
void ExpectCodesWork(Store& store) {
    std::string error;
    StoreDeviceAccount(store, "dev", secretA);
    ASSERT_EQ(store.WriteAndWait({StoreWrite::Kind::Upload, "prov", support::SaveRecord(1),
                                  AccountBinding{providerBinding, "issuer", "sub"}},
                                 &error),
              WriteResult::Stored)
        << error;

    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("OLDCODE2"), now + 900}, now, &error)) << error;
    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("NEWCODE2"), now + 900}, now, &error)) << error;
    ASSERT_TRUE(store.KeepMoveCode({"prov", MoveCodeHash("LATECODE"), now + 10}, now, &error)) << error;
    ASSERT_TRUE(store.KeepMoveCode({"nobody", MoveCodeHash("NOBODY22"), now + 10}, now, &error)) << error;
    const AccountBinding moved = BindDeviceSecret(secretB);
    struct Case {
        std::string code;
        std::int64_t at;
        Outcome outcome;
    };
    const Case cases[] = {
        {"OLDCODE2", now, Outcome::Unknown}, // replaced by the next
        // A provider's account does not move, and trying does not spend its code.
        {"LATECODE", now, Outcome::Refused},
        {"LATECODE", now + 10, Outcome::Expired},
        {"LATECODE", now, Outcome::Unknown}, // gone once found expired
        {"NOBODY22", now, Outcome::Refused},
        {"NEWCODE2", now + 899, Outcome::Moved},
        {"NEWCODE2", now + 899, Outcome::Unknown}, // once only
        {"NOSUCH22", now, Outcome::Unknown},
    };
    for (const Case& c : cases) {
        MoveCodeRedeemed redeemed = store.RedeemMoveCode(MoveCodeHash(c.code), c.at, moved);
        EXPECT_EQ(redeemed.outcome, c.outcome) << c.code << " " << redeemed.error;
        EXPECT_EQ(redeemed.id, c.outcome == Outcome::Moved ? "dev" : "") << c.code;
    }

    AccountLookup lookup = store.FetchAccount("dev");
    ASSERT_TRUE(lookup.ok);
    EXPECT_EQ(lookup.account.binding, moved);
    EXPECT_EQ(lookup.account.record, support::SaveRecord(1));
    EXPECT_EQ(store.FetchAccount("prov").account.binding, (AccountBinding{providerBinding, "issuer", "sub"}));
    EXPECT_FALSE(store.FetchAccount("nobody").account.binding);
}

// Redeeming is one step: when the database refuses the move after the code was found, the code stays
// good; of redeems sent together with different secrets exactly one moves the account, to its secret.
// `refuseMoves` makes the database refuse changes to accounts (true) or take them again (false).
void ExpectRedeemIsOneStep(Store& store, const std::function<void(bool)>& refuseMoves) {
    std::string error;
    StoreDeviceAccount(store, "dev", secretA);
    const std::optional<AccountBinding> before = store.FetchAccount("dev").account.binding;
    const std::string hash = MoveCodeHash("ONESTEP2");
    ASSERT_TRUE(store.KeepMoveCode({"dev", hash, now + 900}, now, &error)) << error;

    refuseMoves(true);
    EXPECT_EQ(store.RedeemMoveCode(hash, now, BindDeviceSecret(secretB)).outcome, Outcome::Failed);
    refuseMoves(false);
    EXPECT_EQ(store.FetchAccount("dev").account.binding, before);

    constexpr int redeems = 8;
    std::vector<AccountBinding> secrets;
    for (int n = 0; n < redeems; ++n)
        secrets.push_back(BindDeviceSecret(std::string(64, "0123456789abcdef"[n])));
    std::vector<MoveCodeRedeemed> outcomes(redeems);
    std::vector<std::thread> threads;
    for (int n = 0; n < redeems; ++n)
        threads.emplace_back([&, n] { outcomes[n] = store.RedeemMoveCode(hash, now, secrets[n]); });
    for (auto& thread : threads)
        thread.join();
    std::vector<int> winners;
    for (int n = 0; n < redeems; ++n) {
        if (outcomes[n].outcome == Outcome::Moved)
            winners.push_back(n);
        else
            EXPECT_TRUE(outcomes[n].outcome == Outcome::Unknown || outcomes[n].outcome == Outcome::Refused)
                << n << " " << outcomes[n].error;
    }
    ASSERT_EQ(winners.size(), 1u);
    EXPECT_EQ(outcomes[winners[0]].id, "dev");
    EXPECT_EQ(store.FetchAccount("dev").account.binding, secrets[winners[0]]);
}

// A cluster of the test's own; nullptr, with why in *skip, where PostgreSQL is not installed.
std::unique_ptr<support::PostgresCluster> StartCluster(std::string* skip) {
    std::string error;
    bool installed = false;
    auto cluster = support::PostgresCluster::Start(&error, &installed);
    if (!cluster && !installed) *skip = "PostgreSQL cannot run here: " + error;
    if (!cluster && installed) ADD_FAILURE() << error;
    return cluster;
}

TEST(MoveCodeStore, SqliteRedeemsACodeOnceAndMovesOnlyDeviceAccounts) {
    TempDir dir("knifecase-move");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(store) << error;
    ExpectCodesWork(*store);
}

TEST(MoveCodeStore, PostgresRedeemsACodeOnceAndMovesOnlyDeviceAccounts) {
    std::string skip;
    auto cluster = StartCluster(&skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(cluster);
    std::string error;
    auto store = OpenPostgresStore(cluster->Url(), 4, &error);
    ASSERT_TRUE(store) << error;
    ExpectCodesWork(*store);
}

TEST(MoveCodeStore, SqliteRedeemsInOneStep) {
    TempDir dir("knifecase-move-step");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(store) << error;
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("knifecase.db").c_str(), &outside), SQLITE_OK);
    sqlite3_busy_timeout(outside, 10000);
    ExpectRedeemIsOneStep(*store, [&](bool refuse) {
        const char* sql = refuse ? "CREATE TRIGGER refuse BEFORE UPDATE ON accounts"
                                   " BEGIN SELECT RAISE(ABORT, 'refused'); END"
                                 : "DROP TRIGGER refuse";
        EXPECT_EQ(sqlite3_exec(outside, sql, nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(outside);
    });
    sqlite3_close(outside);
}

TEST(MoveCodeStore, PostgresRedeemsInOneStep) {
    std::string skip;
    auto cluster = StartCluster(&skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(cluster);
    std::string error;
    auto store = OpenPostgresStore(cluster->Url(), 4, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(cluster->Sql("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                             " RAISE EXCEPTION 'refused'; END $$",
                             &error))
        << error;
    ExpectRedeemIsOneStep(*store, [&](bool refuse) {
        const char* sql = refuse ? "CREATE TRIGGER refuse BEFORE UPDATE ON accounts"
                                   " FOR EACH ROW EXECUTE FUNCTION refuse()"
                                 : "DROP TRIGGER refuse ON accounts";
        EXPECT_TRUE(cluster->Sql(sql, &error)) << error;
    });
}

TEST(MoveCodes, TypedCodesAreReadAsTheirLetters) {
    EXPECT_EQ(NormalMoveCode("abcd-2345"), "ABCD2345");
    EXPECT_EQ(NormalMoveCode(" ABCD 2345 "), "ABCD2345");
    for (const char* typed :
         {"", "ABCD234", "ABCD23456", "ABCD-O345", "ABCD-1345", "ABCD-2345\n", "ABCDÉ234"})
        EXPECT_EQ(NormalMoveCode(typed), std::nullopt) << typed;
    for (int n = 0; n < 50; ++n) {
        const std::string code = NewMoveCode();
        EXPECT_EQ(NormalMoveCode(code), code);
    }
}

// The endpoints on the embedded server: who gets a code, what a malformed request gets, and that the
// database never holds the code itself.
TEST(MoveCodes, OnlyTheBoundDeviceGetsACodeAndTheStoreKeepsItsHash) {
    TempDir dir("knifecase-move-http");
    std::string error;
    EmbeddedOptions options;
    options.sqlitePath = dir.File("knifecase.db");
    auto server = EmbeddedServer::Start(options, &error);
    ASSERT_TRUE(server) << error;
    const std::string url = server->BaseUrl();
    const std::string record = support::SaveRecord(1);
    ASSERT_EQ(
        support::Post(url, paths::SetCoin, {{"Id", "DEV"}, {"SaveFile", record}, {"Secret", secretA}}).status,
        200);
    struct Case {
        const char* path;
        support::Fields fields;
        int status;
        const char* body;
    };
    const Case cases[] = {
        {paths::MoveCode, {{"Id", "DEV"}}, 403, "proof: proof required"},
        {paths::MoveCode,
         {{"Id", "DEV"}, {"Secret", secretB}},
         403,
         "bound: this account belongs to another device"},
        {paths::MoveCode,
         {{"Id", "NEW"}, {"Secret", secretA}},
         403,
         "proof: this account is not bound to this device yet"},
        {paths::MoveCode, {{"Secret", secretA}}, 400, nullptr},
        {paths::MoveCode, {{"Id", "DEV"}, {"Secret", "short"}}, 400, nullptr},
        {paths::MoveHere, {{"Code", "2345-6789"}}, 400, nullptr},
        {paths::MoveHere,
         {{"Code", "2345-6789"}, {"Secret", secretB}},
         403,
         "code: this code is wrong or was used already"},
    };
    for (const Case& c : cases) {
        support::Answer answer = support::Post(url, c.path, c.fields);
        EXPECT_EQ(answer.status, c.status) << c.path << " " << answer.body;
        if (c.body) {
            EXPECT_EQ(answer.body, c.body) << c.path;
        }
    }
    EXPECT_EQ(support::Get(url, paths::MoveCode).status, 405);

    const support::Answer code = support::Post(url, paths::MoveCode, {{"Id", "DEV"}, {"Secret", secretA}});
    ASSERT_EQ(code.status, 200) << code.body;
    EXPECT_EQ(NormalMoveCode(code.body), code.body);
    server->Stop();
    const std::string database = support::ReadWholeFile(dir.File("knifecase.db")) +
                                 support::ReadWholeFile(dir.File("knifecase.db-wal"));
    EXPECT_EQ(database.find(code.body), std::string::npos);
    EXPECT_NE(database.find(MoveCodeHash(code.body)), std::string::npos);
}

// Wrong codes sent together from one address get no more tries than sent one after another: ten are
// answered, the rest are told to wait.
TEST(MoveCodes, WrongCodesSentTogetherGetOnlyTheAddresssAllowance) {
    TempDir dir("knifecase-move-guesses");
    std::string error;
    EmbeddedOptions options;
    options.sqlitePath = dir.File("knifecase.db");
    auto server = EmbeddedServer::Start(options, &error);
    ASSERT_TRUE(server) << error;
    const std::string url = server->BaseUrl();
    constexpr int guesses = 40;
    std::vector<int> statuses(guesses);
    std::vector<std::thread> threads;
    for (int n = 0; n < guesses; ++n) {
        threads.emplace_back([&, n] {
            const std::string code =
                "2345678" + std::string(1, moveCodeAlphabet[n % moveCodeAlphabet.size()]);
            statuses[n] = support::Post(url, paths::MoveHere, {{"Code", code}, {"Secret", secretB}}).status;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 403), 10);
    EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), guesses - 10);
}

// A server on PostgreSQL, whose event loops run the game's statements themselves: a code from the
// bound device moves the account, once.
TEST(MoveCodes, AServerOnPostgresMovesAnAccountOnce) {
    std::string skip;
    auto cluster = StartCluster(&skip);
    if (!skip.empty()) GTEST_SKIP() << skip;
    ASSERT_TRUE(cluster);
    std::string error;
    TempDir dir("knifecase-move-pg");
    auto server = support::ServerProcess::Start({"--listen", "127.0.0.1:0", "--db", cluster->Url()},
                                                dir.File("server.log"), &error);
    ASSERT_TRUE(server) << error;
    const std::string url = server->Urls().front();
    const std::string record = support::SaveRecord(2);
    ASSERT_EQ(
        support::Post(url, paths::SetCoin, {{"Id", "DEV"}, {"SaveFile", record}, {"Secret", secretA}}).status,
        200);
    const support::Answer code = support::Post(url, paths::MoveCode, {{"Id", "DEV"}, {"Secret", secretA}});
    ASSERT_EQ(code.status, 200) << code.body;
    const support::Answer moved =
        support::Post(url, paths::MoveHere, {{"Code", code.body}, {"Secret", secretB}});
    EXPECT_EQ(moved.status, 200) << moved.body;
    EXPECT_EQ(moved.body, "DEV");
    EXPECT_EQ(support::Post(url, paths::MoveHere, {{"Code", code.body}, {"Secret", secretB}}).status, 403);
    const support::Answer mine = support::Post(url, paths::GetUser, {{"Id", "DEV"}, {"Secret", secretB}});
    EXPECT_EQ(mine.status, 200);
    EXPECT_EQ(mine.body, record);
    EXPECT_EQ(support::Post(url, paths::GetUser, {{"Id", "DEV"}, {"Secret", secretA}}).status, 403);
}

} // namespace
} // namespace knifecase::server
