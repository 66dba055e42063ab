// The save record: the player's whole state packed into one JSON object, fields in this order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/reflect.h"
#include "state/items.h"
#include "state/promolist.h"

// A knife won by a roll that the player has not kept or sold yet. The roll decides it when it starts,
// so a game that ends before Keep or Sell finds it again at the next start. No knife: empty SpriteName.
struct PendingDrop {
    std::int32_t box = 0; // the case index it came from ("case" in the record)
    std::string SpriteName;
    bool credited = false; // the drop's experience is in the record already
    std::int32_t paid = 0; // the coins the opening cost, for its line in the history

    static void Describe(platform::ClassBuilder<PendingDrop>& c);
};

// One line of the player's history: a case opened, a contract, a roulette spin or a fortune wheel prize.
struct HistoryEntry {
    std::string kind = {};       // "case", "contract", "roulette", "wheel"
    std::int32_t box = -1;       // the case index of an opening ("case" in the record), else -1
    std::string SpriteName = {}; // the knife's picture; a roulette spin's colour; empty for coins
    std::string name = {};       // the knife's display name, not saved: the catalogue knows it
    std::string grade = {};      // the knife's grade word, not saved either
    std::int32_t value = 0;      // coins: the knife's sale value, or what the spin or the wheel paid
    std::int32_t price = 0;      // coins the case or the bets cost
    bool kept = false;           // the knife went into the inventory
    std::string time = {};       // the device's clock, "YYYY-MM-DD HH:MM:SS"

    static void Describe(platform::ClassBuilder<HistoryEntry>& c);
};

// The line of a knife that went into the inventory (a Knifes or an InvWeapon), worth its sale value.
template <class Knife> HistoryEntry KeptKnifeLine(std::string kind, const Knife& knife) {
    return HistoryEntry{.kind = std::move(kind),
                        .SpriteName = knife.SpriteName,
                        .name = knife.weapName,
                        .grade = knife.type,
                        .value = knife.knifePrice / 2,
                        .kept = true};
}

struct SaveData {
    std::vector<InvWeapon> shopList;
    std::vector<promolist> promo;
    std::int32_t rank = 0;
    std::int32_t exp = 0;
    std::int32_t money = 0;
    std::int32_t weaps = 0;
    std::int32_t cases = 0;
    std::int32_t dailyrew = 0;
    std::int32_t today = 0;
    std::int32_t roulette = 0;
    std::int32_t like = 0;
    std::int32_t lastrekl = 0;
    std::string name;
    std::string name2;
    std::string fortunetimedata;
    PendingDrop pending;               // written only while there is one
    std::vector<HistoryEntry> history; // newest first; written only when there is any

    static void Describe(platform::ClassBuilder<SaveData>& c);
};
