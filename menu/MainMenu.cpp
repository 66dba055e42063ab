// The main menu controller: start-up, the per-frame coin display and countdown, the tab handlers, the
// modal panels, the profile texts and the notices.
#include "menu/MainMenu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "game/services.h"
#include "localisation/messages.h"
#include "platform/engine.h"
#include "state/Catalogue.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
using M = MainMenu;

platform::Ref<MainMenu> MainMenu::mainMenu;

// ---- Registry -----------------------------------------------------------------------------------------

namespace {

using CaseList = MainMenu::Sprites MainMenu::*;
// The position in this table is the case index: CaseSprites looks lists up by it and Describe
// builds the field names from it. Reordering entries would therefore attach pictures to the wrong
// case.
constexpr std::array<CaseList, 23> caseLists{
    &M::weaps0,  &M::weaps1,  &M::weaps2,  &M::weaps3,  &M::weaps4,  &M::weaps5,  &M::weaps6,  &M::weaps7,
    &M::weaps8,  &M::weaps9,  &M::weaps10, &M::weaps11, &M::weaps12, &M::weaps13, &M::weaps14, &M::weaps15,
    &M::weaps16, &M::weaps17, &M::weaps18, &M::weaps19, &M::weaps20, &M::weaps21, &M::weaps22};

} // namespace

