// The history and the honest luck: lines are added newest first as things happen, counted again after
// every change, and drawn in the player's language when a screen shows them.
#include "progression/OpeningHistory.h"

#include <algorithm>
#include <cmath>

#include "localisation/gradenames.h"
#include "localisation/historytexts.h"
#include "localisation/language.h"
#include "platform/resources.h"
#include "protocol/save_record.h"
#include "state/Catalogue.h"
#include "state/coins.h"

namespace messages = localisation::messages;
using state::Clamp32;

// Keeps the list of entries and derives everything else from it. Add and Restore change the list
// and then call Recount, which rebuilds both sets of totals, redraws the luck screen and marks the
// history rows stale. Stale rows are drawn at once if the history panel is showing, otherwise when
// ShowHistory opens it. Update watches the language and sends changed texts through the same
// drawing methods. Rows are not edited in place: they are destroyed and made again from a template
// object.
platform::Ref<OpeningHistory> OpeningHistory::openingHistory;

namespace {

// The longest name a line may bring from a record: more than a row shows.
constexpr std::int32_t longestName = 64;

// A box number outside the table, negative or too high, averages 0, so an unknown case adds
// nothing to the expected sum.
std::int32_t AverageOf(const std::vector<std::int32_t>& averageReturn, std::int32_t box) {
    return box >= 0 && static_cast<std::size_t>(box) < averageReturn.size() ? averageReturn[box] : 0;
}

// Every colour other than orange and green gets the near-black ink.
platform::Color RouletteInk(const std::string& colour) {
    if (colour == "orange") return {0.95f, 0.55f, 0.15f, 1};
    if (colour == "green") return {0.15f, 0.7f, 0.3f, 1};
    return {0.12f, 0.12f, 0.14f, 1};
}

// A missing child or one without a text is skipped, so a row template may leave parts out.
void Write(platform::GameObject& row, const char* child, const std::string& text) {
    if (platform::GameObject* object = row.Find(child))
        if (auto* label = object->GetComponent<platform::Text>()) label->text = text;
}

platform::Text* TextOf(platform::GameObject& row, const char* child) {
    platform::GameObject* object = row.Find(child);
    return object ? object->GetComponent<platform::Text>() : nullptr;
}

platform::Image* ImageOf(platform::GameObject& row, const char* child) {
    platform::GameObject* object = row.Find(child);
    return object ? object->GetComponent<platform::Image>() : nullptr;
}

void SetText(const OpeningHistory::Label& label, const std::string& text) {
    if (label) label->text = text;
}

// The last sibling has index childCount() - 1, so among five children the screen moves to index 4.
// A screen without a parent stays where it is.
void Raise(const OpeningHistory::Object& screen) {
    if (screen && screen->parent()) screen->SetSiblingIndex(screen->parent()->childCount() - 1);
}

// A roulette entry is ruled out by its kind because its SpriteName holds a colour, which
// RouletteInk reads, and not the name of a picture.
bool IsKnife(const HistoryEntry& entry) {
    return entry.kind != "roulette" && !entry.SpriteName.empty();
}

// "2026-01-05 12:00:00" reads to the minute; whatever else a record brings is cut as short.
std::string Minutes(const std::string& time) {
    // The date, the space and "12:00" make 10 + 1 + 5 = 16 characters.
    return platform::LimitCharacters(time, 16);
}

// The mark keeps the sign before the digits in right-to-left languages too.
std::string Signed(std::int32_t coins) {
    // Only a positive amount needs its sign added: 50 gives "+50", -50 already brings its minus,
    // and 0 stays "0".
    return "\u200E" + (coins > 0 ? "+" + std::to_string(coins) : std::to_string(coins));
}

} // namespace

void HistoryTotals::Describe(platform::ClassBuilder<HistoryTotals>& c) {
    c.Field("opened", &HistoryTotals::opened).Field("spent", &HistoryTotals::spent);
    c.Field("returned", &HistoryTotals::returned).Field("best", &HistoryTotals::best);
    c.Field("bestName", &HistoryTotals::bestName).Field("bestSprite", &HistoryTotals::bestSprite);
    c.Field("bestGrade", &HistoryTotals::bestGrade).Field("expected", &HistoryTotals::expected);
    c.Field("beaten", &HistoryTotals::beaten);
}

