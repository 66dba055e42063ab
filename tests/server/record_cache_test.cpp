// The record cache on a log index header of its own: what it holds follows the header, and a full cache
// still takes the newest record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "server/record_cache.h"

namespace knifecase::server {
namespace {

// Both copies of a WAL-index header as SQLite writes them, at a given commit count.
struct FakeIndex {
    uint32_t words[24] = {};
    void Commit(uint32_t change) {
        words[0] = 3007000;
        words[2] = change;
        reinterpret_cast<unsigned char*>(words)[12] = 1;
        words[10] = change * 2654435761u + 1; // the header's checksum, different at every commit
        std::copy(words, words + 12, words + 12);
    }
};

std::optional<std::string> Held(RecordCache& cache, const std::string& id) {
    auto found = cache.Find(id);
    return found && !found->empty() ? found->front() : std::nullopt;
}

void Keep(RecordCache& cache, const std::string& id, const std::string& record) {
    auto before = cache.Before();
    ASSERT_TRUE(before);
    cache.Offer(id, {record}, *before);
}

TEST(RecordCache, HoldsWhatTheHeaderStillStamps) {
    FakeIndex index;
    index.Commit(1);
    RecordCache cache(LogHeaderView(index.words), 1 << 20);
    EXPECT_FALSE(cache.Find("p"));
    Keep(cache, "p", "one");
    EXPECT_EQ(Held(cache, "p"), "one");

    index.Commit(2); // someone else's commit
    EXPECT_FALSE(cache.Find("p"));
    EXPECT_FALSE(cache.Find("p")) << "emptied, not trusted again";
    Keep(cache, "p", "two");
    EXPECT_EQ(Held(cache, "p"), "two");

    // Our own commit of "q" keeps "p" and forgets "q".
    Keep(cache, "q", "old");
    cache.StartWriting();
    auto before = cache.Before();
    index.Commit(3);
    const std::string q = "q";
    cache.Committed({&q}, before);
    EXPECT_EQ(Held(cache, "p"), "two");
    EXPECT_FALSE(cache.Find("q"));

    // Two commits where the writer made one: someone else's came between, so nothing is kept.
    cache.StartWriting();
    before = cache.Before();
    index.Commit(5);
    cache.Committed({}, before);
    EXPECT_FALSE(cache.Find("p"));
}

TEST(RecordCache, AFullCacheTakesTheNewestRecordAndStaysWithinItsBudget) {
    FakeIndex index;
    index.Commit(1);
    const std::string record(400, 'r');
    // Room for about three records in each of the 64 shards.
    RecordCache cache(LogHeaderView(index.words), 64 * 3 * 520);
    int held = 0;
    for (int n = 0; n < 2000; ++n) {
        const std::string id = "player-" + std::to_string(n);
        Keep(cache, id, record);
        EXPECT_EQ(Held(cache, id), record) << id;
    }
    for (int n = 0; n < 2000; ++n)
        held += cache.Find("player-" + std::to_string(n)) ? 1 : 0;
    EXPECT_LE(held, 64 * 3);
    EXPECT_GT(held, 64);
}

} // namespace
} // namespace knifecase::server
