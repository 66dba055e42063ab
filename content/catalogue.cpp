// Reading the data files into plain records; every malformed entry becomes a message.
#include "content/catalogue.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

namespace content {
namespace {

using nlohmann::json;

// Collects the messages of one file; each names the file, the entry and what is wrong.
class FileErrors {
public:
    FileErrors(std::string file, std::vector<std::string>& errors)
        : file_(std::move(file)), errors_(errors) {}

    void Add(const std::string& entry, const std::string& rule) {
        errors_.push_back(file_ + ": " + entry + ": " + rule);
    }

private:
    std::string file_;
    std::vector<std::string>& errors_;
};

bool ParseText(const DataTexts& texts, const char* file, json& out, std::vector<std::string>& errors) {
    auto found = texts.find(file);
    if (found == texts.end()) {
        errors.push_back(std::string(file) + ": whole file: the file is missing");
        return false;
    }
    try {
        out = json::parse(found->second);
    } catch (const json::parse_error& e) {
        errors.push_back(std::string(file) + ": whole file: not valid JSON (" + e.what() + ")");
        return false;
    }
    return true;
}

// Unknown fields are reported: a misspelt field name would otherwise leave a silent default.
void RejectUnknownFields(const json& object, const std::set<std::string>& known, FileErrors& errors,
                         const std::string& entry) {
    for (const auto& item : object.items())
        if (!known.contains(item.key())) errors.Add(entry, "unknown field \"" + item.key() + "\"");
}

bool ReadString(const json& object, const char* field, std::string& out, FileErrors& errors,
                const std::string& entry) {
    auto found = object.find(field);
    if (found == object.end() || !found->is_string()) {
        errors.Add(entry, std::string("field \"") + field + "\" must be a text");
        return false;
    }
    out = found->get<std::string>();
    return true;
}

bool ReadInt32(const json& object, const char* field, std::int32_t& out, FileErrors& errors,
               const std::string& entry) {
    auto found = object.find(field);
    const bool whole = found != object.end() && (found->is_number_integer());
    if (!whole || found->get<std::int64_t>() < std::numeric_limits<std::int32_t>::min() ||
        found->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
        errors.Add(entry, std::string("field \"") + field + "\" must be a 32-bit whole number");
        return false;
    }
    out = static_cast<std::int32_t>(found->get<std::int64_t>());
    return true;
}

bool ReadBool(const json& object, const char* field, bool& out, FileErrors& errors,
              const std::string& entry) {
    auto found = object.find(field);
    if (found == object.end() || !found->is_boolean()) {
        errors.Add(entry, std::string("field \"") + field + "\" must be true or false");
        return false;
    }
    out = found->get<bool>();
    return true;
}

bool ReadStringList(const json& object, const char* field, std::vector<std::string>& out, FileErrors& errors,
                    const std::string& entry) {
    auto found = object.find(field);
    if (found == object.end() || !found->is_array()) {
        errors.Add(entry, std::string("field \"") + field + "\" must be a list of texts");
        return false;
    }
    for (const json& item : *found) {
        if (!item.is_string()) {
            errors.Add(entry, std::string("field \"") + field + "\" must hold only texts");
            return false;
        }
        out.push_back(item.get<std::string>());
    }
    return true;
}

void ParseKnifelist(const json& root, std::vector<Knifes>& out, std::vector<std::string>& messages) {
    FileErrors errors(knifelistFile, messages);
    if (!root.is_array()) return errors.Add("whole file", "must be a list of catalogue entries");
    static const std::set<std::string> known{"knifeID",  "SpriteName", "knifePrice", "bought",
                                             "statrack", "type",       "weapName"};
    for (std::size_t i = 0; i < root.size(); ++i) {
        const json& item = root[i];
        std::string entry = "entry " + std::to_string(i);
        if (!item.is_object()) {
            errors.Add(entry, "must be an object");
            continue;
        }
        Knifes knife;
        bool ok = ReadInt32(item, "knifeID", knife.knifeID, errors, entry);
        ok &= ReadString(item, "SpriteName", knife.SpriteName, errors, entry);
        ok &= ReadInt32(item, "knifePrice", knife.knifePrice, errors, entry);
        ok &= ReadBool(item, "bought", knife.bought, errors, entry);
        ok &= ReadBool(item, "statrack", knife.statrack, errors, entry);
        ok &= ReadString(item, "type", knife.type, errors, entry);
        ok &= ReadString(item, "weapName", knife.weapName, errors, entry);
        RejectUnknownFields(item, known, errors, entry);
        if (ok) out.push_back(std::move(knife));
    }
}

void ParseCaseLists(const json& item, CaseGradeLists& lists, FileErrors& errors, const std::string& entry) {
    auto found = item.find("WScript");
    if (found == item.end() || !found->is_object())
        return errors.Add(entry, "field \"WScript\" must be an object");
    std::vector<std::string>* targets[] = {&lists.simpleW, &lists.aquaW, &lists.blueW,
                                           &lists.fioletW, &lists.pinkW, &lists.redW};
    for (std::size_t g = 0; g < gradeListNames.size(); ++g)
        ReadStringList(*found, gradeListNames[g], *targets[g], errors, entry + " WScript");
    RejectUnknownFields(*found, std::set<std::string>(gradeListNames.begin(), gradeListNames.end()), errors,
                        entry + " WScript");
}

void ParseCases(const json& root, std::vector<CaseContent>& out, std::vector<std::string>& messages) {
    FileErrors errors(casesFile, messages);
    if (!root.is_array()) return errors.Add("whole file", "must be a list of cases");
    static const std::set<std::string> known{"case", "name", "artwork", "weaps", "WScript"};
    for (std::size_t i = 0; i < root.size(); ++i) {
        const json& item = root[i];
        std::string entry = "entry " + std::to_string(i);
        if (!item.is_object()) {
            errors.Add(entry, "must be an object");
            continue;
        }
        CaseContent one;
        std::int32_t index = -1;
        if (ReadInt32(item, "case", index, errors, entry) && index != static_cast<std::int32_t>(i))
            errors.Add(entry, "field \"case\" is " + std::to_string(index) +
                                  " but cases must be listed in case index order");
        ReadString(item, "name", one.name, errors, entry);
        ReadString(item, "artwork", one.artwork, errors, entry);
        ReadStringList(item, "weaps", one.weaps, errors, entry);
        ParseCaseLists(item, one.WScript, errors, entry);
        RejectUnknownFields(item, known, errors, entry);
        out.push_back(std::move(one));
    }
}

void ParseWheel(const json& root, WheelLists& out, std::vector<std::string>& messages) {
    FileErrors errors(wheelFile, messages);
    if (!root.is_object()) return errors.Add("whole file", "must be an object of four picture lists");
    ReadStringList(root, "purplesp", out.purplesp, errors, "whole file");
    ReadStringList(root, "pinksp", out.pinksp, errors, "whole file");
    ReadStringList(root, "redsp", out.redsp, errors, "whole file");
    ReadStringList(root, "superredsp", out.superredsp, errors, "whole file");
    RejectUnknownFields(root, {"purplesp", "pinksp", "redsp", "superredsp"}, errors, "whole file");
}

// Calls read(name, object, entry) for every member of a named object of looks; non-objects are errors.
template <typename Read>
void ReadLookObjects(const json& group, const std::string& kind, FileErrors& errors, Read read) {
    for (const auto& item : group.items()) {
        const std::string entry = kind + " \"" + item.key() + "\"";
        if (item.value().is_object())
            read(item.key(), item.value(), entry);
        else
            errors.Add(entry, "must be an object");
    }
}

void ParseLooks(const json& root, Looks& out, std::vector<std::string>& messages) {
    FileErrors errors(looksFile, messages);
    auto models = root.is_object() ? root.find("models") : root.end();
    auto finishes = root.is_object() ? root.find("finishes") : root.end();
    if (models == root.end() || !models->is_object() || finishes == root.end() || !finishes->is_object())
        return errors.Add("whole file", "must hold the objects \"models\" and \"finishes\"");
    ReadLookObjects(*models, "model", errors,
                    [&](const std::string& name, const json& item, const std::string& entry) {
                        ModelLook& look = out.models[name];
                        ReadString(item, "shape", look.shape, errors, entry);
                        ReadString(item, "handle", look.handle, errors, entry);
                        RejectUnknownFields(item, {"shape", "handle"}, errors, entry);
                    });
    ReadLookObjects(*finishes, "finish", errors,
                    [&](const std::string& name, const json& item, const std::string& entry) {
                        FinishLook& look = out.finishes[name];
                        ReadString(item, "pattern", look.pattern, errors, entry);
                        ReadStringList(item, "colours", look.colours, errors, entry);
                        RejectUnknownFields(item, {"pattern", "colours"}, errors, entry);
                    });
}

} // namespace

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
        std::ifstream in(dataDir / file, std::ios::binary);
        if (!in) {
            errors.push_back(std::string(file) + ": whole file: cannot be read from " + dataDir.string());
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        texts[file] = text.str();
    }
    return texts;
}

Loaded ParseContent(const DataTexts& texts) {
    Loaded loaded;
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
    if (!readErrors.empty()) return Loaded{{}, readErrors};
    return ParseContent(texts);
}

std::string DescribeEntry(std::size_t position, const Knifes& knife) {
    return "entry " + std::to_string(position) + " (knifeID " + std::to_string(knife.knifeID) + ", \"" +
           knife.SpriteName + "\")";
}

bool SplitDisplayName(const std::string& weapName, std::string& model, std::string& finish) {
    const std::string separator = " | ";
    const std::size_t at = weapName.find(separator);
    if (at == std::string::npos || at == 0 || at + separator.size() >= weapName.size()) return false;
    model = weapName.substr(0, at);
    finish = weapName.substr(at + separator.size());
    return finish.find(separator) == std::string::npos;
}

} // namespace content
