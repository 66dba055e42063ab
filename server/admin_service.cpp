// Admin endpoints. The token is compared by its digest in constant time and never logged; neither
// are the values. An address that keeps giving wrong tokens is answered 429 without a comparison.
#include "server/admin_service.h"

#include <openssl/crypto.h>
#include <openssl/sha.h>
#include <vector>

#include "server/game_service.h"

namespace knifecase::server::admin {
namespace {

struct Route {
    const char* path;
    const char* method;
};

const std::vector<Route> routes = {
    {ValuesPath, "GET"}, {SetPath, "POST"}, {UnsetPath, "POST"}, {UndoPath, "POST"}};

// Ten wrong tokens at once, then one a minute: guessing a 16-character token takes longer than the
// universe has, and the operator who mistyped waits a minute.
constexpr Rate wrongTokens{10, 600};

// Digests have one length whatever was given, so comparing them tells nothing about the token's.
std::array<unsigned char, 32> Digest(std::string_view text) {
    std::array<unsigned char, 32> digest{};
    SHA256(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest.data());
    return digest;
}

std::string Shown(const std::string& name, const std::optional<std::string>& value) {
    if (!value) return name + " (not set)\n";
    if (name == "promotion.image") return name + " = <PNG, " + std::to_string(value->size()) + " bytes>\n";
    return name + " = " + *value + "\n";
}

} // namespace

AdminService::AdminService(OperatorValues& values, Store& store, const std::string& token, Log& log,
                           ServerMetrics& metrics)
    : values_(values), store_(store), hasToken_(!token.empty()), tokenDigest_(Digest(token)), log_(log),
      metrics_(metrics), failures_({wrongTokens}) {}

HttpReply AdminService::Handle(const HttpRequest& request) {
    if (auto wait = failures_.Empty(0, request.client)) {
        metrics_.CountRefusal(Refusal::AdminGuessing);
        HttpReply reply = TextReply(429, "Too many wrong admin tokens from your address; try again later");
        reply.headers.emplace_back("Retry-After", std::to_string(*wait));
        return reply;
    }
    if (!Authorized(request)) return Refused(request);
    HttpReply refusal;
    const Route* route = FindRoute(routes, request, &refusal);
    if (!route) return refusal;
    if (route->path == std::string(ValuesPath)) return List();
    if (route->path == std::string(UndoPath)) return Undo(request);
    return route->path == std::string(SetPath) ? Set(request) : Unset(request);
}

// Logged with the address, once per wrong token: the budget above bounds how many lines that makes.
HttpReply AdminService::Refused(const HttpRequest& request) {
    failures_.Take(0, request.client, 1);
    log_.Warn("admin: refused a request without the right token from " + request.client.Text());
    HttpReply reply = TextReply(401, "The admin token is missing or wrong");
    reply.headers.emplace_back("WWW-Authenticate", "Bearer");
    return reply;
}

bool AdminService::Authorized(const HttpRequest& request) const {
    const std::string prefix = "Bearer ";
    if (!hasToken_ || !request.authorization.starts_with(prefix)) return false;
    auto given = Digest(std::string_view(request.authorization).substr(prefix.size()));
    return CRYPTO_memcmp(given.data(), tokenDigest_.data(), given.size()) == 0;
}

HttpReply AdminService::List() {
    std::string text;
    for (const auto& name : OperatorValues::Names()) {
        Lookup lookup = values_.Get(name);
        if (!lookup.ok) return TextReply(503, "Storage failure");
        text += Shown(name, lookup.value);
    }
    return TextReply(200, text);
}

HttpReply AdminService::Set(const HttpRequest& request) {
    HttpReply refusal;
    auto form = ReadForm(request, &refusal);
    if (!form) return refusal;
    const std::string* name = FindField(*form, "name");
    const std::string* value = FindField(*form, "value");
    if (!name || !value) return TextReply(400, "Give name and value");
    std::string error;
    if (!OperatorValues::Normalize(*name, *value, &error)) return TextReply(400, error);
    if (!values_.Set(*name, *value, &error)) {
        log_.Error("admin: storage failure: " + error);
        return TextReply(503, "Storage failure");
    }
    log_.Info("admin: set " + ForLog(*name));
    return TextReply(200, "ok");
}

HttpReply AdminService::Unset(const HttpRequest& request) {
    HttpReply refusal;
    auto form = ReadForm(request, &refusal);
    if (!form) return refusal;
    const std::string* name = FindField(*form, "name");
    if (!name) return TextReply(400, "Give name");
    std::string error;
    if (!values_.Unset(*name, &error)) {
        bool unknown = error.starts_with("unknown");
        if (!unknown) log_.Error("admin: storage failure: " + error);
        return unknown ? TextReply(400, error) : TextReply(503, "Storage failure");
    }
    log_.Info("admin: unset " + ForLog(*name));
    return TextReply(200, "ok");
}

// Swaps the account's record with the one it replaced, so that a second undo brings it back.
HttpReply AdminService::Undo(const HttpRequest& request) {
    HttpReply refusal;
    auto form = ReadForm(request, &refusal);
    if (!form) return refusal;
    const std::string* id = FindField(*form, "id");
    if (!id || id->empty()) return TextReply(400, "Give id");
    std::string error;
    WriteResult result = store_.WriteAndWait({StoreWrite::Kind::Undo, *id, "", std::nullopt}, &error);
    if (result == WriteResult::Failed) {
        log_.Error("admin: storage failure: " + error);
        return TextReply(503, "Storage failure");
    }
    if (result == WriteResult::Refused) return TextReply(404, "No previous record is kept for " + *id);
    log_.Info("admin: restored the previous record of " + ForLog(*id));
    return TextReply(200, "ok");
}

} // namespace knifecase::server::admin
