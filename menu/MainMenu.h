// The main screen's controller: tabs and panels, the coin display, the profile texts, the free-opening
// countdown and the two timed notices through which every area talks to the player.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/datetime.h"
#include "platform/routine.h"
#include "platform/ui.h"
#include "state/promolist.h"

class MainMenu : public platform::Component {
    KNIFECASE_COMPONENT(MainMenu)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Label = platform::Ref<platform::Text>;
    using Picture = platform::Ref<platform::Image>;
    using Input = platform::Ref<platform::InputField>;
    using Sprites = std::vector<platform::Sprite*>;

    static platform::Ref<MainMenu> mainMenu;

    // ---- State ----
    std::vector<promolist> promo;
    float timer = 90;            // length of the free-opening countdown, seconds
    platform::DateTime timerEnd; // when the current countdown ends (local clock)
    bool readyvid = false;       // a rewarded video is loaded and the reward buttons show
    bool isfortune = false;      // a video-paid fortune spin is on offer
    bool pozhe = false;          // the rating prompt was put off this run
    Sprites smokes;              // the catalogue's smoke pictures, shared from its start
    Sprites shopSprite;          // the catalogue's knife pictures, shared from its start
    Sprites weaps0, weaps1, weaps2, weaps3, weaps4, weaps5, weaps6, weaps7, weaps8, weaps9, weaps10, weaps11,
        weaps12, weaps13, weaps14, weaps15, weaps16, weaps17, weaps18, weaps19, weaps20, weaps21, weaps22;

    // ---- Tabs and panels ----
    Object profilepanel, casepan, upcase, inventorypanel, upinv, contrpan, tradepan, chatpan, settingspan,
        shoppanel, shop, Content, opencasepan, caseop, caseslist, cross, casedrop, casefinal, drop1, drop2,
        drop3, fortune, fortunebut, fortunebut2;
    Label fortunebut2txt;
    Object blockimage, dailypan, medalpan, policy, fivestar, zvconteiner, zvocenitbtn, noverspan;
    Object rewardbut1, rewardbut2, rewardbut3, noteVideo;
    Object inputpromooj, sendpromo, vvestpromo, progbar;

    // ---- Tab indicators and images ----
    Object lineprof, linecase, lineinv, linetrade, linechat, lineset;
    Picture profileim, caseim, inventim, tradeimg, chatimg, settimg;
    platform::Sprite *profilesp = nullptr, *profilesppres = nullptr, *casesp = nullptr, *casesppres = nullptr,
                     *inventsp = nullptr, *inventsppres = nullptr, *tradesp = nullptr, *tradepres = nullptr,
                     *chatsp = nullptr, *chatpres = nullptr, *settimgsp = nullptr, *settimgsppres = nullptr;
    Picture InvAct, CaseAct, ShopAct, ContrAct;
    platform::Sprite *Active = nullptr, *Noactive = nullptr;

    // ---- Coin display and profile ----
    Object MoneyFrame, moneyim, moneytext;
    Label moneytxt, MoneyCount, CaseCount, WeapCount, roulettetxt, playername, playername2;
    Input IF;
    Label versionapp;
    Input myidinput, myidinput2, myidinput3, myidinput4;
    Object myid, myid2, myid3, myid4, myidbut, myidbut2, myidbut3, myidbut4;

    // ---- Notices and countdown ----
    Object Note, Notelvl;
    Label notetxt, notetxt2;
    Label timeto1, timeto2, timeto3;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Tab handlers.
    void profile();
    void caseandshop();
    void invent();
    void Contract();
    void tradeshow();
    void chatshow();
    void settings();

    // Shows the sub-tab image given as active and the others as not (none for a null one).
    void SetSubTab(Picture MainMenu::*active);

    void Shop();
    void DestroyBlock();
    void ShowDaily();
    void CloseDaily();
    void ShowMedal();
    void CloseMedal();
    void PolicyOn();
    void PolicyOff();
    void LeaderBut();
    void Copy();
    void NameCheck();
    void ChangeName();
    void UpdateProfile();

    // The notice and the level notice: shown at once, hidden 4.5 s of game time after each start.
    platform::Routine NoteApp();
    platform::Routine NoteAppLvl();
    // A notice tapped goes away at once: it takes the tap instead of passing it to what it hides.
    void CloseNotes();

    // The picture list of a case index 0..22, or null outside that range.
    Sprites* CaseSprites(int caseIndex);

    // ---- Promo codes (online/PromoCodes.cpp) ----
    Input inputpromo; // the code the player typed
    void ShowInput();
    void SendPromoCode();
    // Pays the slot's coins for a code the player has not used yet.
    void CheckPromo(std::int32_t money, std::string fromserver);
    // GetCode, GetCode2 ... GetCode15: one routine per server slot, in the order the slots are asked.
    template <std::size_t Order> platform::Routine GetCodeAt() { return AskPromoSlot(Order); }
    platform::Routine AskPromoSlot(std::size_t order);

    // ---- Rating prompt, version check and links (menu/RatingPrompt.cpp) ----
    platform::Sprite *zvact = nullptr, *zvnonact = nullptr; // a lit star, an unlit star
    void Zvezda(std::int32_t countzv);
    void Like();
    void PozheOcenka();
    void updatever();
    void AnotherGames();
    void VK();
    void Facebook();
    platform::Routine GetVer();

    // ---- Rewarded videos (menu/RewardedVideo.cpp) ----
    void AdsInit();
    void TimerGo();
    // 55 for the fortune wheel and the roulette cashback; any other value is a case to open for free.
    void RewardVideo(std::int32_t i);
    void TempTime();
    platform::Routine RewardedVideoBut();
    platform::Routine NoteVideo();
    void onRewardedVideoLoaded(bool isPrecache);
    void onRewardedVideoFinished(double amount, const std::string& name);
    void onRewardedVideoClosed(bool finished);

    // ---- Fortune wheel's panel and its three-hour gate (menu/FortuneCheck.cpp) ----
    void Fortune();
    void FortuneOff();
    platform::Routine CheckFortune();

    struct Tab;

private:
    static void DescribePromoCodes(platform::ClassBuilder<MainMenu>& c);
    static void DescribeRatingPrompt(platform::ClassBuilder<MainMenu>& c);
    static void DescribeRewardedVideo(platform::ClassBuilder<MainMenu>& c);
    static void DescribeFortune(platform::ClassBuilder<MainMenu>& c);

    void SwitchTab(const Tab& tab);
    void ShowScreens(const std::vector<Object MainMenu::*>& shown);
    void PressTabImage(Picture MainMenu::*pressed, bool keepTradeAndChat);
    void ShowModal(const Object& panel, bool shown);
    void ShowCountdown(double remaining);
    void ResetPlayerId();
    void RestartCountdown();
    void ShowRewardButtons(bool shown);
    void OfferFortune();
    void WaitFortune(const std::string& caption);
};

namespace menu {

// The free-opening countdown's text for a remaining time in seconds, in the language of the settings.
std::string CountdownText(double remaining, const platform::Engine& engine);

} // namespace menu