void CaseTally::Describe(platform::ClassBuilder<CaseTally>& c) {
    // The registered name is "case", a reserved word in C++, so the member behind it is called
    // box.
    c.Field("case", &CaseTally::box).Field("opened", &CaseTally::opened).Field("spent", &CaseTally::spent);
    c.Field("returned", &CaseTally::returned).Field("averageReturn", &CaseTally::averageReturn);
}

void OpeningHistory::Describe(platform::ClassBuilder<OpeningHistory>& c) {
    using H = OpeningHistory;
    c.Slot(&H::openingHistory);
    c.Field("entries", &H::entries).Field("totals", &H::totals).Field("caseTotals", &H::caseTotals);
    c.Field("caseNames", &H::caseNames).Field("averageReturn", &H::averageReturn);
    c.Field("historypan", &H::historypan).Field("historylist", &H::historylist);
    c.Field("historyrow", &H::historyrow).Field("historytitle", &H::historytitle);
    c.Field("historyempty", &H::historyempty)
        .Field("luckpan", &H::luckpan)
        .Field("luckfilled", &H::luckfilled);
    c.Field("luckempty", &H::luckempty).Field("casetable", &H::casetable).Field("caserow", &H::caserow);
    c.Field("lucktitle", &H::lucktitle).Field("luckopened", &H::luckopened).Field("luckspent", &H::luckspent);
    c.Field("luckreturned", &H::luckreturned).Field("luckexpected", &H::luckexpected);
    c.Field("luckbeaten", &H::luckbeaten).Field("luckbest", &H::luckbest).Field("luckhint", &H::luckhint);
    c.Field("luckgo", &H::luckgo);
    c.Field("bestpicture", &H::bestpicture).Field("bestbackground", &H::bestbackground);
    c.Field("historybut", &H::historybut).Field("luckbut", &H::luckbut);
    c.Op("ShowHistory", &H::ShowHistory).Op("CloseHistory", &H::CloseHistory);
    c.Op("ShowLuck", &H::ShowLuck).Op("CloseLuck", &H::CloseLuck);
}

void OpeningHistory::Awake() {
    openingHistory = this;
    Show(historypan, false);
    Show(luckpan, false);
    // The totals are worked out from the entries and not taken as they stand. With the history
    // panel hidden just above, this leaves the rows stale for the first showing.
    Recount();
}

// Texts follow a change of language on the next frame; rows are drawn only while their screen shows.
void OpeningHistory::Update() {
    // The language is compared on each frame. DrawTexts covers the fixed texts and the luck
    // screen, while the rows are only marked, as they may be hidden.
    const int language = static_cast<int>(localisation::PlayerLanguage(prefs(), device()));
    if (language != language_) {
        language_ = language;
        DrawTexts();
        rowsStale_ = true;
    }
    if (rowsStale_ && historypan && historypan->activeInHierarchy()) DrawRows();
}

void OpeningHistory::Add(HistoryEntry entry) {
    // The time is set here and replaces whatever the caller put in the entry.
    entry.time = Now().ToText();
    entries.insert(entries.begin(), std::move(entry));
    // The newest line is at the front, so the cut at the end drops the oldest one.
    if (entries.size() > static_cast<std::size_t>(knifecase::protocol::historyLength))
        entries.resize(static_cast<std::size_t>(knifecase::protocol::historyLength));
    Recount();
}

// The saved list must already be newest first: the cut removes its tail and nothing here sorts it.
// Unlike Add, this keeps the times the entries bring.
void OpeningHistory::Restore(std::vector<HistoryEntry> saved) {
    if (saved.size() > static_cast<std::size_t>(knifecase::protocol::historyLength))
        saved.resize(static_cast<std::size_t>(knifecase::protocol::historyLength));
    const Catalogue* catalogue = state::CatalogueOf(*this);
    for (HistoryEntry& entry : saved) {
        // When the catalogue knows the sprite, its name and grade replace the saved ones.
        // Otherwise the record's own words stay, so an entry for an unknown knife is still listed.
        const Knifes* knife = catalogue && IsKnife(entry) ? catalogue->Knife(entry.SpriteName) : nullptr;
        if (knife) {
            entry.name = knife->weapName;
            entry.grade = knife->type;
        }
        // Applies to names from the catalogue as well as to those from the record.
        entry.name = platform::LimitCharacters(entry.name, longestName);
    }
    entries = std::move(saved);
    Recount();
}

