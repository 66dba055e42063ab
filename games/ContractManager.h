// The contract screen: ten owned knives of one grade and StatTrack state, chosen from the candidate
// list into the contract list, are traded for one knife drawn from that grade's result table.
#pragma once

#include <string_view>

#include "platform/ui.h"

struct InvWeapon;

class ContractManager : public platform::Component {
    KNIFECASE_COMPONENT(ContractManager)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Picture = platform::Ref<platform::Image>;

    static platform::Ref<ContractManager> contractManager;

    Object weaplist;     // the candidate list ("weap-list")
    Object weapcontent;  // the area that shows the candidate list
    Object contractlist; // the chosen cards ("contract-list"), at most ten
    Object obmen;        // the exchange button
    Object back;
    Object inventorypan;
    Object anothergun;
    Object contractdrop; // the result panel
    Object blockimage;   // covers the lists while the result shows
    Object Content;      // the inventory list's card container ("Content2")
    Picture downsmoke, upsmoke, dropim;
    using Label = platform::Ref<platform::Text>;
    Label counttxt;                             // "n / 10" chosen while choosing
    Label resultname, resultgrade, resultprice; // the result knife beside its picture

    void Start() override;
    void Update() override;

    void viewWeap();
    void viewAllAgain();
    void OtherTrash();
    void GoObmen();
    void BackInv();
    void BackParent();
    void Advert();

    // A card that may go into a contract: not red, and no medal or sticker.
    static bool Eligible(std::string_view grade, std::string_view picture);

private:
    void FillCandidates();
    void HideScreenParts();
    void ReturnCards();
    void ResetSubTabs();
    bool Acceptable(std::string& grade, bool& statTrack, int& resultId);
    void DescribeResult(const InvWeapon& knife);
};
