// Per-address connection counts and token buckets, and who a request is from.
#include "server/client_limits.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cmath>
#include <cstring>
#include <sstream>
#include <unistd.h>

namespace knifecase::server {
namespace {

// A shard this large forgets its addresses that cost nothing now.
constexpr size_t forgetAbove = 16384;

} // namespace

// IPv4 addresses are held in the mapped IPv6 form: ten zero bytes, two 0xff bytes, then the four
// address bytes from offset 12. IsLoopback, Text and ParseClientAddress rely on that layout.
bool ClientAddress::IsV4() const {
    static constexpr std::uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    return std::memcmp(bytes.data(), mapped, sizeof mapped) == 0;
}

// For IPv4 the whole block whose first byte is 127 counts; for IPv6 only the one loopback address
// does.
bool ClientAddress::IsLoopback() const {
    static constexpr std::array<std::uint8_t, 16> v6Loopback = {0, 0, 0, 0, 0, 0, 0, 0,
                                                                0, 0, 0, 0, 0, 0, 0, 1};
    return IsV4() ? bytes[12] == 127 : bytes == v6Loopback;
}

std::string ClientAddress::Text() const {
    char text[INET6_ADDRSTRLEN] = {};
    if (IsV4())
        inet_ntop(AF_INET, bytes.data() + 12, text, sizeof text);
    else
        inet_ntop(AF_INET6, bytes.data(), text, sizeof text);
    return text;
}

std::optional<ClientAddress> ParseClientAddress(const std::string& text) {
    ClientAddress address;
    if (inet_pton(AF_INET, text.c_str(), address.bytes.data() + 12) == 1) {
        // Completes the mapped prefix that IsV4 looks for. The first ten bytes stay as
        // ClientAddress initializes them, and they must be zero for the address to count as IPv4.
        address.bytes[10] = address.bytes[11] = 0xff;
        return address;
    }
    if (inet_pton(AF_INET6, text.c_str(), address.bytes.data()) == 1) return address;
    return std::nullopt;
}

// The object owns its descriptor, so nothing else may close it or go on using it after this.
FileBody::~FileBody() {
    close(fd);
}

AddressBudgets::AddressBudgets(std::vector<Rate> rates) : rates_(std::move(rates)) {
    // An Entry has room for maxBuckets buckets, so rates past that number are dropped here; the
    // loops over rates_ would otherwise run past the array.
    rates_.resize(std::min(rates_.size(), maxBuckets));
}

size_t AddressBudgets::KeyHash::operator()(const Key& key) const {
    std::uint64_t high = 0, low = 0;
    std::memcpy(&high, key.data(), 8);
    std::memcpy(&low, key.data() + 8, 8);
    return std::hash<std::uint64_t>()(high * 0x9e3779b97f4a7c15ull ^ low);
}

AddressBudgets::Key AddressBudgets::KeyOf(const ClientAddress& address) {
    Key key = address.bytes;
    // Addresses in the same IPv6 /64 get the same key and so share buckets and connection count.
    // An IPv4 key stays whole: its first eight bytes are zero for every address, so cutting it too
    // would put all IPv4 clients into one entry.
    if (!address.IsV4()) std::fill(key.begin() + 8, key.end(), 0);
    return key;
}

AddressBudgets::Shard& AddressBudgets::ShardOf(const Key& key) {
    return shards_[KeyHash()(key) % shards_.size()];
}

// Buckets have no timer: each visit credits the time since the last one. With a rate of 10 tokens
// in 600 seconds, a bucket left at 4 holds 4 + 120 * 10 / 600 = 6 after two minutes. The reference
// may be used only while the shard's lock is held.
AddressBudgets::Entry& AddressBudgets::Refilled(Shard& shard, const Key& key,
                                                std::chrono::steady_clock::time_point now) {
    // Forgetting comes before the insertion; done afterwards it could erase the very entry whose
    // reference is returned.
    if (shard.entries.size() >= forgetAbove) Forget(shard, now);
    auto [found, added] = shard.entries.try_emplace(key);
    Entry& entry = found->second;
    for (size_t i = 0; i < rates_.size(); ++i) {
        Bucket& bucket = entry.buckets[i];
        // A new address starts with full buckets, which is why an entry with full buckets and no
        // connection can be dropped without changing any answer.
        if (added) {
            bucket = {rates_[i].amount, now};
            continue;
        }
        double elapsed = std::chrono::duration<double>(now - bucket.filled).count();
        bucket.tokens =
            std::min(rates_[i].amount, bucket.tokens + elapsed * rates_[i].amount / rates_[i].seconds);
        // Moves together with the tokens; otherwise the next visit would credit the same seconds
        // again.
        bucket.filled = now;
    }
    return entry;
}

// Addresses with full buckets and no connection cost nothing to forget; when every address is busy
// (a flood from many), all but those holding connections go, which only gives them fresh budgets.
void AddressBudgets::Forget(Shard& shard, std::chrono::steady_clock::time_point now) {
    // Works out what a refill would give without storing it, so that sweeping leaves the kept
    // entries untouched.
    auto full = [&](const Entry& entry) {
        for (size_t i = 0; i < rates_.size(); ++i) {
            double elapsed = std::chrono::duration<double>(now - entry.buckets[i].filled).count();
            if (entry.buckets[i].tokens + elapsed * rates_[i].amount / rates_[i].seconds < rates_[i].amount)
                return false;
        }
        return entry.connections == 0;
    };
    std::erase_if(shard.entries, [&](const auto& item) { return full(item.second); });
    // Entries with connections stay even now: without the count the address could open a full set
    // more, and the later closes would find nothing to subtract.
    if (shard.entries.size() >= forgetAbove)
        std::erase_if(shard.entries, [](const auto& item) { return item.second.connections == 0; });
}

template <class Use>
std::optional<int> AddressBudgets::WithBucket(size_t index, const ClientAddress& address, Use use) {
    // An index without a rate means no limit, since callers read nullopt as permission.
    if (index >= rates_.size()) return std::nullopt;
    Key key = KeyOf(address);
    Shard& shard = ShardOf(key);
    auto now = std::chrono::steady_clock::now();
    // Held while `use` runs, so `use` must not call back into this object: the mutex is not
    // recursive.
    std::lock_guard lock(shard.mutex);
    return use(Refilled(shard, key, now).buckets[index], rates_[index]);
}

std::optional<int> AddressBudgets::Take(size_t index, const ClientAddress& address, double cost) {
    return WithBucket(index, address, [cost](Bucket& bucket, const Rate& rate) -> std::optional<int> {
        // A cost above the bucket's size is charged as a full bucket; it could never be met
        // otherwise. With 10 tokens in 600 seconds and 4 left, a cost of 7 answers (7 - 4) * 600 /
        // 10 = 180 seconds, and a cost of 50 counts as 10.
        const double capped = std::min(cost, rate.amount);
        if (bucket.tokens >= capped) {
            bucket.tokens -= capped;
            return std::nullopt;
        }
        return static_cast<int>(std::ceil((capped - bucket.tokens) * rate.seconds / rate.amount));
    });
}

// Only looks and takes nothing, so a caller can ask before doing the work and charge with Take
// only on failure, as AdminService does with wrong tokens.
std::optional<int> AddressBudgets::Empty(size_t index, const ClientAddress& address) {
    return WithBucket(index, address, [](Bucket& bucket, const Rate& rate) -> std::optional<int> {
        if (bucket.tokens >= 1) return std::nullopt;
        return std::max(1, static_cast<int>(std::ceil((1 - bucket.tokens) * rate.seconds / rate.amount)));
    });
}

// Each true answer must be matched by one CloseConnection for the same address, or the slot stays
// taken and the entry is never forgotten.
bool AddressBudgets::OpenConnection(const ClientAddress& address, int most) {
    Key key = KeyOf(address);
    Shard& shard = ShardOf(key);
    std::lock_guard lock(shard.mutex);
    Entry& entry = Refilled(shard, key, std::chrono::steady_clock::now());
    if (entry.connections >= most) return false;
    ++entry.connections;
    return true;
}

void AddressBudgets::CloseConnection(const ClientAddress& address) {
    Key key = KeyOf(address);
    Shard& shard = ShardOf(key);
    std::lock_guard lock(shard.mutex);
    // Looks the entry up without creating one, and the count never goes below zero, so an
    // unmatched close changes nothing.
    auto found = shard.entries.find(key);
    if (found != shard.entries.end() && found->second.connections > 0) --found->second.connections;
}

// The order of the rates must be that of the Budget enum, whose values Take and Empty use as
// bucket indexes. The rates are read from settings_, not from the moved-from parameter, which
// works because settings_ is declared before budgets_.
ClientLimits::ClientLimits(ClientLimitSettings settings)
    : settings_(std::move(settings)), budgets_({settings_.writeBytes, settings_.accounts,
                                                settings_.proofFailures, settings_.newAccountBytes}) {}

// Compares whole addresses: a proxy is listed by its exact address, not by its network.
bool ClientLimits::Trusted(const ClientAddress& address) const {
    const auto& proxies = settings_.trustedProxies;
    return std::find(proxies.begin(), proxies.end(), address) != proxies.end();
}

// X-Forwarded-For lists the addresses each proxy saw, the nearest last: the first from the right that
// is not one of ours is the client. Anything unreadable there leaves the peer as the client.
ClientAddress ClientLimits::ClientOf(const ClientAddress& peer, const std::string& forwardedFor) const {
    // Anyone can send this header, so it counts only when the peer is a listed proxy.
    if (!Trusted(peer) || forwardedFor.empty()) return peer;
    std::vector<std::string> hops;
    std::stringstream list(forwardedFor);
    for (std::string hop; std::getline(list, hop, ',');) {
        hop.erase(0, hop.find_first_not_of(" \t"));
        hop.erase(hop.find_last_not_of(" \t") + 1);
        hops.push_back(hop);
    }
    // With trusted proxies P and Q, peer P and the list "A, B, Q" give B: Q is skipped, and A is
    // not believed because B may have made it up.
    for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
        auto address = ParseClientAddress(*hop);
        if (!address) return peer;
        if (!Trusted(*address)) return *address;
    }
    // Every hop was a trusted proxy, so no client is named.
    return peer;
}

bool ClientLimits::OpenConnection(const ClientAddress& peer) {
    // A trusted proxy carries the connections of many clients, so it is not held to the limit for
    // one address. CloseConnection tests the same condition, which keeps opens and closes matched.
    if (!settings_.enabled || Trusted(peer)) return true;
    return budgets_.OpenConnection(peer, settings_.connectionsPerAddress);
}

void ClientLimits::CloseConnection(const ClientAddress& peer) {
    if (settings_.enabled && !Trusted(peer)) budgets_.CloseConnection(peer);
}

// Charges whatever address it is given, trusted or not, so behind a proxy the caller should pass
// the result of ClientOf rather than the peer.
std::optional<int> ClientLimits::Take(Budget budget, const ClientAddress& client, double cost) {
    if (!settings_.enabled) return std::nullopt;
    return budgets_.Take(static_cast<size_t>(budget), client, cost);
}

std::optional<int> ClientLimits::Empty(Budget budget, const ClientAddress& client) {
    if (!settings_.enabled) return std::nullopt;
    return budgets_.Empty(static_cast<size_t>(budget), client);
}

} // namespace knifecase::server
