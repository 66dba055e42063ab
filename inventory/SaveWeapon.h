// The inventory controller: the owned knives and, in the same order, the cards that show them; the only
// way knives enter the inventory, the name search and grade views over the cards, and the order they
// are shown in.
#pragma once

#include <cstdint>
#include <vector>

#include "inventory/HolderItem.h"
#include "localisation/LiveCaption.h"
#include "platform/ui.h"
#include "state/grades.h"
#include "state/items.h"

class SaveWeapon : public platform::Component {
    KNIFECASE_COMPONENT(SaveWeapon)
public:
    static platform::Ref<SaveWeapon> saveWeapon;

    std::vector<platform::Ref<HolderItem>> itemHolderList; // card i shows record i
    std::vector<InvWeapon> invitems;
    platform::Ref<platform::GameObject> itemHolderPrefab; // the card template
    platform::Ref<platform::GameObject> Content;          // where cards are made: this object
    platform::Ref<platform::InputField> IF;               // the search field
    platform::Ref<platform::Text> dropLabel;              // the grade filter's label
    platform::Ref<platform::Text> sortLabel;              // the sort menu's label
    platform::Ref<platform::Text> itemStatTrack;          // the contract result's StatTrack label
    platform::Ref<LiveCaption> emptyHint;                 // says why the list shows no card
    std::int32_t v = 0; // current view: 0 none yet, 1..6 one grade, 7 all grades
    // The sort menu's entry (inventory::SortOrder): kept, as the view is, across rebuilds and sales.
    std::int32_t sortBy = 0;

    void Awake() override;
    void Start() override;

    // Identifiers equal list positions again, cards and records alike.
    void SortFunc2();
    // Rebuilds the cards from the save record; callers empty both lists first.
    void Destroychild();
    // Empties both lists and rebuilds them from the save record.
    void Reload();
    // Cards and records for a save record's knives, each shown by its catalogue picture; a knife
    // without one is left out.
    void RestoreSaved(const std::vector<InvWeapon>& saved);

    // b knives bought from the shop card at position i of the shop's list.
    void SavingWeap(std::int32_t i, std::int32_t b, bool stattrack);
    // The catalogue knife shown by this picture (one record per matching entry); no experience.
    void SavingWeap2(platform::Sprite* sprite, bool stat);
    // A contract's result: the knife of shop identifier it, under inventory identifier id.
    void SavingWeap3(std::int32_t it, std::int32_t id, bool stat);

    void SearchWeap();
    void ViewSimple();
    void ViewAqua();
    void ViewBlue();
    void ViewPurple();
    void ViewPink();
    void ViewRed();
    void ViewAll();
    // The grade menu's choice: 0..5 one grade, 6 all grades.
    void ChooseView(std::int32_t index);
    // After the list is rebuilt: the search or grade view that was on, else the first page.
    void ShowCurrentView();
    // The sort menu's choice; an entry outside the menu changes nothing.
    void ChooseSort(std::int32_t index);

    // The cards in the order the sort shows them.
    std::vector<HolderItem*> CardsInOrder() const;

    // The cards lying in this list are used up in a contract: records marked bought, cards destroyed.
    void UseUpCardsIn(const platform::GameObject& list);
    // Cards outside the container go back into it; the container follows the card list's order.
    void ReturnCardsTo(platform::GameObject& container);

    // A new card from the template inside the container; the caller adds it to the lists.
    HolderItem& MakeCard();
    // Removes every card object inside the container.
    void RemoveCards();

private:
    void ViewGrade(int grade);
    // The cards inside the container stand in the shown order.
    void LayOutInOrder();
    void SayWhyEmpty(const char* key);
    void Rebuild();
    void AddExperience(std::int32_t amount);
};
