// Accounts belong to their proof, on SQLite and on PostgreSQL, through the real server on loopback: an
// attacker who knows only the Id reaches nothing, the owner's secret or token reaches everything,
// records stored before accounts were bound load for their owner, and bad tokens are refused.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <sqlite3.h>
#include <thread>

#include "platform/simulated_sign_in_key.h"
#include "protocol/paths.h"
#include "protocol/simulated_sign_in.h"
#include "server/admin_service.h"
#include "server/embedded.h"
#include "tests/server/backend_fixture.h"

namespace knifecase::server::support {
namespace {

using Json = nlohmann::json;
namespace simulated = knifecase::simulated_sign_in;

// Lets a unique_ptr release an OpenSSL key with the library's own function, so keys are freed even
// when an ASSERT leaves a test early.
struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// The length -1 makes OpenSSL measure the text up to its terminating zero. The key is a separate
// object, so the BIO can be freed at once. Text that is not a readable key gives an empty Key,
// which callers have to check.
Key PrivateKey(const char* pem) {
    BIO* bio = BIO_new_mem_buf(pem, -1);
    Key key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
    BIO_free(bio);
    return key;
}

std::string PublicPem(EVP_PKEY* key) {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    char* data = nullptr;
    // BIO_get_mem_data returns a pointer into the BIO's own buffer, so the text is copied into the
    // string before the BIO is freed.
    long size = BIO_get_mem_data(bio, &data);
    std::string pem(data, size_t(size));
    BIO_free(bio);
    return pem;
}

std::string Base64Url(std::string_view bytes) {
    // Every 3 bytes, or a started group of 3, become 4 letters, and the extra byte is for the zero
    // that EVP_EncodeBlock writes at the end. One byte "x" needs 4 + 1 = 5; the resize drops the
    // zero, and "eA==" is then shortened to "eA".
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int size = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                               reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
    text.resize(size_t(size));
    while (!text.empty() && text.back() == '=')
        text.pop_back();
    // Tokens use the URL form of base64, where "-" and "_" replace "+" and "/" and there is no
    // padding.
    for (char& c : text)
        c = c == '+' ? '-' : c == '/' ? '_' : c;
    return text;
}

std::string Sign(EVP_PKEY* key, std::string_view input) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t size = 0;
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key);
    // The first call has no output buffer and only asks for the largest possible size. The second
    // writes the signature and sets size to its real length, which for an EC key varies, so the
    // string is cut to it afterwards.
    EVP_DigestSign(context, nullptr, &size, reinterpret_cast<const unsigned char*>(input.data()),
                   input.size());
    std::string signature(size, '\0');
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &size,
                   reinterpret_cast<const unsigned char*>(input.data()), input.size());
    EVP_MD_CTX_free(context);
    signature.resize(size);
    if (EVP_PKEY_get_base_id(key) != EVP_PKEY_EC) return signature;
    // JWS writes an ECDSA signature as its two numbers of 32 bytes, not in DER.
    auto* der = reinterpret_cast<const unsigned char*>(signature.data());
    // d2i_ECDSA_SIG moves the pointer it is given past the bytes it has read, so it gets a
    // variable of its own.
    ECDSA_SIG* sig = d2i_ECDSA_SIG(nullptr, &der, long(signature.size()));
    std::string raw(64, '\0');
    // Each number is padded with zeros on the left to 32 bytes. Without the padding a small first
    // number would be written shorter, and the second would no longer begin at byte 32.
    BN_bn2binpad(ECDSA_SIG_get0_r(sig), reinterpret_cast<unsigned char*>(raw.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(sig), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
    ECDSA_SIG_free(sig);
    return raw;
}

long long Seconds(std::chrono::system_clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

// A token's header and claims before they are signed; by default the simulated games platform's
// token for `subject`, issued now and good for an hour.
struct TokenParts {
    Json header = {{"alg", "RS256"}, {"typ", "JWT"}};
    Json claims;
};

TokenParts Claims(const std::string& issuer, const std::string& subject) {
    // Token times are counted from the tests' fixed clock, so a token's age does not depend on
    // when or how slowly the tests run.
    long long now = Seconds(FixedTime());
    TokenParts parts;
    parts.claims = {
        {"iss", issuer}, {"aud", simulated::Audience}, {"sub", subject}, {"iat", now}, {"exp", now + 3600}};
    return parts;
}

std::string SignedToken(const TokenParts& parts, EVP_PKEY* key) {
    // The signature covers the encoded text, dot included, and not the JSON behind it, so the same
    // string is both signed and sent.
    std::string input = Base64Url(parts.header.dump()) + "." + Base64Url(parts.claims.dump());
    return input + "." + Base64Url(Sign(key, input));
}

// Both secrets have the form that the server requires, 64 lowercase hexadecimal characters, so a
// refusal of one is about ownership and not about its shape.
const std::string ownerSecret(64, 'a');
const std::string otherSecret = std::string(63, 'b') + "c";

Fields WithProof(Fields fields, const std::string& name, const std::string& proof) {
    // An empty proof leaves the field out of the request altogether, which is how these tests send
    // a request without a proof.
    if (!proof.empty()) fields.emplace_back(name, proof);
    return fields;
}

// A test chooses a configuration, starts a real server with Serve, and sends the account requests
// over HTTP with a secret, a token or no proof. Tokens are made here with the simulators' private
// key. One server runs at a time, and url_ always belongs to the one started last.
class AccountProofs : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        // A skip or a fatal failure inside the base set-up returns only from that function.
        // Without this check the rest would go on without what the base was meant to prepare.
        if (IsSkipped() || HasFatalFailure()) return;
        simulatorKey_ = PrivateKey(platform::simulated_sign_in::PrivateKeyPem);
        ASSERT_TRUE(simulatorKey_);
    }

    // Proofs required; the simulators' issuers trusted.
    ServerConfig ProvedConfig() const {
        ServerConfig config = Config();
        config.proofs.allowUnproved = false;
        config.proofs.trustSimulatedSignIn = true;
        return config;
    }

    void Serve(ServerConfig config) {
        // The new server is started before the assignment lets go of an old one, so a test that
        // restarts on the same database has to reset server_ first.
        server_ = StartServer(std::move(config));
        ASSERT_TRUE(server_);
        url_ = server_->Urls().front();
    }

    // The four account requests, each carrying `proofName` = `proof` when that is not empty.
    Answer Register(const std::string& id, const std::string& name, const std::string& proof,
                    const std::string& record = "") {
        return Post(url_, paths::RegisterUser, WithProof({{"Id", id}, {"SaveFile", record}}, name, proof));
    }
    Answer FetchWith(const std::string& id, const std::string& name, const std::string& proof) {
        return Post(url_, paths::GetUser, WithProof({{"Id", id}, {"SaveFile", ""}}, name, proof));
    }
    Answer Upload(const std::string& id, const std::string& name, const std::string& proof,
                  const std::string& record) {
        // The coins are the same in each upload because these tests look only at the record and at
        // who may write it.
        return Post(
            url_, paths::SetCoin,
            WithProof({{"Id", id}, {"SaveFile", record}, {"LastSeen", ""}, {"Coins", "5000"}}, name, proof));
    }
    Answer Email(const std::string& id, const std::string& name, const std::string& proof) {
        return Post(url_, paths::RegisterEmail,
                    WithProof({{"Id", id}, {"Email", "x@example.com"}}, name, proof));
    }

    std::string GamesToken(const std::string& subject) {
        // A games platform account is named by the token's subject, so the subject must equal the
        // Id that is sent.
        return SignedToken(Claims(simulated::GamesIssuer, subject), simulatorKey_.get());
    }
    std::string GoogleToken(const std::string& subject, const std::string& email) {
        TokenParts parts = Claims(simulated::GoogleIssuer, subject);
        // A Google account is named by the e-mail claim, while the subject identifies the person
        // behind the address. Tests can vary the two separately.
        parts.claims["email"] = email;
        return SignedToken(parts, simulatorKey_.get());
    }

    Key simulatorKey_;
    std::unique_ptr<Server> server_;
    std::string url_;
};
KNIFECASE_ON_BOTH_BACKENDS(AccountProofs);

