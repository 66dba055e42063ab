// The content check. Each rule names the file and the entry that break it, so a broken data file
// can be fixed from the message alone.
#include "content/contentcheck.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "cases/droptable.h"
#include "content/assetnames.h"
#include "games/contracttables.h"
#include "state/grades.h"

namespace content {
namespace {

constexpr int lastShopId = 303;     // the shop pages and the hidden identifiers span 0 to 303
constexpr int statTrackBase = 1000; // a StatTrack twin sits 1000 above its knife

// Builds medal_0 to medal_9 and sticker_0 to sticker_11, 22 names in all. The constructor uses
// them to tell items from knives, and CheckItems demands that each one is in the catalogue.
std::vector<std::string> ItemNames() {
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i)
        names.push_back("medal_" + std::to_string(i));
    for (int i = 0; i < 12; ++i)
        names.push_back("sticker_" + std::to_string(i));
    return names;
}

// Picture names become file names, so they stay within a plain alphabet.
bool IsSafePictureName(const std::string& name) {
    // The empty name needs its own test because all_of is true for an empty range. Capital
    // letters, dots, slashes and spaces all fail.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
}

bool IsColour(const std::string& text) {
    // Seven characters are the # and six hex digits, in either letter case. The length test comes
    // first, so the digits are looked at only in a text of the right size.
    return text.size() == 7 && text[0] == '#' && std::all_of(text.begin() + 1, text.end(), [](char c) {
               // isxdigit is undefined for negative values other than EOF, which a plain char can
               // hold for bytes above 127, hence the cast.
               return std::isxdigit(static_cast<unsigned char>(c));
           });
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Zero stands for no price found yet. Cases without a price are passed over, and if none has a
// price the result stays 0.
int CheapestCase() {
    int cheapest = 0;
    for (int i = 0; i < cases::caseCount; ++i)
        if (auto price = cases::CasePrice(i); price && (cheapest == 0 || *price < cheapest))
            cheapest = *price;
    return cheapest;
}

// Like CheapestCase it passes over cases without a price and gives 0 when none has one. CheckPrice
// and CheckRedPrices use it as their lower limits.
int DearestCase() {
    int dearest = 0;
    for (int i = 0; i < cases::caseCount; ++i)
        if (auto price = cases::CasePrice(i)) dearest = std::max(dearest, *price);
    return dearest;
}

// Holds the lookups and the growing message list for one pass over one Content. The content is
// kept by reference, and the lookups store positions in its knifelist, so the content must stay
// alive and unchanged while the checker is used.
class Checker {
public:
    // The lookups are multimaps, so duplicates are all kept. Equal keys stay in the order of
    // insertion, which is catalogue order, and so the first element of a key is its earliest
    // entry.
    explicit Checker(const Content& content) : content_(content) {
        for (std::size_t i = 0; i < content.knifelist.size(); ++i) {
            byId_.emplace(content.knifelist[i].knifeID, i);
            bySprite_.emplace(content.knifelist[i].SpriteName, i);
        }
        for (const std::string& name : ItemNames())
            items_.insert(name);
    }

    // Meant for a single call per object: errors_ and displayNames_ are never cleared, so a second
    // call would repeat the messages and see every display name as taken. The order of the calls
    // sets the order of the messages.
    std::vector<std::string> Run() {
        for (std::size_t i = 0; i < content_.knifelist.size(); ++i)
            CheckEntry(i);
        CheckIdentifiers();
        CheckContracts();
        CheckItems();
        CheckRedPrices();
        CheckLooks();
        CheckCases();
        CheckWheel();
        return errors_;
    }

private:
    void Add(const char* file, const std::string& entry, const std::string& rule) {
        errors_.push_back(std::string(file) + ": " + entry + ": " + rule);
    }

    void AddEntry(std::size_t i, const std::string& rule) {
        Add(knifelistFile, DescribeEntry(i, content_.knifelist[i]), rule);
    }

    // Gives null for an unknown identifier and the earliest entry for a duplicated one.
    // lower_bound is used because find on a multimap may return any of the equal elements; when
    // the key is absent it lands on a larger key or the end, so both are tested.
    const Knifes* ById(int id) const {
        auto found = byId_.lower_bound(id);
        return found == byId_.end() || found->first != id ? nullptr : &content_.knifelist[found->second];
    }

    // The same lookup by picture name; the case and wheel lists refer to knives this way.
    const Knifes* BySprite(const std::string& name) const {
        auto found = bySprite_.lower_bound(name);
        return found == bySprite_.end() || found->first != name ? nullptr
                                                                : &content_.knifelist[found->second];
    }

    bool IsItem(const Knifes& knife) const { return items_.contains(knife.SpriteName); }

    // ---- catalogue entries -------------------------------------------------------------------

    void CheckEntry(std::size_t i) {
        const Knifes& knife = content_.knifelist[i];
        const state::Grade* grade = state::FindGrade(knife.type);
        if (!grade)
            AddEntry(i, "grade word " + Quote(knife.type) +
                            " is not one of simple, aqua, blue, purple, pink, red");
        // The constructor put every entry in the map, so lower_bound finds at least this one and
        // can be dereferenced. If entries 4 and 9 share an identifier, the lookup gives 4 for
        // both: entry 9 is reported and entry 4 is not.
        if (byId_.lower_bound(knife.knifeID)->second != i)
            AddEntry(i, "knifeID " + std::to_string(knife.knifeID) + " is used by an earlier entry");
        if (bySprite_.lower_bound(knife.SpriteName)->second != i)
            AddEntry(i, "SpriteName is used by an earlier entry; lookups by picture would find both");
        if (!IsSafePictureName(knife.SpriteName))
            AddEntry(i, "SpriteName must be made of a-z, 0-9 and _ only");
        if (state::FindGrade(knife.SpriteName))
            AddEntry(i, "SpriteName is a grade word, the name of a grade background picture");
        CheckIdRange(i);
        CheckDisplayName(i);
        CheckPrice(i, grade);
    }

    void CheckIdRange(std::size_t i) {
        const Knifes& knife = content_.knifelist[i];
        const int id = knife.knifeID;
        const bool shopId = id >= 0 && id <= lastShopId;
        const bool twinId = id >= statTrackBase && id <= statTrackBase + lastShopId;
        // Two ranges are allowed, 0 to 303 and 1000 to 1303. Identifier 304 or 999 falls between
        // them and is reported once; the StatTrack rules are then skipped, as they depend on which
        // range applies.
        if (!shopId && !twinId) {
            AddEntry(i, "knifeID must lie in 0 to 303, or in 1000 to 1303 for a StatTrack twin");
            return;
        }
        // Together with CheckTwin this ties the flag to the range: clear for shop identifiers, set
        // for twins.
        if (shopId && knife.statrack)
            AddEntry(i, "statrack is set below 1000; StatTrack knives are twins at 1000 and up");
        if (twinId) CheckTwin(i);
    }

    void CheckTwin(std::size_t i) {
        const Knifes& twin = content_.knifelist[i];
        if (!twin.statrack) AddEntry(i, "statrack must be set on identifiers 1000 and up");
        if (!twin.bought)
            AddEntry(
                i,
                "a StatTrack twin must be marked bought: the shop would sell its picture without the flag");
        // Twin 1017 belongs to knife 17. CheckIdRange calls this only for 1000 to 1303, so the
        // difference lies in 0 to 303.
        const Knifes* base = ById(twin.knifeID - statTrackBase);
        if (!base) {
            AddEntry(i, "a StatTrack twin needs its knife at knifeID " +
                            std::to_string(twin.knifeID - statTrackBase));
            return;
        }
        // Price and picture name are not compared; a twin may differ from its knife in both.
        if (base->type != twin.type || base->weapName != twin.weapName)
            AddEntry(i, "a StatTrack twin must have the grade and display name of knifeID " +
                            std::to_string(base->knifeID));
    }

    void CheckDisplayName(std::size_t i) {
        const Knifes& knife = content_.knifelist[i];
        std::string model, finish;
        if (!SplitDisplayName(knife.weapName, model, finish)) {
            AddEntry(i, "weapName " + Quote(knife.weapName) + " must read \"Model | Finish\"");
            // Without a valid split there is no model or finish to look up, and the malformed name
            // is not recorded for the duplicate test.
            return;
        }
        // A model and a finish are looked up separately, so both can be reported for the same
        // entry.
        if (!content_.looks.models.contains(model))
            AddEntry(i, "model " + Quote(model) + " has no look in " + looksFile);
        if (!content_.looks.finishes.contains(finish))
            AddEntry(i, "finish " + Quote(finish) + " has no look in " + looksFile);
        // A twin must carry its knife's display name, as CheckTwin demands, so twins stay out of
        // the uniqueness test.
        if (knife.statrack) return;
        // emplace leaves an existing key untouched, so at points to the first knife with this name
        // and the message gives that knife's identifier.
        auto [at, fresh] = displayNames_.emplace(knife.weapName, knife.knifeID);
        if (!fresh) AddEntry(i, "weapName is already used by knifeID " + std::to_string(at->second));
    }

    void CheckPrice(std::size_t i, const state::Grade* grade) {
        const Knifes& knife = content_.knifelist[i];
        if (knife.knifePrice < 1) {
            AddEntry(i, "knifePrice must be at least 1 coin");
            // A price below 1 ends the check, so the grade limits do not add a second message
            // about the same number.
            return;
        }
        if (!grade) return;
        // The limit itself is refused: with a cheapest case of 100 coins a simple knife may cost
        // 99 but not 100.
        if (grade->index == 0 && knife.knifePrice >= CheapestCase())
            AddEntry(i, "a simple knife must cost less than the cheapest case (" +
                            std::to_string(CheapestCase()) + " coins)");
        // The limit is refused here too: with a dearest case of 900 coins a red knife must cost at
        // least 901.
        if (grade->index == 5 && knife.knifePrice <= DearestCase())
            AddEntry(i, "a red knife must cost more than the dearest case (" + std::to_string(DearestCase()) +
                            " coins)");
    }

    void CheckRedPrices() {
        long long sum = 0;
        int count = 0;
        for (const Knifes& knife : content_.knifelist) {
            // Twins and the medals and stickers are left out of the average, so their prices
            // cannot lift or lower it.
            if (knife.type != "red" || knife.statrack || IsItem(knife)) continue;
            sum += knife.knifePrice;
            ++count;
        }
        // One factor is widened before the multiplication, so the product is computed in long long
        // and not in int.
        const long long wanted = static_cast<long long>(redPriceFactor) * DearestCase();
        // The count is tested first to avoid dividing by zero when there are no red knives. The
        // division drops the fraction, which does not change the verdict for positive prices: an
        // average of 10.5 becomes 10, and both are below 11 and not below 10.
        if (count > 0 && sum / count < wanted)
            Add(knifelistFile, "red knives",
                "the average red knife costs " + std::to_string(sum / count) + " coins, less than " +
                    std::to_string(redPriceFactor) + " times the dearest case (" + std::to_string(wanted) +
                    ")");
    }

    // ---- identifiers the game addresses directly ------------------------------------------------

    void CheckIdentifiers() {
        // This looks for gaps only; duplicates and identifiers outside the range are reported per
        // entry by CheckEntry.
        for (int id = 0; id <= lastShopId; ++id)
            if (!ById(id))
                Add(knifelistFile, "knifeID " + std::to_string(id),
                    "missing: every identifier from 0 to 303 needs an entry for the shop pages and grade "
                    "views");
    }

    void CheckContracts() {
        CheckResultTable(games::ContractResults(false), false);
        CheckResultTable(games::ContractResults(true), true);
    }

    // The table maps an input grade word to the identifiers its contract can give. Each result
    // must exist, be exactly one grade higher and carry the StatTrack flag of the table it came
    // from.
    void CheckResultTable(const std::map<std::string, std::vector<int>>& table, bool statTrack) {
        for (const auto& [input, ids] : table) {
            const state::Grade* from = state::FindGrade(input);
            // Blue has index 2, so its results must have the word at index 3, purple. The keys
            // must therefore be grade words with a grade above them; red, at index 5, has none.
            const std::string wanted(state::Grades()[from->index + 1].word);
            for (int id : ids) {
                const std::string entry = "knifeID " + std::to_string(id);
                const std::string contract =
                    std::string(statTrack ? "a StatTrack " : "a ") + input + " contract";
                const Knifes* knife = ById(id);
                if (!knife) {
                    Add(knifelistFile, entry, "missing: " + contract + " can give this identifier");
                    // The grade and flag tests below read the knife, so an identifier without an
                    // entry stops here.
                    continue;
                }
                if (knife->type != wanted)
                    Add(knifelistFile, entry,
                        "grade is " + Quote(knife->type) + " but " + contract + " must give " +
                            Quote(wanted));
                if (knife->statrack != statTrack)
                    Add(knifelistFile, entry,
                        std::string("statrack must be ") + (statTrack ? "set" : "clear") +
                            " for the result of " + contract);
            }
        }
    }

    void CheckItems() {
        // ItemNames is walked in its own order, so the messages come as medals first and then
        // stickers by number, not in the alphabetical order of items_.
        for (const std::string& name : ItemNames())
            if (!BySprite(name))
                Add(knifelistFile, "SpriteName " + Quote(name), "missing: the medals and stickers are items");
    }

    // ---- looks -------------------------------------------------------------------------------

    void CheckLooks() {
        for (const auto& [name, look] : content_.looks.models)
            if (look.shape.empty() || !IsColour(look.handle))
                Add(looksFile, "model " + Quote(name), "needs a shape and a handle colour \"#rrggbb\"");
        for (const auto& [name, look] : content_.looks.finishes) {
            // The number of colours is tested before their form. An empty list would pass all_of,
            // so the lower bound of two is what refuses it.
            const bool coloursOk = look.colours.size() >= 2 && look.colours.size() <= 3 &&
                                   std::all_of(look.colours.begin(), look.colours.end(), IsColour);
            if (look.pattern.empty() || !coloursOk)
                Add(looksFile, "finish " + Quote(name),
                    "needs a pattern and two or three colours \"#rrggbb\"");
        }
    }

    // ---- cases -------------------------------------------------------------------------------

    void CheckCases() {
        // A wrong number of cases is reported but does not end the check; the cases that are there
        // are still examined.
        if (content_.cases.size() != static_cast<std::size_t>(cases::caseCount))
            Add(casesFile, "whole file",
                "must list " + std::to_string(cases::caseCount) + " cases, lists " +
                    std::to_string(content_.cases.size()));
        std::set<std::string> artworks;
        // The second bound keeps surplus entries out of the loop, so the case index handed to the
        // price and drop tables stays below caseCount.
        for (std::size_t c = 0; c < content_.cases.size() && c < static_cast<std::size_t>(cases::caseCount);
             ++c) {
            const CaseContent& one = content_.cases[c];
            const std::string entry = "case " + std::to_string(c) + " " + Quote(one.name);
            if (one.name.empty()) Add(casesFile, entry, "needs a name");
            if (!IsSafePictureName(one.artwork))
                Add(casesFile, entry, "artwork must be made of a-z, 0-9 and _ only");
            // insert reports false when the artwork is already in the set, so the later of two
            // equal cases is the one named.
            if (!artworks.insert(one.artwork).second)
                Add(casesFile, entry, "artwork is used by an earlier case");
            CheckCaseLists(static_cast<int>(c), one, entry);
            CheckPreview(one, entry);
            CheckCaseValue(static_cast<int>(c), one, entry);
        }
    }

    // Compares the lists with the drop table in both directions: a grade with a chance needs
    // knives, and a grade without one must have none.
    void CheckCaseLists(int c, const CaseContent& one, const std::string& entry) {
        const auto chances = cases::GradeChances(c);
        for (int g = 0; g < state::gradeCount; ++g) {
            const auto& list = GradeList(one.WScript, g);
            const std::string listName = entry + " " + gradeListNames[g];
            if (chances[g] > 0 && list.empty())
                Add(casesFile, listName, "is empty but the drop table reaches this grade");
            if (chances[g] == 0 && !list.empty())
                Add(casesFile, listName, "must be empty: the drop table never reaches this grade");
            // Runs even for a list that should be empty, so its pictures are checked as well.
            CheckPictureList(casesFile, listName, list, state::Grades()[g].word);
        }
    }

    // Every picture of a list is a catalogue knife of the list's grade that a player may win as it is.
    void CheckPictureList(const char* file, const std::string& listName, const std::vector<std::string>& list,
                          std::string_view grade) {
        std::set<std::string> seen;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string entry = listName + "[" + std::to_string(i) + "] " + Quote(list[i]);
            const Knifes* knife = BySprite(list[i]);
            // Comes before the catalogue test, so a repeated name that is also unknown gets both
            // messages. The first appearance is not reported as a duplicate.
            if (!seen.insert(list[i]).second) Add(file, entry, "appears twice in the list");
            if (!knife) {
                Add(file, entry, "is not a SpriteName of the catalogue");
                continue;
            }
            // The grade and StatTrack tests are independent; a twin of the wrong grade gets two
            // messages.
            if (knife->type != grade)
                Add(file, entry,
                    "is a " + Quote(knife->type) + " knife in a list of " + Quote(std::string(grade)));
            if (knife->statrack) Add(file, entry, "is a StatTrack twin; knives won here carry no StatTrack");
        }
    }

    // The preview must hold the same names as the six drop lists joined. The loop over weaps finds
    // names shown but not dropped, and the last loop finds names dropped but not shown. The order
    // of the preview does not matter.
    void CheckPreview(const CaseContent& one, const std::string& entry) {
        std::set<std::string> dropped;
        for (int g = 0; g < state::gradeCount; ++g)
            for (const std::string& name : GradeList(one.WScript, g))
                dropped.insert(name);
        std::set<std::string> shown;
        for (std::size_t i = 0; i < one.weaps.size(); ++i) {
            const std::string item = entry + " weaps[" + std::to_string(i) + "] " + Quote(one.weaps[i]);
            if (!shown.insert(one.weaps[i]).second) Add(casesFile, item, "appears twice in the preview");
            if (!dropped.contains(one.weaps[i]))
                Add(casesFile, item, "is in the preview but the case cannot drop it");
        }
        for (const std::string& name : dropped)
            if (!shown.contains(name))
                Add(casesFile, entry + " weaps", Quote(name) + " can drop but is missing from the preview");
    }

    // Opening a case and selling the knife must not pay more than the case costs.
    void CheckCaseValue(int c, const CaseContent& one, const std::string& entry) {
        const auto price = cases::CasePrice(c);
        // A case without a price has nothing to compare with, so its value is not checked.
        if (!price) return;
        const auto chances = cases::GradeChances(c);
        double expected = 0;
        for (int g = 0; g < state::gradeCount; ++g) {
            const auto& list = GradeList(one.WScript, g);
            // An empty list is skipped because the average below divides by its size.
            if (chances[g] == 0 || list.empty()) continue;
            double sum = 0;
            for (const std::string& name : list)
                if (const Knifes* knife = BySprite(name)) sum += knife->knifePrice / 2;
            // Adds the grade's average sale value weighted by its chance. Two knives of 101 and
            // 200 coins sum to 50 + 100 = 150; with a chance of 0.5 the grade adds 0.5 * 150 / 2 =
            // 37.5.
            expected += chances[g] * sum / static_cast<double>(list.size());
        }
        // Breaking even is refused as well: a case of 100 coins needs an expected value below 100.
        // The message drops the fraction, so 100.7 is shown as 100.
        if (expected >= *price)
            Add(casesFile, entry,
                "selling what it drops pays " + std::to_string(static_cast<int>(expected)) +
                    " coins per opening on average, not less than its price " + std::to_string(*price));
    }

    // ---- fortune wheel -----------------------------------------------------------------------

    void CheckWheel() {
        const WheelLists& wheel = content_.wheel;
        const std::pair<const char*, const std::vector<std::string>*> lists[] = {
            {"purplesp", &wheel.purplesp},
            {"pinksp", &wheel.pinksp},
            {"redsp", &wheel.redsp},
            {"superredsp", &wheel.superredsp}};
        // Paired with lists by index, so the two arrays must keep the same order. Both redsp and
        // superredsp hold knives of the grade red.
        const char* grades[] = {"purple", "pink", "red", "red"};
        for (std::size_t l = 0; l < 4; ++l) {
            if (lists[l].second->empty())
                Add(wheelFile, lists[l].first, "must not be empty: a wheel band draws from it");
            CheckPictureList(wheelFile, lists[l].first, *lists[l].second, grades[l]);
        }
        // CheckPictureList sees one list at a time, so a knife present in both red lists is found
        // only here.
        for (const std::string& name : wheel.superredsp)
            if (std::find(wheel.redsp.begin(), wheel.redsp.end(), name) != wheel.redsp.end())
                Add(wheelFile, "superredsp " + Quote(name),
                    "is also in redsp; the super red band holds its own knives");
        CheckSuperRed();
    }

    // The super red band holds the dearest red knives: no other red knife costs more than one of them.
    void CheckSuperRed() {
        // Zero means that no picture of the super red list was found in the catalogue; the
        // comparison below is then skipped.
        int cheapestSuper = 0;
        for (const std::string& name : content_.wheel.superredsp)
            if (const Knifes* knife = BySprite(name))
                cheapestSuper =
                    cheapestSuper == 0 ? knife->knifePrice : std::min(cheapestSuper, knife->knifePrice);
        const auto& super = content_.wheel.superredsp;
        for (std::size_t i = 0; i < content_.knifelist.size(); ++i) {
            const Knifes& knife = content_.knifelist[i];
            // The same selection as in CheckRedPrices: red knives without twins and items.
            if (knife.type != "red" || knife.statrack || IsItem(knife)) continue;
            if (std::find(super.begin(), super.end(), knife.SpriteName) != super.end()) continue;
            // With super red knives at 500 and 700 coins the limit is 500. Another red knife may
            // cost 500, but one at 501 is reported.
            if (cheapestSuper > 0 && knife.knifePrice > cheapestSuper)
                Add(wheelFile, "superredsp",
                    "must hold the dearest red knives, but " + DescribeEntry(i, knife) + " of " +
                        knifelistFile + " costs " + std::to_string(knife.knifePrice) +
                        ", more than its cheapest (" + std::to_string(cheapestSuper) + ")");
        }
    }

    const Content& content_;
    std::multimap<int, std::size_t> byId_;
    std::multimap<std::string, std::size_t> bySprite_;
    std::set<std::string> items_;
    // Display name to the knifeID that used it first, filled by CheckDisplayName while the entries
    // are walked. Twins are not recorded.
    std::map<std::string, int> displayNames_;
    std::vector<std::string> errors_;
};

} // namespace

