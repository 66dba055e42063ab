// The daily task: today's number, reward and case count from the backend, the count of opened cases in
// "Dailyrew" (-1 once today's reward is paid) and the week's cells.
#include "online/DailyGiftController.h"

#include <algorithm>

#include "game/backend.h"
#include "game/services.h"
#include "localisation/messages.h"
#include "online/DailyGiftItem.h"
#include "platform/prefs.h"
#include "protocol/paths.h"
#include "state/coins.h"
#include "state/numbers.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
namespace paths = knifecase::paths;
using C = DailyGiftController;

// GetDayNow starts a chain of requests for the day, the reward and the case count, in which each
// one starts the next only after a usable answer. The last calls CheckRew, which pays once the
// stored count reaches the task's size and then redraws the week through SetInfos. Progress and
// payment share one stored number, "Dailyrew", while "olday" tells which day's record it belongs
// to, so the two have to be read together.
platform::Ref<DailyGiftController> DailyGiftController::dailyGiftController;

namespace {

// The task's description is the same in every language.
const std::string taskPrefix =
    "Для получения своей награды, вам необходимо выполнить небольшое задание. Открыть ";
const std::string taskSuffix = " кейсов.";

} // namespace

void DailyGiftController::Describe(platform::ClassBuilder<DailyGiftController>& c) {
    c.Slot(&C::dailyGiftController);
    c.Field("CaseCount", &C::CaseCount).Field("MoneyCount", &C::MoneyCount);
    c.Field("dailycontroller", &C::dailycontroller).Field("CanUserGetGift", &C::CanUserGetGift);
    c.Field("items", &C::items).Field("daytoday", &C::daytoday).Field("IZ", &C::IZ);
    c.Field("nameday", &C::nameday).Field("InfoCase", &C::InfoCase);
    c.Op("GetDayNowexp", &C::GetDayNowexp).Op("GetDayNow", &C::GetDayNow).Op("GetMoney", &C::GetMoney);
    c.Op("GetCase", &C::GetCase).Op("CheckRew", &C::CheckRew).Op("SetInfos", &C::SetInfos);
    c.Op("RedrawProgress", &C::RedrawProgress);
    c.Op("TranslateIZ", &C::TranslateIZ);
}

void DailyGiftController::Awake() {
    dailyGiftController = this;
    // Emptied first so that another Awake does not list the cells twice. The order of the children
    // matters: SetInfos numbers the days by position in this list.
    items.clear();
    if (dailycontroller)
        for (const auto& child : dailycontroller->children())
            if (auto* cell = child->GetComponent<DailyGiftItem>()) items.emplace_back(cell);
    // This request only learns the day; the reward and the case count are asked for by GetDayNow.
    StartRoutine(GetDayNowexp());
}

std::optional<std::int32_t> DailyGiftController::Today() const {
    return state::ParseWholeNumber(daytoday);
}

// ---- Requests -----------------------------------------------------------------------------------------

bool DailyGiftController::TakeDay(const platform::HttpReply& reply) {
    if (reply.failed()) {
        Log("Daily gift: " + reply.error);
        return false;
    }
    if (!state::ParseWholeNumber(reply.body)) {
        Log("Daily gift: the day number is not a whole number: " + reply.body);
        return false;
    }
    // Stored only once it has parsed, so a failed or malformed reply leaves the earlier day in
    // place.
    daytoday = reply.body;
    return true;
}

platform::Routine DailyGiftController::GetDayNowexp() {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::Day));
    TakeDay(reply);
}

platform::Routine DailyGiftController::GetDayNow() {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::Day));
    if (!TakeDay(reply)) co_return;
    // Today() needs no check here, since TakeDay has just stored text that parses. Old progress
    // has to go before the chain reaches CheckRew, or cases counted on an earlier day could
    // complete today's task.
    DropEarlierProgress(*Today());
    StartRoutine(GetMoney());
}

platform::Routine DailyGiftController::GetMoney() {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::DailyMoney));
    const std::optional<std::int32_t> money = game::WholeNumberReply(reply);
    if (!money) {
        Log("Daily gift: " +
            (reply.failed() ? reply.error : "the reward is not a whole number: " + reply.body));
        co_return;
    }
    MoneyCount = *money;
    // The reward is asked for before the case count because GetCase ends in CheckRew, which may
    // pay MoneyCount at once.
    StartRoutine(GetCase());
}

platform::Routine DailyGiftController::GetCase() {
    const platform::HttpReply reply = co_await Get(game::BackendUrl(engine(), paths::DailyCase));
    const std::optional<std::int32_t> cases = game::WholeNumberReply(reply);
    if (!cases) {
        Log("Daily gift: " +
            (reply.failed() ? reply.error : "the case count is not a whole number: " + reply.body));
        co_return;
    }
    CaseCount = *cases;
    if (InfoCase) InfoCase->text = taskPrefix + std::to_string(CaseCount) + taskSuffix;
    // Cases counted before the task's size was known may already complete it.
    CheckRew();
}

void DailyGiftController::DropEarlierProgress(std::int32_t today) {
    platform::Prefs& prefs = this->prefs();
    const std::int32_t count = prefs.GetInt(keys::Dailyrew);
    // With olday 20000 and today 20001, a count of 7 becomes 0, but -1 stays: SetInfos decides
    // whether that payment was made during this launch.
    if (prefs.GetInt(keys::olday) != today && count != -1 && count != 0) prefs.SetInt(keys::Dailyrew, 0);
}