// The reply follows the kind of proof that was sent, not the kind that the account is bound to: a
// secret sent for a Google account is answered with the device text, and a token sent for a device
// account with the sign-in text.
const std::string deviceElsewhere = "bound: this account belongs to another device";
const std::string signInElsewhere = "bound: this account belongs to another sign-in";
const std::string proofRequired = "proof: proof required";

TEST_P(AccountProofs, AnAttackerWithOnlyTheIdReachesNothing) {
    Serve(ProvedConfig());
    const std::string id = "victim-device";
    const std::string record = SaveRecord(4, "Owner", 4700);
    ASSERT_EQ(Register(id, "Secret", ownerSecret).status, 200);
    ASSERT_EQ(Upload(id, "Secret", ownerSecret, record).status, 200);
    // Fetched twice, so that a store keeping fetched records in memory holds this one.
    ASSERT_EQ(FetchWith(id, "Secret", ownerSecret).body, record);
    ASSERT_EQ(FetchWith(id, "Secret", ownerSecret).body, record);

    struct Attack {
        const char* what;
        // The request is kept as a function, so it is sent inside the loop, and "what" names it
        // when a check fails.
        std::function<Answer()> send;
        std::string reply;
    };
    const std::string wipe = "{}";
    // The token cases carry a properly signed token whose subject is the Id itself. The token
    // passes its own checks, so the refusal must come from the account being bound to a secret.
    const Attack attacks[] = {
        {"fetch without proof", [&] { return FetchWith(id, "", ""); }, proofRequired},
        {"fetch with its own secret", [&] { return FetchWith(id, "Secret", otherSecret); }, deviceElsewhere},
        {"fetch with a token naming the Id", [&] { return FetchWith(id, "IdToken", GamesToken(id)); },
         signInElsewhere},
        {"upload without proof", [&] { return Upload(id, "", "", wipe); }, proofRequired},
        {"upload with its own secret", [&] { return Upload(id, "Secret", otherSecret, wipe); },
         deviceElsewhere},
        {"upload with a token naming the Id", [&] { return Upload(id, "IdToken", GamesToken(id), wipe); },
         signInElsewhere},
        {"registration with a record", [&] { return Register(id, "Secret", otherSecret, wipe); },
         deviceElsewhere},
        {"e-mail change", [&] { return Email(id, "Secret", otherSecret); }, deviceElsewhere},
        {"e-mail change without proof", [&] { return Email(id, "", ""); }, proofRequired},
    };
    for (const Attack& attack : attacks) {
        Answer answer = attack.send();
        EXPECT_EQ(answer.status, 403) << attack.what;
        EXPECT_EQ(answer.body, attack.reply) << attack.what;
    }
    EXPECT_EQ(FetchWith(id, "Secret", ownerSecret).body, record) << "the owner's record is untouched";
    // The stored record is read past the HTTP interface as well, because a correct copy in memory
    // could hide a changed row in the database.
    EXPECT_EQ(server_->Storage().Fetch(id).value, record);

    // An Id nobody uses yet, taken first by an attacker: its future owner is refused, never handed
    // the planted record.
    ASSERT_EQ(Register("future-player", "Secret", otherSecret, SaveRecord(1, "Planted")).status, 200);
    // The first proof to write an Id binds it, even when its true owner has not arrived yet. The
    // later player gets an error and not somebody else's progress.
    Answer owner = FetchWith("future-player", "Secret", ownerSecret);
    EXPECT_EQ(owner.status, 403);
    EXPECT_EQ(owner.body, deviceElsewhere);
}

