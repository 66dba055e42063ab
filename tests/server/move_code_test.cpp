// Move codes in both stores and at the endpoints: a code is spent once and only by moving its account,
// expires, gives way to the next, moves only a device account and only from the binding it was issued
// to, and is kept only as its hash.
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <thread>
#include <utility>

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
    const std::string dev = store.FetchAccount("dev").account.binding->value;

    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("OLDCODE2"), now + 900, dev}, now, &error)) << error;
    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("NEWCODE2"), now + 900, dev}, now, &error)) << error;
    ASSERT_TRUE(store.KeepMoveCode({"prov", MoveCodeHash("LATECODE"), now + 10, "sub"}, now, &error))
        << error;
    ASSERT_TRUE(store.KeepMoveCode({"nobody", MoveCodeHash("NOBODY22"), now + 10, ""}, now, &error)) << error;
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
    ASSERT_TRUE(store.KeepMoveCode({"dev", hash, now + 900, before->value}, now, &error)) << error;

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

// A move_codes table as it was before codes named the binding they were issued to, holding a code
// for "dev"; made before the store opens and brings the table up to date.
const std::string codesOfOldTable =
    "CREATE TABLE move_codes (account_id TEXT PRIMARY KEY NOT NULL, code_hash TEXT NOT NULL UNIQUE,"
    " expires BIGINT NOT NULL); INSERT INTO move_codes VALUES ('dev', '" +
    MoveCodeHash("OLDTABLE") + "', " + std::to_string(now + 900) + ")";

// A code moves its account only from the binding it was issued to. The old table's code names none and
// moves nothing. A code the old device was given while a redeem of the last one moved the account away
// (its binding checked before the move, the code kept after) cannot take the account back.
void ExpectCodesMoveOnlyFromTheirBinding(Store& store) {
    std::string error;
    StoreDeviceAccount(store, "dev", secretA);
    const std::string old = store.FetchAccount("dev").account.binding->value;
    EXPECT_EQ(store.RedeemMoveCode(MoveCodeHash("OLDTABLE"), now, BindDeviceSecret(secretB)).outcome,
              Outcome::Refused);
    EXPECT_EQ(store.FetchAccount("dev").account.binding->value, old);

    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("FIRST222"), now + 900, old}, now, &error)) << error;
    const AccountBinding moved = BindDeviceSecret(secretB);
    ASSERT_EQ(store.RedeemMoveCode(MoveCodeHash("FIRST222"), now, moved).outcome, Outcome::Moved);
    ASSERT_TRUE(store.KeepMoveCode({"dev", MoveCodeHash("LATE2222"), now + 900, old}, now, &error)) << error;
    EXPECT_EQ(store.RedeemMoveCode(MoveCodeHash("LATE2222"), now, BindDeviceSecret(secretA)).outcome,
              Outcome::Refused);
    EXPECT_EQ(store.FetchAccount("dev").account.binding, moved);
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

// A store on a cluster of the test's own, after `before` ran there; `skip` says why there is none
// where PostgreSQL cannot run.
struct OwnPostgres {
    std::unique_ptr<support::PostgresCluster> cluster;
    std::unique_ptr<Store> store;
    std::string skip;
    std::string error;
};

OwnPostgres OpenOwnPostgres(const std::string& before = "") {
    OwnPostgres own;
    own.cluster = StartCluster(&own.skip);
    if (!own.cluster) return own;
    if (!before.empty() && !own.cluster->Sql(before, &own.error)) return own;
    own.store = OpenPostgresStore(own.cluster->Url(), 4, &own.error);
    return own;
}

TEST(MoveCodeStore, SqliteRedeemsACodeOnceAndMovesOnlyDeviceAccounts) {
    TempDir dir("knifecase-move");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(store) << error;
    ExpectCodesWork(*store);
}

TEST(MoveCodeStore, PostgresRedeemsACodeOnceAndMovesOnlyDeviceAccounts) {
    auto own = OpenOwnPostgres();
    if (!own.skip.empty()) GTEST_SKIP() << own.skip;
    ASSERT_TRUE(own.store) << own.error;
    ExpectCodesWork(*own.store);
}

