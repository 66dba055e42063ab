// The small caption on a card that names the card's grade, so rarity reads without its colour.
#pragma once

#include "localisation/language.h"
#include "platform/scene.h"

// Writes the grade of the card it sits on (the nearest object above tagged with a grade word) into its own
// text, in the player's language and the grade's colour; it follows a new tag or language on the next frame.
class GradeCaption : public platform::Component {
    KNIFECASE_COMPONENT(GradeCaption)
public:
    bool inGradeColour = true; // false: white, for a caption over the grade's own picture

    void Update() override;

private:
    std::string word_;
    int language_ = -1;
};