TEST_P(AccountProofs, TheOwnersProofReadsAndWritesItsAccount) {
    Serve(ProvedConfig());
    // A device account: its secret reaches it every time, including an e-mail change.
    EXPECT_EQ(Register("device-1", "Secret", ownerSecret).status, 200);
    // Registration stored an empty record, so the fetch succeeds with an empty body.
    EXPECT_EQ(FetchWith("device-1", "Secret", ownerSecret).body, "");
    EXPECT_EQ(Upload("device-1", "Secret", ownerSecret, SaveRecord(2)).status, 200);
    EXPECT_EQ(Email("device-1", "Secret", ownerSecret).status, 200);
    EXPECT_EQ(FetchWith("device-1", "Secret", ownerSecret).body, SaveRecord(2));

    // A Google account from two devices: each has its own token, both name the same e-mail and
    // subject, and both see the same progress.
    const std::string email = "ann@example.com";
    std::string phone = GoogleToken("google-ann", email);
    TokenParts later = Claims(simulated::GoogleIssuer, "google-ann");
    later.claims["email"] = email;
    // An earlier issue time makes the second token a different text. With equal claims and the
    // same key the RS256 signature would be the same too, and the test would compare a token with
    // itself.
    later.claims["iat"] = Seconds(FixedTime()) - 600;
    std::string desktop = SignedToken(later, simulatorKey_.get());
    ASSERT_NE(phone, desktop);
    EXPECT_EQ(Register(email, "IdToken", phone).status, 200);
    EXPECT_EQ(Upload(email, "IdToken", phone, SaveRecord(3, "Ann")).status, 200);
    EXPECT_EQ(FetchWith(email, "IdToken", desktop).body, SaveRecord(3, "Ann"));
    EXPECT_EQ(Upload(email, "IdToken", desktop, SaveRecord(5, "Ann")).status, 200);
    EXPECT_EQ(FetchWith(email, "IdToken", phone).body, SaveRecord(5, "Ann"));

    // Another Google user who holds the same e-mail now, a secret, or another issuer's subject: refused.
    Answer otherSubject = FetchWith(email, "IdToken", GoogleToken("google-someone-else", email));
    // The account stays with the subject that bound it. The address alone matches here, and that
    // is not enough.
    EXPECT_EQ(otherSubject.status, 403);
    EXPECT_EQ(otherSubject.body, signInElsewhere);
    Answer secret = Upload(email, "Secret", ownerSecret, "{}");
    EXPECT_EQ(secret.status, 403);
    EXPECT_EQ(secret.body, deviceElsewhere);
    EXPECT_EQ(FetchWith(email, "IdToken", phone).body, SaveRecord(5, "Ann"));

    // A games-platform account is named by its subject.
    EXPECT_EQ(Upload("gp-7", "IdToken", GamesToken("gp-7"), SaveRecord(1)).status, 200);
    // This account was never registered: the upload with a proof both created it and bound it.
    EXPECT_EQ(FetchWith("gp-7", "IdToken", GamesToken("gp-7")).body, SaveRecord(1));
}