TEST(MoveCodeStore, SqliteMovesOnlyFromTheBindingACodeWasIssuedTo) {
    TempDir dir("knifecase-move-binding");
    sqlite3* old = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("knifecase.db").c_str(), &old), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(old, codesOfOldTable.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(old);
    sqlite3_close(old);
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(store) << error;
    ExpectCodesMoveOnlyFromTheirBinding(*store);
}

TEST(MoveCodeStore, PostgresMovesOnlyFromTheBindingACodeWasIssuedTo) {
    auto own = OpenOwnPostgres(codesOfOldTable);
    if (!own.skip.empty()) GTEST_SKIP() << own.skip;
    ASSERT_TRUE(own.store) << own.error;
    Store* store = own.store.get();
    support::PostgresCluster* cluster = own.cluster.get();
    std::string error;
    ExpectCodesMoveOnlyFromTheirBinding(*store);

    // A move that lands while a redeem runs, after its statement has found the code's binding: the
    // redeem waits for the account's row and finds it moved.
    const std::string bound = store->FetchAccount("dev").account.binding->value;
    ASSERT_TRUE(store->KeepMoveCode({"dev", MoveCodeHash("MIDWAY22"), now + 900, bound}, now, &error))
        << error;
    PGconn* mover = PQconnectdb(cluster->Url().c_str());
    ASSERT_EQ(PQstatus(mover), CONNECTION_OK) << PQerrorMessage(mover);
    auto run = [&](const char* sql) {
        PGresult* result = PQexec(mover, sql);
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(mover);
        PQclear(result);
    };
    run("BEGIN; UPDATE accounts SET proof_value = 'elsewhere' WHERE id = 'dev'");
    MoveCodeRedeemed redeemed;
    std::thread redeem(
        [&] { redeemed = store->RedeemMoveCode(MoveCodeHash("MIDWAY22"), now, BindDeviceSecret(secretA)); });
    const std::string waiting = "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock'";
    for (int tries = 0; tries < 500 && cluster->Sql(waiting, &error) != "1"; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    run("COMMIT");
    redeem.join();
    PQfinish(mover);
    EXPECT_EQ(redeemed.outcome, Outcome::Refused) << redeemed.error;
    EXPECT_EQ(store->FetchAccount("dev").account.binding->value, "elsewhere");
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
    auto own = OpenOwnPostgres();
    if (!own.skip.empty()) GTEST_SKIP() << own.skip;
    ASSERT_TRUE(own.store) << own.error;
    Store* store = own.store.get();
    support::PostgresCluster* cluster = own.cluster.get();
    std::string error;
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

// The endpoints on an embedded server of their own.
class MoveCodeEndpoints : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        EmbeddedOptions options;
        options.sqlitePath = dir_.File("knifecase.db");
        server_ = EmbeddedServer::Start(options, &error);
        ASSERT_TRUE(server_) << error;
        url_ = server_->BaseUrl();
    }

    TempDir dir_{"knifecase-move-http"};
    std::unique_ptr<EmbeddedServer> server_;
    std::string url_;
};

// Who gets a code, what a malformed request gets, and that the database never holds the code itself.
TEST_F(MoveCodeEndpoints, OnlyTheBoundDeviceGetsACodeAndTheStoreKeepsItsHash) {
    const std::string record = support::SaveRecord(1);
    ASSERT_EQ(support::Post(url_, paths::SetCoin, {{"Id", "DEV"}, {"SaveFile", record}, {"Secret", secretA}})
                  .status,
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
        support::Answer answer = support::Post(url_, c.path, c.fields);
        EXPECT_EQ(answer.status, c.status) << c.path << " " << answer.body;
        if (c.body) {
            EXPECT_EQ(answer.body, c.body) << c.path;
        }
    }
    EXPECT_EQ(support::Get(url_, paths::MoveCode).status, 405);

    const support::Answer code = support::Post(url_, paths::MoveCode, {{"Id", "DEV"}, {"Secret", secretA}});
    ASSERT_EQ(code.status, 200) << code.body;
    EXPECT_EQ(NormalMoveCode(code.body), code.body);
    server_->Stop();
    const std::string database = support::ReadWholeFile(dir_.File("knifecase.db")) +
                                 support::ReadWholeFile(dir_.File("knifecase.db-wal"));
    EXPECT_EQ(database.find(code.body), std::string::npos);
    EXPECT_NE(database.find(MoveCodeHash(code.body)), std::string::npos);
}

