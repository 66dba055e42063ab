// Reading the data files into plain records; every malformed entry becomes a message.
#include "content/catalogue.h"

#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "protocol/nlohmann_view.h"

namespace content {
namespace {

using nlohmann::json;
using View = knifecase::protocol::NlohmannView<json>;
using knifecase::protocol::Field;
using knifecase::protocol::Kind;
namespace protocol = knifecase::protocol;

// Collects the messages of one file; each names the file, the entry and what is wrong.
class FileErrors {
public:
    // The messages go straight into the caller's list, held by reference, so that list must
    // outlive this object. The parsers can therefore share one list while their messages keep
    // their own file name.
    FileErrors(std::string file, std::vector<std::string>& errors)
        : file_(std::move(file)), errors_(errors) {}

    void Add(const std::string& entry, const std::string& rule) {
        errors_.push_back(file_ + ": " + entry + ": " + rule);
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
};

// Turns one file's text into JSON and returns false after adding a message. A missing file or a
// parse failure leaves out as it was, because the exception leaves before the assignment, so the
// caller must not read out after false.
bool ParseText(const DataTexts& texts, const char* file, json& out, std::vector<std::string>& errors) {
    auto found = texts.find(file);
    if (found == texts.end()) {
        errors.push_back(std::string(file) + ": whole file: the file is missing");
        return false;
    }
    // Only parse errors are caught here; an empty text is one of them and is reported as invalid
    // JSON.
    try {
        out = json::parse(found->second);
    } catch (const json::parse_error& e) {
        errors.push_back(std::string(file) + ": whole file: not valid JSON (" + e.what() + ")");
        return false;
    }
    return true;
}

// The field names come from gradeListNames, the same array ParseCases reads with, so the shape
// check and the reading cannot differ in spelling.
constexpr Field caseListFields[] = {{gradeListNames[0], Kind::Texts}, {gradeListNames[1], Kind::Texts},
                                    {gradeListNames[2], Kind::Texts}, {gradeListNames[3], Kind::Texts},
                                    {gradeListNames[4], Kind::Texts}, {gradeListNames[5], Kind::Texts}};
constexpr Field caseFields[] = {{"case", Kind::Integer},
                                {"name", Kind::Text},
                                {"artwork", Kind::Text},
                                {"weaps", Kind::Texts},
                                {"WScript", Kind::Object, caseListFields}};
constexpr Field wheelFields[] = {
    {"purplesp", Kind::Texts}, {"pinksp", Kind::Texts}, {"redsp", Kind::Texts}, {"superredsp", Kind::Texts}};
constexpr Field modelFields[] = {{"shape", Kind::Text}, {"handle", Kind::Text}};
constexpr Field finishFields[] = {{"pattern", Kind::Text}, {"colours", Kind::Texts}};

// The data files' own word for a whole number; every other kind as the reader words it.
std::string KindRule(Kind kind) {
    return kind == Kind::Integer ? "a 32-bit whole number" : std::string(protocol::KindWords(kind));
}

// The data files name a fault by its field: a missing field and a wrong one break the same rule.
std::string RuleOf(const protocol::ShapeError& fault) {
    // An empty path means the value itself has the wrong form, so there is no field to name. This
    // test comes first because the two wordings below quote the path.
    if (fault.where.empty()) return "must be an object";
    if (fault.fault == protocol::Fault::Undeclared) return "unknown field \"" + fault.where + "\"";
    // A knifePrice written as text gives: field "knifePrice" must be a 32-bit whole number.
    return "field \"" + fault.where + "\" must be " + KindRule(fault.kind);
}

// Every field present with its kind and no other: a misspelt name would otherwise leave a silent default.
bool Check(const json& value, std::span<const Field> shape, FileErrors& errors, const std::string& entry) {
    // The parsers call this before they read fields with operator[] and get. On a const object
    // operator[] requires the key to exist, and get throws on a wrong type, so a value that failed
    // here must not be read.
    protocol::ShapeReader<View> reader(protocol::exactRules, std::numeric_limits<std::size_t>::max());
    if (reader.ReadObject(View(value), shape)) return true;
    // Each fault becomes its own message under the same entry name, so one run shows everything
    // the reader found in that entry.
    for (const protocol::ShapeError& fault : reader.errors())
        errors.Add(entry, RuleOf(fault));
    return false;
}

using Texts = std::vector<std::string>;

void ParseKnifelist(const json& root, std::vector<Knifes>& out, std::vector<std::string>& messages) {
    FileErrors errors(knifelistFile, messages);
    // Without a list there are no entries to walk, so one message stands for the whole file and
    // out stays empty.
    if (!root.is_array()) return errors.Add("whole file", "must be a list of catalogue entries");
    for (std::size_t i = 0; i < root.size(); ++i) {
        const json& item = root[i];
        // A faulty entry is left out, which moves the later records forward: if entry 2 fails,
        // entry 3 is stored at position 2. Positions in out match the file again only when no
        // entry failed, and LoadAndCheck relies on that by stopping at parse errors before it
        // names entries by position.
        if (!Check(item, catalogueEntryFields, errors, "entry " + std::to_string(i))) continue;
        Knifes knife;
        knife.knifeID = item["knifeID"].get<std::int32_t>();
        knife.SpriteName = item["SpriteName"].get<std::string>();
        knife.knifePrice = item["knifePrice"].get<std::int32_t>();
        knife.bought = item["bought"].get<bool>();
        knife.statrack = item["statrack"].get<bool>();
        knife.type = item["type"].get<std::string>();
        knife.weapName = item["weapName"].get<std::string>();
        out.push_back(std::move(knife));
    }
}

// A case that does not read keeps its place empty, so the cases after it keep their indices.
void ParseCases(const json& root, std::vector<CaseContent>& out, std::vector<std::string>& messages) {
    FileErrors errors(casesFile, messages);
    if (!root.is_array()) return errors.Add("whole file", "must be a list of cases");
    for (std::size_t i = 0; i < root.size(); ++i) {
        const json& item = root[i];
        const std::string entry = "entry " + std::to_string(i);
        // The empty record is added before the check, so a failed entry still fills its slot. The
        // reference stays valid through this pass because the vector grows again only in the next
        // one.
        CaseContent& one = out.emplace_back();
        if (!Check(item, caseFields, errors, entry)) continue;
        // A wrong index is reported but the entry is still read. The record is stored by its
        // position in the list: an entry at position 3 that says 5 is kept at 3.
        if (const auto index = item["case"].get<std::int32_t>(); index != static_cast<std::int32_t>(i))
            errors.Add(entry, "field \"case\" is " + std::to_string(index) +
                                  " but cases must be listed in case index order");
        one.name = item["name"].get<std::string>();
        one.artwork = item["artwork"].get<std::string>();
        one.weaps = item["weaps"].get<Texts>();
        const json& lists = item["WScript"];
        // The order here must follow gradeListNames, since the loop pairs the two by index: g = 2
        // reads "blueW" into blueW. Swapping two targets would file knives under the wrong grade
        // without a message from this parser.
        Texts* targets[] = {&one.WScript.simpleW, &one.WScript.aquaW, &one.WScript.blueW,
                            &one.WScript.fioletW, &one.WScript.pinkW, &one.WScript.redW};
        for (std::size_t g = 0; g < gradeListNames.size(); ++g)
            *targets[g] = lists[gradeListNames[g]].get<Texts>();
    }
}

void ParseWheel(const json& root, WheelLists& out, std::vector<std::string>& messages) {
    FileErrors errors(wheelFile, messages);
    // Tested ahead of Check to give a message that says what the object should contain.
    if (!root.is_object()) return errors.Add("whole file", "must be an object of four picture lists");
    // The four lists are copied together or not at all; one faulty field leaves the whole wheel
    // empty.
    if (!Check(root, wheelFields, errors, "whole file")) return;
    out.purplesp = root["purplesp"].get<Texts>();
    out.pinksp = root["pinksp"].get<Texts>();
    out.redsp = root["redsp"].get<Texts>();
    out.superredsp = root["superredsp"].get<Texts>();
}

// Calls read(name, object) for every member of a named group of looks that has the look's shape.
template <class Read>
void ReadLooks(const json& group, const std::string& kind, std::span<const Field> shape, FileErrors& errors,
               Read read) {
    // The member's key is the look's name and appears in the message, as in: finish "Ember". A
    // look that fails its check is skipped and the ones after it are still read.
    for (const auto& item : group.items())
        if (Check(item.value(), shape, errors, kind + " \"" + item.key() + "\""))
            read(item.key(), item.value());
}

void ParseLooks(const json& root, Looks& out, std::vector<std::string>& messages) {
    FileErrors errors(looksFile, messages);
    // For a root that is not an object both iterators become end(), so a single condition below
    // covers a wrong root, a missing group and a group of the wrong kind.
    auto models = root.is_object() ? root.find("models") : root.end();
    auto finishes = root.is_object() ? root.find("finishes") : root.end();
    // The comparison with end() has to come before is_object(), because an end iterator must not
    // be dereferenced.
    if (models == root.end() || !models->is_object() || finishes == root.end() || !finishes->is_object())
        return errors.Add("whole file", "must hold the objects \"models\" and \"finishes\"");
    ReadLooks(*models, "model", modelFields, errors, [&](const std::string& name, const json& item) {
        out.models[name] = ModelLook{item["shape"].get<std::string>(), item["handle"].get<std::string>()};
    });
    ReadLooks(*finishes, "finish", finishFields, errors, [&](const std::string& name, const json& item) {
        out.finishes[name] = FinishLook{item["pattern"].get<std::string>(), item["colours"].get<Texts>()};
    });
}

} // namespace

// The case numbers follow the order of gradeListNames. The result refers into lists and lives no
// longer than it does. Index 5 and every number outside 0 to 5 end in the default branch and give
// redW, so callers must pass a valid grade.
const std::vector<std::string>& GradeList(const CaseGradeLists& lists, int grade) {
    switch (grade) {
    case 0:
        return lists.simpleW;
    case 1:
        return lists.aquaW;
    case 2:
        return lists.blueW;
    case 3:
        return lists.fioletW;
    case 4:
        return lists.pinkW;
    default:
        return lists.redW;
    }
}

DataTexts ReadDataFiles(const std::filesystem::path& dataDir, std::vector<std::string>& errors) {
    DataTexts texts;
    for (const char* file : dataFiles) {
        // Binary mode keeps the bytes as they are on disk, without line ending translation.
        std::ifstream in(dataDir / file, std::ios::binary);
        if (!in) {
            errors.push_back(std::string(file) + ": whole file: cannot be read from " + dataDir.string());
            // The loop goes on after a failure, so one run names every file that could not be
            // opened. The missing file gets no entry in texts.
            continue;
        }
        std::ostringstream text;
        // An empty file inserts nothing here and is stored as an empty text, which ParseText later
        // reports.
        text << in.rdbuf();
        texts[file] = text.str();
    }
    return texts;
}

Loaded ParseContent(const DataTexts& texts) {
    Loaded loaded;
    // One JSON value is reused for the four files. That works because each parser copies what it
    // needs and runs only when ParseText has just replaced the value. A failure in one file does
    // not keep the others from being parsed.
    json root;
    if (ParseText(texts, knifelistFile, root, loaded.errors))
        ParseKnifelist(root, loaded.content.knifelist, loaded.errors);
    if (ParseText(texts, casesFile, root, loaded.errors))
        ParseCases(root, loaded.content.cases, loaded.errors);
    if (ParseText(texts, wheelFile, root, loaded.errors))
        ParseWheel(root, loaded.content.wheel, loaded.errors);
    if (ParseText(texts, looksFile, root, loaded.errors))
        ParseLooks(root, loaded.content.looks, loaded.errors);
    return loaded;
}

Loaded LoadContent(const std::filesystem::path& dataDir) {
    std::vector<std::string> readErrors;
    DataTexts texts = ReadDataFiles(dataDir, readErrors);
    // Parsing is skipped after a read error; ParseText would otherwise report the same file a
    // second time as missing.
    if (!readErrors.empty()) return Loaded{{}, readErrors};
    return ParseContent(texts);
}

std::string DescribeEntry(std::size_t position, const Knifes& knife) {
    return "entry " + std::to_string(position) + " (knifeID " + std::to_string(knife.knifeID) + ", \"" +
           knife.SpriteName + "\")";
}

// "Kestrel | Ember" gives "Kestrel" and "Ember". The outputs are meaningful only when the result
// is true.
bool SplitDisplayName(const std::string& weapName, std::string& model, std::string& finish) {
    const std::string separator = " | ";
    const std::size_t at = weapName.find(separator);
    // Both sides must hold text. In "Kestrel | " the separator starts at 7 and 7 + 3 equals the
    // length 10, so the finish would be empty and the name is refused.
    if (at == std::string::npos || at == 0 || at + separator.size() >= weapName.size()) return false;
    model = weapName.substr(0, at);
    finish = weapName.substr(at + separator.size());
    // A second separator is refused, though the outputs are already written by then: "A | B | C"
    // leaves "B | C" in finish and returns false.
    return finish.find(separator) == std::string::npos;
}

} // namespace content