std::vector<std::string> CheckContent(const Content& content) {
    return Checker(content).Run();
}

namespace {

// The page carries a picture as WebP and a sound as Ogg Vorbis where that is smaller.
bool AssetPresent(std::filesystem::path file) {
    std::error_code error;
    // The overload with an error code returns false where the other would throw, so a folder that
    // cannot be reached counts as a missing file.
    if (std::filesystem::is_regular_file(file, error)) return true;
    const std::string extension = file.extension().string();
    if (extension != ".png" && extension != ".wav") return false;
    // A missing "a.png" is looked for again as "a.webp", and "a.wav" as "a.ogg". Other extensions
    // have no second form, and the comparison is case sensitive.
    file.replace_extension(extension == ".png" ? ".webp" : ".ogg");
    return std::filesystem::is_regular_file(file, error);
}

} // namespace

std::vector<std::string> CheckAssetFiles(const Content& content, const std::filesystem::path& assetsDir) {
    std::vector<std::string> errors;
    // The expected names are derived from the content, so the content should have been loaded
    // without errors first.
    for (const std::string& file : ExpectedAssetFiles(content)) {
        if (!AssetPresent(assetsDir / file))
            errors.push_back(file + ": whole file: missing from " + assetsDir.string() +
                             " (the asset generator writes it)");
    }
    return errors;
}

Loaded LoadAndCheck(const std::filesystem::path& assetsDir) {
    Loaded loaded = LoadContent(assetsDir / dataFolder);
    // The rules need complete records: after a parse error skipped entries would show up as
    // missing identifiers and positions would be shifted. The parse messages are returned alone.
    if (!loaded.errors.empty()) return loaded;
    // Replaces a list that is known to be empty at this point. The asset messages are then added
    // after the rule messages, so a broken rule does not hide a missing file.
    loaded.errors = CheckContent(loaded.content);
    for (std::string& error : CheckAssetFiles(loaded.content, assetsDir))
        loaded.errors.push_back(std::move(error));
    return loaded;
}

} // namespace content
