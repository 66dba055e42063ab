// The grade table's lookups and the item records' construction.
#include <gtest/gtest.h>

#include "state/grades.h"
#include "state/items.h"

namespace {

// Holds the grade table to its order and its exact words, and checks that both lookups agree. The
// words are listed by rank, so "red" at position 5 must give index 5 from FindGrade and from
// GradeIndex alike.
TEST(Grades, LookupIsExactByWord) {
    const char* words[] = {"simple", "aqua", "blue", "purple", "pink", "red"};
    for (int i = 0; i < 6; ++i) {
        const state::Grade* grade = state::FindGrade(words[i]);
        // A missing grade ends the test here, before the next line would follow a null pointer.
        ASSERT_NE(grade, nullptr) << words[i];
        EXPECT_EQ(grade->index, i);
        EXPECT_EQ(state::GradeIndex(words[i]), i);
    }
    // Near misses: other capitals, a trailing space and the empty text must find nothing, as the
    // lookup neither folds case nor trims.
    for (const char* other : {"Simple", "RED", "", "gold", "pink "}) {
        EXPECT_EQ(state::FindGrade(other), nullptr) << other;
        EXPECT_EQ(state::GradeIndex(other), -1) << other;
    }
}

TEST(Grades, TableValues) {
    const state::Grade& aqua = *state::FindGrade("aqua");
    EXPECT_EQ(aqua.label, "Uncommon");
    EXPECT_EQ(aqua.dropExp, 35);
    EXPECT_FALSE(aqua.cardSmoke);
    EXPECT_EQ(aqua.smokeUp, "upAqua");
    const state::Grade& pink = *state::FindGrade("pink");
    EXPECT_EQ(pink.label, "Legendary");
    EXPECT_EQ(pink.colour.r, 1);
    EXPECT_EQ(pink.colour.g, 0);
    EXPECT_EQ(pink.buyExp, 175);
    EXPECT_EQ(state::FindGrade("simple")->contractExp, 0);
    EXPECT_EQ(state::FindGrade("red")->dropExp, 250);
    EXPECT_EQ(state::FindGrade("red")->smokeDown, "downRed");
}

// Every text argument is different, so two swapped ones would show. The constructor is not given
// bought, which must start as false.
TEST(Items, InvWeaponTakesItsArgumentsInOrder) {
    const InvWeapon weapon("kestrel_ember_fade", 7, "red", "Kestrel | Ember Fade", 999, true);
    EXPECT_EQ(weapon.SpriteName, "kestrel_ember_fade");
    EXPECT_EQ(weapon.knifeID, 7);
    EXPECT_EQ(weapon.type, "red");
    EXPECT_EQ(weapon.weapName, "Kestrel | Ember Fade");
    EXPECT_EQ(weapon.knifePrice, 999);
    EXPECT_TRUE(weapon.stattrack);
    EXPECT_FALSE(weapon.bought);
}

} // namespace