// A store that runs `beforeKeeping` once, when a move code is to be kept: after the endpoint has
// checked the account's binding, where a redeem of the account's last code may land.
class KeepingLate : public Store {
public:
    explicit KeepingLate(Store& store) : store_(store) {}

    void Write(StoreWrite write, WriteDone done) override { store_.Write(std::move(write), std::move(done)); }
    AccountLookup FetchAccount(const std::string& id) override { return store_.FetchAccount(id); }
    Lookup GetValue(const std::string& name) override { return store_.GetValue(name); }
    bool PutValue(const std::string& name, const std::string& value, std::string* error) override {
        return store_.PutValue(name, value, error);
    }
    bool DeleteValue(const std::string& name, std::string* error) override {
        return store_.DeleteValue(name, error);
    }
    bool KeepMoveCode(const MoveCode& code, std::int64_t at, std::string* error) override {
        if (auto run = std::exchange(beforeKeeping, nullptr)) run();
        return store_.KeepMoveCode(code, at, error);
    }
    MoveCodeRedeemed RedeemMoveCode(const std::string& hash, std::int64_t at,
                                    const AccountBinding& binding) override {
        return store_.RedeemMoveCode(hash, at, binding);
    }
    bool Ping(std::string* error) override { return store_.Ping(error); }

    std::function<void()> beforeKeeping;

private:
    Store& store_;
};

// The old device asks for another code just as the new device redeems the first: the code it is
// given cannot take the account back, for it or for anyone it hands the code to.
TEST(MoveCodes, ACodeGivenAsTheAccountMovesAwayCannotMoveItBack) {
    TempDir dir("knifecase-move-late");
    std::string error;
    auto sqlite = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(sqlite) << error;
    KeepingLate store(*sqlite);
    ServerClock clock([] { return std::chrono::system_clock::now(); });
    MoveCodes codes(store, clock, ProofOptions{});
    auto post = [&](const char* path, const support::Fields& fields) {
        HttpRequest request;
        request.method = "POST";
        request.path = path;
        request.contentType = "application/x-www-form-urlencoded";
        request.body = support::FormBody(fields);
        return codes.Handle(request);
    };
    StoreDeviceAccount(*sqlite, "DEV", secretA);
    const HttpReply first = post(paths::MoveCode, {{"Id", "DEV"}, {"Secret", secretA}});
    ASSERT_EQ(first.status, 200) << first.body;
    store.beforeKeeping = [&] {
        EXPECT_EQ(post(paths::MoveHere, {{"Code", first.body}, {"Secret", secretB}}).body, "DEV");
    };
    const HttpReply late = post(paths::MoveCode, {{"Id", "DEV"}, {"Secret", secretA}});
    ASSERT_EQ(late.status, 200) << late.body;

    for (const std::string& secret : {secretA, std::string(64, 'c')}) {
        const HttpReply back = post(paths::MoveHere, {{"Code", late.body}, {"Secret", secret}});
        EXPECT_EQ(back.status, 403);
        EXPECT_EQ(back.body, "code: this code is wrong or was used already");
    }
    const std::optional<AccountBinding> binding = sqlite->FetchAccount("DEV").account.binding;
    ASSERT_TRUE(binding);
    EXPECT_TRUE(SecretMatches(*binding, secretB));
}

// Wrong codes sent together from one address get no more tries than sent one after another: ten are
// answered, the rest are told to wait.
TEST_F(MoveCodeEndpoints, WrongCodesSentTogetherGetOnlyTheAddresssAllowance) {
    constexpr int guesses = 40;
    std::vector<int> statuses(guesses);
    std::vector<std::thread> threads;
    for (int n = 0; n < guesses; ++n) {
        threads.emplace_back([&, n] {
            const std::string code =
                "2345678" + std::string(1, moveCodeAlphabet[n % moveCodeAlphabet.size()]);
            statuses[n] = support::Post(url_, paths::MoveHere, {{"Code", code}, {"Secret", secretB}}).status;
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