// Binds the strings by which fields and handlers are found to the members themselves, so renaming
// a member leaves its outside name alone. The private Describe helpers at the end add the handlers
// whose code lives with their own area.
void MainMenu::Describe(platform::ClassBuilder<MainMenu>& c) {
    c.Slot(&M::mainMenu);
    c.Field("promo", &M::promo).Field("timer", &M::timer).Field("readyvid", &M::readyvid);
    c.Field("isfortune", &M::isfortune).Field("pozhe", &M::pozhe).Field("smokes", &M::smokes);
    c.Field("shopSprite", &M::shopSprite);
    // The name comes from the table position, so index 7 registers "weaps7" for the eighth entry.
    for (std::size_t i = 0; i < caseLists.size(); ++i)
        c.Field("weaps" + std::to_string(i), caseLists[i]);

    c.Field("profilepanel", &M::profilepanel).Field("casepan", &M::casepan).Field("upcase", &M::upcase);
    c.Field("inventorypanel", &M::inventorypanel).Field("upinv", &M::upinv).Field("contrpan", &M::contrpan);
    c.Field("tradepan", &M::tradepan).Field("chatpan", &M::chatpan).Field("settingspan", &M::settingspan);
    c.Field("shoppanel", &M::shoppanel).Field("shop", &M::shop).Field("Content", &M::Content);
    c.Field("opencasepan", &M::opencasepan).Field("caseop", &M::caseop).Field("caseslist", &M::caseslist);
    c.Field("cross", &M::cross).Field("casedrop", &M::casedrop).Field("casefinal", &M::casefinal);
    c.Field("drop1", &M::drop1).Field("drop2", &M::drop2).Field("drop3", &M::drop3);
    c.Field("fortune", &M::fortune).Field("fortunebut", &M::fortunebut).Field("fortunebut2", &M::fortunebut2);
    c.Field("fortunebut2txt", &M::fortunebut2txt).Field("blockimage", &M::blockimage);
    c.Field("dailypan", &M::dailypan).Field("medalpan", &M::medalpan).Field("policy", &M::policy);
    c.Field("fivestar", &M::fivestar).Field("zvconteiner", &M::zvconteiner);
    c.Field("zvocenitbtn", &M::zvocenitbtn).Field("noverspan", &M::noverspan);
    c.Field("rewardbut1", &M::rewardbut1).Field("rewardbut2", &M::rewardbut2);
    c.Field("rewardbut3", &M::rewardbut3).Field("noteVideo", &M::noteVideo);
    c.Field("inputpromooj", &M::inputpromooj).Field("sendpromo", &M::sendpromo);
    c.Field("vvestpromo", &M::vvestpromo).Field("progbar", &M::progbar);

    c.Field("lineprof", &M::lineprof).Field("linecase", &M::linecase).Field("lineinv", &M::lineinv);
    c.Field("linetrade", &M::linetrade).Field("linechat", &M::linechat).Field("lineset", &M::lineset);
    c.Field("profileim", &M::profileim).Field("caseim", &M::caseim).Field("inventim", &M::inventim);
    c.Field("tradeimg", &M::tradeimg).Field("chatimg", &M::chatimg).Field("settimg", &M::settimg);
    c.Field("profilesp", &M::profilesp).Field("profilesppres", &M::profilesppres);
    c.Field("casesp", &M::casesp).Field("casesppres", &M::casesppres);
    c.Field("inventsp", &M::inventsp).Field("inventsppres", &M::inventsppres);
    c.Field("tradesp", &M::tradesp).Field("tradepres", &M::tradepres);
    c.Field("chatsp", &M::chatsp).Field("chatpres", &M::chatpres);
    c.Field("settimgsp", &M::settimgsp).Field("settimgsppres", &M::settimgsppres);
    c.Field("InvAct", &M::InvAct).Field("CaseAct", &M::CaseAct).Field("ShopAct", &M::ShopAct);
    c.Field("ContrAct", &M::ContrAct).Field("Active", &M::Active).Field("Noactive", &M::Noactive);

    c.Field("MoneyFrame", &M::MoneyFrame).Field("moneyim", &M::moneyim).Field("moneytext", &M::moneytext);
    c.Field("moneytxt", &M::moneytxt).Field("MoneyCount", &M::MoneyCount).Field("CaseCount", &M::CaseCount);
    c.Field("WeapCount", &M::WeapCount).Field("roulettetxt", &M::roulettetxt);
    c.Field("playername", &M::playername).Field("playername2", &M::playername2).Field("IF", &M::IF);
    c.Field("versionapp", &M::versionapp);
    c.Field("myidinput", &M::myidinput).Field("myidinput2", &M::myidinput2);
    c.Field("myidinput3", &M::myidinput3).Field("myidinput4", &M::myidinput4);
    c.Field("myid", &M::myid).Field("myid2", &M::myid2).Field("myid3", &M::myid3).Field("myid4", &M::myid4);
    c.Field("myidbut", &M::myidbut).Field("myidbut2", &M::myidbut2);
    c.Field("myidbut3", &M::myidbut3).Field("myidbut4", &M::myidbut4);

    c.Field("Note", &M::Note).Field("Notelvl", &M::Notelvl);
    c.Field("notetxt", &M::notetxt).Field("notetxt2", &M::notetxt2);
    c.Field("timeto1", &M::timeto1).Field("timeto2", &M::timeto2).Field("timeto3", &M::timeto3);

    c.Op("profile", &M::profile).Op("caseandshop", &M::caseandshop).Op("invent", &M::invent);
    c.Op("Contract", &M::Contract).Op("tradeshow", &M::tradeshow).Op("chatshow", &M::chatshow);
    c.Op("settings", &M::settings).Op("Shop", &M::Shop).Op("DestroyBlock", &M::DestroyBlock);
    c.Op("ShowDaily", &M::ShowDaily).Op("CloseDaily", &M::CloseDaily);
    c.Op("ShowMedal", &M::ShowMedal).Op("CloseMedal", &M::CloseMedal);
    c.Op("PolicyOn", &M::PolicyOn).Op("PolicyOff", &M::PolicyOff);
    c.Op("LeaderBut", &M::LeaderBut).Op("Copy", &M::Copy).Op("NameCheck", &M::NameCheck);
    c.Op("ChangeName", &M::ChangeName).Op("UpdateProfile", &M::UpdateProfile);
    c.Op("NoteApp", &M::NoteApp).Op("NoteAppLvl", &M::NoteAppLvl).Op("CloseNotes", &M::CloseNotes);

    DescribePromoCodes(c);
    DescribeRatingPrompt(c);
    DescribeRewardedVideo(c);
    DescribeFortune(c);
}

