// The save controller: Saving packs the settings store and the inventory into the record, Loading
// writes it back and rebuilds the inventory cards.
#include "state/SaveLoad.h"

#include <cstdlib>
#include <filesystem>

#include "game/services.h"
#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/ui.h"
#include "protocol/nlohmann_view.h"
#include "protocol/save_record.h"
#include "state/DBManager.h"
#include "state/settingkeys.h"

namespace keys = state::keys;

namespace {

// The longest name a record may bring: more than any screen shows.
constexpr std::int32_t kLongestName = 64;

} // namespace

platform::Ref<SaveLoad> SaveLoad::saveload;

void SaveLoad::Describe(platform::ClassBuilder<SaveLoad>& c) {
    c.Slot(&SaveLoad::saveload);
    c.Op("Saving", &SaveLoad::Saving).Op("Loading", &SaveLoad::Loading).Op("delete", &SaveLoad::Delete);
    DescribeCrossPromotion(c);
}

void SaveLoad::Awake() {
    saveload = this;
}

// ---- Saving -----------------------------------------------------------------------------------------

SaveData SaveLoad::Pack() {
    platform::Prefs& prefs = this->prefs();
    SaveData record;
    record.shopList = game::KnivesToSave();
    prefs.SetInt(keys::WeapCount, static_cast<std::int32_t>(record.shopList.size()));
    record.promo = game::RedeemedPromos();
    game::RefreshProfile();
    record.rank = prefs.GetInt(keys::Rank);
    record.exp = prefs.GetInt(keys::Exp);
    record.fortunetimedata = prefs.GetString(keys::FortuneTime);
    record.money = prefs.GetInt(keys::Coins);
    record.roulette = prefs.GetInt(keys::Roulette);
    record.weaps = prefs.GetInt(keys::WeapCount);
    record.cases = prefs.GetInt(keys::CaseCount);
    record.lastrekl = prefs.GetInt(keys::Lastrekl);
    record.name = prefs.GetString(keys::username);
    record.like = prefs.GetInt(keys::Like);
    record.name2 = prefs.GetString(keys::AnotherName);
    record.dailyrew = prefs.GetInt(keys::Dailyrew);
    // Before the server has told today's number the record keeps the day it was loaded on.
    record.today = game::ServerDay().value_or(prefs.GetInt(keys::olday));
    record.pending = game::PendingDropNow();
    record.history = game::HistoryToSave();
    return record;
}

void SaveLoad::Saving() {
    const SaveData record = Pack();
    platform::Json json = platform::ToJson(&record, platform::TypeOf<SaveData>());
    // Older records never carry it, and a record without a won knife waiting need not either.
    if (record.pending.SpriteName.empty()) json.erase("pending");
    if (record.history.empty()) json.erase("history");
    // A knife's name and grade come from the catalogue by its picture, so the lines go up without them.
    if (const auto history = json.find("history"); history != json.end())
        for (platform::Json& line : *history) {
            line.erase("name");
            line.erase("grade");
        }
    prefs().SetString(keys::SaveData, platform::JsonText(json));
    if (DBManager::dBManager) DBManager::dBManager->BUTTONFOR();
}

// ---- Loading ----------------------------------------------------------------------------------------

void SaveLoad::Loading() {
    const std::string text = prefs().GetString(keys::SaveData);
    if (text.empty()) {
        LoadNewPlayer();
        return;
    }
    const state::ParsedRecord parsed = state::ParseRecord(text);
    if (!parsed.error.empty()) {
        Log("Loading: the stored save record is unreadable (" + parsed.error + "); nothing was changed");
        return;
    }
    // A loaded inventory is never loaded twice; callers that want a reload empty the lists first.
    if (!game::InventoryHasCards()) Unpack(parsed.record, parsed.hasName2);
    game::RefreshProfile();
}

