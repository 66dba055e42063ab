// The ranks list and the medals' progress, redrawn while their panels show.
#include "progression/RankList.h"

#include <algorithm>

#include "game/services.h"
#include "localisation/messages.h"
#include "progression/RankManager.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
namespace messages = localisation::messages;
using L = RankList;

// Draws the ranks panel and the medals' progress from the saved rank, experience and opened-case
// count. Update looks at whether each panel is visible and redraws it from the save every frame,
// so a change in the save shows without any notification. The rank names and thresholds come from
// RankManager's table, while the medal targets live here. The panel references are filled from
// outside through the fields registered in Describe, and a missing one is skipped when drawing.
platform::Ref<RankList> RankList::rankList;

namespace {

constexpr std::int32_t kRanks = 18;
constexpr platform::Color kRow{0.20f, 0.21f, 0.26f, 1};
constexpr platform::Color kCurrentRow{0.95f, 0.55f, 0.15f, 0.35f};

// Swaps the first occurrence alone; a text without the placeholder comes back unchanged.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
    if (const auto at = text.find(what); at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

void Write(const RankList::Label& label, const std::string& text) {
    if (label) label->text = text;
}

// The clamp lets callers pass raw ratios, such as 2.5 for a medal passed long ago.
void SetFill(const RankList::Picture& picture, float fill) {
    if (picture) picture->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

} // namespace

void RankList::Describe(platform::ClassBuilder<RankList>& c) {
    c.Slot(&L::rankList);
    c.Field("rankspan", &L::rankspan).Field("rows", &L::rows).Field("needs", &L::needs);
    c.Field("states", &L::states).Field("nextfill", &L::nextfill).Field("nexttxt", &L::nexttxt);
    c.Field("medalfill", &L::medalfill).Field("medaltxt", &L::medaltxt);
    c.Op("ShowRanks", &L::ShowRanks).Op("CloseRanks", &L::CloseRanks);
}

const std::vector<std::int32_t>& RankList::MedalCases() {
    static const std::vector<std::int32_t> cases{100, 500, 1000, 5000, 10000};
    return cases;
}

void RankList::Awake() {
    rankList = this;
}

void RankList::Update() {
    if (rankspan && rankspan->activeInHierarchy()) RedrawRanks();
    // The medals have no panel reference here, so the first medal text stands in for the
    // visibility of them all.
    if (!medaltxt.empty() && medaltxt.front() && medaltxt.front()->gameObject().activeInHierarchy())
        RedrawMedals();
}

void RankList::ShowRanks() {
    if (rankspan) rankspan->SetActive(true);
    game::ShowBlocker(true);
    // Drawn at once, so the panel does not open with old contents before the next Update.
    RedrawRanks();
}

void RankList::CloseRanks() {
    if (rankspan) rankspan->SetActive(false);
    game::ShowBlocker(false);
}

void RankList::RedrawRanks() {
    const platform::Engine& game = engine();
    // A fresh player (no rank yet) stands on the first; a rank outside the table marks no row.
    const std::int32_t stored = prefs().GetInt(keys::Rank);
    const std::int32_t current = stored == 0 ? 1 : stored;
    const bool known = current >= 1 && current <= kRanks;
    const std::int32_t exp = prefs().GetInt(keys::Exp);
    for (std::int32_t rank = 1; rank <= kRanks; ++rank) {
        const auto i = static_cast<std::size_t>(rank - 1);
        const std::int32_t threshold = RankManager::Threshold(rank);
        // The size checks let the scene wire fewer rows than there are ranks.
        if (i < needs.size())
            Write(needs[i], threshold > 0 ? Replace(localisation::Say(game, messages::experienceToLeave),
                                                    "{n}", std::to_string(threshold))
                                          : localisation::Say(game, messages::topRank));
        if (i < states.size())
            Write(states[i], rank == current  ? localisation::Say(game, messages::yourRank)
                             : rank < current ? localisation::Say(game, messages::rankReached)
                                              : std::string());
        if (i < rows.size() && rows[i]) rows[i]->color = rank == current ? kCurrentRow : kRow;
    }
    // Without a valid rank there is no threshold to measure against, so the bar is emptied.
    if (!known) {
        SetFill(nextfill, 0);
        Write(nexttxt, "");
        return;
    }
    const std::int32_t threshold = RankManager::Threshold(current);
    if (threshold == 0) {
        SetFill(nextfill, 1);
        Write(nexttxt, Replace(localisation::Say(game, messages::beyondTopRank), "{n}", std::to_string(exp)));
        return;
    }
    // At rank 5 with 1250 experience the bar stands at 1250 / 5000 = 0.25 and the text says 3750
    // are left.
    SetFill(nextfill, static_cast<float>(exp) / static_cast<float>(threshold));
    // Experience can reach or pass the threshold until RankManager::Levels takes it off, so the
    // remainder stops at 0. The next rank's name below exists, because the top rank has already
    // returned.
    const std::string left = std::to_string(std::max(0, threshold - exp));
    Write(nexttxt, Replace(Replace(localisation::Say(game, messages::towardsNextRank), "{n}", left), "{name}",
                           RankManager::RankName(current + 1)));
}

void RankList::RedrawMedals() {
    const std::int32_t opened = std::max(0, prefs().GetInt(keys::CaseCount));
    const std::vector<std::int32_t>& medals = MedalCases();
    // With 250 cases opened, the first medal is received with a full bar, the second reads "250 /
    // 500" at 0.5, and the third stands at 0.25.
    for (std::size_t i = 0; i < medals.size(); ++i) {
        if (i < medalfill.size())
            SetFill(medalfill[i], static_cast<float>(opened) / static_cast<float>(medals[i]));
        if (i < medaltxt.size())
            Write(medaltxt[i], opened >= medals[i]
                                   ? localisation::Say(engine(), messages::medalReceived)
                                   : std::to_string(opened) + " / " + std::to_string(medals[i]));
    }
}
