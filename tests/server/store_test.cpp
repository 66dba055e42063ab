// Storage behaviour behind the endpoints: the SQLite log stays bounded under a stream of writes, and
// PostgreSQL connections recover after the database restarts.
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "server/store.h"
#include "tests/server/support.h"

namespace knifecase::server::support {
namespace {

TEST(SqliteStore, LogIsCheckpointedWhileWritesStream) {
    TempDir dir("knifecase-sqlite");
    std::string error;
    auto store = OpenSqliteStore(dir.File("knifecase.db"), &error);
    ASSERT_TRUE(store) << error;
    // About 12 pages of log per record: without checkpoints the log would pass 100 MiB.
    const std::string record = SaveRecord(300);
    std::vector<std::thread> writers;
    std::atomic<int> failures{0};
    for (int writer = 0; writer < 8; ++writer) {
        writers.emplace_back([&, writer] {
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
    EXPECT_LT(std::filesystem::file_size(dir.File("knifecase.db-wal")), 64u * 1024 * 1024);
    Lookup last = store->Fetch("w7-249");
    ASSERT_TRUE(last.ok) << last.error;
    EXPECT_EQ(last.value, record);
}

TEST(PostgresStore, RecoversAfterTheDatabaseRestarts) {
    std::string error;
    bool installed = false;
    auto cluster = PostgresCluster::Start(&error, &installed);
    if (!cluster && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
    ASSERT_TRUE(cluster) << error;
    auto store = OpenPostgresStore(cluster->Url(), 4, &error);
    ASSERT_TRUE(store) << error;
    ASSERT_TRUE(store->Upload("p", SaveRecord(1), &error)) << error;

    cluster->Stop();
    EXPECT_FALSE(store->Fetch("p").ok);
    EXPECT_FALSE(store->Upload("p", SaveRecord(2), &error));
    ASSERT_TRUE(cluster->Resume());

    Lookup after = store->Fetch("p");
    ASSERT_TRUE(after.ok) << after.error;
    EXPECT_EQ(after.value, SaveRecord(1));
    EXPECT_TRUE(store->Upload("p", SaveRecord(3), &error)) << error;
    EXPECT_EQ(store->Fetch("p").value, SaveRecord(3));
}

TEST(PostgresStore, ProcessesStartingTogetherAllCreateTheirTables) {
    std::string error;
    bool installed = false;
    auto cluster = PostgresCluster::Start(&error, &installed);
    if (!cluster && !installed) GTEST_SKIP() << "PostgreSQL cannot run here: " << error;
    ASSERT_TRUE(cluster) << error;
    constexpr int starts = 8;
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