// Each screen comes up over whatever else the profile holds.
void OpeningHistory::ShowHistory() {
    Raise(historypan);
    Show(historypan, true);
    // If nothing has changed since the last drawing, the rows made then are still in the list and
    // are shown again.
    if (rowsStale_) DrawRows();
}

void OpeningHistory::CloseHistory() {
    Show(historypan, false);
}

void OpeningHistory::ShowLuck() {
    Raise(luckpan);
    Show(luckpan, true);
    // Drawn on each opening, even without a recount, so that case names and pictures are looked up
    // afresh.
    DrawLuck();
}

void OpeningHistory::CloseLuck() {
    Show(luckpan, false);
}

// ---- Counting ----

void OpeningHistory::Recount() {
    // Both totals must be rebuilt before DrawLuck, which reads them. The stale mark goes up before
    // DrawRows, which takes it down; with the panel hidden it stays up for later.
    totals = progression::TotalsOf(entries, averageReturn);
    caseTotals = progression::CaseTalliesOf(entries, averageReturn);
    rowsStale_ = true;
    DrawLuck();
    if (historypan && historypan->activeInHierarchy()) DrawRows();
}

namespace progression {

// Only entries of kind "case" count; contracts, the wheel and roulette are passed over. Two cases
// at price 100 and average 80 that drop 150 and 30 give spent 200, returned 180, expected 160 and
// beaten 1.
HistoryTotals TotalsOf(const std::vector<HistoryEntry>& entries,
                       const std::vector<std::int32_t>& averageReturn) {
    HistoryTotals totals;
    // The sums run in 64 bits and are narrowed once at the end, so large amounts cannot overflow
    // on the way.
    std::int64_t opened = 0, spent = 0, returned = 0, expected = 0, beaten = 0;
    // Makes the first case entry the best whatever its value, before totals.best means anything.
    bool anyDrop = false;
    for (const HistoryEntry& entry : entries) {
        if (entry.kind != "case") continue;
        const std::int32_t average = AverageOf(averageReturn, entry.box);
        ++opened;
        spent += entry.price;
        returned += entry.value;
        expected += average;
        // A drop exactly equal to the average does not count as beaten.
        if (entry.value > average) ++beaten;
        // Newest first: of two equal drops the earlier one stays the best.
        if (!anyDrop || entry.value >= totals.best) {
            anyDrop = true;
            totals.best = entry.value;
            totals.bestName = entry.name;
            totals.bestSprite = entry.SpriteName;
            totals.bestGrade = entry.grade;
        }
    }
    totals.opened = Clamp32(opened);
    totals.spent = Clamp32(spent);
    totals.returned = Clamp32(returned);
    totals.expected = Clamp32(expected);
    totals.beaten = Clamp32(beaten);
    return totals;
}

// Gathers the same entries as TotalsOf, but one tally per case. A tally is created when its case
// first turns up, and its average is looked up at that moment.
std::vector<CaseTally> CaseTalliesOf(const std::vector<HistoryEntry>& entries,
                                     const std::vector<std::int32_t>& averageReturn) {
    std::vector<CaseTally> tallies;
    for (const HistoryEntry& entry : entries) {
        if (entry.kind != "case") continue;
        auto at = std::find_if(tallies.begin(), tallies.end(),
                               [&](const CaseTally& tally) { return tally.box == entry.box; });
        if (at == tallies.end()) {
            tallies.push_back(CaseTally{entry.box, 0, 0, 0, AverageOf(averageReturn, entry.box)});
            // push_back may move the vector's storage, which would leave the old iterator invalid,
            // so it is taken again.
            at = tallies.end() - 1;
        }
        ++at->opened;
        // Widened before adding: 2,000,000,000 + 500,000,000 does not fit in 32 bits. Clamp32
        // narrows the result after each step.
        at->spent = Clamp32(std::int64_t{at->spent} + entry.price);
        at->returned = Clamp32(std::int64_t{at->returned} + entry.value);
    }
    // The tallies were created in the order of the history; sorting puts them in order of box
    // number. Each box occurs once, so there are no ties.
    std::sort(tallies.begin(), tallies.end(),
              [](const CaseTally& a, const CaseTally& b) { return a.box < b.box; });
    return tallies;
}

} // namespace progression

