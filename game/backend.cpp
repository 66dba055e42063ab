// The backend's base address comes from the configuration; a trailing slash there is tolerated.
#include "game/backend.h"

#include "platform/engine.h"
#include "state/numbers.h"

namespace game {

std::string BackendUrl(const platform::Engine& engine, std::string_view path) {
    std::string base = engine.Config("backend");
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(path);
}

std::optional<std::int32_t> WholeNumberReply(const platform::HttpReply& reply) {
    if (reply.failed()) return std::nullopt;
    return state::ParseWholeNumber(reply.body);
}

} // namespace game
