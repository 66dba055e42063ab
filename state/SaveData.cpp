// The save record's registry table: its JSON form follows this order and these names.
#include "state/SaveData.h"

// Ties the JSON names to the members of the record and of its two nested structs. SaveLoad hands
// the SaveData table to platform::ToJson when saving and to platform::FromJson when loading, so a
// name changed here changes both directions and stored records no longer match it. Saving also
// erases "pending" and "history" by these names.
void SaveData::Describe(platform::ClassBuilder<SaveData>& c) {
    c.Field("shopList", &SaveData::shopList).Field("promo", &SaveData::promo);
    c.Field("rank", &SaveData::rank).Field("exp", &SaveData::exp).Field("money", &SaveData::money);
    c.Field("weaps", &SaveData::weaps)
        .Field("cases", &SaveData::cases)
        .Field("dailyrew", &SaveData::dailyrew);
    c.Field("today", &SaveData::today).Field("roulette", &SaveData::roulette).Field("like", &SaveData::like);
    c.Field("lastrekl", &SaveData::lastrekl).Field("name", &SaveData::name).Field("name2", &SaveData::name2);
    c.Field("fortunetimedata", &SaveData::fortunetimedata).Field("pending", &SaveData::pending);
    c.Field("history", &SaveData::history);
}

// The member is box because case is a C++ keyword; only the JSON name is "case".
void PendingDrop::Describe(platform::ClassBuilder<PendingDrop>& c) {
    c.Field("case", &PendingDrop::box).Field("SpriteName", &PendingDrop::SpriteName);
    c.Field("credited", &PendingDrop::credited).Field("paid", &PendingDrop::paid);
}

// "name" and "grade" are registered here although Saving erases both from each history line.
void HistoryEntry::Describe(platform::ClassBuilder<HistoryEntry>& c) {
    c.Field("kind", &HistoryEntry::kind).Field("case", &HistoryEntry::box);
    c.Field("SpriteName", &HistoryEntry::SpriteName).Field("name", &HistoryEntry::name);
    c.Field("grade", &HistoryEntry::grade).Field("value", &HistoryEntry::value);
    c.Field("price", &HistoryEntry::price)
        .Field("kept", &HistoryEntry::kept)
        .Field("time", &HistoryEntry::time);
}
