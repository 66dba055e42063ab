// The odds tool behind `knifecase --odds`.
#include "content/odds.h"

#include <cmath>
#include <iomanip>
#include <map>
#include <sstream>

#include "cases/droptable.h"
#include "content/contentcheck.h"
#include "state/grades.h"

namespace content {
namespace {

// Prints each case's declared grade chances beside the shares counted over simulated rolls, then
// its average sale value and the chance of each knife. RunOdds loads and checks the content,
// indexes the knives by sprite name and takes one random generator through the cases in turn. The
// grade index ties the list sizes, chances, counts and words together. The case screens also call
// AverageReturn and ReturnText, so a change to either shows in both places.
std::array<int, 6> ListSizes(const CaseGradeLists& lists) {
    std::array<int, 6> sizes{};
    for (int g = 0; g < state::gradeCount; ++g)
        sizes[g] = static_cast<int>(GradeList(lists, g).size());
    return sizes;
}

std::string Percent(double share) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << share * 100 << "%";
    return text.str();
}

void PrintCase(int c, const CaseContent& one, const KnivesBySprite& bySprite, int rolls,
               platform::Random& random, std::ostream& out) {
    const auto price = cases::CasePrice(c);
    out << "Case " << c << " \"" << one.name << "\", "
        << (price ? std::to_string(*price) + " coins" : std::string("not sold for coins")) << "\n";
    const auto declared = cases::GradeChances(c);
    const auto observed = ObservedShares(c, one.WScript, rolls, random);
    out << "  " << std::left << std::setw(10) << "grade" << std::right << std::setw(10) << "declared"
        << std::setw(12) << "observed"
        << "   over " << rolls << " rolls\n";
    for (int g = 0; g < state::gradeCount; ++g) {
        // A grade is left out only when both figures are zero, so one that is rolled despite a
        // declared chance of 0 still shows.
        if (declared[g] == 0 && observed[g] == 0) continue;
        out << "  " << std::left << std::setw(10) << state::Grades()[g].word << std::right << std::setw(10)
            << Percent(declared[g]) << std::setw(12) << Percent(observed[g]) << "\n";
    }
    out << "  average return " << ReturnText(AverageReturn(c, one.WScript, bySprite))
        << " coins per card sold\n";
    out << "  " << std::left << std::setw(36) << "knife" << std::setw(8) << "grade" << std::right
        << std::setw(10) << "chance"
        << "\n";
    for (int g = 0; g < state::gradeCount; ++g) {
        const auto& list = GradeList(one.WScript, g);
        for (const std::string& name : list) {
            auto found = bySprite.find(name);
            const std::string shown = found == bySprite.end() ? name : found->second->weapName;
            // The grade's chance is split evenly over its list: 0.8 over 4 knives prints 20.000%
            // for each.
            out << "  " << std::left << std::setw(36) << shown << std::setw(8) << state::Grades()[g].word
                << std::right << std::setw(10) << Percent(declared[g] / static_cast<double>(list.size()))
                << "\n";
        }
    }
    out << "\n";
}

} // namespace

// The map points into knifelist, so the vector must outlive it and must not be resized meanwhile.
// If two knives share a sprite name, emplace keeps the first.
KnivesBySprite BySprite(const std::vector<Knifes>& knifelist) {
    KnivesBySprite bySprite;
    for (const Knifes& knife : knifelist)
        bySprite.emplace(knife.SpriteName, &knife);
    return bySprite;
}

double AverageReturn(int caseIndex, const CaseGradeLists& lists, const KnivesBySprite& bySprite) {
    const auto chances = cases::GradeChances(caseIndex);
    double total = 0;
    for (int g = 0; g < state::gradeCount; ++g) {
        const auto& list = GradeList(lists, g);
        // Skipping an empty list also avoids dividing by its size below.
        if (chances[g] == 0 || list.empty()) continue;
        double sum = 0;
        for (const std::string& name : list)
            if (auto found = bySprite.find(name); found != bySprite.end())
                sum += found->second->knifePrice / 2;
        // A name missing from the map adds nothing to the sum but still counts in the divisor.
        // With a chance of 0.8 and prices of 100 and 300, the sum is 50 + 150 = 200, the mean 100
        // and the amount added 80.
        total += chances[g] * sum / static_cast<double>(list.size());
    }
    return total;
}

// Halves round away from zero, so 12.5 becomes "13".
std::string ReturnText(double coins) {
    return std::to_string(std::llround(coins));
}

// With one decimal, a very small chance such as 0.0004 shows as "0.0 %".
std::string ChanceText(double chance) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << chance * 100 << " %";
    return text.str();
}

std::array<double, 6> ObservedShares(int caseIndex, const CaseGradeLists& lists, int rolls,
                                     platform::Random& random) {
    std::array<long long, 6> counts{};
    const auto sizes = ListSizes(lists);
    for (int n = 0; n < rolls; ++n) {
        const cases::Drop drop = cases::RollDrop(caseIndex, sizes, random);
        // A negative grade is not counted, yet its roll stays in the divisor, so the shares can
        // add up to less than 1.
        if (drop.grade >= 0) ++counts[drop.grade];
    }
    std::array<double, 6> shares{};
    // The cast keeps the division fractional: 250 of 1000 gives 0.25, not 0. Without rolls the
    // shares are all 0.
    for (int g = 0; g < state::gradeCount; ++g)
        shares[g] = rolls > 0 ? static_cast<double>(counts[g]) / rolls : 0;
    return shares;
}

int RunOdds(const std::string& assetsDir, int rolls, std::uint64_t seed, std::ostream& out) {
    // Tested before loading, so a bad count returns 2 even when the content has errors too.
    if (rolls < 1) {
        out << "--rolls must be at least 1\n";
        return 2;
    }
    const Loaded loaded = LoadAndCheck(assetsDir);
    if (!loaded.errors.empty()) {
        for (const std::string& error : loaded.errors)
            out << error << "\n";
        return 1;
    }
    const KnivesBySprite bySprite = BySprite(loaded.content.knifelist);
    out << "Odds per card of every case (seed " << seed << ")\n\n";
    // The cases share this generator, so a case's observed shares depend on the rolls made for the
    // cases before it as well as on the seed.
    platform::Random random(seed);
    // The position in the list is also the index given to the price and chance tables, so the two
    // orders must agree.
    for (std::size_t c = 0; c < loaded.content.cases.size(); ++c)
        PrintCase(static_cast<int>(c), loaded.content.cases[c], bySprite, rolls, random, out);
    return 0;
}

} // namespace content
