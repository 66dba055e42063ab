// The endpoints the game calls, plus the health check.
#pragma once

#include <functional>
#include <vector>

#include "server/clock.h"
#include "server/form.h"
#include "server/http_types.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/proof.h"
#include "server/store.h"
#include "server/values.h"

namespace knifecase::server {

inline constexpr size_t maxIdBytes = 128;
inline constexpr size_t maxSaveFileBytes = 1024 * 1024;
// A save record of 1 MiB, percent-encoded, with room for the other fields.
inline constexpr size_t maxGameBody = 4 * 1024 * 1024;

class GameService {
public:
    GameService(Store& store, OperatorValues& values, ServerClock& clock, Log& log, ServerMetrics& metrics,
                const ProofOptions& proofs);

    // Answers through `respond`: at once, or once the store has written what the request asks for.
    void Serve(const HttpRequest& request, Respond respond);
    // True when the path is one of the service's own (any other may be a web file).
    static bool Serves(const std::string& path);
    // True for a path whose requests write to the store.
    static bool Writes(const std::string& path);
    // True when serving may wait on the database, so that it belongs on a storage thread.
    bool Waits(const HttpRequest& request) const;

    // Every path served, for the metrics.
    static std::vector<std::string> Paths();

    // Asked before a device secret makes an account, with the client and the record's size: the
    // refusal to give, or nullopt to go on.
    using NewAccountCheck = std::function<std::optional<HttpReply>(const ClientAddress&, size_t)>;
    void CheckNewAccounts(NewAccountCheck check) { newAccounts_ = std::move(check); }

private:
    using Handler = HttpReply (GameService::*)(const Form& form);
    // A request answered once the store has read what it needs.
    using Reader = void (GameService::*)(const Form& form, Respond respond);
    // The write a request asks for, or nullopt with the refusal to give.
    using WriteReader = std::optional<StoreWrite> (GameService::*)(const Form& form, HttpReply* refusal);
    enum class Storage { None, Reads, Writes, Health };
    struct Route {
        const char* path;
        const char* method;
        Handler handler;   // a request answered from what it reads
        Reader reader;     // or once the store has read it
        WriteReader write; // or one that writes
        Storage storage;
    };
    static const std::vector<Route>& Routes();

    std::optional<StoreWrite> RegisterUser(const Form& form, HttpReply* refusal);
    void GetUser(const Form& form, Respond respond);
    std::optional<StoreWrite> SetCoin(const Form& form, HttpReply* refusal);
    std::optional<StoreWrite> RegisterEmail(const Form& form, HttpReply* refusal);
    HttpReply PromoCode(const Form& form);
    HttpReply Day(const Form& form);
    HttpReply DailyMoney(const Form& form);
    HttpReply DailyCase(const Form& form);
    HttpReply Time(const Form& form);
    HttpReply Version(const Form& form);
    HttpReply PromotionNumber(const Form& form);
    HttpReply PromotionUrl(const Form& form);
    HttpReply PromotionImage(const Form& form);
    HttpReply Health(const Form& form);

    std::optional<StoreWrite> KeepRecord(const Form& form, bool upload, HttpReply* refusal);
    // Stores the write when the proof opens the account, binding an unbound one; a device's first
    // write that meets another first write of the same device is tried once more (`again`).
    void WriteWithProof(StoreWrite write, Proof proof, const ClientAddress& client, Respond respond,
                        bool again);
    // Stores the write under the claim it now carries; `retry`: the write to try once more if refused.
    void WriteClaimed(StoreWrite write, Proof proof, const ClientAddress& client, Respond respond,
                      std::optional<StoreWrite> retry);
    HttpReply StoredValue(const Lookup& lookup, const char* missing);
    HttpReply StorageFailure(const std::string& error);
    HttpReply Stored(bool ok, const std::string& error);

    Store& store_;
    OperatorValues& values_;
    ServerClock& clock_;
    ServerMetrics& metrics_;
    AccountGuard guard_;
    LoggedCondition storageFailing_;
    NewAccountCheck newAccounts_;
};

// Parses a POST's form body, refusing other media types: nullopt with the reply to give instead.
std::optional<Form> ReadForm(const HttpRequest& request, HttpReply* refusal);

// The path's route among `routes` for the method (HEAD counts as GET); otherwise the 404 or 405 reply.
template <class Route>
const Route* FindRoute(const std::vector<Route>& routes, const HttpRequest& request, HttpReply* refusal) {
    std::string allowed;
    for (const auto& route : routes) {
        if (request.path != route.path) continue;
        std::string method = request.method == "HEAD" ? "GET" : request.method;
        if (method == route.method) return &route;
        allowed += allowed.empty() ? route.method : std::string(", ") + route.method;
    }
    if (allowed.empty()) {
        *refusal = TextReply(404, "Unknown path");
    } else {
        *refusal = TextReply(405, "Method not allowed; use " + allowed);
        refusal->headers.emplace_back("Allow", allowed);
    }
    return nullptr;
}

} // namespace knifecase::server
