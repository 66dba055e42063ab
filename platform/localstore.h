// Values of this device that outlive the settings store, which the game wipes at every start: a small
// file of "key=value" lines, or memory alone when no file is given.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace platform {

class LocalStore {
public:
    // Reads the file; a missing or unreadable file is an empty store, and a bad line is skipped.
    void Open(std::string file);
    std::optional<std::int32_t> GetInt(const std::string& key) const;
    // Kept at once: the file is rewritten on every change. Returns false when it cannot be written.
    bool SetInt(const std::string& key, std::int32_t value);

private:
    std::string file_;
    std::map<std::string, std::string> values_;
};

} // namespace platform
