// What the game listeners refuse before any service sees a request: host names they do not serve
// (a web page's DNS rebinding), writes from other web origins, and clients past their budgets.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "server/client_limits.h"
#include "server/config.h"
#include "server/http_types.h"
#include "server/metrics.h"

namespace knifecase::server {

// True for an IP literal, localhost (and names below it) and the operator's names; the port and a
// final dot do not count. A request without Host (HTTP/1.0) names no host and passes.
bool KnownHost(const std::string& host, const std::vector<std::string>& serverNames);

// True when a browser sent the request for another site: Sec-Fetch-Site says cross-site, or an Origin
// is present that is not the request's own host. The game itself sends neither header.
bool CrossOrigin(const HttpRequest& request);

class RequestChecks {
public:
    RequestChecks(const ServerConfig& config, ServerMetrics& metrics);

    ClientLimits& Limits() { return limits_; }
    // The answer that refuses the request, or nullopt to serve it. Takes from the client's budget.
    std::optional<HttpReply> Check(const HttpRequest& request);
    // True when the game service's answer to the request tells about its proof (a per-player request).
    static bool CarriesProof(const HttpRequest& request);
    // The game service's answer to a request that carries a proof: a 403 counts as a failed proof.
    void Answered(const ClientAddress& client, int status);
    // A write that would make a new account with a record of `bytes`: the refusal when the client has
    // made its share of new accounts' records, else nullopt (and the bytes are taken).
    std::optional<HttpReply> NewAccount(const ClientAddress& client, size_t bytes);

private:
    std::optional<HttpReply> OverBudget(Budget budget, Refusal why, const HttpRequest& request, double cost);

    std::vector<std::string> serverNames_;
    ClientLimits limits_;
    ServerMetrics& metrics_;
};

} // namespace knifecase::server
