// The grade table.
#include "state/grades.h"

namespace state {

// Holds the per-grade values in one table, built on the first call and shared by the word lookups
// below, which scan it from the lowest grade up.
const std::array<Grade, gradeCount>& Grades() {
    static const std::array<Grade, gradeCount> grades{{
        {"simple", 0, "Common", {0.5f, 0.5f, 0.5f}, 5, 25, 0, 25, "downSimple", "upSimple", true},
        {"aqua", 1, "Uncommon", {0, 1, 1}, 10, 50, 50, 35, "downAqua", "upAqua", false},
        {"blue", 2, "Rare", {0, 0, 1}, 15, 75, 75, 50, "downBlue", "upBlue", true},
        {"purple", 3, "Epic", {1, 0, 1}, 20, 100, 100, 70, "downPurple", "upPurple", true},
        {"pink", 4, "Legendary", {1, 0, 1}, 25, 175, 175, 100, "downPink", "upPink", true},
        {"red", 5, "Arcane", {1, 0, 0}, 30, 200, 200, 250, "downRed", "upRed", true},
    }};
    return grades;
}

// The pointer leads into the static table, so it stays valid and must not be freed.
const Grade* FindGrade(std::string_view word) {
    for (const Grade& grade : Grades())
        if (grade.word == word) return &grade;
    return nullptr;
}

// "pink" gives 4, while "Pink" matches no row and gives -1.
int GradeIndex(std::string_view word) {
    const Grade* grade = FindGrade(word);
    return grade ? grade->index : -1;
}

} // namespace state
