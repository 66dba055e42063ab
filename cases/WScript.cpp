// The per-case picture lists' registry table and their lookup by grade index.
#include "cases/WScript.h"

#include <array>

void WScript::Describe(platform::ClassBuilder<WScript>& c) {
    c.Field("simpleW", &WScript::simpleW).Field("aquaW", &WScript::aquaW).Field("blueW", &WScript::blueW);
    c.Field("fioletW", &WScript::fioletW).Field("pinkW", &WScript::pinkW).Field("redW", &WScript::redW);
}

namespace cases {

const std::vector<platform::Sprite*>* GradePictures(const WScript& lists, int grade) {
    // The order here is the grade numbering: position 2 is blueW, matching blue = 2 in the drop
    // table, so reordering would give cards pictures of another grade.
    const std::array<const std::vector<platform::Sprite*>*, 6> byGrade{
        &lists.simpleW, &lists.aquaW, &lists.blueW, &lists.fioletW, &lists.pinkW, &lists.redW};
    // Grade -1, the drop table's answer for no grade, ends here as null.
    if (grade < 0 || grade >= static_cast<int>(byGrade.size())) return nullptr;
    return byGrade[static_cast<std::size_t>(grade)];
}

} // namespace cases
