// The knife shop: builds its cards from the catalogue once and filters them by name and grade.
#include "inventory/Knifeshop.h"

#include "inventory/ShopManager.h"
#include "inventory/filters.h"
#include "inventory/purchase.h"
#include "state/Catalogue.h"
#include "state/grades.h"

using K = Knifeshop;

// Filled by Start, not at activation, so it is empty until the shop has started.
platform::Ref<Knifeshop> Knifeshop::knifeshop;

namespace {

// One list for the shop and every lookup, so an edit to it is what all of them see.
std::vector<Knifes>* ShownCatalogue(Knifeshop& shop) {
    Catalogue* catalogue = state::CatalogueOf(shop);
    // A pointer into the catalogue itself, not a copy, and null while there is no catalogue.
    // Describe registers this function as "knifelist" in place of a member.
    return catalogue ? &catalogue->knifelist : nullptr;
}

} // namespace

void Knifeshop::Describe(platform::ClassBuilder<Knifeshop>& c) {
    c.Slot(&K::knifeshop);
    c.Field("knifelist", &ShownCatalogue).Field("itemHolderList", &K::itemHolderList);
    c.Field("itemHolderPrefab", &K::itemHolderPrefab).Field("warningImage", &K::warningImage);
    c.Field("inventorypan", &K::inventorypan).Field("Content", &K::Content);
    c.Field("warningActive", &K::warningActive).Field("IF", &K::IF).Field("labeltxt", &K::labeltxt);
    c.Field("sprites", &K::sprites).Field("v", &K::v);
    c.Op("FillList", &K::FillList).Op("SearchWeap", &K::SearchWeap).Op("ViewSimple", &K::ViewSimple);
    c.Op("ViewAqua", &K::ViewAqua).Op("ViewBlue", &K::ViewBlue).Op("ViewPurple", &K::ViewPurple);
    c.Op("ViewPink", &K::ViewPink).Op("ViewRed", &K::ViewRed).Op("ViewAll", &K::ViewAll);
    c.Op("ChooseView", &K::ChooseView).Op("showWarning", &K::showWarning);
}

namespace {

void ShowPageButtons(bool left, bool right) {
    // The pager is a separate component and may not exist yet; the shop then works on without page
    // buttons.
    if (!ShopManager::shopManager) return;
    if (ShopManager::shopManager->leftb) ShopManager::shopManager->leftb->SetActive(left);
    if (ShopManager::shopManager->rightb) ShopManager::shopManager->rightb->SetActive(right);
}

void ShowPage(std::int32_t page) {
    if (!ShopManager::shopManager) return;
    // The page number has to be set before ChangePage, which is given no argument.
    ShopManager::shopManager->s = page;
    ShopManager::shopManager->ChangePage();
}

} // namespace

// The main menu runs this while it starts, so the cards exist before anyone looks knives up; the
// engine's own later start finds the container full and builds nothing.
void Knifeshop::Start() {
    const Catalogue* catalogue = state::CatalogueOf(*this);
    // Must come before FillList, which picks each card's pictures out of this list.
    if (catalogue) sprites = catalogue->shopSprite;
    knifeshop = this;
    // One child already in the container still counts as unfilled. Only the building is skipped on
    // a later run: the sprites are copied again and v goes back to 0 each time.
    if (Content && Content->childCount() <= 1) FillList();
    v = 0;
}

// Cards are added to Content and itemHolderList without clearing either, so a second run on a
// filled shop would double every card. The child count in Start is what prevents that there.
void Knifeshop::FillList() {
    if (inventorypan) inventorypan->SetActive(false);
    const Catalogue* catalogue = state::CatalogueOf(*this);
    if (!itemHolderPrefab || !Content || !catalogue) return;
    for (const Knifes& knife : catalogue->knifelist) {
        platform::GameObject& object = scene().Instantiate(*itemHolderPrefab, Content.get());
        auto* card = object.GetComponent<ItemHolder>();
        if (!card) {
            Log("FillList: the shop card template has no ItemHolder");
            // Every card comes from the same template, so the first failure ends the whole build,
            // and the useless copy is removed instead of being left in the container.
            scene().Destroy(object);
            return;
        }
        FillCard(*card, knife);
        itemHolderList.emplace_back(card);
        // One pass finds both pictures: the background is the sprite named like the grade word,
        // the knife is the one named by SpriteName. There is no early exit, so the last of several
        // equal names wins, and without a match the template's picture stays.
        for (platform::Sprite* picture : sprites) {
            if (picture->name == knife.type && card->itemImage) card->itemImage->sprite = picture;
            if (picture->name == knife.SpriteName && card->itemImagesec) card->itemImagesec->sprite = picture;
        }
    }
}

