// Move codes in both stores and at the endpoints: a code is taken once, expires, gives way to the next,
// moves only a device account, and is kept only as its hash.
#include <gtest/gtest.h>

#include "protocol/paths.h"
#include "server/embedded.h"
#include "server/move_codes.h"
#include "server/proof.h"
#include "server/store.h"
#include "tests/server/support.h"

namespace knifecase::server {
namespace {

using support::TempDir;
using Outcome = MoveCodeTaken::Outcome;

const std::string secretA(64, 'a');
const std::string secretB(64, 'b');

// The whole life of codes in one store; `now` is seconds since 1970.
void ExpectCodesWork(Store& store) {
    std::string error;
    const std::int64_t now = 1'800'000'000;
    ASSERT_EQ(
        store.WriteAndWait(
            {StoreWrite::Kind::Upload, "dev", support::SaveRecord(1), BindDeviceSecret(secretA)}, &error),
        WriteResult::Stored)
        << error;
    ASSERT_EQ(store.WriteAndWait({StoreWrite::Kind::Upload, "prov", support::SaveRecord(1),
                                  AccountBinding{providerBinding, "issuer", "sub"}},
                                 &error),
              WriteResult::Stored)
        << error;

    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("OLDCODE2"), now + 900}, now, &error)) << error;
    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("NEWCODE2"), now + 900}, now, &error)) << error;
    ASSERT_TRUE(store.KeepMoveCode({"prov", MoveCodeHash("LATECODE"), now + 10}, now, &error)) << error;
    struct Case {
        std::string code;
        std::int64_t at;
        Outcome outcome;
    };
    const Case cases[] = {
        {"OLDCODE2", now, Outcome::Unknown}, // replaced by the next
        {"NEWCODE2", now + 899, Outcome::Taken},  {"NEWCODE2", now + 899, Outcome::Unknown}, // once only
        {"LATECODE", now + 10, Outcome::Expired}, {"LATECODE", now, Outcome::Unknown},
        {"NOSUCH22", now, Outcome::Unknown},
    };
    for (const Case& c : cases) {
        MoveCodeTaken taken = store.TakeMoveCode(MoveCodeHash(c.code), c.at);
        EXPECT_EQ(taken.outcome, c.outcome) << c.code << " " << taken.error;
        EXPECT_EQ(taken.id, c.outcome == Outcome::Taken ? "dev" : "") << c.code;
    }

    const AccountBinding moved = BindDeviceSecret(secretB);
    EXPECT_EQ(store.MoveAccount("dev", moved, &error), WriteResult::Stored) << error;
    AccountLookup lookup = store.FetchAccount("dev");
    ASSERT_TRUE(lookup.ok);
    EXPECT_EQ(lookup.account.binding, moved);
    EXPECT_EQ(lookup.account.record, support::SaveRecord(1));
    EXPECT_EQ(store.MoveAccount("prov", BindDeviceSecret(secretB), &error), WriteResult::Refused);
    EXPECT_EQ(store.MoveAccount("nobody", BindDeviceSecret(secretB), &error), WriteResult::Refused);
    EXPECT_EQ(store.FetchAccount("prov").account.binding, (AccountBinding{providerBinding, "issuer", "sub"}));
}

TEST(MoveCodeStore, SqliteTakesACodeOnceAndMovesOnlyDeviceAccounts) {
    TempDir dir("knifecase-move");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(store) << error;
    ExpectCodesWork(*store);
}

TEST(MoveCodeStore, PostgresTakesACodeOnceAndMovesOnlyDeviceAccounts) {
    std::string error;
    bool installed = false;
    auto cluster = support::PostgresCluster::Start(&error, &installed);
    if (!cluster && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
    ASSERT_TRUE(cluster) << error;
    auto store = OpenPostgresStore(cluster->Url(), 4, &error);
    ASSERT_TRUE(store) << error;
    ExpectCodesWork(*store);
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

// A server on PostgreSQL, whose event loops run the game's statements themselves: a code from the
// bound device moves the account, once.
TEST(MoveCodes, AServerOnPostgresMovesAnAccountOnce) {
    std::string error;
    bool installed = false;
    auto cluster = support::PostgresCluster::Start(&error, &installed);
    if (!cluster && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
    ASSERT_TRUE(cluster) << error;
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
