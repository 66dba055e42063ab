// The operators' values: day numbering, the daily task, promo slots, version and promotion.
//
// A value set while a server runs is kept in the database, so it outlives a restart and every server
// process on the same database serves it; otherwise the configured value holds, else the default.
// The stored values are read into memory and read again on a thread of their own whenever a change
// mark beside them, asked for every second, has changed, so that serving them never waits on the
// database: behind a stream of saves, or while it is away.
#pragma once

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/clock.h"
#include "server/log.h"
#include "server/store.h"

namespace knifecase::server {

// The fifteen promo slots, as texts exactly as the game sends them ("015" is not "15").
inline constexpr std::array<const char*, 15> promoSlots = {
    "4", "5", "9", "10", "14", "15", "19", "20", "24", "015", "115", "125", "135", "145", "25"};

// A value's name and its text. The banner picture ("promotion.image") is the PNG file's bytes.
using ValueMap = std::map<std::string, std::string>;

class OperatorValues {
public:
    OperatorValues(Store& store, ValueMap configured, bool localZoneDays, Log& log);
    ~OperatorValues();

    // Every name an operator may set, in a fixed order.
    static std::vector<std::string> Names();
    // The value in the form it is served (decimal numbers without leading zeros), or nullopt with
    // the reason when the name is unknown or the value does not suit it.
    static std::optional<std::string> Normalize(const std::string& name, const std::string& value,
                                                std::string* error);

    // The value in force: set while running, else configured, else the default; nullopt when none.
    Lookup Get(const std::string& name) const;
    // Today's day number at `now`: the fixed day, or whole days since 1970-01-01.
    Lookup Day(TimePoint now) const;

    bool Set(const std::string& name, const std::string& value, std::string* error);
    // Drops the value set while running, so that the configured one holds again.
    bool Unset(const std::string& name, std::string* error);

private:
    using Stored = std::map<std::string, std::optional<std::string>>;

    // The stored values, or nullopt with the reason when the database cannot be read.
    std::optional<Stored> ReadStored(std::string* error) const;
    // Logs when readings start failing and when they work again.
    void NoteReading(bool ok, const std::string& error);
    bool MarkChanged(std::string* error);
    void RefreshLoop();
    void Refresh();
    // What this process just stored, served at once rather than after the next reading.
    void Remember(const std::string& name, std::optional<std::string> value);

    Store& store_;
    ValueMap configured_;
    bool localZoneDays_;
    Log& log_;
    mutable std::mutex mutex_;
    std::optional<Stored> stored_;        // nullopt until read once
    std::optional<std::string> readMark_; // the change mark when stored_ was read
    std::uint64_t changes_ = 0;           // made by this process, so far
    bool failing_ = false;                // the last reading failed (logged once until one succeeds)
    bool stopping_ = false;
    std::condition_variable wake_;
    std::thread refresher_;
};

} // namespace knifecase::server
