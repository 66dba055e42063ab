// The odds table of every case: declared grade chances beside the shares seen over many real rolls.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "content/catalogue.h"
#include "content/odds_table.h"
#include "platform/random.h"

namespace content {

// The share of each grade (by grade index) over `rolls` cards rolled exactly as the strip rolls them.
std::array<double, 6> ObservedShares(int caseIndex, const CaseGradeLists& lists, int rolls,
                                     platform::Random& random);

using KnivesBySprite = std::map<std::string, const Knifes*>;
KnivesBySprite BySprite(const std::vector<Knifes>& knifelist);

// The coins one card of the case brings on average when sold: each grade's chance times the mean sale
// value (half the price, as a won card sells) of the knives the roll picks from for that grade.
double AverageReturn(int caseIndex, const CaseGradeLists& lists, const KnivesBySprite& bySprite);

// An average return as the preview and the odds table show it: whole coins.
std::string ReturnText(double coins);

// A chance as the case preview shows it: one decimal and a percent sign ("0.9 %").
std::string ChanceText(double chance);

} // namespace content
