// The save record: the player's whole state packed into one JSON object, fields in this order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/reflect.h"
#include "state/items.h"
#include "state/promolist.h"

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

    static void Describe(platform::ClassBuilder<SaveData>& c);
};