// ---- Drawing ----

void OpeningHistory::DrawTexts() {
    const platform::Engine& game = engine();
    SetText(historybut, localisation::Say(game, messages::historyTitle));
    SetText(historytitle, localisation::Say(game, messages::historyTitle));
    SetText(historyempty, localisation::Say(game, messages::historyEmpty));
    SetText(luckbut, localisation::Say(game, messages::luckTitle));
    SetText(lucktitle, localisation::Say(game, messages::luckTitle));
    SetText(luckhint, localisation::Say(game, messages::luckEmpty));
    SetText(luckgo, localisation::Say(game, messages::luckGoOpen));
    // The luck lines join translated words with numbers, so they have to be put together again
    // when the language changes.
    DrawLuck();
}

void OpeningHistory::DrawLuck() {
    const platform::Engine& game = engine();
    using localisation::Say;
    // Also guards the percentage below, which divides by totals.opened. With nothing opened the
    // method ends before touching the figures or the table.
    const bool any = totals.opened > 0;
    Show(luckfilled, any);
    Show(luckempty, !any);
    if (!any) return;
    SetText(luckopened, Say(game, messages::luckOpened) + std::to_string(totals.opened));
    SetText(luckspent, Say(game, messages::luckSpent) + std::to_string(totals.spent));
    SetText(luckreturned, Say(game, messages::luckReturned) + std::to_string(totals.returned));
    SetText(luckexpected, Say(game, messages::luckExpected) + std::to_string(totals.expected));
    // Rounded to the nearest whole number: 1 beaten of 3 gives 33, 2 of 3 gives 67. The factor
    // 100.0 keeps the division out of integers.
    const long percent = std::lround(100.0 * totals.beaten / totals.opened);
    SetText(luckbeaten, Say(game, messages::luckBeaten) + std::to_string(totals.beaten) +
                            Say(game, messages::dailyOf) + std::to_string(totals.opened) + " (" +
                            std::to_string(percent) + "%)");
    // No bracket at the end, which a right-to-left line would turn the other way round.
    SetText(luckbest,
            Say(game, messages::luckBest) + totals.bestName + " \u2014 " + std::to_string(totals.best));
    const Catalogue* catalogue = state::CatalogueOf(*this);
    // A picture the catalogue lacks leaves its place empty rather than a blank square.
    for (auto [image, name] :
         {std::pair{bestpicture.get(), &totals.bestSprite}, {bestbackground.get(), &totals.bestGrade}})
        if (image) {
            // The grade's name is a picture key too: bestGrade selects the background as
            // bestSprite selects the knife.
            image->sprite = catalogue ? catalogue->Picture(*name) : nullptr;
            image->color.a = image->sprite ? 1 : 0;
        }

    // The table is optional; the texts and pictures above are already in place without it.
    if (!casetable || !caserow) return;
    // The first child is the table's head; the rows below it are made again.
    for (std::size_t i = casetable->childCount(); i > 1; --i)
        scene().Destroy(*casetable->GetChild(i - 1));
    // The head stays in place but is written on every drawing, since its titles follow the
    // language.
    if (platform::GameObject* head = casetable->childCount() > 0 ? casetable->GetChild(0) : nullptr) {
        Write(*head, "case", Say(game, messages::luckCase));
        Write(*head, "opened", Say(game, messages::luckTimes));
        Write(*head, "spent", Say(game, messages::luckCost));
        Write(*head, "returned", Say(game, messages::luckWorth));
        Write(*head, "average", Say(game, messages::luckAverage));
    }
    for (const CaseTally& tally : caseTotals)
        DrawCaseRow(scene().Instantiate(*caserow, casetable.get()), tally);
}

void OpeningHistory::DrawCaseRow(platform::GameObject& row, const CaseTally& tally) {
    // Sets the scale to 1 whatever the new copy came with.
    row.localScale = {1, 1, 1};
    Write(row, "case", CaseName(tally.box));
    Write(row, "opened", std::to_string(tally.opened));
    Write(row, "spent", std::to_string(tally.spent));
    Write(row, "returned", std::to_string(tally.returned));
    Write(row, "average", std::to_string(tally.averageReturn));
}

