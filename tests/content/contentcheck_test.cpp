// The content check on the shipped data, and on copies with one rule broken.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "content/assetnames.h"
#include "content/catalogue.h"
#include "content/contentcheck.h"

namespace {

using nlohmann::ordered_json;

// Runs the content check on the shipped data, which must pass, and on altered copies, which must
// fail with a known message. DataSet holds the data files as editable JSON; a test breaks
// something in it, and Check turns it back into text and sends it through parsing and then the
// rules. The source directory supplies the data to edit, while the built one also holds the
// pictures, so the tests that look for picture files use that one.
const std::filesystem::path sourceAssets = std::filesystem::path(KNIFECASE_SOURCE_DIR) / "assets";
const std::filesystem::path builtAssets = std::filesystem::path(KNIFECASE_BINARY_DIR) / "assets";

// Puts the errors one to a line for a failure message, so a failing test shows everything the
// check reported.
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// The shipped data files as JSON, to be edited by a test and checked again.
struct DataSet {
    // Keyed by file name, as the parser expects them. The ordered JSON type keeps the fields in
    // the order of the file when the text is written out again.
    std::map<std::string, ordered_json> files;

    DataSet() {
        std::vector<std::string> errors;
        for (const auto& [name, text] : content::ReadDataFiles(sourceAssets, errors))
            files[name] = ordered_json::parse(text);
    }

    // Returns a reference into the list, so assigning to a field edits the data set itself.
    // Erasing or adding entries in the list can make the reference invalid, so look the knife up
    // again afterwards.
    ordered_json& Knife(int id) {
        for (ordered_json& entry : files["knifelist.json"])
            if (entry["knifeID"] == id) return entry;
        throw std::runtime_error("no knife " + std::to_string(id));
    }

    // An identifier is not an index: twins, for instance, are numbered from 1000 up. The check
    // names an entry by its place in the list, so expected messages get that number from here.
    std::size_t Position(int id) {
        const ordered_json& list = files["knifelist.json"];
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i]["knifeID"] == id) return i;
        throw std::runtime_error("no knife " + std::to_string(id));
    }

    // How the check names the catalogue entry with this identifier.
    std::string EntryName(int id) {
        // Reads the entry as it is now, so a test that renamed the knife gets the new name in the
        // expected message.
        return "entry " + std::to_string(Position(id)) + " (knifeID " + std::to_string(id) + ", \"" +
               Knife(id)["SpriteName"].get<std::string>() + "\")";
    }

    // Writes the edited JSON out as text and parses it again, so a broken field goes through the
    // same reading code as a file on disk.
    std::vector<std::string> Check() {
        content::DataTexts texts;
        for (const auto& [name, json] : files)
            texts[name] = json.dump();
        content::Loaded loaded = content::ParseContent(texts);
        // Errors in the form of the data end the check here, because the rules need content that
        // could be read in full. A missing field is therefore reported alone, without any broken
        // rules beside it.
        if (!loaded.errors.empty()) return loaded.errors;
        return content::CheckContent(loaded.content);
    }
};

TEST(ContentCheck, ShippedDataAndBuiltAssetsPass) {
    // The source data is loaded and checked in two steps, without the picture files; the built
    // assets then go through LoadAndCheck, which looks for those too.
    const content::Loaded source = content::LoadContent(sourceAssets);
    ASSERT_TRUE(source.errors.empty()) << Join(source.errors);
    EXPECT_TRUE(content::CheckContent(source.content).empty()) << Join(content::CheckContent(source.content));

    const content::Loaded built = content::LoadAndCheck(builtAssets);
    EXPECT_TRUE(built.errors.empty()) << Join(built.errors);
    EXPECT_EQ(built.content.cases.size(), 23u);
}

// One row of the table: a label for the failure output, the edit that breaks the data, and a
// function for the expected message. The message is a function because it may contain positions
// and names that are known only once the data is loaded.
struct BrokenCase {
    const char* what;
    std::function<void(DataSet&)> breakIt;
    std::function<std::string(DataSet&)> message; // the full message the check must give
};

