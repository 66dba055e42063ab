// What the SQLite and PostgreSQL stores share: their tables, their statements, and the store's
// operations expressed as those statements.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/store.h"

namespace knifecase::server {

// The columns the tables of an older version lack, added when the store opens. An accounts table made
// before accounts were bound holds only id, record and email: its accounts are unbound. A move code
// kept before codes named the binding they were issued to names none, and moves no account.
struct AddedColumn {
    const char* table;
    const char* name;
    const char* type;
};
inline constexpr AddedColumn addedColumns[] = {
    {"accounts", "previous_record", "TEXT"}, {"accounts", "proof_kind", "TEXT"},
    {"accounts", "proof_key", "TEXT"},       {"accounts", "proof_value", "TEXT"},
    {"accounts", "received", "BIGINT"},      {"move_codes", "issued_to", "TEXT"}};

enum class Statement {
    FetchAccount,
    RegisterAccount,
    UploadRecord,
    StoreEmail,
    UndoRecord,
    GetValue,
    PutValue,
    DeleteValue,
    KeepMoveCode,
    ForgetExpiredMoveCodes,
    FindMoveCode,
    TakeMoveCode,
    MoveAccount,
    RedeemMoveCode
};
inline constexpr int statementCount = 14;

// An account write takes effect only while the account is unbound or bound to the write's claim; a
// claim binds an unbound account in the same statement, so two first writes can never both bind it.
#define KNIFECASE_WHILE_BOUND_ALIKE                                                                          \
    " WHERE accounts.proof_kind IS NULL OR (accounts.proof_kind = excluded.proof_kind AND"                   \
    " accounts.proof_key = excluded.proof_key AND accounts.proof_value = excluded.proof_value)"
// True when the write was received after the record the account holds.
#define KNIFECASE_NEWER " (accounts.received IS NULL OR accounts.received < excluded.received)"
#define KNIFECASE_CLAIM                                                                                      \
    " proof_kind = excluded.proof_kind, proof_key = excluded.proof_key,"                                     \
    " proof_value = excluded.proof_value"

// Written so that both databases take them: "$1" is a positional parameter in PostgreSQL and a
// numbered one in SQLite. An upload of the record already held keeps the previous one, so that
// sending it again changes nothing; one received before the record held changes nothing either.
inline constexpr const char* statementSql[statementCount] = {
    "SELECT record, proof_kind, proof_key, proof_value FROM accounts WHERE id = $1",
    "INSERT INTO accounts (id, record, proof_kind, proof_key, proof_value, received)"
    " VALUES ($1, $2, $3, $4, $5, CASE WHEN CAST($2 AS TEXT) IS NULL THEN NULL ELSE CAST($6 AS BIGINT) END)"
    " ON CONFLICT (id) DO UPDATE SET" KNIFECASE_CLAIM KNIFECASE_WHILE_BOUND_ALIKE,
    "INSERT INTO accounts (id, record, proof_kind, proof_key, proof_value, received)"
    " VALUES ($1, $2, $3, $4, $5, CAST($6 AS BIGINT))"
    " ON CONFLICT (id) DO UPDATE SET record = CASE WHEN" KNIFECASE_NEWER " THEN excluded.record ELSE"
    " accounts.record END, previous_record = CASE WHEN" KNIFECASE_NEWER " AND accounts.record IS DISTINCT"
    " FROM excluded.record THEN accounts.record ELSE accounts.previous_record END, received = CASE "
    "WHEN" KNIFECASE_NEWER
    " THEN excluded.received ELSE accounts.received END," KNIFECASE_CLAIM KNIFECASE_WHILE_BOUND_ALIKE,
    "INSERT INTO accounts (id, email, proof_kind, proof_key, proof_value) VALUES ($1, $2, $3, $4, $5)"
    " ON CONFLICT (id) DO UPDATE SET email = excluded.email," KNIFECASE_CLAIM KNIFECASE_WHILE_BOUND_ALIKE,
    "UPDATE accounts SET record = previous_record, previous_record = record WHERE id = $1 AND"
    " previous_record IS NOT NULL",
    "SELECT value FROM server_values WHERE name = $1",
    "INSERT INTO server_values (name, value) VALUES ($1, $2) ON CONFLICT (name) DO UPDATE SET value = "
    "excluded.value",
    "DELETE FROM server_values WHERE name = $1",
    // An account holds one move code at a time: a new one replaces the last. A code names the binding
    // it was issued to by its proof_value, which is unique to it (its own salt's hash).
    "INSERT INTO move_codes (account_id, code_hash, expires, issued_to) VALUES ($1, $2, CAST($3 AS"
    " BIGINT), $4) ON CONFLICT (account_id) DO UPDATE SET code_hash = excluded.code_hash, expires ="
    " excluded.expires, issued_to = excluded.issued_to",
    "DELETE FROM move_codes WHERE expires <= CAST($1 AS BIGINT)",
    // SQLite redeems a code with these three in one savepoint, as it takes no writes within WITH.
    "SELECT account_id, expires, issued_to FROM move_codes WHERE code_hash = $1",
    "DELETE FROM move_codes WHERE code_hash = $1 AND account_id = $2",
    // Only a device account moves, only to another device, and only from the binding its code was
    // issued to: a code given while a redeem of the last one moved the account away moves nothing.
    // SQLite numbers its parameters in the order they first appear, so the id comes first even where
    // it changes nothing.
    "UPDATE accounts SET id = $1, proof_kind = $2, proof_key = $3, proof_value = $4 WHERE id = $1 AND"
    " proof_kind = $2 AND proof_value = $5",
    // PostgreSQL redeems a code in one statement: a good code is deleted only while its account is
    // bound to the device it was issued to, and the account moves only with the code deleted; an
    // expired code goes. A second redeem at once waits for the first's row lock and then finds the
    // code gone. Should another move of the account land while this statement runs, the update waits
    // for it and checks the binding again on the moved row, which no longer matches. The row: the
    // code's account and expiry as found, and the account again when it moved.
    "WITH found AS (SELECT account_id, expires FROM move_codes WHERE code_hash = $1),"
    " expired AS (DELETE FROM move_codes WHERE code_hash = $1 AND expires <= CAST($2 AS BIGINT)),"
    " taken AS (DELETE FROM move_codes USING accounts WHERE move_codes.code_hash = $1 AND"
    " move_codes.expires > CAST($2 AS BIGINT) AND accounts.id = move_codes.account_id AND"
    " accounts.proof_kind = $3 AND accounts.proof_value = move_codes.issued_to"
    " RETURNING move_codes.account_id, move_codes.issued_to),"
    " moved AS (UPDATE accounts SET proof_kind = $3, proof_key = $4, proof_value = $5 FROM taken"
    " WHERE accounts.id = taken.account_id AND accounts.proof_value = taken.issued_to"
    " RETURNING accounts.id)"
    " SELECT found.account_id, found.expires, (SELECT id FROM moved) FROM found",
};
#undef KNIFECASE_WHILE_BOUND_ALIKE
#undef KNIFECASE_CLAIM
#undef KNIFECASE_NEWER

inline int Index(Statement statement) {
    return static_cast<int>(statement);
}
inline const char* Sql(Statement statement) {
    return statementSql[Index(statement)];
}

inline bool IsRead(Statement statement) {
    return statement == Statement::FetchAccount || statement == Statement::GetValue ||
           statement == Statement::FindMoveCode;
}

inline bool ChangesAccount(Statement statement) {
    return statement == Statement::RegisterAccount || statement == Statement::UploadRecord ||
           statement == Statement::StoreEmail || statement == Statement::UndoRecord ||
           statement == Statement::MoveAccount;
}

// The operators' values are bytes (the banner picture); everything else is text.
inline bool IsBinary(Statement statement) {
    return statement == Statement::GetValue || statement == Statement::PutValue;
}

// A statement's parameters in order; nullopt is NULL.
using Parameters = std::vector<std::optional<std::string>>;
// The columns of a result's first row; empty when there is none.
using Row = std::vector<std::optional<std::string>>;

// What a write's statement did: Refused when an account write changed no row.
inline WriteResult ResultOf(Statement statement, bool ok, long long changes) {
    if (!ok) return WriteResult::Failed;
    return ChangesAccount(statement) && changes == 0 ? WriteResult::Refused : WriteResult::Stored;
}

// What a statement gave: its first row (empty when none) and the rows it changed.
struct Executed {
    bool ok = false;
    Row row;
    long long changes = 0;
    std::string error;
};
using ExecutedDone = std::function<void(Executed executed)>;

class SqlStore : public Store {
public:
    AccountLookup FetchAccount(const std::string& id) override;
    void FetchAccountLater(const std::string& id, AccountDone done) override;
    Lookup GetValue(const std::string& name) override;
    bool PutValue(const std::string& name, const std::string& value, std::string* error) override;
    bool DeleteValue(const std::string& name, std::string* error) override;
    void Write(StoreWrite write, WriteDone done) override;
    bool KeepMoveCode(const MoveCode& code, std::int64_t now, std::string* error) override;
    MoveCodeRedeemed RedeemMoveCode(const std::string& hash, std::int64_t now,
                                    const AccountBinding& binding) override;

protected:
    // Runs one statement; `row`, when given, receives the first row, and `changes` the rows changed.
    virtual bool Execute(Statement statement, const Parameters& parameters, Row* row, long long* changes,
                         std::string* error) = 0;

    // Runs one statement and calls `done` with what it gave: by default at once, through Execute. On an
    // event loop that the store serves it does not wait there, which makes it the way for a request to
    // run any statement, a rare one included.
    virtual void ExecuteThen(Statement statement, Parameters parameters, ExecutedDone done);

    // Runs a write and calls `done` with its outcome; by default through ExecuteThen.
    virtual void ExecuteLater(Statement statement, Parameters parameters, WriteDone done);

private:
    // A write through ExecuteLater, waiting for its outcome.
    WriteResult ExecuteAndWait(Statement statement, Parameters parameters, std::string* error);
};

} // namespace knifecase::server
