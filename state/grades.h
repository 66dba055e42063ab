// The six knife grades and everything keyed on them: labels, colours, experience, smoke pictures.
#pragma once

#include <array>
#include <string_view>

namespace state {

struct GradeColour {
    float r = 0, g = 0, b = 0;
};

struct Grade {
    std::string_view word;      // "simple" ... "red"
    int index = 0;              // 0 ... 5, ascending rarity
    std::string_view label;     // filter label, the same English text in every language
    GradeColour colour;         // filter label colour
    int sellExp = 0;            // selling an owned knife
    int buyExp = 0;             // per knife bought in the shop
    int contractExp = 0;        // a knife won in a contract (0: none)
    int dropExp = 0;            // a case drop
    std::string_view smokeDown; // smoke pictures of the grade in "Smokes/"
    std::string_view smokeUp;
    bool cardSmoke = false; // item and shop cards set the smokes (aqua cards keep the template's)
};

inline constexpr int gradeCount = 6;

// The grades in ascending rarity; position equals Grade::index.
const std::array<Grade, gradeCount>& Grades();

// The grade with exactly this word (case-sensitive), or nullptr for any other text.
const Grade* FindGrade(std::string_view word);

// The grade index of a word, or -1 when it is none of the six.
int GradeIndex(std::string_view word);

// The filter colour of the all-grades view.
inline constexpr GradeColour allGradesColour{0, 0, 0};

} // namespace state