MainMenu::Sprites* MainMenu::CaseSprites(int caseIndex) {
    // The range is checked while the index is still signed; cast first, -1 would become a huge
    // unsigned number. The pointer returned leads into this menu's own vector, so it must not
    // outlive the menu.
    if (caseIndex < 0 || caseIndex >= static_cast<int>(caseLists.size())) return nullptr;
    return &(this->*caseLists[static_cast<std::size_t>(caseIndex)]);
}

namespace {

// The Write helpers skip a reference that is not set, which lets callers fill a whole group of
// texts without testing each one.
void Write(const platform::Ref<platform::Text>& label, const std::string& text) {
    if (label) label->text = text;
}

void Write(const platform::Ref<platform::InputField>& input, const std::string& text) {
    if (input) input->SetText(text);
}

bool Shown(const platform::Ref<platform::GameObject>& object) {
    return object && object->activeSelf();
}

// Looks at direct children only and removes the first match. It returns right after Destroy, so
// the loop does not go on over a list that the call may have changed.
void DestroyChildNamed(platform::GameObject& parent, const std::string& name) {
    for (const auto& child : parent.children()) {
        if (child->name != name) continue;
        parent.scene().Destroy(*child);
        return;
    }
}

// Walks the whole tree below the given object, which is not itself tested. Matches are only
// gathered here; the caller destroys them after the walk, so the tree does not change under the
// recursion.
void CollectNamed(platform::GameObject& at, const std::string& name,
                  std::vector<platform::GameObject*>& out) {
    for (const auto& child : at.children()) {
        if (child->name == name) out.push_back(child.get());
        CollectNamed(*child, name, out);
    }
}

} // namespace

// ---- Start-up -----------------------------------------------------------------------------------------

void MainMenu::Awake() {
    platform::Engine& game = engine();
    // Nothing of an earlier run survives: the state comes back from the save record after sign-in.
    game.prefs.DeleteAll();
    Show(policy, false);
    Show(dailypan, false);
    StartRoutine(GetVer());
    // Has to come after DeleteAll, which would wipe it. Update sets this flag to 1 once it has
    // requested a video, so 0 allows the next countdown to make its request.
    game.prefs.SetInt(keys::cache2, 0);
    mainMenu = this;
    game.targetFrameRate = 100;
    Show(progbar, false);
    // The two lists are copied into the menu's own vectors, so pictures the catalogue gained later
    // would not appear in them; that is why LoadPictures runs first. Without a catalogue both
    // lists stay as they are.
    if (Catalogue* catalogue = state::CatalogueOf(*this)) {
        catalogue->LoadPictures();
        smokes = catalogue->smokes;
        shopSprite = catalogue->shopSprite;
    }
    Write(versionapp, game.device.appVersion);
    Show(sendpromo, false);
    Show(inputpromooj, false);
    Show(shop, true);
    // The shop's cards are the game's lookup table, so they are built now rather than at scene start;
    // the shop's own start fills its list only while it is empty.
    if (shop && Content && Content->childCount() <= 1) game::BuildShopCards(*shop);
}

void MainMenu::Start() {
    platform::Prefs& prefs = this->prefs();
    ResetPlayerId();
    // Update does nothing unless this setting is 1, so the coin refresh and the countdown stand
    // still until it is switched on.
    prefs.SetInt(keys::GoToTimer, 0);
    NameCheck();
    Show(fivestar, false);
    Show(zvocenitbtn, false);
    prefs.SetString(keys::LastRewardAd, Now().ToText());
    for (const Object& button : {rewardbut1, rewardbut2, rewardbut3})
        Show(button, false);
    StartRoutine(RewardedVideoBut());
    for (const Object& hidden : {MoneyFrame, drop3, drop2, drop1})
        Show(hidden, false);
    // Comparing each line with lineprof leaves just the profile tab underlined, in step with the
    // profile panel shown below.
    for (const Object& line : {lineprof, linecase, lineinv, linetrade, linechat, lineset})
        Show(line, line == lineprof);
    Show(fortune, false);
    SetSubTab(nullptr);
    for (const Object& hidden : {moneytext, Note, Notelvl})
        Show(hidden, false);
    // The inventory runs its own start now but stays invisible until its tab scales it up.
    Show(inventorypanel, true);
    // Zero scale hides the panel while it stays active. ShowScreens sets the scale back to 1 when
    // a tab that lists the inventory is opened.
    if (inventorypanel) inventorypanel->localScale = {0, 0, 0};
    // The profile tab is set up by hand here. Calling profile() instead would switch the inventory
    // panel off again, because ShowScreens hides every listed screen that the tab does not show.
    Show(profilepanel, true);
    for (const Object& hidden :
         {shoppanel, contrpan, tradepan, chatpan, caseop, settingspan, casepan, upcase, upinv})
        Show(hidden, false);
    PressTabImage(&M::profileim, false);
    UpdateProfile();
}

