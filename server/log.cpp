// Log lines with a UTC timestamp and a level, written whole so that threads do not interleave.
#include "server/log.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

#include "server/clock.h"

namespace knifecase::server {

std::optional<LogLevel> ParseLogLevel(std::string_view name) {
    if (name == "error") return LogLevel::Error;
    if (name == "warn") return LogLevel::Warn;
    if (name == "info") return LogLevel::Info;
    if (name == "debug") return LogLevel::Debug;
    return std::nullopt;
}

namespace {

// syslog's priorities, which journald takes from a "<N>" at the start of a line.
constexpr const char* priorities[] = {"<3>", "<4>", "<6>", "<7>"};

// A message of several lines (PostgreSQL's) as one: each line break with the indent after it becomes
// a space, so that the journal keeps it as one entry of its priority.
std::string OneLine(std::string_view message) {
    std::string line;
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '\n') {
            line += message[i];
            continue;
        }
        while (i + 1 < message.size() && (message[i + 1] == ' ' || message[i + 1] == '\t'))
            ++i;
        if (i + 1 < message.size()) line += ' ';
    }
    return line;
}

} // namespace

bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    struct stat status {};
    if (!stream || fstat(STDERR_FILENO, &status) != 0) return false;
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return false;
    return device == status.st_dev && inode == status.st_ino;
}

Log::Log(LogLevel level) : level_(level), journal_(StderrIsJournal()) {}

void Log::Write(LogLevel level, std::string_view message) {
    if (!Enabled(level)) return;
    static constexpr const char* names[] = {"error", "warn", "info", "debug"};
    auto now = std::chrono::system_clock::now();
    auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now).time_since_epoch().count() % 1000;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
    std::string stamp = FormatUtc(now) + fraction;
    const int index = static_cast<int>(level);
    std::string line = stamp + " " + names[index] + " " + OneLine(message) + "\n";
    Put(journal_ ? priorities[index] + line : std::move(line));
}

// The access log's lines are information, each its own journal entry.
void Log::WriteLines(std::string_view lines) {
    if (!journal_) return Put(std::string(lines));
    std::string marked;
    for (size_t start = 0; start < lines.size();) {
        size_t end = lines.find('\n', start);
        end = end == std::string_view::npos ? lines.size() : end + 1;
        marked += priorities[static_cast<int>(LogLevel::Info)];
        marked += lines.substr(start, end - start);
        start = end;
    }
    Put(std::move(marked));
}

void Log::Put(std::string text) {
    std::lock_guard lock(mutex_);
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// A plain read first: every successful request asks whether the condition is over.
void LoggedCondition::Holds(std::string_view cause) {
    if (holds_.load(std::memory_order_relaxed) || holds_.exchange(true)) return;
    log_.Error(starts_ + ": " + std::string(cause));
}

void LoggedCondition::Over() {
    if (!holds_.load(std::memory_order_relaxed) || !holds_.exchange(false)) return;
    log_.Info(ends_);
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
