// The grade names table.
#include "localisation/gradenames.h"

#include "localisation/messages.h"
#include "state/grades.h"

namespace localisation {

namespace {

// By grade index, each in the order of Language.
constexpr std::array<Message, state::gradeCount> gradeNames{{
    {Rule::Player,
     {"Common", "Обычный", "普通", "일반", "コモン", "Común", "Comum", "Commun", "Gewöhnlich", "عادي",
      "Sıradan"}},
    {Rule::Player,
     {"Uncommon", "Необычный", "罕见", "고급", "アンコモン", "Poco común", "Incomum", "Peu commun",
      "Ungewöhnlich", "غير شائع", "Sıra dışı"}},
    {Rule::Player,
     {"Rare", "Редкий", "稀有", "희귀", "レア", "Raro", "Raro", "Rare", "Selten", "نادر", "Nadir"}},
    {Rule::Player,
     {"Epic", "Эпический", "史诗", "영웅", "エピック", "Épico", "Épico", "Épique", "Episch", "ملحمي",
      "Destansı"}},
    {Rule::Player,
     {"Legendary", "Легендарный", "传说", "전설", "レジェンド", "Legendario", "Lendário", "Légendaire",
      "Legendär", "أسطوري", "Efsanevi"}},
    {Rule::Player,
     {"Arcane", "Тайный", "奥秘", "신비", "アルカナ", "Arcano", "Arcano", "Arcane", "Arkan", "غامض",
      "Gizemli"}},
}};

} // namespace

// Both ends are checked before indexing, because GradeNameOf passes on a GradeIndex result that is
// negative for a word that is no grade. Index 5 gives "Arcane" in English, index 6 or -1 an empty
// string. Say reads the settings at each call, so a language change shows the next time a name is
// asked for.
std::string GradeName(const platform::Engine& engine, int grade) {
    if (grade < 0 || grade >= static_cast<int>(gradeNames.size())) return {};
    return Say(engine, gradeNames[static_cast<std::size_t>(grade)]);
}

// The word goes through the same range check as a number: "red" becomes 5 and reads "Arcane", an
// unknown word becomes a negative index and so an empty name.
std::string GradeNameOf(const platform::Engine& engine, std::string_view word) {
    return GradeName(engine, state::GradeIndex(word));
}

platform::Color GradeInk(std::string_view word) {
    static constexpr std::array<platform::Color, state::gradeCount> inks{{{0.69f, 0.71f, 0.75f, 1},
                                                                          {0.31f, 0.89f, 0.91f, 1},
                                                                          {0.36f, 0.55f, 1, 1},
                                                                          {0.69f, 0.49f, 1, 1},
                                                                          {1, 0.44f, 0.82f, 1},
                                                                          {1, 0.35f, 0.31f, 1}}};
    const int grade = state::GradeIndex(word);
    // No grade takes the ink of grade 0, so GradeInk, unlike GradeName, has a result for such a
    // word too. GradeIndex has to stay below gradeCount here.
    return grade < 0 ? inks[0] : inks[static_cast<std::size_t>(grade)];
}

} // namespace localisation
