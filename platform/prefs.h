// The settings store: 32-bit whole numbers and texts by key. It lives in memory; the game wipes it at start.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace platform {

class Prefs {
public:
    using Value = std::variant<std::int32_t, std::string>;

    // An absent key, or one holding the other kind, reads as 0 or as the empty text.
    std::int32_t GetInt(const std::string& key, std::int32_t absent = 0) const;
    std::string GetString(const std::string& key, const std::string& absent = "") const;
    void SetInt(const std::string& key, std::int32_t value) { values_[key] = value; }
    void SetString(const std::string& key, std::string value) { values_[key] = std::move(value); }
    bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
    void DeleteKey(const std::string& key) { values_.erase(key); }
    void DeleteAll() { values_.clear(); }
    std::optional<Value> Get(const std::string& key) const;

private:
    std::map<std::string, Value> values_;
};

} // namespace platform
