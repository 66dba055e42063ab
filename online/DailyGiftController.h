// The daily task set by the backend: open a number of cases today for a number of coins, paid once per
// server day, with the week's cells on the daily panel.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/http.h"
#include "platform/routine.h"
#include "platform/ui.h"

class DailyGiftItem;

class DailyGiftController : public platform::Component {
    KNIFECASE_COMPONENT(DailyGiftController)
public:
    static platform::Ref<DailyGiftController> dailyGiftController;

    std::int32_t CaseCount = 0;  // cases to open; 0 until the server's value arrives
    std::int32_t MoneyCount = 0; // coins to pay; 0 until the server's value arrives
    platform::Ref<platform::GameObject> dailycontroller;
    bool CanUserGetGift = false; // the reward was paid during this launch
    std::vector<platform::Ref<DailyGiftItem>> items;
    std::string daytoday; // today's day number as received; empty until it has arrived
    std::string IZ = " of ";
    platform::Color nameday{0.95f, 0.55f, 0.15f, 1};
    platform::Ref<platform::Text> InfoCase;

    void Awake() override;

    platform::Routine GetDayNowexp();
    platform::Routine GetDayNow();
    platform::Routine GetMoney();
    platform::Routine GetCase();
    // After every counted case: pays the reward once the task is complete, then redraws the cells.
    void CheckRew();
    void SetInfos();
    void TranslateIZ();
    // The current day's progress caption again, in the player's language: run after a change of language.
    void RedrawProgress();

    // Today's day number, once the server has told it.
    std::optional<std::int32_t> Today() const;

private:
    bool TakeDay(const platform::HttpReply& reply);
    // The load's rule for progress counted on an earlier day, for a load that ran before the day was known.
    void DropEarlierProgress(std::int32_t today);
    void PayReward();
    std::int32_t StatusOf(std::int32_t day, std::int32_t today, std::int32_t olday);
    void DrawCurrentDay(DailyGiftItem& cell, std::int32_t count);
};

namespace online {

// Days as the server counts them: whole days since 1970-01-01, a Thursday. The cells run Monday to
// Sunday, so the first cell stands for the Monday of today's week.
std::int32_t FirstDayOfWeek(std::int32_t day);

} // namespace online
