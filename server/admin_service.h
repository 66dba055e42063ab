// The operators' admin endpoints: list, set and unset values, with a bearer token.
#pragma once

#include <array>
#include <string>

#include "server/client_limits.h"
#include "server/http_types.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/values.h"

namespace knifecase::server::admin {

inline constexpr const char* ValuesPath = "/admin/values";
inline constexpr const char* SetPath = "/admin/set";
inline constexpr const char* UnsetPath = "/admin/unset";
// Room for the banner picture, percent-encoded.
inline constexpr size_t maxBody = 32 * 1024 * 1024;

class AdminService {
public:
    AdminService(OperatorValues& values, const std::string& token, Log& log, ServerMetrics& metrics);

    HttpReply Handle(const HttpRequest& request);

private:
    bool Authorized(const HttpRequest& request) const;
    HttpReply Refused(const HttpRequest& request);
    HttpReply List();
    HttpReply Set(const HttpRequest& request);
    HttpReply Unset(const HttpRequest& request);

    OperatorValues& values_;
    bool hasToken_;
    std::array<unsigned char, 32> tokenDigest_{};
    Log& log_;
    ServerMetrics& metrics_;
    // Wrong tokens per address: a few at once, then one every few seconds.
    AddressBudgets failures_;
};

} // namespace knifecase::server::admin