void OpeningHistory::DrawRows() {
    // Cleared before the check below, so that a scene without a list or a row template is not
    // tried again on each frame.
    rowsStale_ = false;
    if (!historylist || !historyrow) return;
    // Goes from the last child to the first, so removing one does not shift the positions still to
    // be visited.
    for (std::size_t i = historylist->childCount(); i > 0; --i)
        scene().Destroy(*historylist->GetChild(i - 1));
    // The rows are added in the order of the entries, which puts the newest at the top of the
    // child order.
    for (const HistoryEntry& entry : entries)
        DrawRow(scene().Instantiate(*historyrow, historylist.get()), entry);
    if (historyempty) historyempty->gameObject().SetActive(entries.empty());
}

void OpeningHistory::DrawRow(platform::GameObject& row, const HistoryEntry& entry) {
    const platform::Engine& game = engine();
    row.localScale = {1, 1, 1};
    const Catalogue* catalogue = state::CatalogueOf(*this);
    // Decides the shape of the row. A knife shows its own name, grade, source and fate; anything
    // else shows its source as the name and leaves the source and kept columns blank.
    const bool knife = IsKnife(entry);
    if (platform::Image* background = ImageOf(row, "background")) {
        background->sprite = knife && catalogue ? catalogue->Picture(entry.grade) : nullptr;
        background->color =
            entry.kind == "roulette" ? RouletteInk(entry.SpriteName) : platform::Color{1, 1, 1, 1};
        // Catches what is neither a knife nor roulette, such as an entry without a sprite name,
        // and replaces the white set just above.
        if (!knife && entry.kind != "roulette") background->color = {0.2f, 0.22f, 0.26f, 1};
    }
    if (platform::Image* picture = ImageOf(row, "background/picture"))
        picture->sprite =
            knife && catalogue ? catalogue->Picture(entry.SpriteName) : resources().Load("UI/coin");
    Write(row, "name", knife ? entry.name : SourceOf(entry));
    if (platform::Text* grade = TextOf(row, "grade")) {
        if (knife) {
            grade->text = localisation::GradeNameOf(game, entry.grade);
            grade->color = localisation::GradeInk(entry.grade);
        } else if (entry.kind == "roulette") {
            // Compares the payout with the stake: 200 on 100 is a win, 0 on 100 a loss, and 100 on
            // 100 a draw.
            const bool won = entry.value > entry.price, lost = entry.value < entry.price;
            grade->text = localisation::Say(game, won    ? messages::rouletteWin
                                                  : lost ? messages::rouletteLose
                                                         : messages::rouletteDraw);
            grade->color = {0.75f, 0.75f, 0.78f, 1};
        } else {
            // Without this the copy would keep whatever text the template carries.
            grade->text.clear();
        }
    }
    Write(row, "source", knife ? SourceOf(entry) : "");
    // The price is stored as a positive number and shown as spending: 250 reads "-250". An entry
    // that cost nothing leaves the column blank.
    Write(row, "price", entry.price > 0 ? Signed(-entry.price) : "");
    // The value is written even when it is zero, so a lost bet shows "0".
    Write(row, "value", Signed(entry.value));
    Write(row, "kept",
          knife ? localisation::Say(game, entry.kept ? messages::historyKept : messages::historySold) : "");
    Write(row, "time", Minutes(entry.time));
}

std::string OpeningHistory::SourceOf(const HistoryEntry& entry) const {
    const platform::Engine& game = engine();
    if (entry.kind == "case") return CaseName(entry.box);
    if (entry.kind == "contract") return localisation::Say(game, messages::historyContract);
    if (entry.kind == "roulette") return localisation::Say(game, messages::historyRoulette);
    if (entry.kind == "wheel") return localisation::Say(game, messages::historyWheel);
    return {}; // a kind of a newer version
}

// A box number without a name still gets a readable label, such as "#12" for box 12.
std::string OpeningHistory::CaseName(std::int32_t box) const {
    if (box >= 0 && static_cast<std::size_t>(box) < caseNames.size()) return caseNames[box];
    return "#" + std::to_string(box);
}
