// Storage behaviour behind the endpoints: the SQLite log stays bounded under a stream of writes, its
// fetches see every change however they are answered, and PostgreSQL connections recover after the
// database restarts.
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <random>
#include <sqlite3.h>
#include <thread>

#include "server/store.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

// Drives Store objects directly, with no server or HTTP between: SQLite ones on files in a
// temporary directory, PostgreSQL ones on a cluster that the test starts itself. Most tests put
// load on one store from several threads or change its database behind its back, then compare what
// Fetch returns with what was written. Worker threads only count or collect their results, and the
// main thread judges them once the work is done. An open that fails gives a null store and a
// reason in the error text, so stores are checked before use.
TEST(SqliteStore, LogIsCheckpointedWhileWritesStream) {
    TempDir dir("knifecase-sqlite");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 64 << 20, &error);
    ASSERT_TRUE(store) << error;
    // About 12 pages of log per record: without checkpoints the log would pass 100 MiB.
    const std::string record = SaveRecord(300);
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int writer = 0; writer < 8; ++writer) {
        writers.emplace_back([&, writer] {
            // Each writer has an error text of its own, since sharing one between threads would be
            // a data race. Only the atomic counter is shared.
            std::string failure;
            for (int n = 0; n < 250; ++n) {
                if (!store->Upload("w" + std::to_string(writer) + "-" + std::to_string(n), record, &failure))
                    ++failures;
            }
        });
    }
    for (auto& thread : writers)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Measured while the store is still open, because SQLite removes the -wal file when the last
    // connection closes.
    EXPECT_LT(std::filesystem::file_size(dir.File("knifecase.db-wal")), 64u * 1024 * 1024);
    // The final upload of the last writer: 8 writers × 250 make 2000 records, with n ending at
    // 249.
    Lookup last = store->Fetch("w7-249");
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_EQ(last.value, record);
}

