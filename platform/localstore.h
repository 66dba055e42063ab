// Values of this device that outlive the settings store, which the game wipes at every start: "key=value"
// lines kept in a small file or in the browser's storage, or in memory alone when nothing keeps them.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace platform {

// Where the lines live between starts: read once when opened, rewritten whole on every change.
struct LocalKeeper {
    std::function<std::string()> read;
    std::function<bool(const std::string& lines)> write; // false when they could not be kept
};

class LocalStore {
public:
    // A missing or unreadable file is an empty store, and a bad line is skipped.
    void Open(std::string file);
    void Open(LocalKeeper keeper);
    std::optional<std::int32_t> GetInt(const std::string& key) const;
    // Kept at once. Returns false when it cannot be kept.
    bool SetInt(const std::string& key, std::int32_t value);

private:
    LocalKeeper keeper_;
    std::map<std::string, std::string> values_;
};

} // namespace platform
