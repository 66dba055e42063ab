// The case roulette: pays for an opening, rolls the 50 cards of the strip, slows the strip down at a
// random rate, finds the card under the marker and offers the won knife to keep or to sell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cases/WScript.h"
#include "platform/audio.h"
#include "platform/physics2d.h"
#include "platform/ui.h"
#include "state/SaveData.h"

class Scroll;

class CaseScript : public platform::Component {
    KNIFECASE_COMPONENT(CaseScript)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Picture = platform::Ref<platform::Image>;
    using Label = platform::Ref<platform::Text>;

    static platform::Ref<CaseScript> cs;

    static constexpr int cardCount = 50;
    static constexpr float startSpeed = -25;

    platform::Ref<Scroll> sc;
    bool opencase = false;       // a roll is in progress or its result is shown
    std::vector<Object> prefabs; // card templates by grade index, each tagged with its grade word
    Object sp;                   // the strip container, the object of sc
    Object sellbttn, savebttn, dropcase, leftpanblock, shop, blockimage, cross, afterstat;
    float scrollSpeed = startSpeed; // units of 100 screen units a second; negative is leftwards
    float velocity = 0;             // this roll's deceleration, speed units a second
    std::vector<WScript> ws;        // picture lists by case index
    Object fakescroll;              // where the strip starts
    std::vector<Picture> prefabsIm; // each card template's background image
    Picture finalDrop, downSmoke, upSmoke;
    Object dropPan, casesopen, caseslist, upmenu;
    std::int32_t currentCase = 0;
    std::int32_t sellcost = 0;
    platform::Ref<platform::AudioSource> as;
    std::vector<platform::AudioClip*> ac; // [0] the tick of a passing card, [1] the drop
    bool wasPlayed = false;               // the card under the marker has ticked
    bool wasPlayedDrop = false;           // the stop has been handled
    bool likegot = false;                 // the rating prompt is due after keep or sell
    Label costtxt, weapNametxt;
    platform::RaycastHit2D hit2; // the card under the marker when the strip stopped
    std::vector<platform::Sprite*> smokes;
    std::vector<platform::Sprite*> sec; // card backgrounds by grade index
    std::int32_t temp = 0;              // 1 once the drop's experience is credited
    std::string Index;                  // name of the card that ticked last
    std::string nametemp;               // display name of the won knife
    Label dropgrade;                    // the won knife's grade in the drop panel
    Object winglow;                     // lights the won card for a moment before the drop panel opens
    Object openagainbttn;               // keeps the knife and opens the same case again
    PendingDrop pending;                // the won knife from the roll's start until Keep or Sell
    static constexpr float quickSeconds = 1.2f; // a quick roll's run to its resting place
    static constexpr float winMoment = 0.6f;    // the won card shines this long before the drop panel

    // The slot is taken at first activation too: the view is hidden at load, and the confirmation that
    // first shows it starts a roll at once.
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void Update() override;

    void caseBttn(std::int32_t caseint);
    void caseBttnRew(std::int32_t caseint);
    void simulateCase();
    // One card at strip position n from the draw a in [0, 1000).
    void AddCard(std::int32_t n, std::int32_t a);
    void FindText(platform::Sprite* picture, platform::Text& txt);

    void SaveKnife();
    void Sellknife();
    void CLoseAll();
    // Keeps the won knife, then opens the same case again for its price (or says the coins are short).
    void OpenAgain();
    // The drop panel of a won knife that an earlier run left before Keep or Sell: the strip stands
    // still with that knife under the marker.
    void ResumeDrop(const PendingDrop& drop);
    // Closes the view without Keep or Sell (an abandoned video); a knife already won is kept.
    void CloseKeepingDrop();

private:
    void StartRoll(std::int32_t caseint);
    // Where the strip would come to rest and the card then under the marker: the full roll's frames and
    // physics steps played ahead on the real cards, at the engine's frame length, from the current clock.
    struct Rest {
        platform::Vec3 at;
        platform::GameObject* card = nullptr;
    };
    Rest RestingPlace();
    PendingDrop DropOn(const platform::GameObject& card, bool credited) const;
    void CentreResumed();
    platform::GameObject* AddCardOf(std::int32_t n, int grade, platform::Sprite* picture);
    void MoveQuickly();
    void Tick(const platform::GameObject& card);
    bool ShowWinMoment(const platform::RaycastHit2D& hit);
    void ShowOpenAgain();
    void HandleStop(const platform::RaycastHit2D& hit);
    void CreditDrop(const std::string& grade);
    void ShowRatingPrompt();
    void ReturnStrip();
    void PlayClip(std::size_t which);
    void ShowOpenButtons(bool shown);
    void RecordDrop(bool kept);
    platform::GameObject* CardAtMarker(const platform::RaycastHit2D& hit) const;

    bool quick_ = false;  // this roll runs quickly to its precomputed resting place
    float quickTime_ = 0; // game time since the quick roll began
    platform::Vec3 quickFrom_, quickTo_;
    float winShown_ = -1;                         // game time the won card has shone, -1 before the stop
    platform::Ref<platform::GameObject> resumed_; // a resumed drop's card, to be put under the marker
};