// Each change is made after the record was fetched twice (so that it is held in memory), and the
// fetches after it must see it, whoever made it.
TEST(SqliteStore, FetchesSeeEveryChangeOwnOrOutside) {
    TempDir dir("knifecase-cache");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Upload("p", SaveRecord(1), &error)) << error;
    // A second connection to the same file, whose changes do not pass through the store.
    sqlite3* outside = nullptr;
    ASSERT_EQ(sqlite3_open(dir.File("knifecase.db").c_str(), &outside), SQLITE_OK);
    // Lets the outside connection wait up to 10 seconds for a lock held by the store, instead of
    // failing at once as busy.
    sqlite3_busy_timeout(outside, 10000);
    // Returns a function and runs nothing yet, so that the table below can be built first and its
    // changes made later. Inside a step that combines two changes, the extra () runs them on the
    // spot.
    auto Outside = [&](const char* sql) {
        return
            [&, sql] { EXPECT_EQ(sqlite3_exec(outside, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; };
    };
    auto Upload = [&](const char* id, int seed) {
        return [&, id, seed] { EXPECT_TRUE(store->Upload(id, SaveRecord(seed), &error)) << error; };
    };
    struct Step {
        const char* what;
        const char* id;
        std::function<void()> change;
        std::optional<std::string> expected; // nullopt: no record
        bool ok = true;
    };
    // The order matters: each step starts from what the one before it left, such as the
    // registration that needs p deleted. Dropping the table must stay last, as no later step could
    // work.
    const Step steps[] = {
        {"own upload", "p", Upload("p", 2), SaveRecord(2)},
        {"outside update", "p", Outside("UPDATE accounts SET record = 'outside' WHERE id = 'p'"), "outside"},
        {"outside update, then an own upload of another account", "p",
         [&] {
             Outside("UPDATE accounts SET record = 'again' WHERE id = 'p'")();
             Upload("q", 3)();
         },
         "again"},
        {"outside delete", "p", Outside("DELETE FROM accounts WHERE id = 'p'"), std::nullopt},
        {"own registration", "p", [&] { EXPECT_TRUE(store->Register("p", SaveRecord(4), &error)); },
         SaveRecord(4)},
        {"an absent account created outside", "nobody",
         Outside("INSERT INTO accounts (id, record) VALUES ('nobody', 'made')"), "made"},
        {"own upload after a log restart", "p",
         [&] {
             Outside("PRAGMA wal_checkpoint(TRUNCATE)")();
             Upload("p", 5)();
         },
         SaveRecord(5)},
        {"tables dropped outside", "p", Outside("DROP TABLE accounts"), std::nullopt, false},
    };
    for (const Step& step : steps) {
        store->Fetch(step.id);
        store->Fetch(step.id);
        step.change();
        // Fetched twice because the first answer after a change may come from the database and the
        // second from memory; both must show the change.
        for (int fetch = 0; fetch < 2; ++fetch) {
            Lookup lookup = store->Fetch(step.id);
            EXPECT_EQ(lookup.ok, step.ok) << step.what << ": " << lookup.error;
            if (step.ok) {
                EXPECT_EQ(lookup.value, step.expected) << step.what;
            }
        }
    }
    sqlite3_close(outside);
}

// Writers upload rising versions while readers fetch: a writer reads back at least what it wrote, and
// no reader sees an account's version go back.
TEST(SqliteStore, FetchesNeverGoBackWhileWritesStream) {
    TempDir dir("knifecase-cache");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), 1 << 20, &error);
    ASSERT_TRUE(store) << error;
    constexpr int accounts = 4, versions = 200, readers = 4;
    // An account without a record counts as version 0, below the first real version, 1. Readers
    // may therefore start before anything has been uploaded.
    auto VersionOf = [](const Lookup& lookup) { return lookup.value ? std::stoi(*lookup.value) : 0; };
    std::atomic<int> faults{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (int account = 0; account < accounts; ++account) {
        threads.emplace_back([&, account] {
            std::string id = "a" + std::to_string(account), failure;
            for (int version = 1; version <= versions; ++version) {
                // Each account has a single writer, so a fetch that returns less than the version
                // just uploaded is stale.
                if (!store->Upload(id, std::to_string(version), &failure) ||
                    VersionOf(store->Fetch(id)) < version)
                    ++faults;
            }
        });
    }
    for (int reader = 0; reader < readers; ++reader) {
        threads.emplace_back([&, reader] {
            // Seeded with the reader's number, so the readers pick accounts in different orders,
            // and in the same orders on the next run.
            std::mt19937 random(reader);
            int seen[accounts] = {};
            while (writing) {
                int account = static_cast<int>(random() % accounts);
                int version = VersionOf(store->Fetch("a" + std::to_string(account)));
                if (version < seen[account]) ++faults;
                seen[account] = version;
            }
        });
    }
    // The writers were added first, so they are the first threads in the list. The flag may fall
    // only after they finish, and it must fall before the readers are joined, as they loop until
    // then.
    for (int account = 0; account < accounts; ++account)
        threads[account].join();
    writing = false;
    for (auto& thread : threads) {
        // The writers are already joined, and joining a thread twice throws.
        if (thread.joinable()) thread.join();
    }
    EXPECT_EQ(faults.load(), 0);
}