// ---- The reward ---------------------------------------------------------------------------------------

void DailyGiftController::CheckRew() {
    // Until the case count has arrived the task has no size, and no number of cases completes it.
    if (CaseCount > 0 && prefs().GetInt(keys::Dailyrew) >= CaseCount) PayReward();
    // Drawn after any payment, so the cells already see the -1 and CanUserGetGift.
    SetInfos();
}

void DailyGiftController::PayReward() {
    // Marks the task paid: -1 is below any positive CaseCount, so the next CheckRew does not pay
    // again. The mark and the coins are both set before SaveNow, so that one save covers them
    // together.
    prefs().SetInt(keys::Dailyrew, -1);
    state::AddCoins(prefs(), MoneyCount);
    game::LevelNotice(localisation::Say(engine(), localisation::messages::dailyDone) +
                      std::to_string(MoneyCount) + "!");
    CanUserGetGift = true;
    game::SaveNow();
}

// ---- The cells ----------------------------------------------------------------------------------------

void DailyGiftController::TranslateIZ() {
    IZ = localisation::Say(engine(), localisation::messages::dailyOf);
}

void DailyGiftController::SetInfos() {
    TranslateIZ();
    const std::optional<std::int32_t> today = Today();
    if (!today) {
        Log("SetInfos: today's day number has not arrived");
        return;
    }
    platform::Prefs& prefs = this->prefs();
    const std::int32_t olday = prefs.GetInt(keys::olday);
    // For today 20000 the first cell is 19996, and the fifth cell, at index 4, is today.
    const std::int64_t first = online::FirstDayOfWeek(*today);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!items[i]) continue;
        DailyGiftItem& cell = *items[i];
        cell.id = static_cast<std::int32_t>(first + static_cast<std::int64_t>(i));
        // Every cell shows what the task pays; the mark keeps the plus sign before the number in
        // right-to-left languages too.
        if (cell.giftInfo) cell.giftInfo->text = "\u200E+" + std::to_string(MoneyCount);
        if (cell.id == *today && olday != *today && prefs.GetInt(keys::Dailyrew) < 0) {
            // Today's reward is marked paid on a record of an earlier day.
            Log("nekek");
            if (CanUserGetGift) {
                // Paid during this launch: today stays settled and is drawn done.
                cell.SetInfo(*this, 2);
                continue;
            }
            // The -1 was left by an earlier day's payment, so today's task opens again from zero.
            prefs.SetInt(keys::Dailyrew, 0);
            DrawCurrentDay(cell, 0);
        } else if (cell.id == *today && prefs.GetInt(keys::Dailyrew) >= 0) {
            DrawCurrentDay(cell, prefs.GetInt(keys::Dailyrew));
        } else {
            // Today's own cell gets here only when the count is negative and olday is today;
            // StatusOf then finds the -1 and draws it done.
            cell.SetInfo(*this, StatusOf(cell.id, *today, olday));
        }
    }
}

// Every day before today is drawn done, whether or not its task was completed.
std::int32_t DailyGiftController::StatusOf(std::int32_t day, std::int32_t today, std::int32_t olday) {
    const platform::Prefs& prefs = this->prefs();
    if (day < today) return 2;
    if (olday == day && prefs.GetInt(keys::Dailyrew) >= CaseCount) return 2;
    if (prefs.GetInt(keys::Dailyrew) == -1 && olday == day) return 2;
    return 0;
}

void DailyGiftController::RedrawProgress() {
    TranslateIZ();
    // Only the caption depends on the language, so the bar and the marks are left alone. A
    // negative count is the paid mark, not progress, and is never written out.
    const std::int32_t count = prefs().GetInt(keys::Dailyrew);
    for (const auto& cell : items)
        if (cell && cell->CurrentDay && cell->CurrentDay->activeSelf() && cell->numberof && count >= 0)
            cell->numberof->text = std::to_string(count) + IZ + std::to_string(CaseCount);
}

void DailyGiftController::DrawCurrentDay(DailyGiftItem& cell, std::int32_t count) {
    if (cell.day) cell.day->color = nameday;
    if (cell.progress) {
        const float share =
            CaseCount > 0 ? 1.0f / static_cast<float>(CaseCount) * static_cast<float>(count) : 0;
        // 3 of 10 cases fill 0.3 of the bar and 12 of 10 are held at 1. Without a case count the
        // share is 0, which avoids dividing by zero.
        cell.progress->fillAmount = std::clamp(share, 0.0f, 1.0f);
    }
    if (cell.numberof) cell.numberof->text = std::to_string(count) + IZ + std::to_string(CaseCount);
    // Status 1 switches CurrentDay on, which is how RedrawProgress finds this cell later.
    cell.SetInfo(*this, 1);
}

namespace online {

std::int32_t FirstDayOfWeek(std::int32_t day) {
    // Day 0 is a Thursday, three days after Monday, hence the 3: day 20000 gives 20003 % 7 = 4 and
    // so Monday 19996. The second % 7 is for negative days, where C++ leaves a negative remainder:
    // day -5 gives -2, then 5, and Monday -10. The sum is done in 64 bits so that adding 3 cannot
    // overflow.
    const std::int64_t sinceMonday = ((std::int64_t{day} + 3) % 7 + 7) % 7;
    return static_cast<std::int32_t>(day - sinceMonday);
}

} // namespace online
