// One owned knife's card in the inventory list.
#pragma once

#include <cstdint>
#include <string>

#include "platform/engine.h"

class HolderItem : public platform::Component {
    KNIFECASE_COMPONENT(HolderItem)
public:
    platform::Ref<platform::Text> itemPrice; // the knife's price in decimal; selling reads it back
    platform::Ref<platform::Text> itemStat, itemStat2;
    platform::Ref<platform::Text> weapNametxt, weapNametxt2;
    platform::Ref<platform::Image> itemImage;    // grade background picture
    platform::Ref<platform::Image> itemImagesec; // knife picture
    std::int32_t itemID = 0;
    bool stattrack = false;
    std::string weapName;
    std::string SpriteName;
};
