// Log lines with a UTC timestamp and a level, written whole so that threads do not interleave.
#include "server/log.h"

#include <chrono>
#include <cstdio>

#include "server/clock.h"

namespace knifecase::server {

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    if (name == "error") return LogLevel::Error;
    if (name == "warn") return LogLevel::Warn;
    if (name == "info") return LogLevel::Info;
    if (name == "debug") return LogLevel::Debug;
    return std::nullopt;
}

void Log::Write(LogLevel level, std::string_view message) {
    if (!Enabled(level)) return;
    static constexpr const char* names[] = {"error", "warn", "info", "debug"};
    auto now = std::chrono::system_clock::now();
    auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now).time_since_epoch().count() % 1000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
    std::string stamp = FormatUtc(now) + fraction;
    std::string line = stamp + " " + names[static_cast<int>(level)] + " " + std::string(message) + "\n";
    std::lock_guard lock(mutex_);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Log::WriteLines(std::string_view lines) {
    std::lock_guard lock(mutex_);
    std::fwrite(lines.data(), 1, lines.size(), stderr);
    std::fflush(stderr);
}

std::string ForLog(std::string_view text) {
    constexpr size_t limit = 200;
    std::string out;
    for (unsigned char c : text.substr(0, limit)) {
        if (c < 0x20 || c == 0x7f || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > limit) out += "...";
    return out;
}

} // namespace knifecase::server
