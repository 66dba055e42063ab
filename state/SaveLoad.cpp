// The save controller: Saving packs the settings store and the inventory into the record, Loading
// writes it back and rebuilds the inventory cards.
#include "state/SaveLoad.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>

#include "game/services.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "online/DailyGiftController.h"
#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "progression/RankManager.h"
#include "protocol/nlohmann_view.h"
#include "protocol/save_record.h"
#include "state/Catalogue.h"
#include "state/DBManager.h"
#include "state/grades.h"
#include "state/settingkeys.h"

namespace keys = state::keys;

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
    if (SaveWeapon::saveWeapon) {
        for (const InvWeapon& knife : SaveWeapon::saveWeapon->invitems)
            if (!knife.bought) record.shopList.push_back(knife);
    }
    prefs.SetInt(keys::WeapCount, static_cast<std::int32_t>(record.shopList.size()));
    if (MainMenu::mainMenu) {
        record.promo = MainMenu::mainMenu->promo;
        MainMenu::mainMenu->UpdateProfile();
    }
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
    record.today = state::ServerDay().value_or(prefs.GetInt(keys::olday));
    return record;
}

void SaveLoad::Saving() {
    const SaveData record = Pack();
    prefs().SetString(keys::SaveData, platform::ToJsonText(record));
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
    const bool loaded = SaveWeapon::saveWeapon && !SaveWeapon::saveWeapon->itemHolderList.empty();
    if (!loaded) Unpack(parsed.record, parsed.hasName2);
    game::RefreshProfile();
}

void SaveLoad::LoadNewPlayer() {
    HideSignIn();
    prefs().SetInt(keys::Dailyrew, 0);
    StartDayRequest();
    game::CheckName();
    prefs().SetInt(keys::GoToTimer, 1);
}

void SaveLoad::Unpack(const SaveData& record, bool hasName2) {
    platform::Prefs& prefs = this->prefs();
    if (MainMenu::mainMenu) MainMenu::mainMenu->promo = record.promo;
    prefs.SetInt(keys::Rank, record.rank);
    prefs.SetInt(keys::Exp, record.exp);
    prefs.SetInt(keys::Coins, record.money);
    prefs.SetString(keys::FortuneTime, record.fortunetimedata);
    prefs.SetInt(keys::CaseCount, record.cases);
    prefs.SetInt(keys::WeapCount, record.weaps);
    prefs.SetString(keys::username, record.name);
    prefs.SetInt(keys::Roulette, record.roulette);
    if (hasName2) prefs.SetString(keys::AnotherName, record.name2);
    prefs.SetInt(keys::Like, record.like);
    prefs.SetInt(keys::Lastrekl, record.lastrekl);
    prefs.SetInt(keys::olday, record.today);

    if (MainMenu::mainMenu) MainMenu::mainMenu->StartRoutine(MainMenu::mainMenu->CheckFortune());
    prefs.SetInt(keys::Dailyrew, record.dailyrew);
    // Progress towards an earlier day's task is dropped; a paid gift (-1) stays for the daily panel.
    const std::optional<std::int32_t> today = state::ServerDay();
    const std::int32_t dailyrew = prefs.GetInt(keys::Dailyrew);
    if (today && prefs.GetInt(keys::olday) != *today && dailyrew != -1 && dailyrew != 0)
        prefs.SetInt(keys::Dailyrew, 0);
    StartDayRequest();

    ShowRankPicture(record.rank);
    game::CheckRank();

    RebuildInventory(record);

    if (MainMenu::mainMenu) {
        MainMenu& menu = *MainMenu::mainMenu;
        if (menu.WeapCount) menu.WeapCount->text = std::to_string(prefs.GetInt(keys::WeapCount));
        if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->SortFunc2();
        menu.UpdateProfile();
        if (menu.upinv && !menu.upinv->activeSelf() && menu.inventorypanel)
            menu.inventorypanel->SetActive(false);
    } else if (SaveWeapon::saveWeapon) {
        SaveWeapon::saveWeapon->SortFunc2();
    }
    prefs.SetInt(keys::GoToTimer, 1);
    HideSignIn();
}

void SaveLoad::ShowRankPicture(std::int32_t rank) {
    if (!RankManager::rankManager || !RankManager::rankManager->rankim) return;
    platform::Image& rankim = *RankManager::rankManager->rankim;
    const std::string name = std::to_string(rank);
    for (platform::Sprite* picture : resources().LoadAll("RanksIco/"))
        if (picture->name == name) rankim.sprite = picture;
}

namespace {

// Shows one saved knife on a fresh card, as the rebuild lays it out.
void FillCard(HolderItem& card, const InvWeapon& knife, platform::Sprite* picture,
              platform::Sprite* gradePicture) {
    card.gameObject().tag = knife.type;
    card.weapName = knife.weapName;
    card.itemID = knife.knifeID;
    card.stattrack = knife.stattrack;
    card.SpriteName = knife.SpriteName;
    if (card.itemPrice) card.itemPrice->text = std::to_string(knife.knifePrice);
    if (card.weapNametxt) card.weapNametxt->text = knife.weapName;
    if (card.weapNametxt2) card.weapNametxt2->text = knife.weapName;
    if (card.itemImagesec) card.itemImagesec->sprite = picture;
    if (card.itemImage && gradePicture) card.itemImage->sprite = gradePicture;
    const std::string stat = knife.stattrack ? "StatTrack*" : "";
    if (card.itemStat) card.itemStat->text = stat;
    if (card.itemStat2) card.itemStat2->text = stat;
}

} // namespace

void SaveLoad::RebuildInventory(const SaveData& record) {
    if (!SaveWeapon::saveWeapon) return;
    SaveWeapon& inventory = *SaveWeapon::saveWeapon;
    const Catalogue* catalogue = state::CatalogueOf(*this);
    const std::vector<platform::Sprite*> pictures =
        catalogue ? catalogue->shopSprite : resources().LoadAll("Sprites/");
    for (const InvWeapon& saved : record.shopList) {
        platform::Sprite* gradePicture =
            state::FindGrade(saved.type) ? resources().Load("Sprites/" + saved.type) : nullptr;
        for (platform::Sprite* picture : pictures) {
            if (picture->name != saved.SpriteName) continue;
            HolderItem& card = inventory.MakeCard();
            inventory.itemHolderList.emplace_back(&card);
            inventory.invitems.emplace_back(saved.SpriteName, saved.knifeID, saved.type, saved.weapName,
                                            saved.knifePrice, saved.stattrack);
            FillCard(card, saved, picture, gradePicture);
            prefs().SetInt(keys::WeapCount, static_cast<std::int32_t>(record.shopList.size()));
        }
    }
}

void SaveLoad::StartDayRequest() {
    if (DailyGiftController* daily = DailyGiftController::dailyGiftController.get())
        daily->StartRoutine(daily->GetDayNow());
}

void SaveLoad::HideSignIn() {
    if (RankManager::rankManager && RankManager::rankManager->autpan)
        RankManager::rankManager->autpan->SetActive(false);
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

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::int32_t> ServerDay() {
    DailyGiftController* daily = DailyGiftController::dailyGiftController.get();
    return daily ? daily->Today() : std::nullopt;
}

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