// ---- Per-frame step -----------------------------------------------------------------------------------

void MainMenu::Update() {
    platform::Engine& game = engine();
    // The gate for the whole step: with any value other than 1 neither the reward buttons, the
    // coin text nor the countdown is touched.
    if (game.prefs.GetInt(keys::GoToTimer) != 1) return;
    if (game.prefs.GetInt(keys::precache) == 1) {
        // A video is ready: the reward buttons take over and the coin text is left as it is; the
        // countdown has nothing left to count, so it is not left frozen under them.
        for (const Object& button : {rewardbut1, rewardbut2, rewardbut3})
            Show(button, true);
        readyvid = true;
        for (const Label& label : {timeto1, timeto2, timeto3})
            Write(label, "");
        return;
    }
    // Rewritten on every frame that counts down, so a change to the stored coins shows without
    // anyone calling UpdateProfile.
    Write(moneytxt, std::to_string(game.prefs.GetInt(keys::Coins)));
    // The later time goes first, so the result is positive while the countdown runs and drops to
    // zero or below once timerEnd has passed.
    const double remaining = platform::SecondsBetween(timerEnd, game.Now());
    // The video is requested ahead of the end, to give it time to load: a full countdown of 90
    // seconds asks once 20 have gone by. The cache2 flag limits this to one request; without it,
    // each later frame would send another.
    if (remaining <= 70 && game.prefs.GetInt(keys::cache2) != 1) {
        game.ads.Request();
        game.prefs.SetInt(keys::cache2, 1);
    }
    ShowCountdown(remaining);
}

void MainMenu::ShowCountdown(double remaining) {
    // The text is built once and shared by the three labels, so they cannot disagree within a
    // frame.
    const std::string text = menu::CountdownText(remaining, engine());
    for (const Label& label : {timeto1, timeto2, timeto3})
        Write(label, text);
}

namespace menu {

std::string CountdownText(double remaining, const platform::Engine& engine) {
    namespace messages = localisation::messages;
    // Time has run out but Update has not yet seen a loaded video, so the player is told to wait
    // instead of seeing a negative clock.
    if (remaining <= 0) return localisation::Say(engine, messages::waitForVideo);
    // Rounds down to whole seconds: 75.8 becomes 75 and reads 01:15, while 0.4 still reads 00:00
    // before the waiting text takes over.
    const auto seconds = static_cast<long long>(std::floor(remaining));
    char clock[16];
    // Both parts are taken modulo 60, so each has two digits and the text always fits the buffer.
    // Hours are dropped: 3600 seconds would read 00:00, so the countdown must stay below an hour.
    std::snprintf(clock, sizeof clock, "%02lld:%02lld", seconds / 60 % 60, seconds % 60);
    return localisation::Say(engine, messages::freeOpenPrefix) + clock;
}

} // namespace menu

// ---- Tabs ---------------------------------------------------------------------------------------------

// One column of the tab table: what a tab handler shows, hides and resets.
struct MainMenu::Tab {
    // Unchanged leaves an object as the previous tab set it, which a plain bool could not express.
    enum class Keep { Hide, Show, Unchanged };
    enum class Roulette { None, BetReset, ResultReset };
    // RedrawFirst is carried out before the screens are switched; RewardedVideo and
    // ReloadInventory are carried out after it.
    enum class Extra { None, RewardedVideo, ReloadInventory, RedrawFirst };