void Knifeshop::FillCard(ItemHolder& card, const Knifes& knife) {
    // This text is also data: SearchWeap compares it with "0" to tell which cards are not on sale.
    const std::string price = std::to_string(knife.knifePrice);
    if (card.itemPrice) card.itemPrice->text = price;
    card.itemID = knife.knifeID;
    card.weapName = knife.weapName;
    card.bought = knife.bought;
    card.statrack = knife.statrack;
    card.SpriteName = knife.SpriteName;
    card.type = knife.type;
    if (card.weapNametxt) card.weapNametxt->text = knife.weapName;
    if (card.weapNametxt2) card.weapNametxt2->text = knife.weapName;
    if (knife.bought) card.gameObject().SetActive(false);
    // ViewGrade filters by this tag and ItemHolder::ViewBuy looks up the smoke by it, so it must
    // be the exact grade word.
    card.gameObject().tag = knife.type;
    // ItemHolder::Awake normally fills buybutton. If it is still empty the same path is searched
    // here, which works because the panel of a new card has not left it yet.
    const platform::GameObject* butbuy =
        card.buybutton ? card.buybutton.get() : card.gameObject().Find("Buy/butbuy");
    if (platform::Component* control = inventory::PurchaseControl(butbuy))
        inventory::SetUpPurchase(*control, knife.knifeID, knife.knifePrice);
}

// ---- Search and grade views ---------------------------------------------------------------------------

// Matches are not paged; a card that is not on sale keeps whatever it showed.
void Knifeshop::SearchWeap() {
    // Hidden for every case first; the branches for an empty search switch back on what their view
    // needs.
    ShowPageButtons(false, false);
    const std::string text = IF ? IF->text : std::string();
    if (!text.empty()) {
        for (const auto& card : itemHolderList) {
            if (!card) continue;
            // The name decides first, so a card that doesn't match is hidden whatever its state. A
            // card without a price label counts as on sale.
            if (!inventory::NameMatches(card->weapName, text)) {
                card->gameObject().SetActive(false);
            } else if (!card->bought && !(card->itemPrice && card->itemPrice->text == "0")) {
                card->gameObject().SetActive(true);
            }
        }
        return;
    }
    // With the search emptied, the view remembered in v comes back: 0 is the state after Start, 1
    // and up is a grade index plus one, 7 is all grades. After ViewBlue, v is 3 and ViewGrade(2)
    // runs again.
    if (v == 0) {
        ShowPageButtons(false, true);
        ShowPage(1);
    } else if (v >= 1 && v <= state::gradeCount) {
        ViewGrade(v - 1);
    } else if (v == 7) {
        ViewAll();
    }
}

void Knifeshop::ViewSimple() {
    ViewGrade(0);
}
void Knifeshop::ViewAqua() {
    ViewGrade(1);
}
void Knifeshop::ViewBlue() {
    ViewGrade(2);
}
void Knifeshop::ViewPurple() {
    ViewGrade(3);
}
void Knifeshop::ViewPink() {
    ViewGrade(4);
}
void Knifeshop::ViewRed() {
    ViewGrade(5);
}

void Knifeshop::ViewGrade(int grade) {
    // The index is not checked here, so callers must keep it from 0 to gradeCount - 1, as
    // ChooseView and SearchWeap do.
    const state::Grade& chosen = state::Grades()[static_cast<std::size_t>(grade)];
    v = grade + 1;
    inventory::ShowGradeLabel(labeltxt, chosen);
    ShowPageButtons(false, false);
    // Each card is set either way, so whatever an earlier search or page left behind is
    // overwritten. Grade views are not paged, hence the hidden buttons.
    for (const auto& card : itemHolderList)
        if (card) card->gameObject().SetActive(card->gameObject().tag == chosen.word && !card->bought);
    CloseGradeMenu();
}

void Knifeshop::ViewAll() {
    v = 7;
    inventory::ShowAllGradesLabel(labeltxt);
    ShowPageButtons(false, true);
    // Bought cards are passed over, not hidden; FillCard already switched them off.
    for (const auto& card : itemHolderList)
        if (card && !card->bought) card->gameObject().SetActive(true);
    // After the loop, so that what the pager sets for page 1 stands instead of being overwritten
    // by showing every card.
    ShowPage(1);
    CloseGradeMenu();
}

void Knifeshop::ChooseView(std::int32_t index) {
    // The index counts from 0 with the grades first and all grades right after them. Any other
    // value changes nothing.
    if (index >= 0 && index < state::gradeCount) ViewGrade(index);
    if (index == state::gradeCount) ViewAll();
}

void Knifeshop::CloseGradeMenu() {
    inventory::CloseMenuOf(labeltxt);
}

// ---- Warning ------------------------------------------------------------------------------------------

platform::Routine Knifeshop::showWarning() {
    // A call made while the warning is up ends at once and doesn't lengthen the time it is shown.
    if (warningActive) co_return;
    if (warningImage) warningImage->gameObject().SetActive(true);
    // Set before the wait, since other calls can run during those 0.7 seconds and must find it
    // true.
    warningActive = true;
    co_await Seconds(0.7f);
    // The reference is tested again because the image may have gone away during the wait.
    if (warningImage) warningImage->gameObject().SetActive(false);
    warningActive = false;
}
