// The operators' admin endpoints: list, set and unset values, restore an account's previous record,
// with a bearer token.
#pragma once

#include <array>
#include <string>

#include "server/client_limits.h"
#include "server/http_types.h"
#include "server/log.h"
#include "server/metrics.h"
#include "server/store.h"
#include "server/values.h"

namespace knifecase::server::admin {

inline constexpr const char* ValuesPath = "/admin/values";
inline constexpr const char* SetPath = "/admin/set";
inline constexpr const char* UnsetPath = "/admin/unset";
inline constexpr const char* UndoPath = "/admin/undo";
// Room for the banner picture, percent-encoded.
inline constexpr size_t maxBody = 32 * 1024 * 1024;

class AdminService {
public:
    AdminService(OperatorValues& values, Store& store, const std::string& token, Log& log,
                 ServerMetrics& metrics);

    HttpReply Handle(const HttpRequest& request);

private:
    bool Authorized(const HttpRequest& request) const;
    HttpReply Refused(const HttpRequest& request);
    HttpReply List();
    HttpReply Set(const HttpRequest& request);
    HttpReply Unset(const HttpRequest& request);
    HttpReply Undo(const HttpRequest& request);

    OperatorValues& values_;
    Store& store_;
    bool hasToken_;
    std::array<unsigned char, 32> tokenDigest_{};
    Log& log_;
    ServerMetrics& metrics_;
    // Wrong tokens per address: a few at once, then one every few seconds.
    AddressBudgets failures_;
};

} // namespace knifecase::server::admin
