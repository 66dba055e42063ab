// The games platform's identifiers of this game: one achievement per rank above the first, and the
// leaderboard. The platform assigns them; they come from the configuration ("gpgs.<name>").
#pragma once

#include <array>
#include <string>
#include <utility>

#include "platform/scene.h"

struct GPGSIds {
    std::string achievement_bronze_2, achievement_bronze_3, achievement_bronze_4, achievement_silver_1,
        achievement_silver_2, achievement_silver_3, achievement_silver_4, achievement_gold_1,
        achievement_gold_2, achievement_gold_3, achievement_gold_4, achievement_master_1,
        achievement_master_2, achievement_master_3, achievement_platinum_1, achievement_platinum_2,
        achievement_diamond;
    std::string leaderboard_leader;

    using Member = std::string GPGSIds::*;
    // Every identifier with its name; the achievements first, in rank order from rank 2.
    static const std::array<std::pair<const char*, Member>, 18>& Names();
    static constexpr const char* configPrefix = "gpgs.";

    // An identifier the configuration leaves out is its own name.
    static GPGSIds FromConfig(const platform::Engine& engine);
    // The achievement unlocked on reaching a rank (2 to 18); empty for any other rank.
    std::string ForRank(int rank) const;
};