TEST(ContentCheck, OneBrokenRuleNamesFileEntryAndRule) {
    const std::vector<BrokenCase> cases{
        {"grade word", [](DataSet& d) { d.Knife(2)["type"] = "Simple"; },
         [](DataSet& d) {
             // Words are compared with their case, so "Simple" is refused although "simple" is a
             // grade.
             return "knifelist.json: " + d.EntryName(2) +
                    ": grade word \"Simple\" is not one of simple, aqua, blue, purple, pink, red";
         }},
        {"missing field", [](DataSet& d) { d.Knife(20).erase("knifePrice"); },
         [](DataSet& d) {
             // This error comes from the parser, which names the entry by its position alone,
             // without the identifier and picture that the rule messages carry.
             return "knifelist.json: entry " + std::to_string(d.Position(20)) +
                    ": field \"knifePrice\" must be a 32-bit whole number";
         }},
        {"misspelt field", [](DataSet& d) { d.Knife(20)["statTrack"] = true; },
         [](DataSet& d) {
             // A field name that differs only in one capital letter is refused as unknown instead
             // of being passed over, so a typing slip cannot leave a setting without effect.
             return "knifelist.json: entry " + std::to_string(d.Position(20)) +
                    ": unknown field \"statTrack\"";
         }},
        {"picture list of numbers", [](DataSet& d) { d.files["cases.json"][3]["WScript"]["redW"][0] = 5; },
         [](DataSet&) {
             return std::string("cases.json: entry 3: field \"WScript.redW[0]\" must be a text");
         }},
        {"page gap", [](DataSet& d) { d.files["knifelist.json"].erase(d.Position(250)); },
         [](DataSet&) {
             // With the entry gone there is no position to report, so the message names the
             // identifier itself. Any gap between 0 and 303 breaks the rule; 250 is just one of
             // them.
             return std::string(
                 "knifelist.json: knifeID 250: missing: every identifier from 0 to 303 needs an entry for "
                 "the shop pages and grade views");
         }},
        {"contract grade", [](DataSet& d) { d.Knife(18)["type"] = "pink"; },
         [](DataSet&) {
             return std::string(
                 "knifelist.json: knifeID 18: grade is \"pink\" but a pink contract must give \"red\"");
         }},
        {"twin flag", [](DataSet& d) { d.Knife(1012)["statrack"] = false; },
         [](DataSet& d) {
             // The flag and the number range must agree: 1012 lies above 1000, so clearing the
             // flag contradicts the identifier.
             return "knifelist.json: " + d.EntryName(1012) +
                    ": statrack must be set on identifiers 1000 and up";
         }},
        {"cheap simple", [](DataSet& d) { d.Knife(2)["knifePrice"] = 50; },
         [](DataSet& d) {
             // The bound is strict: a price of 50 equals the cheapest case and is already refused.
             return "knifelist.json: " + d.EntryName(2) +
                    ": a simple knife must cost less than the cheapest case (50 coins)";
         }},
        {"medal", [](DataSet& d) { d.Knife(108)["SpriteName"] = "medal_zero"; },
         [](DataSet&) {
             // Renaming the item leaves no entry called medal_0, so the error is about the missing
             // name and not about the entry that was changed.
             return std::string(
                 "knifelist.json: SpriteName \"medal_0\": missing: the medals and stickers are items");
         }},
        {"reachable list empty",
         [](DataSet& d) { d.files["cases.json"][3]["WScript"]["redW"] = ordered_json::array(); },
         [](DataSet&) {
             // Case 3 gives red for the highest draws, so an empty red list would leave such a
             // draw without a knife to show.
             return std::string(
                 "cases.json: case 3 \"Harbor Case\" redW: is empty but the drop table reaches this grade");
         }},
        {"unreachable list filled",
         [](DataSet& d) {
             // Borrows the red list of the neighbouring case, so the names are real catalogue
             // pictures and the fault lies in where they are listed.
             d.files["cases.json"][20]["WScript"]["redW"] = d.files["cases.json"][19]["WScript"]["redW"];
         },
         [](DataSet&) {
             return std::string("cases.json: case 20 \"Rose Vault\" redW: must be empty: the drop table "
                                "never reaches this grade");
         }},
        {"wrong grade in list",
         [](DataSet& d) {
             ordered_json& lists = d.files["cases.json"][3]["WScript"];
             // Adds a pink knife at the end of the purple list. It is the last element, which is
             // why the expected index below is the list's size minus 1.
             lists["fioletW"].push_back(lists["pinkW"][0]);
         },
         [](DataSet& d) {
             ordered_json& lists = d.files["cases.json"][3]["WScript"];
             const std::string name = lists["pinkW"][0].get<std::string>();
             return "cases.json: case 3 \"Harbor Case\" fioletW[" +
                    std::to_string(lists["fioletW"].size() - 1) + "] \"" + name +
                    "\": is a \"pink\" knife in a list of \"purple\"";
         }},
        {"preview shows more", [](DataSet& d) { d.files["cases.json"][6]["weaps"].push_back("medal_0"); },
         [](DataSet& d) {
             // The medal was appended, so it is found at the last index, computed after the edit.
             return "cases.json: case 6 \"Rookie Box\" weaps[" +
                    std::to_string(d.files["cases.json"][6]["weaps"].size() - 1) +
                    "] \"medal_0\": is in the preview but the case cannot drop it";
         }},
        {"super red not dearest",
         [](DataSet& d) { d.files["wheel.json"]["superredsp"].push_back(d.files["wheel.json"]["redsp"][0]); },
         [](DataSet& d) {
             // The first picture of the red band is copied into the super red band, and the
             // message names the picture that now stands in both.
             return "wheel.json: superredsp \"" + d.files["wheel.json"]["redsp"][0].get<std::string>() +
                    "\": is also in redsp; the super red band holds its own knives";
         }},
    };
    for (const BrokenCase& broken : cases) {
        // Each row starts from a fresh copy of the shipped data, so one broken rule cannot show up
        // in the errors of the next.
        DataSet data;
        broken.breakIt(data);
        const std::vector<std::string> errors = data.Check();
        // Built after the edit on purpose: a message that quotes the last index or the new grade
        // word has to see the broken data.
        const std::string wanted = broken.message(data);
        // Looks for the message anywhere in the list, because one edit may break further rules
        // too; the full text must match.
        EXPECT_NE(std::find(errors.begin(), errors.end(), wanted), errors.end())
            << broken.what << ": wanted\n  " << wanted << "\ngot\n"
            << Join(errors);
    }
}

