// The fixed captions of the main screen in the eleven languages, by the localisation controller's field.
#pragma once

#include <vector>

#include "localisation/messages.h"

namespace localisation {

struct Caption {
    const char* field; // a text field, or a list of texts, of LokalizationManager
    int entry;         // the list entry this caption is for; everyEntry for a single text or a whole list
    Texts texts;       // by Language; an empty text is a caption that shows nothing
};

inline constexpr int everyEntry = -1;

// Every caption a language routine writes, besides the language and grade menus' own captions
// (those come from the language table).
const std::vector<Caption>& Captions();

} // namespace localisation
