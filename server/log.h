// The server's log: one line per event on standard error, filtered by level.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace knifecase::server {

enum class LogLevel { Error, Warn, Info, Debug };

std::optional<LogLevel> ParseLogLevel(std::string_view name);

class Log {
public:
    explicit Log(LogLevel level) : level_(level) {}

    bool Enabled(LogLevel level) const { return level <= level_; }
    void Write(LogLevel level, std::string_view message);

    void Error(std::string_view message) { Write(LogLevel::Error, message); }
    void Warn(std::string_view message) { Write(LogLevel::Warn, message); }
    void Info(std::string_view message) { Write(LogLevel::Info, message); }
    // Whole lines formatted elsewhere (the access log), written in one piece.
    void WriteLines(std::string_view lines);

private:
    LogLevel level_;
    std::mutex mutex_;
};

// Text a client chose (a path, a method) made safe for one log line: control bytes escaped, cut short.
std::string ForLog(std::string_view text);

} // namespace knifecase::server
