// The server's log: one line per event on standard error, filtered by level; when standard error is
// the systemd journal, each line starts with its priority ("<3>" for an error), which journald reads.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace knifecase::server {

enum class LogLevel { Error, Warn, Info, Debug };

std::optional<LogLevel> ParseLogLevel(std::string_view name);

class Log {
public:
    explicit Log(LogLevel level);

    bool Enabled(LogLevel level) const { return level <= level_; }
    void Write(LogLevel level, std::string_view message);

    void Error(std::string_view message) { Write(LogLevel::Error, message); }
    void Warn(std::string_view message) { Write(LogLevel::Warn, message); }
    void Info(std::string_view message) { Write(LogLevel::Info, message); }
    // Whole lines formatted elsewhere (the access log), written in one piece.
    void WriteLines(std::string_view lines);

private:
    void Put(std::string text);

    LogLevel level_;
    bool journal_; // standard error is the journal's stream
    std::mutex mutex_;
};

// A condition that lasts a while, such as storage that cannot write: logged as an error when it
// starts and once more when it ends, not at every request that meets it.
class LoggedCondition {
public:
    LoggedCondition(Log& log, std::string starts, std::string ends)
        : log_(log), starts_(std::move(starts)), ends_(std::move(ends)) {}

    // Logs "STARTS: cause" unless the condition holds already.
    void Holds(std::string_view cause);
    // Logs ENDS when the condition held.
    void Over();

private:
    Log& log_;
    const std::string starts_;
    const std::string ends_;
    std::atomic<bool> holds_{false};
};

// True when standard error is the stream that systemd's journal reads (JOURNAL_STREAM names it).
bool StderrIsJournal();

// Text a client chose (a path, a method) made safe for one log line: control bytes escaped, cut short.
std::string ForLog(std::string_view text);

} // namespace knifecase::server
