// A caption beside the screen texts of the language routines: it writes its text, chosen by key from a
// small table, in the player's language, and follows a change of language on the next frame.
#pragma once

#include <string>

#include "platform/scene.h"

class LiveCaption : public platform::Component {
    KNIFECASE_COMPONENT(LiveCaption)
public:
    std::string key; // "averageReturn", "openAgain", ...
    // When set, the caption shows only while this list has no shown child: the hint of an empty list.
    platform::Ref<platform::GameObject> emptyOf;
    // When set too, that list must have no shown child either (the cards may only have moved there).
    platform::Ref<platform::GameObject> alsoEmpty;

    void Update() override;

private:
    int language_ = -1;
    std::string key_;
    bool shown_ = false;
};

namespace localisation {

// The caption of a key in the player's language; empty for a key the table does not hold.
std::string LiveText(const platform::Engine& engine, const std::string& key);

} // namespace localisation
