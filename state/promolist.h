// One redeemed promo code, as the save record carries it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/reflect.h"

struct promolist {
    std::int32_t boolean = 0;
    std::string name;

    static void Describe(platform::ClassBuilder<promolist>& c) {
        c.Field("boolean", &promolist::boolean).Field("name", &promolist::name);
    }
};
