// Storage of the save records and the operators' values, behind one small interface with a SQLite
// and a PostgreSQL implementation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace boost::asio {
class io_context;
}

namespace knifecase::server {

// Result of a read: `ok` false means the storage failed (error says why); otherwise `value` is
// the stored text, or nullopt when nothing is stored under the key.
struct Lookup {
    bool ok = false;
    std::optional<std::string> value;
    std::string error;
};

// The proof an account is bound to. A device: `key` is a random salt and `value` the SHA-256 of the
// salt and the device secret, both in hex. A provider: `key` is the token's issuer, `value` its subject.
struct AccountBinding {
    std::string kind; // deviceBinding or providerBinding
    std::string key;
    std::string value;
    bool operator==(const AccountBinding&) const = default;
};
inline constexpr const char* deviceBinding = "device";
inline constexpr const char* providerBinding = "provider";

// What is stored under an identifier; an account nobody stored is empty and unbound.
struct Account {
    std::optional<std::string> record;
    std::optional<AccountBinding> binding;
};

struct AccountLookup {
    bool ok = false;
    Account account;
    std::string error;
};

// A write is stored, refused (the account is bound to another proof than the write's claim, or
// there is no previous record to restore), or failed in the storage.
enum class WriteResult { Stored, Refused, Failed };

// A write's outcome, told once it is durable (or failed), from any thread.
using WriteDone = std::function<void(WriteResult result, std::string error)>;

using AccountDone = std::function<void(AccountLookup lookup)>;

// A registration, upload, e-mail or restore of the previous record.
struct StoreWrite {
    enum class Kind { Register, Upload, Email, Undo };
    Kind kind;
    std::string id;
    std::string value;
    // The binding the write is made under: it binds an unbound account, and a bound account takes the
    // write only when it is bound to exactly this. Nullopt: only an unbound account takes it.
    std::optional<AccountBinding> claim = std::nullopt;
    // When the server received it (ReceivedOrder); 0: when the store is given it. An upload received
    // before the one an account holds leaves the record alone: the latest received wins, however late
    // an older one lands.
    std::int64_t received = 0;
};

// A one-time code that moves a device account to another device, kept as the SHA-256 of its text;
// `expires` in seconds since 1970. `issuedTo` is the value of the binding it was issued to, as the
// account holds it: the code moves the account only while it is still bound so.
struct MoveCode {
    std::string id;
    std::string hash;
    std::int64_t expires = 0;
    std::string issuedTo;
};

// What redeeming a move code did: Moved the account it names, or why not. Unknown: no such code (used,
// replaced or never given); Refused: the code is good but its account did not move (it is not bound to
// a device, or no longer to the one the code was issued to, or a redeem of the same code at once came
// first).
struct MoveCodeRedeemed {
    enum class Outcome { Moved, Unknown, Expired, Refused, Failed };
    Outcome outcome = Outcome::Failed;
    std::string id;
    std::string error;
};

// Microseconds since 1970, rising with every call within the process: the order of receipt, which
// holds across processes as far as their clocks agree.
std::int64_t ReceivedOrder();

class Store {
public:
    virtual ~Store() = default;

    // Carries out the write and calls `done`, from any thread. Register creates the account unless it
    // exists, holding the value when that is not empty, and never changes an existing record. Upload
    // stores the value as the account's latest record, keeping the one it replaces as the previous.
    // Email stores the account's e-mail. Undo swaps the record and the previous one.
    virtual void Write(StoreWrite write, WriteDone done) = 0;
    virtual AccountLookup FetchAccount(const std::string& id) = 0;
    // FetchAccount, telling `done`; on an event loop that the store serves, without waiting there.
    virtual void FetchAccountLater(const std::string& id, AccountDone done) { done(FetchAccount(id)); }

    // The operators' values that were set while a server ran; they outlive restarts and are seen by
    // every server process on the same database.
    virtual Lookup GetValue(const std::string& name) = 0;
    virtual bool PutValue(const std::string& name, const std::string& value, std::string* error) = 0;
    virtual bool DeleteValue(const std::string& name, std::string* error) = 0;

    // Keeps the account's move code in place of any earlier one, and forgets codes expired by `now`.
    virtual bool KeepMoveCode(const MoveCode& code, std::int64_t now, std::string* error) = 0;
    // Binds the device account of the code with this hash to another device's binding and spends the
    // code, as one step: the code is spent exactly when the account moves, so a failure leaves it
    // good, and of two redeems at once only one moves the account. The account moves only while it is
    // bound to the binding the code was issued to.
    virtual MoveCodeRedeemed RedeemMoveCode(const std::string& hash, std::int64_t now,
                                            const AccountBinding& binding) = 0;

    // True when the storage answers (the health check).
    virtual bool Ping(std::string* error) = 0;

    // True when a read never waits on another process or on a writer, so that it may run on an
    // event loop.
    virtual bool ReadsWithoutWaiting() const { return false; }
    // True when the health check answers without waiting on the database, so that it may run on an
    // event loop.
    virtual bool PingsWithoutWaiting() const { return ReadsWithoutWaiting(); }
    // True when Write returns at once and calls back later, so that it may be started on an event loop.
    virtual bool WritesWithoutWaiting() const { return false; }

    // Lets the store run what these event loops ask of it on connections of their own, so that they
    // never wait for it; called once, before they serve requests.
    virtual void ServeOn(const std::vector<boost::asio::io_context*>&) {}

    // Write, waiting for the outcome.
    WriteResult WriteAndWait(StoreWrite write, std::string* error);
    // The unproved writes, on unbound accounts only; false when refused or failed.
    bool Register(const std::string& id, const std::string& record, std::string* error);
    bool Upload(const std::string& id, const std::string& record, std::string* error);
    bool SetEmail(const std::string& id, const std::string& email, std::string* error);
    // The account's record, whatever it is bound to.
    Lookup Fetch(const std::string& id);
};

// How long PostgreSQL may keep the server waiting.
struct PostgresTimeouts {
    int connectSeconds = 3;   // a new connection, up to its first answer
    int statementSeconds = 5; // one statement; its connection is given up a second later
};

struct StoreOptions {
    std::string database;          // "sqlite:PATH" or "postgresql://..." (also "postgres://...")
    int connections = 16;          // PostgreSQL: most connections held at once
    int recordCacheMegabytes = 64; // SQLite: memory for records kept after a fetch; 0 keeps none
    PostgresTimeouts timeouts = {};
};

// True for a PostgreSQL address whose every host is this machine: a socket directory (also the default
// when none is named), localhost or a loopback address. Names that may resolve elsewhere count as not.
bool PostgresOnThisMachine(const std::string& url);

// Opens (and creates or brings up to date the tables of) the database that options.database names.
std::unique_ptr<Store> OpenStore(const StoreOptions& options, std::string* error);

// A new database file is made readable by its owner alone.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path, size_t cacheBytes, std::string* error);
std::unique_ptr<Store> OpenPostgresStore(const std::string& url, int connections, std::string* error,
                                         PostgresTimeouts timeouts = {});

} // namespace knifecase::server
