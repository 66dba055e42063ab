// The device's lasting values.
#include "platform/localstore.h"

#include <charconv>
#include <filesystem>
#include <fstream>

namespace platform {

void LocalStore::Open(std::string file) {
    file_ = std::move(file);
    values_.clear();
    std::ifstream in(file_);
    for (std::string line; std::getline(in, line);) {
        const std::size_t at = line.find('=');
        if (at == std::string::npos || at == 0) continue;
        values_[line.substr(0, at)] = line.substr(at + 1);
    }
}

std::optional<std::int32_t> LocalStore::GetInt(const std::string& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    std::int32_t value = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool LocalStore::SetInt(const std::string& key, std::int32_t value) {
    if (key.empty() || key.find_first_of("=\n") != std::string::npos) return false;
    values_[key] = std::to_string(value);
    if (file_.empty()) return true;
    // Written beside and moved over, so a crash mid-write leaves the old file whole.
    const std::string next = file_ + ".new";
    {
        std::ofstream out(next, std::ios::trunc);
        for (const auto& [name, text] : values_)
            out << name << '=' << text << '\n';
        if (!out) return false;
    }
    std::error_code error;
    std::filesystem::rename(next, file_, error);
    return !error;
}

} // namespace platform