// Makes the accounts table as the server made it before accounts were bound, with one record.
void StoreLegacyRecord(const std::string& database, const std::string& id, const std::string& record) {
    // The table has just an id, a record and an e-mail, with no place for a binding, so the server
    // has to cope with it when it starts. The values are pasted into the SQL as they are, so
    // neither may contain a single quote.
    const std::string sql = "CREATE TABLE accounts (id TEXT PRIMARY KEY NOT NULL, record TEXT, email TEXT);"
                            "INSERT INTO accounts (id, record) VALUES ('" +
                            id + "', '" + record + "');";
    // The first 7 characters are the "sqlite:" prefix and the rest is the file's path. Any other
    // text is passed to libpq as a connection string.
    if (database.starts_with("sqlite:")) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.substr(7).c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
        return;
    }
    PGconn* conn = PQconnectdb(database.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    // PQexec runs both statements and returns the result of the last one it ran, so a single
    // status check covers creating the table and inserting the row.
    PGresult* result = PQexec(conn, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(conn);
    PQclear(result);
    PQfinish(conn);
}

TEST_P(AccountProofs, ALegacyRecordLoadsForItsOwnerAndIsBoundByTheFirstProvedWrite) {
    const std::string legacy = SaveRecord(2, "Veteran", 900);
    // The old table must exist before the server starts, so that the server finds it there and
    // does not create a new one.
    StoreLegacyRecord(Database(), "veteran", legacy);
    Serve(ProvedConfig());

    EXPECT_EQ(FetchWith("veteran", "", "").status, 403) << "still no reply without a proof";
    Answer loaded = FetchWith("veteran", "Secret", ownerSecret);
    EXPECT_EQ(loaded.status, 200);
    EXPECT_EQ(loaded.body, legacy);
    // A read binds nothing: the first write does.
    EXPECT_EQ(FetchWith("veteran", "Secret", otherSecret).body, legacy);
    ASSERT_EQ(Upload("veteran", "Secret", ownerSecret, SaveRecord(3, "Veteran")).status, 200);
    EXPECT_EQ(FetchWith("veteran", "Secret", otherSecret).status, 403);
    EXPECT_EQ(Upload("veteran", "Secret", otherSecret, "{}").status, 403);
    EXPECT_EQ(FetchWith("veteran", "Secret", ownerSecret).body, SaveRecord(3, "Veteran"));

    // The binding outlives a restart.
    server_.reset();
    Serve(ProvedConfig());
    EXPECT_EQ(FetchWith("veteran", "Secret", otherSecret).status, 403);
    EXPECT_EQ(FetchWith("veteran", "Secret", ownerSecret).body, SaveRecord(3, "Veteran"));
}

// First writes of one account arrive together: with different secrets exactly one binds it; with
// the same secret (the same device's uploads in flight) every one is stored.
TEST_P(AccountProofs, FirstWritesThatMeetBindTheAccountOnce) {
    Serve(ProvedConfig());
    constexpr int writers = 8;
    // Each thread writes only its own element of a vector that already has its full size, so no
    // lock is needed. The threads use local variables by reference, which holds because they are
    // all joined before the function returns.
    auto Race = [&](const std::string& id, bool sameSecret) {
        std::vector<int> statuses(writers);
        std::vector<std::thread> threads;
        for (int n = 0; n < writers; ++n) {
            threads.emplace_back([&, n] {
                // The last character is the writer's digit, "0" to "7", so the eight secrets
                // differ and are all valid hexadecimal. More than ten writers would run past the
                // digits.
                std::string secret = sameSecret ? ownerSecret : std::string(63, 'd') + char('0' + n);
                statuses[n] = Upload(id, "Secret", secret, SaveRecord(n)).status;
            });
        }
        for (auto& thread : threads)
            thread.join();
        return statuses;
    };
    // Each round uses new Ids, because an account that is already bound cannot be contested again.
    // Repeating the race gives the requests more chances to meet.
    for (int round = 0; round < 3; ++round) {
        auto different = Race("contested-" + std::to_string(round), false);
        EXPECT_EQ(std::count(different.begin(), different.end(), 200), 1) << round;
        // The losers must be told that the account is taken: a server error, or a success whose
        // record was dropped, would fail this count.
        EXPECT_EQ(std::count(different.begin(), different.end(), 403), writers - 1) << round;
        auto same = Race("one-device-" + std::to_string(round), true);
        EXPECT_EQ(std::count(same.begin(), same.end(), 200), writers) << round;
    }
}

TEST_P(AccountProofs, AllowUnprovedServesOnlyAccountsNotYetBound) {
    ServerConfig config = ProvedConfig();
    config.proofs.allowUnproved = true;
    Serve(std::move(config));
    // As before accounts were bound.
    EXPECT_EQ(Register("old-client", "", "").status, 200);
    EXPECT_EQ(Upload("old-client", "", "", SaveRecord(1)).status, 200);
    EXPECT_EQ(FetchWith("old-client", "", "").body, SaveRecord(1));
    EXPECT_EQ(Email("old-client", "", "").status, 200);

    // A proof is checked all the same, and once it has bound the account an unproved request is refused.
    EXPECT_EQ(FetchWith("old-client", "IdToken", "not.a.token").status, 403);
    ASSERT_EQ(Upload("old-client", "Secret", ownerSecret, SaveRecord(2)).status, 200);
    // All five requests are sent while the list is being built, before the first check runs.
    for (const Answer& answer :
         {FetchWith("old-client", "", ""), Upload("old-client", "", "", "{}"), Email("old-client", "", ""),
          Register("old-client", "", ""), FetchWith("old-client", "Secret", otherSecret)}) {
        EXPECT_EQ(answer.status, 403) << answer.body;
    }
    EXPECT_EQ(FetchWith("old-client", "Secret", ownerSecret).body, SaveRecord(2));
}

TEST_P(AccountProofs, MalformedProofsAreBadRequests) {
    Serve(ProvedConfig());
    // One character too few, one too many, capital letters, a letter outside the hexadecimal
    // range, and a trailing space. These get 400 because the field has the wrong form, while a
    // well-formed secret that does not own the account gets 403.
    const std::string cases[] = {std::string(63, 'a'), std::string(65, 'a'), std::string(64, 'A'),
                                 std::string(63, 'a') + "g", std::string(63, 'a') + " "};
    for (const std::string& secret : cases) {
        Answer answer = Upload("p", "Secret", secret, SaveRecord(1));
        EXPECT_EQ(answer.status, 400) << secret;
        EXPECT_EQ(answer.body, "Secret must be 64 lowercase hexadecimal characters");
    }
    // Both proofs are good on their own, but a request may carry only one, so the server does not
    // have to choose between them.
    Answer both =
        Post(url_, paths::GetUser,
             {{"Id", "p"}, {"SaveFile", ""}, {"Secret", ownerSecret}, {"IdToken", GamesToken("p")}});
    EXPECT_EQ(both.status, 400);
    // None of the refused uploads may have created the account, so the storage has no record for
    // it at all.
    EXPECT_EQ(server_->Storage().Fetch("p").value, std::nullopt);
}

TEST_P(AccountProofs, UndoRestoresThePreviousRecordThroughTheAdminListener) {
    ServerConfig config = ProvedConfig();
    // Port 0 lets the system pick a free port, and AdminUrl gives the address that was really
    // taken.
    config.adminListen = ListenAddress{"127.0.0.1", 0};
    config.adminToken = "undo-test-admin-token-0123456789";
    Serve(std::move(config));
    ASSERT_EQ(Upload("p", "Secret", ownerSecret, SaveRecord(3, "Before")).status, 200);
    ASSERT_EQ(Upload("p", "Secret", ownerSecret, SaveRecord(0, "Wiped")).status, 200);
    // The same record sent again keeps the one before it.
    ASSERT_EQ(Upload("p", "Secret", ownerSecret, SaveRecord(0, "Wiped")).status, 200);

    auto Undo = [&](const std::string& id, const std::string& token = "undo-test-admin-token-0123456789") {
        // AdminUrl has a value here because adminListen was configured above; without that setting
        // there would be nothing to dereference.
        httplib::Client client(*server_->AdminUrl());
        auto reply = client.Post(admin::UndoPath, {{"Authorization", "Bearer " + token}}, "id=" + id,
                                 "application/x-www-form-urlencoded");
        // 0 stands for no answer at all. It is not an HTTP status, so it cannot be mistaken for
        // one of the expected codes.
        return reply ? reply->status : 0;
    };
    // Undo exchanges the current record with the previous one. After the uploads these are "Wiped"
    // and "Before"; one undo makes "Before" current, and the next one exchanges them back.
    EXPECT_EQ(Undo("p"), 200);
    EXPECT_EQ(FetchWith("p", "Secret", ownerSecret).body, SaveRecord(3, "Before"));
    EXPECT_EQ(Undo("p"), 200) << "a second undo brings the later record back";
    EXPECT_EQ(FetchWith("p", "Secret", ownerSecret).body, SaveRecord(0, "Wiped"));
    EXPECT_EQ(Undo("nobody"), 404);
    EXPECT_EQ(Undo("p", "not-the-admin-token-at-all"), 401);
    // Neither the undo of an unknown account nor the one with the wrong admin token may have
    // exchanged the records.
    EXPECT_EQ(FetchWith("p", "Secret", ownerSecret).body, SaveRecord(0, "Wiped"));
}

// The token checks do not depend on the storage.
class TokenChecks : public AccountProofs {};
// The separate suite name gives these tests their own parameters, and the tests written for
// AccountProofs are not run again under it.
INSTANTIATE_TEST_SUITE_P(Storage, TokenChecks, ::testing::Values(Backend::Sqlite), BackendName);

// Each token is sent for the account "player" (the operator's issuer's for "es-player") by a server
// that trusts the simulators and an operator's EC key; a refused one stores nothing.
TEST_P(TokenChecks, TokensAreCheckedToTheLetter) {
    Key ecKey(EVP_EC_gen("P-256"));
    // The stranger's key is RSA like the simulators' key, so a token signed with it looks right in
    // every way except whose key made it.
    Key strangerKey(EVP_RSA_gen(2048));
    ASSERT_TRUE(ecKey && strangerKey);
    // The setting below names this file, so the public key must be on disk before the setting is
    // applied. The setting's value is the issuer, the audience and the key file, separated by
    // commas.
    WriteFile(dir_.File("issuer.pem"), PublicPem(ecKey.get()));
    ServerConfig config = ProvedConfig();
    std::string error;
    ASSERT_TRUE(ApplySetting(config, "token-issuer",
                             "https://id.example.com,knifecase," + dir_.File("issuer.pem"), &error))
        << error;
    Serve(std::move(config));

    long long now = Seconds(FixedTime());
    EVP_PKEY* simulator = simulatorKey_.get();
    // Starts from a token that would be accepted and applies one change, so a refusal can be
    // traced to that change.
    auto Games = [&](auto change) {
        TokenParts parts = Claims(simulated::GamesIssuer, "player");
        change(parts);
        return parts;
    };
    // The change is made before signing, so the signature is correct and the server has to refuse
    // the claim itself.
    auto Signed = [&](auto change, EVP_PKEY* key) { return SignedToken(Games(change), key); };
    auto Unchanged = [](TokenParts&) {};
    std::string good = Signed(Unchanged, simulator);
    std::string goodInput = good.substr(0, good.rfind('.'));
    // Gives only the header and claims for a chosen algorithm. The cases add a signature of their
    // own, or none.
    auto WithAlg = [&](const char* alg) {
        TokenParts parts = Games(Unchanged);
        parts.header["alg"] = alg;
        return Base64Url(parts.header.dump()) + "." + Base64Url(parts.claims.dump());
    };
    std::string noneInput = WithAlg("none");
    std::string hsInput = WithAlg("HS256");
    unsigned char mac[32];
    unsigned int macSize = 0;
    std::string publicPem = simulated::PublicKeyPem;
    // Makes a signature with the public key's text as the HMAC secret. A verifier that took the
    // algorithm from the token's header and used its configured key for it would accept this,
    // although anyone can know a public key.
    HMAC(EVP_sha256(), publicPem.data(), int(publicPem.size()),
         reinterpret_cast<const unsigned char*>(hsInput.data()), hsInput.size(), mac, &macSize);
    // ES256 is an algorithm the server does accept, from the operator's issuer, so this token gets
    // as far as the signature check and fails there.
    std::string es256WithRsa = WithAlg("ES256");

    struct Case {
        const char* what;
        std::string token;
        int status;
        std::string reply;
        // Only the operator's issuer case needs another account, since its token names
        // "es-player".
        std::string id = "player";
    };
    // The time cases lie on both sides of the allowed clock difference: an expiry 50 seconds ago
    // passes and one 61 seconds ago does not, and an issue time 50 seconds ahead passes while 120
    // seconds ahead does not. The 12000 opening brackets and the claim of 16 KB check that extreme
    // input ends in the ordinary "malformed" reply.
    const Case cases[] = {
        {"the simulator's token", good, 200, "ok"},
        {"an operator's issuer signing with ES256",
         SignedToken(
             [&] {
                 TokenParts parts = Claims("https://id.example.com", "es-player");
                 parts.header["alg"] = "ES256";
                 // The audience may be a list, and it is enough that the server's own audience is
                 // one of its entries.
                 parts.claims["aud"] = Json::array({"someone-else", "knifecase"});
                 return parts;
             }(),
             ecKey.get()),
         200, "ok", "es-player"},
        {"expired within the leeway", Signed([&](TokenParts& p) { p.claims["exp"] = now - 50; }, simulator),
         200, "ok"},
        {"issued a little ahead of the clock",
         Signed([&](TokenParts& p) { p.claims["iat"] = now + 50; }, simulator), 200, "ok"},
        {"forged: signed by another key", Signed(Unchanged, strangerKey.get()), 403, "token: bad signature"},
        {"forged: claims changed after signing",
         Base64Url(Games(Unchanged).header.dump()) + "." + Base64Url(Games([](TokenParts& p) {
                                                                         p.claims["sub"] = "player";
                                                                         // The account stays the same and only the expiry
                                                                         // moves far ahead, while the signature is still the
                                                                         // one made for the unchanged token.
                                                                         p.claims["exp"] = 99999999999;
                                                                     }).claims.dump()) +
             good.substr(good.rfind('.')),
         403, "token: bad signature"},
        {"expired", Signed([&](TokenParts& p) { p.claims["exp"] = now - 61; }, simulator), 403,
         "token: expired"},
        {"issued in the future", Signed([&](TokenParts& p) { p.claims["iat"] = now + 120; }, simulator), 403,
         "token: not yet valid"},
        {"not valid before later", Signed([&](TokenParts& p) { p.claims["nbf"] = now + 120; }, simulator),
         403, "token: not yet valid"},
        {"for another audience", Signed([](TokenParts& p) { p.claims["aud"] = "another-game"; }, simulator),
         403, "token: wrong audience"},
        {"naming another player", Signed([](TokenParts& p) { p.claims["sub"] = "someone"; }, simulator), 403,
         "token: names another account"},
        {"from an issuer nobody configured",
         Signed([](TokenParts& p) { p.claims["iss"] = "https://evil.example.com"; }, simulator), 403,
         "token: unknown issuer"},
        {"alg none", noneInput + ".", 403, "token: malformed"},
        {"alg none with a signature", noneInput + "." + Base64Url("x"), 403, "token: algorithm not allowed"},
        {"HS256 keyed with the public key",
         hsInput + "." + Base64Url(std::string(reinterpret_cast<char*>(mac), macSize)), 403,
         "token: algorithm not allowed"},
        {"ES256 named over an RSA signature", es256WithRsa + "." + Base64Url(Sign(simulator, es256WithRsa)),
         403, "token: bad signature"},
        {"padded base64", goodInput + "." + good.substr(good.rfind('.') + 1) + "==", 403, "token: malformed"},
        {"standard base64 letters", goodInput + "." + "ab+/", 403, "token: malformed"},
        {"two parts", goodInput, 403, "token: malformed"},
        {"four parts", good + ".x", 403, "token: malformed"},
        {"nested past any header",
         Base64Url(std::string(12000, '[')) + "." + goodInput.substr(goodInput.find('.') + 1) + ".x", 403,
         "token: malformed"},
        {"no expiry", Signed([](TokenParts& p) { p.claims.erase("exp"); }, simulator), 403,
         "token: malformed"},
        {"oversized",
         Signed([](TokenParts& p) { p.claims["padding"] = std::string(16 * 1024, 'x'); }, simulator), 403,
         "token: malformed"},
    };
    for (const Case& c : cases) {
        const std::string& id = c.id;
        // The record carries the case's own description, so the check below can tell this upload's
        // record from one that an earlier accepted case stored under the same Id.
        Answer answer = Upload(id, "IdToken", c.token, SaveRecord(1, c.what));
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.body, c.reply) << c.what;
        bool stored = server_->Storage().Fetch(id).value == SaveRecord(1, c.what);
        EXPECT_EQ(stored, c.status == 200) << c.what;
    }

    // An e-mail account is named by the token's e-mail, never by a subject that looks like one, and
    // not by an address the provider says it has not verified.
    const std::string email = "bea@example.com";
    TokenParts verified = Claims(simulated::GoogleIssuer, "google-bea");
    verified.claims["email"] = email;
    verified.claims["email_verified"] = true;
    TokenParts unverified = verified;
    // Only an explicit false counts against the address: the tokens made by GoogleToken have no
    // such claim and are accepted.
    unverified.claims["email_verified"] = false;
    TokenParts unverifiedText = verified;
    // The same answer written as a text must also count as unverified, although a text that is not
    // empty could easily be taken for true.
    unverifiedText.claims["email_verified"] = "false";
    const Case emails[] = {
        {"another e-mail", GoogleToken("google-bea", "eve@example.com"), 403, "token: names another account"},
        {"the e-mail as subject", GamesToken(email), 403, "token: names another account"},
        {"unverified e-mail", SignedToken(unverified, simulator), 403, "token: names another account"},
        {"unverified e-mail, as a text", SignedToken(unverifiedText, simulator), 403,
         "token: names another account"},
        {"the e-mail differently written", GoogleToken("google-bea", "Bea@example.com"), 403,
         "token: names another account"},
        {"the e-mail, verified", SignedToken(verified, simulator), 200, SaveRecord(0)},
    };
    // The record is put straight into storage without a proof, so the account exists but is bound
    // to nobody. Since a fetch binds nothing either, each case meets the same state and is judged
    // by its token alone.
    ASSERT_TRUE(server_->Storage().Upload(email, SaveRecord(0), &error)) << error;
    for (const Case& c : emails) {
        Answer answer = FetchWith(email, "IdToken", c.token);
        EXPECT_EQ(answer.status, c.status) << c.what;
        EXPECT_EQ(answer.body, c.reply) << c.what;
    }
}