TEST(PostgresStore, RecoversAfterTheDatabaseRestarts) {
    std::string error;
    bool installed = false;
    auto cluster = PostgresCluster::Start(&error, &installed);
    // Skips only where PostgreSQL is not installed. One that is installed but does not start fails
    // the test on the next line.
    if (!cluster && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
    ASSERT_TRUE(cluster) << error;
    auto store = OpenPostgresStore(cluster->Url(), 4, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Upload("p", SaveRecord(1), &error)) << error;

    cluster->Stop();
    EXPECT_FALSE(store->Fetch("p").ok);
    EXPECT_FALSE(store->Upload("p", SaveRecord(2), &error));
    ASSERT_TRUE(cluster->Resume());

    // The first fetch after the restart must succeed without a retry here, although the
    // connections made earlier ended with the old server.
    Lookup after = store->Fetch("p");
    ASSERT_TRUE(after.ok) << after.error;
    // The upload of record 2 was reported as failed during the outage, so record 1 must still be
    // there.
    EXPECT_EQ(after.value, SaveRecord(1));
    EXPECT_TRUE(store->Upload("p", SaveRecord(3), &error)) << error;
    EXPECT_EQ(store->Fetch("p").value, SaveRecord(3));
}

// Uploads queued at once are written together: one the database refuses fails alone, and of one
// account's uploads the latest received is held, whatever order they were queued in.
TEST(PostgresStore, UploadsWrittenTogetherFailOnlyForTheirOwnFault) {
    std::string error;
    bool installed = false;
    auto cluster = PostgresCluster::Start(&error, &installed);
    if (!cluster && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
    ASSERT_TRUE(cluster) << error;
    auto store = OpenPostgresStore(cluster->Url(), 4, &error);
    ASSERT_TRUE(store) << error;
    // The callbacks fill results under the mutex, and the test waits on done until the last one
    // has arrived.
    struct Outcome {
        std::mutex mutex;
        std::condition_variable done;
        std::map<std::string, WriteResult> results;
    } outcome;
    std::vector<StoreWrite> writes;
    for (int n = 0; n < 200; ++n)
        writes.push_back(
            {StoreWrite::Kind::Upload, "many-" + std::to_string(n), SaveRecord(n % 5), std::nullopt});
    // Not UTF-8: PostgreSQL refuses the row.
    writes.push_back({StoreWrite::Kind::Upload, "bad", "\xff\xfe", std::nullopt});
    // Queued out of order of receipt. The one received at 900 becomes SaveRecord(9) and must win,
    // though 100 and 700 are queued after it.
    for (std::int64_t received : {500, 300, 900, 100, 700})
        writes.push_back(
            {StoreWrite::Kind::Upload, "same", SaveRecord(int(received / 100)), std::nullopt, received});
    size_t count = writes.size();
    for (size_t at = 0; at < count; ++at) {
        // Built before the write is moved away. The received number keeps the five uploads of
        // "same" apart; if two keys were equal, results would never reach the count of 200 + 1 + 5
        // = 206.
        std::string key = writes[at].id + "/" + std::to_string(writes[at].received);
        // The key is copied into the callback, which may run after this pass of the loop has
        // ended.
        store->Write(std::move(writes[at]), [&, key](WriteResult result, std::string) {
            std::lock_guard lock(outcome.mutex);
            outcome.results[key] = result;
            outcome.done.notify_all();
        });
    }
    {
        std::unique_lock lock(outcome.mutex);
        ASSERT_TRUE(outcome.done.wait_for(lock, std::chrono::seconds(60),
                                          [&] { return outcome.results.size() == count; }));
    }
    // Uploads of "same" that were received earlier also report Stored, though only the latest is
    // held. The refused row is the one failure, under the key bad/0.
    for (const auto& [key, result] : outcome.results)
        EXPECT_EQ(result, key == "bad/0" ? WriteResult::Failed : WriteResult::Stored) << key;
    for (int n = 0; n < 200; ++n)
        EXPECT_EQ(store->Fetch("many-" + std::to_string(n)).value, SaveRecord(n % 5)) << n;
    EXPECT_EQ(store->Fetch("same").value, SaveRecord(9));
    EXPECT_FALSE(store->Fetch("bad").value);
}

TEST(PostgresStore, ProcessesStartingTogetherAllCreateTheirTables) {
    std::string error;
    bool installed = false;
    auto cluster = PostgresCluster::Start(&error, &installed);
    if (!cluster && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
    ASSERT_TRUE(cluster) << error;
    constexpr int starts = 8;
    // Both vectors get their full size before the threads start, so each thread writes only to its
    // own slot and needs no lock.
    std::vector<std::string> errors(starts);
    std::vector<std::unique_ptr<Store>> stores(starts);
    std::vector<std::thread> threads;
    for (int i = 0; i < starts; ++i) {
        threads.emplace_back([&, i] { stores[i] = OpenPostgresStore(cluster->Url(), 1, &errors[i]); });
    }
    for (auto& thread : threads)
        thread.join();
    for (int i = 0; i < starts; ++i)
        EXPECT_TRUE(stores[i]) << errors[i];
}

} // namespace
} // namespace knifecase::server::support
