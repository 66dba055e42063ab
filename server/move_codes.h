// Moving a device account to another device: its owner asks for a one-time code, and the new device
// redeems it, which binds the account to the new device's secret. The old device's secret no longer
// opens the account, so its next request is refused as bound elsewhere.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "server/clock.h"
#include "server/http_types.h"
#include "server/proof.h"
#include "server/store.h"

namespace knifecase::server {

// Eight characters of an alphabet without 0, O, 1 and I: 40 random bits, read aloud without doubt.
inline constexpr std::string_view moveCodeAlphabet = "23456789ABCDEFGHJKLMNPQRSTUVWXYZ";
inline constexpr size_t moveCodeLength = 8;
inline constexpr auto moveCodeLife = std::chrono::minutes(15);

// A fresh code from the system's random source.
std::string NewMoveCode();
// The code as typed (any case, with spaces or dashes between) in its stored form; nullopt when it
// cannot be a code.
std::optional<std::string> NormalMoveCode(std::string_view typed);
// What the store keeps of a code: its SHA-256 in hex.
std::string MoveCodeHash(const std::string& code);

// How often a key (an account, an address) may do something within a window of the server's clock.
class Allowance {
public:
    Allowance(int most, std::chrono::seconds window) : most_(most), window_(window) {}

    // The seconds until the key may again, or nullopt when it may now.
    std::optional<long long> Wait(const std::string& key, TimePoint now);
    // Wait, counting one use when the key may now: in one step, so that requests arriving together
    // cannot all pass before any of them is counted.
    std::optional<long long> Take(const std::string& key, TimePoint now);
    // Undoes a use taken at `taken` that turned out not to count.
    void GiveBack(const std::string& key, TimePoint taken);

private:
    struct Window {
        TimePoint start;
        int count = 0;
    };
    Window& Current(const std::string& key, TimePoint now);
    long long Left(const Window& window, TimePoint now) const;

    int most_;
    std::chrono::seconds window_;
    std::mutex mutex_;
    std::map<std::string, Window> windows_;
};

class MoveCodes {
public:
    MoveCodes(Store& store, ServerClock& clock, const ProofOptions& proofs);

    static bool Serves(const std::string& path);
    static std::vector<std::string> Paths();
    // Answers one request; may wait on the store, so it runs on a storage thread.
    HttpReply Handle(const HttpRequest& request);

private:
    // POST Id, Secret: a new code for the device account that the secret opens.
    HttpReply Issue(const Form& form, const std::string& address);
    // POST Code, Secret: binds the code's account to this secret; the reply is the account's Id.
    HttpReply Redeem(const Form& form, const std::string& address);

    Store& store_;
    ServerClock& clock_;
    AccountGuard guard_;
    Allowance codesPerAccount_{5, std::chrono::hours(1)};
    Allowance codesPerAddress_{20, std::chrono::hours(1)};
    Allowance wrongCodesPerAddress_{10, std::chrono::hours(1)};
};

} // namespace knifecase::server