    bool destroyBlock = true;
    bool backParent = true; // the contract view is closed first when it is open
    // Screens missing from this list are hidden. An entry has an effect only if it also stands in
    // the screens table, since ShowScreens walks that table.
    std::vector<Object MainMenu::*> shown;
    Object MainMenu::*underline = nullptr; // nullptr: underlines unchanged
    Keep moneyFrame = Keep::Hide;
    // SwitchTab only asks whether this is Show, so for the icons Unchanged works the same as Hide.
    Keep moneyIcons = Keep::Hide;
    // A separate flag is needed because a null subTab already has a meaning of its own: all
    // sub-tab images inactive.
    bool subTabUnchanged = false;
    Picture MainMenu::*subTab = nullptr; // the one sub-tab set active; nullptr: none
    Picture MainMenu::*pressed = nullptr;
    bool keepTradeAndChat = false; // the contract tab leaves those two tab images alone
    Roulette roulette = Roulette::None;
    Extra extra = Extra::None;
    bool updateProfile = false;
};

namespace {

using Tab = MainMenu::Tab;

// Fields not named in a row keep the defaults of Tab, so this tab hides the money display and
// clears the sub-tabs without saying so. Designated initialisers must follow the order in which
// the fields are declared.
const Tab profileTab{.shown = {&M::profilepanel},
                     .underline = &M::lineprof,
                     .pressed = &M::profileim,
                     .roulette = Tab::Roulette::BetReset,
                     .updateProfile = true};
const Tab casesTab{.shown = {&M::casepan, &M::upcase},
                   .underline = &M::linecase,
                   .moneyFrame = Tab::Keep::Show,
                   .moneyIcons = Tab::Keep::Show,
                   .subTab = &M::CaseAct,
                   .pressed = &M::caseim,
                   .roulette = Tab::Roulette::BetReset,
                   .extra = Tab::Extra::RewardedVideo};
const Tab inventoryTab{.shown = {&M::inventorypanel, &M::upinv},
                       .underline = &M::lineinv,
                       .moneyFrame = Tab::Keep::Show,
                       .moneyIcons = Tab::Keep::Show,
                       .subTab = &M::InvAct,
                       .pressed = &M::inventim,
                       .roulette = Tab::Roulette::BetReset,
                       .extra = Tab::Extra::ReloadInventory};
// The contract view belongs to the inventory: it shares upinv and the pressed inventory image, and
// with no underline given the line stays where it was. backParent is off because this is the view
// being opened, not one to leave.
const Tab contractTab{.destroyBlock = false,
                      .backParent = false,
                      .shown = {&M::contrpan, &M::upinv},
                      .moneyFrame = Tab::Keep::Unchanged,
                      .moneyIcons = Tab::Keep::Show,
                      .subTab = &M::ContrAct,
                      .pressed = &M::inventim,
                      .keepTradeAndChat = true,
                      .extra = Tab::Extra::RedrawFirst};
const Tab tradeTab{.shown = {&M::tradepan},
                   .underline = &M::linetrade,
                   .pressed = &M::tradeimg,
                   .roulette = Tab::Roulette::ResultReset,
                   .updateProfile = true};
const Tab chatTab{
    .shown = {&M::chatpan}, .underline = &M::linechat, .pressed = &M::chatimg, .updateProfile = true};
// The sub-tab images keep their last state here, unlike on the profile, trade and chat tabs, which
// turn them all inactive.
const Tab settingsTab{.shown = {&M::settingspan},
                      .underline = &M::lineset,
                      .subTabUnchanged = true,
                      .pressed = &M::settimg,
                      .roulette = Tab::Roulette::BetReset};

// Every screen a tab handler switches: each shows its own and hides the rest.
const std::array<MainMenu::Object MainMenu::*, 11> screens{
    &M::profilepanel, &M::casepan,   &M::inventorypanel, &M::contrpan, &M::tradepan,   &M::chatpan,
    &M::settingspan,  &M::shoppanel, &M::upcase,         &M::upinv,    &M::opencasepan};

// SwitchTab lights the entry equal to the tab's own and hides the rest, so an underline left out
// of this list would never be switched.
const std::array<MainMenu::Object MainMenu::*, 6> underlines{&M::lineprof,  &M::linecase, &M::lineinv,
                                                             &M::linetrade, &M::linechat, &M::lineset};

} // namespace

