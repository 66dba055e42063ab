// The player's own record: every case opened, contract, roulette spin and fortune wheel prize, newest
// first and kept with the save, and the honest luck of the case openings measured against the average
// return that each case's preview shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "state/SaveData.h"

// What the case openings of the history add up to.
struct HistoryTotals {
    std::int32_t opened = 0;   // case openings
    std::int32_t spent = 0;    // coins they cost
    std::int32_t returned = 0; // coins their drops are worth
    std::int32_t best = 0;     // the most valuable drop's worth
    std::string bestName;      // and its knife
    std::string bestSprite;
    std::string bestGrade;
    std::int32_t expected = 0; // the cases' average returns added up: what the odds promise
    std::int32_t beaten = 0;   // openings whose drop was worth more than its case's average return

    static void Describe(platform::ClassBuilder<HistoryTotals>& c);
};

// One case's share of the totals.
struct CaseTally {
    std::int32_t box = 0; // the case index ("case")
    std::int32_t opened = 0;
    std::int32_t spent = 0;
    std::int32_t returned = 0;
    std::int32_t averageReturn = 0; // per opening, as the case preview shows it

    static void Describe(platform::ClassBuilder<CaseTally>& c);
};

class OpeningHistory : public platform::Component {
    KNIFECASE_COMPONENT(OpeningHistory)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Label = platform::Ref<platform::Text>;

    static platform::Ref<OpeningHistory> openingHistory;

    std::vector<HistoryEntry> entries; // newest first
    HistoryTotals totals;
    std::vector<CaseTally> caseTotals; // in case index order, only cases opened

    // Authored with the cases: each case index's name and the average return its preview shows.
    std::vector<std::string> caseNames;
    std::vector<std::int32_t> averageReturn;

    // The History screen: a scroll view's content with one row per entry, copied from the template.
    Object historypan, historylist, historyrow;
    Label historytitle, historyempty;
    // The luck screen: the summary lines, the best drop's picture, one row per case, and what to do
    // first while there is nothing to count.
    Object luckpan, luckfilled, luckempty, casetable, caserow;
    Label lucktitle, luckopened, luckspent, luckreturned, luckexpected, luckbeaten, luckbest, luckhint,
        luckgo;
    platform::Ref<platform::Image> bestpicture, bestbackground;
    // The profile's buttons that open the two screens.
    Label historybut, luckbut;

    void Awake() override;
    void Update() override;

    // A new line at the top; the oldest beyond what the save keeps drops off. The time is stamped here.
    void Add(HistoryEntry entry);
    // The lines a loaded record brings, as they were saved.
    void Restore(std::vector<HistoryEntry> saved);

    void ShowHistory();
    void CloseHistory();
    void ShowLuck();
    void CloseLuck();

private:
    void Recount();
    void DrawTexts();
    void DrawRows();
    void DrawRow(platform::GameObject& row, const HistoryEntry& entry);
    void DrawLuck();
    void DrawCaseRow(platform::GameObject& row, const CaseTally& tally);
    std::string SourceOf(const HistoryEntry& entry) const;
    std::string CaseName(std::int32_t box) const;

    int language_ = -1;
    bool rowsStale_ = true;
};

namespace progression {

// The totals of the case openings among these entries, against each case index's average return.
HistoryTotals TotalsOf(const std::vector<HistoryEntry>& entries,
                       const std::vector<std::int32_t>& averageReturn);
std::vector<CaseTally> CaseTalliesOf(const std::vector<HistoryEntry>& entries,
                                     const std::vector<std::int32_t>& averageReturn);

} // namespace progression
