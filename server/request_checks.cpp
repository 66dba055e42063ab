// Host names, same-origin writes and per-client budgets of the game listeners.
#include "server/request_checks.h"

#include <algorithm>

#include "protocol/paths.h"

namespace knifecase::server {
namespace {

// Each write costs its body, and at least this, so that many small ones cost something too.
constexpr double leastWriteCost = 1024;

std::string Lower(std::string_view text) {
    std::string lower(text);
    // Going through unsigned char matters: std::tolower is undefined for a negative char, which a
    // byte above 127 can be.
    for (auto& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

struct Authority {
    std::string host; // lower case; an IPv6 literal keeps its brackets
    std::string port; // empty when none is given
};

// "name", "name:port", "[v6]" or "[v6]:port".
Authority SplitAuthority(std::string_view text) {
    Authority authority;
    size_t colon = text.rfind(':');
    size_t bracket = text.rfind(']');
    // A colon starts a port only after the closing bracket. "[::1]:8080" splits into "[::1]" and
    // "8080", while in "[::1]" the last colon lies inside the brackets and the text stays whole.
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        authority.port = std::string(text.substr(colon + 1));
        text = text.substr(0, colon);
    }
    authority.host = Lower(text);
    return authority;
}

bool IsIpLiteral(const std::string& host) {
    if (host.size() > 2 && host.front() == '[' && host.back() == ']')
        return ParseClientAddress(host.substr(1, host.size() - 2)) && host.find(':') != std::string::npos;
    return host.find(':') == std::string::npos && ParseClientAddress(host).has_value();
}

// Check applies client budgets to these paths alone. A path that Check charges for must be listed
// here too, or its branch is never reached.
const std::vector<std::string>& PerPlayerPaths() {
    static const std::vector<std::string> paths = {knifecase::paths::RegisterUser, knifecase::paths::GetUser,
                                                   knifecase::paths::SetCoin,
                                                   knifecase::paths::RegisterEmail};
    return paths;
}

} // namespace

// The names in `serverNames` must already be lower case, as the RequestChecks constructor makes
// them, since only the host is lowered here. "Play.Example.:8080" is looked up as "play.example".
bool KnownHost(const std::string& host, const std::vector<std::string>& serverNames) {
    if (host.empty()) return true;
    std::string name = SplitAuthority(host).host;
    if (name.ends_with('.')) name.pop_back();
    // Reached by a Host such as ":80" or ".", which is present but names nothing; unlike a missing
    // Host, it is refused.
    if (name.empty()) return false;
    if (IsIpLiteral(name) || name == "localhost" || name.ends_with(".localhost")) return true;
    return std::find(serverNames.begin(), serverNames.end(), name) != serverNames.end();
}

// A request with neither header counts as same-origin, so clients that are not browsers pass.
bool CrossOrigin(const HttpRequest& request) {
    if (Lower(request.secFetchSite) == "cross-site") return true;
    if (request.origin.empty()) return false;
    size_t schemeEnd = request.origin.find("://");
    if (schemeEnd == std::string::npos || request.host.empty()) return true; // "null", or nothing to match
    std::string scheme = Lower(std::string_view(request.origin).substr(0, schemeEnd));
    std::string defaultPort = scheme == "https" ? "443" : scheme == "http" ? "80" : "";
    Authority origin = SplitAuthority(std::string_view(request.origin).substr(schemeEnd + 3));
    Authority own = SplitAuthority(request.host);
    if (origin.port == defaultPort) origin.port.clear();
    if (own.port == defaultPort) own.port.clear();
    return origin.host != own.host || origin.port != own.port;
}

RequestChecks::RequestChecks(const ServerConfig& config, ServerMetrics& metrics)
    : serverNames_(config.serverNames), limits_(config.clientLimits), metrics_(metrics) {
    for (auto& name : serverNames_)
        name = Lower(name);
}

bool RequestChecks::CarriesProof(const HttpRequest& request) {
    const auto& paths = PerPlayerPaths();
    return std::find(paths.begin(), paths.end(), request.path) != paths.end();
}

// Goes from the checks that cost the client nothing to those that charge it, so a request refused
// for its host or origin uses up no budget.
std::optional<HttpReply> RequestChecks::Check(const HttpRequest& request) {
    if (!KnownHost(request.host, serverNames_)) {
        metrics_.CountRefusal(Refusal::UnknownHost);
        return TextReply(421, "This server does not serve that host name");
    }
    bool write = request.method == "POST" && request.path.starts_with("/db/");
    if (write && CrossOrigin(request)) {
        metrics_.CountRefusal(Refusal::CrossOrigin);
        return TextReply(403, "Requests from other web sites are refused");
    }
    if (!CarriesProof(request) || !limits_.Enabled()) return std::nullopt;
    // Only asks whether the budget is spent; the charge is made in Answered, once the outcome is
    // known. A client out of failures is refused here even with a good proof.
    if (auto wait = limits_.Empty(Budget::ProofFailures, request.client)) {
        metrics_.CountRefusal(Refusal::ProofBudget);
        HttpReply reply = TextReply(429, "Too many refused proofs from your address; try again later");
        reply.headers.emplace_back("Retry-After", std::to_string(*wait));
        return reply;
    }
    if (request.path == knifecase::paths::RegisterUser)
        return OverBudget(Budget::Accounts, Refusal::AccountBudget, request, 1);
    if (request.path == knifecase::paths::SetCoin || request.path == knifecase::paths::RegisterEmail) {
        // A body of 200 bytes is charged 1024, one of 5000 bytes is charged 5000.
        double cost = std::max(leastWriteCost, static_cast<double>(request.body.size()));
        return OverBudget(Budget::WriteBytes, Refusal::WriteBudget, request, cost);
    }
    return std::nullopt;
}

std::optional<HttpReply> RequestChecks::OverBudget(Budget budget, Refusal why, const HttpRequest& request,
                                                   double cost) {
    // Take gives a value only on refusal: the wait, sent on as Retry-After, which HTTP counts in
    // seconds.
    auto wait = limits_.Take(budget, request.client, cost);
    if (!wait) return std::nullopt;
    metrics_.CountRefusal(why);
    HttpReply reply = TextReply(429, "Too many requests from your address; try again later");
    reply.headers.emplace_back("Retry-After", std::to_string(*wait));
    return reply;
}

// Separate from Check because the request alone does not tell whether its write makes a new
// account; the caller has to find that out first.
std::optional<HttpReply> RequestChecks::NewAccount(const ClientAddress& client, size_t bytes) {
    auto wait = limits_.Take(Budget::NewAccountBytes, client, std::max(leastWriteCost, double(bytes)));
    if (!wait) return std::nullopt;
    metrics_.CountRefusal(Refusal::NewAccountBytes);
    HttpReply reply = TextReply(429, "Too many new accounts from your address; try again later");
    reply.headers.emplace_back("Retry-After", std::to_string(*wait));
    return reply;
}

void RequestChecks::Answered(const ClientAddress& client, int status) {
    if (status == 403) limits_.Take(Budget::ProofFailures, client, 1);
}

} // namespace knifecase::server