void SaveLoad::LoadNewPlayer() {
    game::HideSignIn();
    prefs().SetInt(keys::Dailyrew, 0);
    game::RequestServerDay();
    game::CheckName();
    prefs().SetInt(keys::GoToTimer, 1);
}

void SaveLoad::Unpack(const SaveData& record, bool hasName2) {
    platform::Prefs& prefs = this->prefs();
    game::RestoreRedeemedPromos(record.promo);
    prefs.SetInt(keys::Rank, record.rank);
    prefs.SetInt(keys::Exp, record.exp);
    prefs.SetInt(keys::Coins, record.money);
    prefs.SetString(keys::FortuneTime, record.fortunetimedata);
    prefs.SetInt(keys::CaseCount, record.cases);
    prefs.SetInt(keys::WeapCount, record.weaps);
    // A name from the network is cut to what any screen shows, so that no record can stall the text.
    prefs.SetString(keys::username, platform::LimitCharacters(record.name, kLongestName));
    prefs.SetInt(keys::Roulette, record.roulette);
    if (hasName2) prefs.SetString(keys::AnotherName, platform::LimitCharacters(record.name2, kLongestName));
    prefs.SetInt(keys::Like, record.like);
    prefs.SetInt(keys::Lastrekl, record.lastrekl);
    prefs.SetInt(keys::olday, record.today);

    game::CheckFortune();
    prefs.SetInt(keys::Dailyrew, record.dailyrew);
    // Progress towards an earlier day's task is dropped; a paid gift (-1) stays for the daily panel.
    const std::optional<std::int32_t> today = game::ServerDay();
    const std::int32_t dailyrew = prefs.GetInt(keys::Dailyrew);
    if (today && prefs.GetInt(keys::olday) != *today && dailyrew != -1 && dailyrew != 0)
        prefs.SetInt(keys::Dailyrew, 0);
    game::RequestServerDay();

    game::ShowRankPicture(record.rank);
    game::CheckRank();

    game::RestoreInventory(record.shopList);
    game::RestoreHistory(record.history);
    game::ShowKnifeCount(prefs.GetInt(keys::WeapCount));
    game::SortInventory();
    game::RefreshProfile();
    game::HideInventoryPanelOffItsTab();
    prefs.SetInt(keys::GoToTimer, 1);
    game::HideSignIn();
    if (!record.pending.SpriteName.empty()) game::ResumeDrop(record.pending);
}

// ---- delete -----------------------------------------------------------------------------------------

void SaveLoad::Delete() {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(state::PrivateDataFolder()) / "shop.wok", ignored);
    prefs().SetInt(keys::Rank, 0);
    prefs().SetInt(keys::Exp, 0);
}

// ---- Helpers ----------------------------------------------------------------------------------------

namespace state {

ParsedRecord ParseRecord(std::string_view text) {
    ParsedRecord parsed;
    const platform::Json json = platform::Json::parse(text.begin(), text.end(), nullptr, false);
    if (json.is_discarded()) {
        parsed.error = "not valid JSON";
        return parsed;
    }
    // Held to the shape the server checks, so a record loads here exactly when the server would keep it.
    using View = knifecase::protocol::NlohmannView<platform::Json>;
    knifecase::protocol::ShapeReader<View> reader(knifecase::protocol::recordRules);
    if (!reader.ReadObject(View(json), knifecase::protocol::saveRecordFields)) {
        parsed.error = reader.errors().front().Text();
        return parsed;
    }
    SaveData fresh;
    parsed.error = platform::FromJson(&fresh, platform::TypeOf<SaveData>(), json);
    if (!parsed.error.empty()) return parsed;
    parsed.record = std::move(fresh);
    parsed.hasName2 = json.contains("name2");
    return parsed;
}

std::string PrivateDataFolder() {
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return (std::filesystem::path(data) / "knifecase").string();
    const char* home = std::getenv("HOME");
    return (std::filesystem::path(home ? home : ".") / ".local" / "share" / "knifecase").string();
}

} // namespace state
