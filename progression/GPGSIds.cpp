// Reading the games platform's identifiers from the configuration.
#include "progression/GPGSIds.h"

#include "platform/engine.h"

// One table pairs each configuration name with the member that holds its value, and the two
// functions after it both work through that table. FromConfig walks all of it to fill a fresh set,
// while ForRank uses a rank as a position in it. The order of the rows is therefore part of the
// logic: moving one would hand out the wrong achievement.
const std::array<std::pair<const char*, GPGSIds::Member>, 18>& GPGSIds::Names() {
    static const std::array<std::pair<const char*, Member>, 18> names = {{
        {"achievement_bronze_2", &GPGSIds::achievement_bronze_2},
        {"achievement_bronze_3", &GPGSIds::achievement_bronze_3},
        {"achievement_bronze_4", &GPGSIds::achievement_bronze_4},
        {"achievement_silver_1", &GPGSIds::achievement_silver_1},
        {"achievement_silver_2", &GPGSIds::achievement_silver_2},
        {"achievement_silver_3", &GPGSIds::achievement_silver_3},
        {"achievement_silver_4", &GPGSIds::achievement_silver_4},
        {"achievement_gold_1", &GPGSIds::achievement_gold_1},
        {"achievement_gold_2", &GPGSIds::achievement_gold_2},
        {"achievement_gold_3", &GPGSIds::achievement_gold_3},
        {"achievement_gold_4", &GPGSIds::achievement_gold_4},
        {"achievement_master_1", &GPGSIds::achievement_master_1},
        {"achievement_master_2", &GPGSIds::achievement_master_2},
        {"achievement_master_3", &GPGSIds::achievement_master_3},
        {"achievement_platinum_1", &GPGSIds::achievement_platinum_1},
        {"achievement_platinum_2", &GPGSIds::achievement_platinum_2},
        {"achievement_diamond", &GPGSIds::achievement_diamond},
        {"leaderboard_leader", &GPGSIds::leaderboard_leader},
    }};
    return names;
}

GPGSIds GPGSIds::FromConfig(const platform::Engine& engine) {
    GPGSIds ids;
    for (const auto& [name, member] : Names()) {
        const auto found = engine.config.find(std::string(configPrefix) + name);
        // A key that is missing and a key with an empty value are treated alike, so no member is
        // left empty.
        ids.*member = found != engine.config.end() && !found->second.empty() ? found->second : name;
    }
    return ids;
}

std::string GPGSIds::ForRank(int rank) const {
    // Rank 2 maps to index 0 and rank 18 to index 16, the diamond. Rank 19 would reach index 17,
    // the leaderboard, which the upper bound keeps out.
    if (rank < 2 || rank > 18) return {};
    return this->*Names()[static_cast<std::size_t>(rank - 2)].second;
}
