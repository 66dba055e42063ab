// The list of the eighteen ranks (each with the experience that leaves it, the player's rank marked
// and the way to the next) and the progress toward each medal for opened cases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui.h"

class RankList : public platform::Component {
    KNIFECASE_COMPONENT(RankList)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Picture = platform::Ref<platform::Image>;
    using Label = platform::Ref<platform::Text>;

    static platform::Ref<RankList> rankList;

    Object rankspan;           // the panel with the list
    std::vector<Picture> rows; // one per rank, 1 to 18: the row's background
    std::vector<Label> needs;  // the experience that leaves the rank
    std::vector<Label> states; // "Your rank" on the player's row, "Reached" above it
    Picture nextfill;          // the way from the player's rank to the next
    Label nexttxt;

    // The medals of the medals panel, bronze to diamond.
    std::vector<Picture> medalfill;
    std::vector<Label> medaltxt;

    void Awake() override;
    void Update() override;

    void ShowRanks();
    void CloseRanks();

    // The cases each medal asks for, bronze to diamond.
    static const std::vector<std::int32_t>& MedalCases();

private:
    void RedrawRanks();
    void RedrawMedals();
};