// The tab handlers only choose a row of the table; SwitchTab carries it out in one fixed order. A
// new tab needs a row, a handler and its name in Describe.
void MainMenu::profile() {
    SwitchTab(profileTab);
}
void MainMenu::caseandshop() {
    SwitchTab(casesTab);
}
void MainMenu::invent() {
    SwitchTab(inventoryTab);
}
void MainMenu::Contract() {
    SwitchTab(contractTab);
}
void MainMenu::tradeshow() {
    SwitchTab(tradeTab);
}
void MainMenu::chatshow() {
    SwitchTab(chatTab);
}
void MainMenu::settings() {
    SwitchTab(settingsTab);
}

void MainMenu::SwitchTab(const Tab& tab) {
    platform::Engine& game = engine();
    // Must come before ShowScreens, which hides contrpan: after that the test would fail and the
    // contract would not be closed.
    if (tab.backParent && Shown(contrpan)) game::LeaveContract();
    // DestroyBlock looks only in panels that are active, so it too has to run before the old tab's
    // panels are hidden.
    if (tab.destroyBlock) DestroyBlock();
    if (tab.extra == Tab::Extra::RedrawFirst) game::RedrawInventory();
    ResetPlayerId();
    std::vector<platform::GameObject*> openLists;
    // The search starts at the scene's root, not at one panel, so a list left open on any screen
    // is closed with the switch.
    CollectNamed(game.scene.Root(), "Dropdown List", openLists);
    for (platform::GameObject* list : openLists)
        game.scene.Destroy(*list);

    ShowScreens(tab.shown);
    // A null underline skips the loop altogether; running it would hide all six lines.
    if (tab.underline)
        for (auto line : underlines)
            Show(this->*line, line == tab.underline);
    if (tab.moneyFrame != Tab::Keep::Unchanged) Show(MoneyFrame, tab.moneyFrame == Tab::Keep::Show);
    Show(moneyim, tab.moneyIcons == Tab::Keep::Show);
    Show(moneytext, tab.moneyIcons == Tab::Keep::Show);
    if (!tab.subTabUnchanged) SetSubTab(tab.subTab);
    PressTabImage(tab.pressed, tab.keepTradeAndChat);
    if (tab.roulette == Tab::Roulette::BetReset) game::ResetRouletteBet();
    if (tab.roulette == Tab::Roulette::ResultReset) game::ResetRouletteResult();

    if (tab.extra == Tab::Extra::RewardedVideo) StartRoutine(RewardedVideoBut());
    if (tab.extra == Tab::Extra::ReloadInventory) {
        // The save is loaded before the redraw, so that the inventory is drawn from the reloaded
        // state.
        game::LoadSave();
        game::RedrawInventory();
    }
    // Comes last, so the profile texts are read from the settings after the other steps have run.
    if (tab.updateProfile) UpdateProfile();
}

void MainMenu::ShowScreens(const std::vector<Object MainMenu::*>& shown) {
    for (auto screen : screens) {
        const bool show = std::find(shown.begin(), shown.end(), screen) != shown.end();
        Show(this->*screen, show);
    }
    // Undoes the zero scale given by Start. Without this the inventory would be active but
    // invisible. The scale then stays at 1, and later switches rely on the active flag alone.
    if (std::find(shown.begin(), shown.end(), &M::inventorypanel) != shown.end() && inventorypanel)
        inventorypanel->localScale = {1, 1, 1};
}

void MainMenu::SetSubTab(Picture MainMenu::*active) {
    // The comparison is between pointers to members, not pictures, so a null argument matches none
    // of the four and all get the Noactive sprite.
    for (auto subTab : {&M::InvAct, &M::CaseAct, &M::ShopAct, &M::ContrAct})
        if (this->*subTab) (this->*subTab)->sprite = subTab == active ? Active : Noactive;
}

