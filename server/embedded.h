// The backend as the game starts it in-process: one loopback listener on a free port, a SQLite file,
// a clock the console can move and values it can set. Every call is safe from any thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace knifecase::server {

class Server;

struct EmbeddedOptions {
    std::string sqlitePath;
    std::function<std::chrono::system_clock::time_point()> clock; // empty: the system clock
    // Believes the sign-in simulators' tokens: for the console and the tests, never for players.
    bool trustSimulatedSignIn = false;
    // Serves requests without a proof to unbound accounts, for clients that send none.
    bool allowUnproved = false;
};

class EmbeddedServer {
public:
    static std::unique_ptr<EmbeddedServer> Start(const EmbeddedOptions& options, std::string* error);
    ~EmbeddedServer();

    // "http://127.0.0.1:PORT"
    std::string BaseUrl() const;
    // An operator's value by the console's names: day, dailymoney, dailycase, version, promo.SLOT,
    // promotion, promotion.url, promotion.image (the path of a PNG file).
    bool SetValue(const std::string& name, const std::string& value, std::string* error);
    void MoveClock(std::chrono::seconds delta);
    // The save record held for the account, or nullopt when there is none.
    std::optional<std::string> Record(const std::string& id);
    void Stop();

private:
    explicit EmbeddedServer(std::unique_ptr<Server> server);

    std::unique_ptr<Server> server_;
};

} // namespace knifecase::server
