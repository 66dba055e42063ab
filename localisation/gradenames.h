// The grades' names in the eleven languages, for the small captions that name a knife's grade beside
// its colour.
#pragma once

#include <string>
#include <string_view>

#include "platform/scene.h"

namespace localisation {

// The name of grade 0 "simple" ... 5 "red" in the player's language; empty for another index.
std::string GradeName(const platform::Engine& engine, int grade);
// The same by grade word ("pink"); empty for a word that is no grade.
std::string GradeNameOf(const platform::Engine& engine, std::string_view word);

// The colour a grade's caption is written in, readable on the game's dark panels; grey for no grade.
platform::Color GradeInk(std::string_view word);

} // namespace localisation