void MainMenu::PressTabImage(Picture MainMenu::*pressed, bool keepTradeAndChat) {
    struct TabImage {
        Picture MainMenu::*image;
        platform::Sprite* MainMenu::*normal;
        platform::Sprite* MainMenu::*press;
    };
    // The table holds pointers to members and no objects, so one static copy serves any menu
    // instance. Each row keeps an image together with its own normal and pressed sprites.
    static const std::array<TabImage, 6> images{{
        {&M::profileim, &M::profilesp, &M::profilesppres},
        {&M::caseim, &M::casesp, &M::casesppres},
        {&M::inventim, &M::inventsp, &M::inventsppres},
        {&M::tradeimg, &M::tradesp, &M::tradepres},
        {&M::chatimg, &M::chatsp, &M::chatpres},
        {&M::settimg, &M::settimgsp, &M::settimgsppres},
    }};
    for (const TabImage& tab : images) {
        // Skipping leaves the trade and chat images with whatever sprite they had, instead of
        // resetting them to normal.
        if (keepTradeAndChat && (tab.image == &M::tradeimg || tab.image == &M::chatimg)) continue;
        if (this->*tab.image)
            (this->*tab.image)->sprite = tab.image == pressed ? this->*tab.press : this->*tab.normal;
    }
}

// Reverses Copy for the first of its four pairs: the button returns and the container with the id
// is hidden. It runs at start-up and on every tab switch.
void MainMenu::ResetPlayerId() {
    Show(myidbut, true);
    Show(myid, false);
}

// ---- Shop, blockers and modal panels --------------------------------------------------------------------

void MainMenu::Shop() {
    // Notices wait in game time, so they would not run out while the time scale is 0; opening the
    // shop puts it back to normal speed.
    time().timeScale = 1;
    Show(shop, true);
    for (const Object& hidden : {casedrop, casefinal, blockimage, casepan})
        Show(hidden, false);
}

// Shown also covers a panel that is not set, so the dereference is reached only for an existing,
// active panel. The name must match exactly, including "(Clone)", and one call removes at most one
// blocker from each panel.
void MainMenu::DestroyBlock() {
    if (Shown(inventorypanel)) DestroyChildNamed(*inventorypanel, "blockimage(Clone)");
    if (Shown(shop)) DestroyChildNamed(*shop, "blockimage(Clone)");
}

void MainMenu::ShowDaily() {
    ShowModal(dailypan, true);
}
void MainMenu::CloseDaily() {
    ShowModal(dailypan, false);
}
void MainMenu::ShowMedal() {
    ShowModal(medalpan, true);
}
void MainMenu::CloseMedal() {
    ShowModal(medalpan, false);
}
void MainMenu::PolicyOn() {
    ShowModal(policy, true);
}
void MainMenu::PolicyOff() {
    ShowModal(policy, false);
}

// All modal panels share the one blockimage, so they should be open one at a time: closing one
// also removes the block from behind another.
void MainMenu::ShowModal(const Object& panel, bool shown) {
    Show(panel, shown);
    Show(blockimage, shown);
}

void MainMenu::LeaderBut() {
    platform::Engine& game = engine();
    game.gamesPlatform.ShowLeaderboard();
    // The silent return needs both a network and a signed-in player; if either is missing, the
    // error sound and a notice follow.
    if (game.device.reachable && game.gamesPlatform.Authenticated()) return;
    game::PlayErrorSound();
    // A network that works is not the trouble where this version has no games platform at all.
    const bool offered = game::GamesPlatformOffered() || !game.device.reachable;
    // With a network but no games platform the text is noLeaderboardHere. Without a network, or
    // where the platform exists but the player is not signed in, it is noConnection.
    Write(notetxt, localisation::Say(game, offered ? localisation::messages::noConnection
                                                   : localisation::messages::noLeaderboardHere));
    StartRoutine(NoteApp());
}

// ---- Profile --------------------------------------------------------------------------------------------

