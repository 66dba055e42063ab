// The shop pager and its page table.
#include "inventory/ShopManager.h"

#include <array>
#include <limits>
#include <vector>

#include "inventory/Knifeshop.h"

// Pages the shop by switching its cards on or off against a fixed table of identifier ranges.
// Start and the two arrows set the page number, and ChangePage then applies it to the buttons and
// to the shop's card list, so the number must be set first.
platform::Ref<ShopManager> ShopManager::shopManager;

void ShopManager::Describe(platform::ClassBuilder<ShopManager>& c) {
    c.Slot(&ShopManager::shopManager);
    c.Field("leftb", &ShopManager::leftb).Field("rightb", &ShopManager::rightb).Field("s", &ShopManager::s);
    c.Op("GoRight", &ShopManager::GoRight).Op("GoLeft", &ShopManager::GoLeft);
    c.Op("ChangePage", &ShopManager::ChangePage);
}

namespace inventory {

namespace {

struct Range {
    std::int32_t low, high; // both included
};

// Identifiers 106-116, 178-179, 231-234 and 284-295 are on no page.
const std::array<std::vector<Range>, ShopManager::pageCount>& Pages() {
    // Built on the first call and shared afterwards. The first range has no lower limit, so
    // negative identifiers fall on page 1; gaps inside a page need a second range.
    static const std::array<std::vector<Range>, ShopManager::pageCount> pages{{
        {{std::numeric_limits<std::int32_t>::min(), 14}},
        {{15, 29}},
        {{30, 44}},
        {{45, 59}},
        {{60, 74}},
        {{75, 89}},
        {{90, 104}},
        {{105, 105}, {117, 130}},
        {{131, 145}},
        {{146, 160}},
        {{161, 175}},
        {{176, 177}, {180, 192}},
        {{193, 207}},
        {{208, 222}},
        {{223, 230}, {235, 241}},
        {{242, 256}},
        {{257, 271}},
        {{272, 283}, {296, 298}},
        {{299, 303}},
    }};
    return pages;
}

} // namespace

bool OnShopPage(std::int32_t page, std::int32_t knifeID) {
    // Checked before the table is indexed with page - 1. Page 8 reads entry 7: identifier 120
    // misses 105-105 but lies in 117-130, while 110 is in neither.
    if (page < 1 || page > ShopManager::pageCount) return false;
    for (const Range& range : Pages()[static_cast<std::size_t>(page - 1)])
        if (knifeID >= range.low && knifeID <= range.high) return true;
    return false;
}

} // namespace inventory

void ShopManager::Start() {
    shopManager = this;
    s = 1;
    ChangePage();
}

void ShopManager::GoRight() {
    ++s;
    ChangePage();
}

void ShopManager::GoLeft() {
    --s;
    ChangePage();
}

// Pages ignore the bought flag: they show exactly the identifiers they list.
void ShopManager::ChangePage() {
    if (s < 1 || s > pageCount) return;
    if (leftb) leftb->SetActive(s != 1);
    if (rightb) rightb->SetActive(s != pageCount);
    // The buttons are already right by now, even if the shop does not exist yet.
    if (!Knifeshop::knifeshop) return;
    for (const auto& card : Knifeshop::knifeshop->itemHolderList)
        if (card) card->gameObject().SetActive(inventory::OnShopPage(s, card->itemID));
}
