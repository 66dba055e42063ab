// The odds table of every case: declared grade chances beside the shares seen over many real rolls.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>

#include "content/catalogue.h"
#include "platform/random.h"

namespace content {

// The share of each grade (by grade index) over `rolls` cards rolled exactly as the strip rolls them.
std::array<double, 6> ObservedShares(int caseIndex, const CaseGradeLists& lists, int rolls,
                                     platform::Random& random);

// Prints the table for every case of the content in assetsDir. Returns 0, or 1 when the content
// does not load or fails its check (the messages are printed instead), or 2 for rolls below 1.
int RunOdds(const std::string& assetsDir, int rolls, std::uint64_t seed, std::ostream& out);

} // namespace content