void MainMenu::Copy() {
    // No clipboard call is made here: the stored id is written into four input fields, and each
    // button gives way to the container beside it. ResetPlayerId later brings the first button
    // back.
    const std::string id = prefs().GetString(keys::googleid);
    for (const Input& input : {myidinput, myidinput2, myidinput3, myidinput4})
        Write(input, id);
    for (const Object& button : {myidbut, myidbut2, myidbut3, myidbut4})
        Show(button, false);
    for (const Object& container : {myid, myid2, myid3, myid4})
        Show(container, true);
}

void MainMenu::NameCheck() {
    // The game's own default names read in the player's language; a name the player has stays as it is.
    const auto Shown = [this](const std::string& name) {
        // Only an exact match is translated, and only for display: nothing is written back, so the
        // stored name stays the same when the language changes. Inside this method the lambda
        // hides the free function Shown.
        if (name == "Your name") return localisation::Say(engine(), localisation::messages::yourName);
        if (name == "Player") return localisation::Say(engine(), localisation::messages::playerName);
        return name;
    };
    const platform::Prefs& prefs = this->prefs();
    const bool hasChosen = prefs.HasKey(keys::AnotherName), hasSignIn = prefs.HasKey(keys::username);
    // With no name stored at all, only the input field gets the default; the two name labels keep
    // their present text.
    if (!hasChosen && !hasSignIn) {
        Write(IF, Shown("Player"));
        return;
    }
    const std::string chosen = prefs.GetString(keys::AnotherName);
    std::string name;
    // A chosen name wins over the sign-in name, but an empty one counts as not chosen. If it is
    // empty and there is no sign-in name either, the method returns without touching any text.
    if (hasChosen && !chosen.empty()) {
        name = chosen;
    } else if (hasSignIn) {
        name = prefs.GetString(keys::username);
    } else {
        return;
    }
    Write(IF, Shown(name));
    Write(playername, Shown(name));
    Write(playername2, Shown(name));
}

void MainMenu::ChangeName() {
    // An empty or missing field stores an empty name. The next NameCheck then falls back to the
    // sign-in name, if there is one.
    const std::string name = IF ? IF->text : std::string();
    prefs().SetString(keys::AnotherName, name);
    // The name is shown exactly as typed. A player who enters "Player" sees it translated only
    // after NameCheck runs again, for example through UpdateProfile.
    Write(IF, name);
    Write(playername, name);
    Write(playername2, name);
}

void MainMenu::UpdateProfile() {
    const platform::Prefs& prefs = this->prefs();
    NameCheck();
    const std::int32_t roulette = prefs.GetInt(keys::Roulette);
    // A negative stored value is displayed as 0, so -250 reads "0"; the setting itself is not
    // changed.
    Write(roulettetxt, roulette >= 0 ? std::to_string(roulette) : "0");
    const std::string coins = std::to_string(prefs.GetInt(keys::Coins));
    Write(moneytxt, coins);
    Write(MoneyCount, coins);
    Write(CaseCount, std::to_string(prefs.GetInt(keys::CaseCount)));
    Write(WeapCount, std::to_string(prefs.GetInt(keys::WeapCount)));
}

// ---- Notices --------------------------------------------------------------------------------------------

platform::Routine MainMenu::NoteApp() {
    // The text is not set here, so callers write notetxt before starting the routine. Each run
    // keeps its own wait: if a second starts 3 seconds after the first, the first hides the notice
    // 1.5 seconds later.
    Show(Note, true);
    co_await Seconds(4.5f);
    Show(Note, false);
}

// Only hides the panels. A routine still waiting is not stopped, and hides its panel once more
// when its 4.5 seconds are over.
void MainMenu::CloseNotes() {
    Show(Note, false);
    Show(Notelvl, false);
}

platform::Routine MainMenu::NoteAppLvl() {
    // The level notice brings its own sound, whereas NoteApp is silent and leaves any sound to its
    // caller, as LeaderBut does.
    game::PlayCoinSound();
    Show(Notelvl, true);
    co_await Seconds(4.5f);
    Show(Notelvl, false);
}
