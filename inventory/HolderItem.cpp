// The inventory card's registry table.
#include "inventory/HolderItem.h"

void HolderItem::Describe(platform::ClassBuilder<HolderItem>& c) {
    c.Field("itemPrice", &HolderItem::itemPrice).Field("itemStat", &HolderItem::itemStat);
    c.Field("itemStat2", &HolderItem::itemStat2).Field("weapNametxt", &HolderItem::weapNametxt);
    c.Field("weapNametxt2", &HolderItem::weapNametxt2).Field("itemImage", &HolderItem::itemImage);
    c.Field("itemImagesec", &HolderItem::itemImagesec).Field("itemID", &HolderItem::itemID);
    c.Field("stattrack", &HolderItem::stattrack).Field("weapName", &HolderItem::weapName);
    c.Field("SpriteName", &HolderItem::SpriteName);
}