// The console's embedded backend believes the simulators; a player's does not, nor does it serve
// requests without a proof.
TEST(EmbeddedProofs, OnlyTheConsolesBackendBelievesTheSimulators) {
    Key simulator = PrivateKey(platform::simulated_sign_in::PrivateKeyPem);
    ASSERT_TRUE(simulator);
    // The same token is sent to both backends, so the different answers come only from whether the
    // simulators are believed.
    const std::string token = SignedToken(Claims(simulated::SocialIssuer, "social-7"), simulator.get());
    for (bool console : {true, false}) {
        // Each pass gets its own empty database, so a binding made in the first cannot influence
        // the second. The directory is declared before the server, so the server is destroyed
        // first and the directory after it.
        TempDir dir("knifecase-embedded-proofs");
        // The backend gets the same fixed clock that the token's times were taken from; with the
        // real time the token could count as expired.
        EmbeddedOptions options{dir.File("knifecase.db"), [] { return FixedTime(); }};
        options.trustSimulatedSignIn = console;
        std::string error;
        auto server = EmbeddedServer::Start(options, &error);
        ASSERT_TRUE(server) << error;
        const std::string url = server->BaseUrl();
        Answer proved =
            Post(url, paths::SetCoin, {{"Id", "social-7"}, {"SaveFile", SaveRecord(1)}, {"IdToken", token}});
        EXPECT_EQ(proved.status, console ? 200 : 403) << console;
        EXPECT_EQ(proved.body, console ? "ok" : "token: unknown issuer") << console;
        Answer unproved = Post(url, paths::SetCoin, {{"Id", "device-9"}, {"SaveFile", SaveRecord(1)}});
        EXPECT_EQ(unproved.status, 403) << console;
        // A secret is accepted in both modes, because it needs no issuer. It also shows that the
        // refused upload before it did not claim the account.
        EXPECT_EQ(Post(url, paths::SetCoin,
                       {{"Id", "device-9"}, {"SaveFile", SaveRecord(2)}, {"Secret", ownerSecret}})
                      .status,
                  200)
            << console;
    }
}

} // namespace
} // namespace knifecase::server::support
