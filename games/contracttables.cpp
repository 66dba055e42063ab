// The contract result tables.
#include "games/contracttables.h"

namespace games {

// Turns a contract's grade, StatTrack state and drawn number into a result identifier.
// ContractResult uses the number as an index into the list that ContractResults selects, so "blue"
// with StatTrack and draw 3 gives 1048. ContractDrawCount keeps its bounds separately, so they
// have to change together with the list lengths.
const std::map<std::string, std::vector<int>>& ContractResults(bool statTrack) {
    static const std::map<std::string, std::vector<int>> plain{
        {"simple", {4, 5, 6, 7, 40, 41, 42, 43, 76, 77, 78, 79, 130, 131, 132, 133}},
        {"aqua", {8, 9, 10, 11, 44, 45, 46, 47, 80, 81, 82, 83, 134, 135, 136, 137}},
        {"blue", {12, 13, 14, 48, 49, 50, 84, 85, 86, 112}},
        {"purple", {15, 16, 17, 51, 52, 53, 87, 88, 89, 114}},
        {"pink", {18, 19, 32, 33, 34, 35, 54, 55, 68, 69, 70, 71, 90, 91, 104, 105, 106, 107, 116, 144}},
    };
    static const std::map<std::string, std::vector<int>> withStatTrack{
        {"blue", {1012, 1013, 1014, 1048, 1049, 1050, 1084, 1085, 1086, 1112}},
        {"purple", {1015, 1016, 1017, 1051, 1052, 1053, 1087, 1088, 1089, 1114}},
        {"pink", {1018, 1019, 1054, 1055, 1090, 1091, 1116}},
    };
    return statTrack ? withStatTrack : plain;
}

int ContractDrawCount(std::string_view grade, bool statTrack) {
    if (grade == "simple" || grade == "aqua") return 16;
    if (grade == "blue" || grade == "purple") return 10;
    // Pink has lists of different lengths in the two tables: 20 entries plain, 7 with StatTrack.
    if (grade == "pink") return statTrack ? 7 : 20;
    return 0;
}

int ContractResult(std::string_view grade, bool statTrack, int b) {
    const auto& table = ContractResults(statTrack);
    const auto column = table.find(std::string(grade));
    // The negative test comes before the cast, which would turn -1 into a huge index.
    if (column == table.end() || b < 0 || static_cast<std::size_t>(b) >= column->second.size()) return -1;
    return column->second[static_cast<std::size_t>(b)];
}

} // namespace games
