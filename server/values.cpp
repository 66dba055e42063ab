// Operator values: checks, defaults and the order in which a value is looked up.
#include "server/values.h"

#include <algorithm>
#include <charconv>
#include <climits>

#include "server/form.h"

namespace knifecase::server {
namespace {

constexpr size_t maxTextValue = 2048;
// The error text in Image spells this limit out as 8 MiB, so the two change together.
constexpr size_t maxImageBytes = 8 * 1024 * 1024;
constexpr auto refreshEvery = std::chrono::seconds(1);
// Stored beside the values and changed after each of them, so that a reading asks for this alone
// until it changes, rather than for every value (the banner picture among them) every second.
constexpr const char* changeMark = "values.changed";

// Get falls back to these as they stand, without Normalize, so they are written in the form
// served. A name missing here, such as "version", has no value until one is configured or set.
const ValueMap defaults = {{"day", "auto"}, {"dailymoney", "1000"}, {"dailycase", "10"}, {"promotion", "0"}};

// Takes the text only when the whole of it is a number: "12x" stops before the end, and " 12" and
// "+12" fail at the first character. A number too large for long long fails as well.
std::optional<long long> ParseDecimal(const std::string& text) {
    long long number = 0;
    auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (failure != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return number;
}

// The number is printed anew rather than passed through, so "007" is kept as "7".
std::optional<std::string> Number(const std::string& name, const std::string& value, long long least,
                                  std::string* error) {
    auto number = ParseDecimal(value);
    if (!number || *number < least || *number > INT_MAX) {
        *error =
            name + " must be a whole number from " + std::to_string(least) + " to " + std::to_string(INT_MAX);
        return std::nullopt;
    }
    return std::to_string(*number);
}

std::optional<std::string> Text(const std::string& name, const std::string& value, bool mayBeEmpty,
                                std::string* error) {
    if (value.size() > maxTextValue || !IsPlainText(value) || (!mayBeEmpty && value.empty())) {
        *error = name + " must be a " + (mayBeEmpty ? "" : "non-empty ") + "text of at most " +
                 std::to_string(maxTextValue) + " bytes without control characters";
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> Image(const std::string& value, std::string* error) {
    static constexpr char signature[] = "\x89PNG\r\n\x1a\n";
    // Only the eight signature bytes are compared, not the rest of the picture; a shorter or empty
    // value compares unequal and is refused.
    if (value.size() > maxImageBytes || value.compare(0, 8, signature, 8) != 0) {
        *error = "promotion.image must be a PNG picture of at most 8 MiB";
        return std::nullopt;
    }
    return value;
}

bool IsPromoSlot(const std::string& name) {
    // Slots are compared as text, so "promo.015" and "promo.15" stay two different names.
    return name.starts_with("promo.") &&
           std::any_of(promoSlots.begin(), promoSlots.end(),
                       [&](const char* slot) { return name.substr(6) == slot; });
}

} // namespace

// The first reading runs on the caller's thread, so values are in memory before anyone can call
// Get, if the database answers. The thread starts last, once every member it uses exists. The
// store and the log are held by reference and must outlive this object.
OperatorValues::OperatorValues(Store& store, ValueMap configured, bool localZoneDays, Log& log)
    : store_(store), configured_(std::move(configured)), localZoneDays_(localZoneDays), log_(log) {
    Refresh();
    refresher_ = std::thread([this] { RefreshLoop(); });
}

OperatorValues::~OperatorValues() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Waits for a reading in progress too, since the thread uses the members and the store until
    // it ends.
    refresher_.join();
}

// All or nothing: one failed name gives up the whole reading. A name with nothing stored still
// gets an entry, holding nullopt, which tells Get not to ask the database for it.
std::optional<OperatorValues::Stored> OperatorValues::ReadStored(std::string* error) const {
    Stored stored;
    for (const auto& name : Names()) {
        Lookup lookup = store_.GetValue(name);
        if (!lookup.ok) {
            *error = lookup.error;
            return std::nullopt;
        }
        stored[name] = std::move(lookup.value);
    }
    return stored;
}

void OperatorValues::RefreshLoop() {
    std::unique_lock lock(mutex_);
    // False after a second without a stop, which leads to another reading; true as soon as
    // stopping_ is set, which ends the loop.
    while (!wake_.wait_for(lock, refreshEvery, [&] { return stopping_; })) {
        // Refresh locks the same mutex, and Get must not wait for it while the database is read.
        lock.unlock();
        Refresh();
        lock.lock();
    }
}

// A failed reading keeps the values read before, and so does one that a change by this process may
// have overtaken.
void OperatorValues::Refresh() {
    std::uint64_t changes = 0;
    std::string error;
    // The mark is read before the values. If another process changes one in between, the older
    // mark is kept with the newer values, and the next pass sees a different mark and reads again.
    // Read the other way round, that change could go unnoticed.
    Lookup mark = store_.GetValue(changeMark);
    std::optional<Stored> stored;
    {
        std::lock_guard lock(mutex_);
        changes = changes_;
        if (mark.ok && stored_ && mark.value == readMark_) return NoteReading(true, error);
    }
    if (mark.ok)
        stored = ReadStored(&error);
    else
        error = mark.error;
    std::lock_guard lock(mutex_);
    // With changes at 4 when the reading began and 5 now, the values read may predate what
    // Remember put in memory, so they are dropped. readMark_ stays as it was, so a later pass
    // reads again.
    if (stored && changes != changes_) return;
    if (stored) {
        stored_ = std::move(stored);
        readMark_ = std::move(mark.value);
    }
    NoteReading(stored.has_value(), error);
}

// Called with the mutex held.
void OperatorValues::NoteReading(bool ok, const std::string& error) {
    if (ok && failing_) log_.Info("operators' values read again");
    if (!ok && !failing_)
        log_.Error("cannot read the operators' values, the last ones read are served: " + error);
    failing_ = !ok;
}

// ReadStored reads just these names and Unset refuses others, so a name added to Normalize belongs
// here too.
std::vector<std::string> OperatorValues::Names() {
    std::vector<std::string> names = {"day", "dailymoney", "dailycase", "version"};
    for (const char* slot : promoSlots)
        names.push_back(std::string("promo.") + slot);
    names.insert(names.end(), {"promotion", "promotion.url", "promotion.image"});
    return names;
}

std::optional<std::string> OperatorValues::Normalize(const std::string& name, const std::string& value,
                                                     std::string* error) {
    if (name == "day") return value == "auto" ? value : Number(name, value, 0, error);
    if (name == "dailymoney" || name == "promotion") return Number(name, value, 0, error);
    if (name == "dailycase") return Number(name, value, 1, error);
    if (name == "version") return Text(name, value, false, error);
    if (name == "promotion.url" || IsPromoSlot(name)) return Text(name, value, true, error);
    if (name == "promotion.image") return Image(value, error);
    *error = "unknown value " + name;
    return std::nullopt;
}

Lookup OperatorValues::Get(const std::string& name) const {
    Lookup lookup;
    {
        std::lock_guard lock(mutex_);
        auto found = stored_ ? stored_->find(name) : Stored::const_iterator();
        if (stored_ && found != stored_->end()) {
            // Found with nullopt means that nothing is stored, which is a good answer: the
            // configured value or the default follows below.
            lookup.ok = true;
            lookup.value = found->second;
        }
    }
    // A name never read (the database was away since the start) is asked for directly.
    if (!lookup.ok) lookup = store_.GetValue(name);
    // A failed lookup is returned as a failure, not covered up with a configured value or default
    // that may not be in force.
    if (!lookup.ok || lookup.value) return lookup;
    if (auto found = configured_.find(name); found != configured_.end())
        lookup.value = found->second;
    else if (auto builtIn = defaults.find(name); builtIn != defaults.end())
        lookup.value = builtIn->second;
    return lookup;
}

Lookup OperatorValues::Day(TimePoint now) const {
    Lookup lookup = Get("day");
    if (lookup.ok && lookup.value == "auto") lookup.value = std::to_string(DayNumber(now, localZoneDays_));
    return lookup;
}

bool OperatorValues::Set(const std::string& name, const std::string& value, std::string* error) {
    auto normalized = Normalize(name, value, error);
    // The value goes in before the mark, so a process that sees the new mark also finds the new
    // value.
    if (!normalized || !store_.PutValue(name, *normalized, error) || !MarkChanged(error)) return false;
    Remember(name, std::move(*normalized));
    return true;
}

// A mark that no other change made: the order of receipt, which also differs between processes.
bool OperatorValues::MarkChanged(std::string* error) {
    return store_.PutValue(changeMark, std::to_string(ReceivedOrder()), error);
}

void OperatorValues::Remember(const std::string& name, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    // Counted even when nothing has been read yet, so that a first reading under way is dropped
    // too.
    ++changes_;
    if (stored_) (*stored_)[name] = std::move(value);
}

bool OperatorValues::Unset(const std::string& name, std::string* error) {
    auto names = Names();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        *error = "unknown value " + name;
        return false;
    }
    if (!store_.DeleteValue(name, error) || !MarkChanged(error)) return false;
    // The nullopt entry stands for nothing stored, so Get turns to the configured value at once.
    Remember(name, std::nullopt);
    return true;
}

} // namespace knifecase::server
