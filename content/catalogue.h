// The authored content read from the data files: catalogue, cases, wheel lists and picture looks.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "protocol/shape.h"
#include "state/items.h"

namespace content {

inline constexpr const char* knifelistFile = "knifelist.json";
inline constexpr const char* casesFile = "cases.json";
inline constexpr const char* wheelFile = "wheel.json";
inline constexpr const char* looksFile = "looks.json";
inline constexpr std::array<const char*, 4> dataFiles{knifelistFile, casesFile, wheelFile, looksFile};

// A catalogue entry as the data file writes it: the fields of Knifes, each required, no other.
inline constexpr knifecase::protocol::Field catalogueEntryFields[] = {
    {"knifeID", knifecase::protocol::Kind::Integer},    {"SpriteName", knifecase::protocol::Kind::Text},
    {"knifePrice", knifecase::protocol::Kind::Integer}, {"bought", knifecase::protocol::Kind::Flag},
    {"statrack", knifecase::protocol::Kind::Flag},      {"type", knifecase::protocol::Kind::Text},
    {"weapName", knifecase::protocol::Kind::Text},
};

// The knife pictures one case can drop, one list per grade (aquaW stays empty: no case drops aqua).
struct CaseGradeLists {
    std::vector<std::string> simpleW;
    std::vector<std::string> aquaW;
    std::vector<std::string> blueW;
    std::vector<std::string> fioletW;
    std::vector<std::string> pinkW;
    std::vector<std::string> redW;
};

// The list of a grade index (0 "simple" ... 5 "red").
const std::vector<std::string>& GradeList(const CaseGradeLists& lists, int grade);

// The names of the six lists as the data file spells them, by grade index.
inline constexpr std::array<const char*, 6> gradeListNames{"simpleW", "aquaW", "blueW",
                                                           "fioletW", "pinkW", "redW"};

struct CaseContent {
    std::string name;
    std::string artwork;            // picture name under "UI/Cases/"
    std::vector<std::string> weaps; // the preview: every knife the case can drop
    CaseGradeLists WScript;
};

// The fortune wheel's knife picture lists.
struct WheelLists {
    std::vector<std::string> purplesp;
    std::vector<std::string> pinksp;
    std::vector<std::string> redsp;
    std::vector<std::string> superredsp;
};

// How the generator draws an item: the model gives the shape, the finish the colours and pattern.
struct ModelLook {
    std::string shape;
    std::string handle; // "#rrggbb"
};

struct FinishLook {
    std::string pattern;
    std::vector<std::string> colours; // "#rrggbb", two or three
};

struct Looks {
    std::map<std::string, ModelLook> models;
    std::map<std::string, FinishLook> finishes;
};

struct Content {
    std::vector<Knifes> knifelist;
    std::vector<CaseContent> cases; // by case index
    WheelLists wheel;
    Looks looks;
};

// The text of each data file, by file name.
using DataTexts = std::map<std::string, std::string>;

struct Loaded {
    Content content;
    std::vector<std::string> errors; // "<file>: <entry>: <rule>"; empty when everything parsed
};

// Reads the four data files from a folder; a file that cannot be read is an error.
DataTexts ReadDataFiles(const std::filesystem::path& dataDir, std::vector<std::string>& errors);

// Parses the data files into records. Missing fields, wrong kinds and unknown fields are errors.
Loaded ParseContent(const DataTexts& texts);

// ReadDataFiles, then ParseContent.
Loaded LoadContent(const std::filesystem::path& dataDir);

// How messages name a catalogue entry: entry 17 (knifeID 17, "kestrel_ember_fade").
std::string DescribeEntry(std::size_t position, const Knifes& knife);

// Splits a display name "Model | Finish"; false when it has another form.
bool SplitDisplayName(const std::string& weapName, std::string& model, std::string& finish);

} // namespace content
