// What a contract of ten knives of one grade and StatTrack state can give: the draw range and the
// catalogue identifiers it picks from, shared by the contract screen and the content check.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace games {

// Result identifiers by the grade that goes in, for contracts without or with StatTrack.
const std::map<std::string, std::vector<int>>& ContractResults(bool statTrack);

// How many numbers the draw is made from (0 up to this, exclusive); 0 for a grade that has no contract.
int ContractDrawCount(std::string_view grade, bool statTrack);

// The identifier for draw b, or -1 where the table has no entry.
int ContractResult(std::string_view grade, bool statTrack, int b);

} // namespace games
