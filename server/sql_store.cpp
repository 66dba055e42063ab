// The store's operations as statements.
#include "server/sql_store.h"

#include <future>

namespace knifecase::server {
namespace {

// The order here must match the numbered parameters of the statement that the write's kind
// selects: id, then record or email, then the claim's kind, key and value, then the arrival order.
// An undo takes one, an email five, a registration or upload six. The strings are moved out of the
// write, so it can't be used for them again.
Parameters WriteParameters(StoreWrite& write) {
    Parameters parameters;
    parameters.emplace_back(std::move(write.id));
    if (write.kind == StoreWrite::Kind::Undo) return parameters;
    // An empty record at registration leaves the account without one.
    if (write.kind == StoreWrite::Kind::Register && write.value.empty())
        parameters.emplace_back(std::nullopt);
    else
        parameters.emplace_back(std::move(write.value));
    std::optional<AccountBinding>& claim = write.claim;
    // Without a claim all three are NULL, and a comparison with NULL is not true in SQL. An
    // unbound account therefore takes the write and stays unbound, while a bound one changes no
    // row.
    parameters.emplace_back(claim ? std::optional(std::move(claim->kind)) : std::nullopt);
    parameters.emplace_back(claim ? std::optional(std::move(claim->key)) : std::nullopt);
    parameters.emplace_back(claim ? std::optional(std::move(claim->value)) : std::nullopt);
    if (write.kind == StoreWrite::Kind::Email) return parameters;
    // Zero means that no arrival order was given, so one is taken now.
    parameters.emplace_back(std::to_string(write.received ? write.received : ReceivedOrder()));
    return parameters;
}

// No row is still a successful lookup, with an empty account. A NULL proof_kind in column 1 means
// unbound, so the binding is then left unset.
AccountLookup AccountOf(Executed executed) {
    AccountLookup lookup{executed.ok, {}, std::move(executed.error)};
    Row& row = executed.row;
    if (!lookup.ok || row.empty()) return lookup;
    lookup.account.record = std::move(row[0]);
    if (row[1]) lookup.account.binding = AccountBinding{*row[1], row[2].value_or(""), row[3].value_or("")};
    return lookup;
}

} // namespace

AccountLookup SqlStore::FetchAccount(const std::string& id) {
    Executed executed;
    executed.ok = Execute(Statement::FetchAccount, {id}, &executed.row, nullptr, &executed.error);
    return AccountOf(std::move(executed));
}

void SqlStore::FetchAccountLater(const std::string& id, AccountDone done) {
    ExecuteThen(Statement::FetchAccount, {id},
                [done = std::move(done)](Executed executed) { done(AccountOf(std::move(executed))); });
}

Lookup SqlStore::GetValue(const std::string& name) {
    Lookup lookup;
    Row row;
    lookup.ok = Execute(Statement::GetValue, {name}, &row, nullptr, &lookup.error);
    if (lookup.ok && !row.empty()) lookup.value = std::move(row[0]);
    return lookup;
}

bool SqlStore::PutValue(const std::string& name, const std::string& value, std::string* error) {
    return Execute(Statement::PutValue, {name, value}, nullptr, nullptr, error);
}

bool SqlStore::DeleteValue(const std::string& name, std::string* error) {
    return Execute(Statement::DeleteValue, {name}, nullptr, nullptr, error);
}

void SqlStore::Write(StoreWrite write, WriteDone done) {
    // Indexed by the kind's number, so the order must follow the declaration of StoreWrite::Kind.
    static constexpr Statement statements[] = {Statement::RegisterAccount, Statement::UploadRecord,
                                               Statement::StoreEmail, Statement::UndoRecord};
    Statement statement = statements[static_cast<int>(write.kind)];
    ExecuteLater(statement, WriteParameters(write), std::move(done));
}

bool SqlStore::KeepMoveCode(const MoveCode& code, std::int64_t now, std::string* error) {
    // Deleting no codes still counts as stored, since only account writes are refused for changing
    // no row.
    if (ExecuteAndWait(Statement::ForgetExpiredMoveCodes, {std::to_string(now)}, error) ==
        WriteResult::Failed)
        return false;
    return ExecuteAndWait(Statement::KeepMoveCode,
                          {code.id, code.hash, std::to_string(code.expires), code.issuedTo},
                          error) != WriteResult::Failed;
}

MoveCodeRedeemed SqlStore::RedeemMoveCode(const std::string& hash, std::int64_t now,
                                          const AccountBinding& binding) {
    MoveCodeRedeemed redeemed;
    Row row;
    if (!Execute(Statement::RedeemMoveCode,
                 {hash, std::to_string(now), binding.kind, binding.key, binding.value}, &row, nullptr,
                 &redeemed.error))
        return redeemed;
    using Outcome = MoveCodeRedeemed::Outcome;
    // No row means that no code has this hash.
    if (row.size() != 3 || !row[0] || !row[1]) {
        redeemed.outcome = Outcome::Unknown;
    } else if (row[2]) {
        redeemed.outcome = Outcome::Moved;
        redeemed.id = std::move(*row[2]);
    } else {
        // The code was found but moved nothing. With now at 500, an expiry of 500 gives Expired
        // and 501 gives Refused, the same boundary as in the statements.
        redeemed.outcome = std::stoll(*row[1]) <= now ? Outcome::Expired : Outcome::Refused;
    }
    return redeemed;
}

// Blocks until the callback runs, which must happen exactly once: without it the wait never ends,
// and a second set_value throws. Don't call it on a thread that the write needs in order to
// finish.
WriteResult SqlStore::ExecuteAndWait(Statement statement, Parameters parameters, std::string* error) {
    std::promise<std::pair<WriteResult, std::string>> outcome;
    ExecuteLater(statement, std::move(parameters), [&outcome](WriteResult result, std::string failure) {
        outcome.set_value({result, std::move(failure)});
    });
    auto [result, failure] = outcome.get_future().get();
    if (result == WriteResult::Failed) *error = std::move(failure);
    return result;
}

// This default runs the statement on the caller's thread, so done is called before it returns.
void SqlStore::ExecuteThen(Statement statement, Parameters parameters, ExecutedDone done) {
    Executed executed;
    executed.ok = Execute(statement, parameters, &executed.row, &executed.changes, &executed.error);
    done(std::move(executed));
}

void SqlStore::ExecuteLater(Statement statement, Parameters parameters, WriteDone done) {
    ExecuteThen(statement, std::move(parameters), [statement, done = std::move(done)](Executed executed) {
        done(ResultOf(statement, executed.ok, executed.changes), std::move(executed.error));
    });
}

} // namespace knifecase::server