TEST(ContentCheck, CaseThatPaysMoreThanItsPriceIsRefused) {
    DataSet data;
    // Case 14 drops nothing but purple, so pricing each of its purple knives at 200 fixes the
    // average: each sells for half, 100 coins, which is more than the 65 the case costs.
    for (const ordered_json& name : data.files["cases.json"][14]["WScript"]["fioletW"])
        for (ordered_json& entry : data.files["knifelist.json"])
            if (entry["SpriteName"] == name) entry["knifePrice"] = 200;
    const std::vector<std::string> errors = data.Check();
    EXPECT_NE(
        std::find(errors.begin(), errors.end(),
                  "cases.json: case 14 \"Violet Box\": selling what it drops pays 100 coins per opening on "
                  "average, not less than its price 65"),
        errors.end())
        << Join(errors);
}

TEST(ContentCheck, UnreadableFileIsNamed) {
    content::DataTexts texts;
    std::vector<std::string> ignored;
    texts = content::ReadDataFiles(sourceAssets, ignored);
    // A list cut off in the middle of its first entry. The other files stay as shipped, so the
    // first error has to come from this one.
    texts["cases.json"] = "[{\"case\": 0,";
    const content::Loaded loaded = content::ParseContent(texts);
    ASSERT_FALSE(loaded.errors.empty());
    // Finding the text at position 0 means the message starts with it. What follows is the JSON
    // library's own wording and is left open.
    EXPECT_EQ(loaded.errors[0].rfind("cases.json: whole file: not valid JSON", 0), 0u) << Join(loaded.errors);
}

TEST(ContentCheck, MissingPictureStopsTheStart) {
    // The process number in the name keeps test runs that go on at the same time out of each
    // other's directory.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("knifecase-contentcheck-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    // Works on a full copy, because the test deletes a picture and the built assets are shared
    // with other tests.
    std::filesystem::copy(builtAssets, dir, std::filesystem::copy_options::recursive);
    const content::Loaded shipped = content::LoadContent(sourceAssets);
    const std::string sprite = shipped.content.knifelist.at(0).SpriteName;
    std::filesystem::remove(dir / content::SpritePath(sprite));

    const content::Loaded loaded = content::LoadAndCheck(dir);
    // Exactly one error: removing one picture must not set off complaints about anything else.
    ASSERT_EQ(loaded.errors.size(), 1u) << Join(loaded.errors);
    EXPECT_EQ(loaded.errors[0].rfind("Sprites/" + sprite + ".png: whole file: missing from", 0), 0u)
        << loaded.errors[0];
    // The page's WebP form of the picture stands in for it.
    std::filesystem::path webp = dir / content::SpritePath(sprite);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the next check. Four bytes are enough because the check asks whether the file is there, not
    // whether it can be decoded.
    std::ofstream(webp.replace_extension(".webp")) << "RIFF";
    EXPECT_EQ(content::LoadAndCheck(dir).errors, std::vector<std::string>{});
    std::filesystem::remove_all(dir);
}

} // namespace
