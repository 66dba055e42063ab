// The knife shop: one card per catalogue entry, built once; the name search and the grade views. Its card
// list is the game's lookup table of knives by picture and identifier.
#pragma once

#include <cstdint>
#include <vector>

#include "inventory/ItemHolder.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "state/items.h"

class Knifeshop : public platform::Component {
    KNIFECASE_COMPONENT(Knifeshop)
public:
    static platform::Ref<Knifeshop> knifeshop;

    // The catalogue it shows is the scene's (state/Catalogue.h), seen here as the field "knifelist".
    std::vector<platform::Ref<ItemHolder>> itemHolderList; // one card per entry, in catalogue order
    platform::Ref<platform::GameObject> itemHolderPrefab;
    platform::Ref<platform::Image> warningImage;
    platform::Ref<platform::GameObject> inventorypan;
    platform::Ref<platform::GameObject> Content; // where the cards are made
    bool warningActive = false;
    platform::Ref<platform::InputField> IF; // the search field
    platform::Ref<platform::Text> labeltxt; // the grade menu's caption
    std::vector<platform::Sprite*> sprites; // the catalogue's knife pictures, taken when the shop starts
    std::int32_t v = 0;                     // 0 no view chosen, 1..6 one grade "simple".."red", 7 all grades

    void Start() override;

    void FillList();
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
    platform::Routine showWarning();

private:
    void ViewGrade(int grade);
    void FillCard(ItemHolder& card, const Knifes& knife);
    void CloseGradeMenu();
};
