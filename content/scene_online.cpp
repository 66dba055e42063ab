// The online features' controllers and cells, wired into the main screen's panels and buttons.
#include "content/scene_online.h"

#include "content/scene_core.h"
#include "online/DailyGiftController.h"
#include "online/DailyGiftItem.h"
#include "state/SaveLoad.h"

namespace content {

using platform::TextAnchor;

namespace {

// Appends an operation to a button made earlier, so what the button already calls, such as its
// click sound, still comes first. The path and the operation are plain text, which the compiler
// can't check against the objects and methods they name.
void WireButton(Builder& b, const std::string& path, platform::Component& target, const std::string& op,
                platform::Arguments args = {}) {
    b.Wire(ButtonOf(Made(b, path)).onClick, target, op, std::move(args));
}

// ---- Daily gift ----

// A cell's marks and captions around the weekday and "CASES" labels the main screen gave it.
void BuildDayCell(MenuScene& s, GameObject& cell) {
    DailyGiftItem& item = *cell.AddComponent<DailyGiftItem>();
    item.day = Made(s.b, "MainMenu/dailypan/" + cell.name + "/dayweek").GetComponent<platform::Text>();
    GameObject& coin = s.b.Object("coin", &cell, Place::Anchored({0.5f, 0.5f}, {0, 70}, {56, 56}));
    s.b.Image(coin, {}, "UI/coin");
    item.giftInfo = &s.Label("giftInfo", cell, Place::Anchored({0.5f, 0.5f}, {0, 10}, {124, 36}), "+", 22,
                             TextAnchor::MiddleCenter, look::accent);
    item.numberof = &s.Label("numberof", cell, Place::Anchored({0.5f, 0}, {0, 100}, {124, 30}), "", 18,
                             TextAnchor::MiddleCenter);
    GameObject& bar =
        s.Panel("progressbg", cell, Place::Anchored({0.5f, 0}, {0, 24}, {108, 16}), look::button);
    GameObject& fill = s.b.Object("progress", &bar, Place::Fill());
    item.progress = &s.b.Image(fill, look::accent);
    item.progress->filled = true;
    item.progress->fillAmount = 0;

    item.CurrentDay =
        &s.Panel("CurrentDay", cell, Place::Anchored({0.5f, 1}, {0, 0}, {128, 6}), look::accent);
    // The shade is made after the coin, the captions and the bar so that it darkens them, and
    // before GiftedImage, which stays bright on top of it.
    item.GiftedPanel = &s.Panel("GiftedPanel", cell, Place::Fill(), look::shade);
    // Over the day's small coin once the day is done, clear of the reward caption.
    GameObject& gifted = s.b.Object("GiftedImage", &cell, Place::At({0, 66}, {72, 72}));
    // The same picture as the small coin but larger: it spans 30 to 102 above the cell's centre
    // and so hides the coin's 42 to 98.
    s.b.Image(gifted, {}, "UI/coin");
    item.GiftedImage = &gifted;
    for (const platform::Ref<GameObject>& mark : {item.CurrentDay, item.GiftedPanel, item.GiftedImage})
        mark->SetActive(false);
}

void BuildDaily(MenuScene& s, GameObject& controllers) {
    DailyGiftController& daily = *controllers.AddComponent<DailyGiftController>();
    GameObject& panel = Made(s.b, "MainMenu/dailypan");
    daily.dailycontroller = &panel;
    daily.nameday = look::accent;
    // The title daylitask also begins with "day", so the search for a dayweek child is what keeps
    // it from being taken for a cell. BuildDayCell adds children to the cell, not to the panel, so
    // the list being walked doesn't change; InfoCase joins the panel only after the loop.
    for (const auto& child : panel.children())
        if (child->name.starts_with("day") && child->Find("dayweek")) BuildDayCell(s, *child);
    daily.InfoCase = &s.Label("InfoCase", panel, Place::Anchored({0.5f, 0}, {0, 20}, {940, 60}), "", 18,
                              TextAnchor::MiddleCenter, look::dim);
}

// ---- Promo codes ----

void WirePromoCodes(MenuScene& s) {
    const std::string box = "MainMenu/Screen/settingspan/SettingsBox/";
    WireButton(s.b, box + "vvestpromo", s.menu, "ShowInput");
    WireButton(s.b, box + "inputpromooj/sendpromo", s.menu, "SendPromoCode");
    s.menu.inputpromo = Made(s.b, box + "inputpromooj/PromoInput").GetComponent<platform::InputField>();
}

// ---- Cross-promotion banner ----

void BuildBanner(MenuScene& s) {
    // SaveLoad must already be on the MainMenu object, as the banner's fields and two of its
    // operations belong to it.
    SaveLoad& save = *Made(s.b, "MainMenu").GetComponent<SaveLoad>();
    GameObject& banner = s.Panel("rekl", Made(s.b, "MainMenu"), Place::At({0, 0}, {900, 560}), look::panel);
    banner.SetActive(false);
    save.rekl = &banner;
    GameObject& picture = s.b.Object("reklimage", &banner, Inset(10, 10, 10, 10));
    save.reklimage = &s.b.Image(picture);
    save.reklimage->preserveAspect = true;
    // The whole picture is the play button.
    GameObject& play = s.b.Object("playnow", &banner, Inset(10, 10, 10, 10));
    // Alpha 0 keeps the image invisible while it gives the button a surface over the picture's
    // exact rectangle, 880 by 540 inside the 900 by 560 banner.
    s.b.Image(play, {0, 0, 0, 0});
    s.b.Wire(s.b.Button(play).onClick, s.audio, "Sound");
    s.b.Wire(ButtonOf(play).onClick, save, "DownloadGameRekl");
    play.SetActive(false);
    save.playnow = &play;
    // Made last so that it lies over playnow, which reaches into the same corner and would
    // otherwise take the click.
    CloseMark(s, s.Button("CloseRekl", banner, Place::Anchored({1, 1}, {-12, -12}, {48, 48}),
                          {{&s.audio, "Sound"}, {&save, "CloseRekl"}}));
}

// ---- Rating prompt, update panel and links ----

void WireRatingPrompt(MenuScene& s) {
    MainMenu& m = s.menu;
    m.zvact = s.b.Sprite("UI/star_on");
    m.zvnonact = s.b.Sprite("UI/star_off");
    // The number is both the end of the object's name and the argument of Zvezda, so star3 passes
    // 3. It starts at 1 because BuildPromptPanels names the stars from star1.
    for (int star = 1; star <= 5; ++star) {
        GameObject& object = Made(s.b, "MainMenu/fivestar/zvconteiner/star" + std::to_string(star));
        platform::Image& image = *object.GetComponent<platform::Image>();
        image.sprite = m.zvnonact;
        image.color = {};
        platform::Button& button = s.b.Button(object);
        s.b.Wire(button.onClick, s.audio, "Sound");
        s.b.Wire(button.onClick, m, "Zvezda", {star});
    }
    WireButton(s.b, "MainMenu/fivestar/zvocenitbtn", m, "Like");
    WireButton(s.b, "MainMenu/fivestar/pozhebut", m, "PozheOcenka");
    WireButton(s.b, "MainMenu/Screen/profilepanel/Actions/likebut", m, "Like");
    WireButton(s.b, "MainMenu/noverspan/updatebut", m, "updatever");
    WireButton(s.b, "MainMenu/Screen/settingspan/SettingsBox/anothergame", m, "AnotherGames");

    // The two link buttons are 200 wide and centred 110 to either side of the middle, which leaves
    // 20 between them.
    GameObject& settings = Made(s.b, "MainMenu/Screen/settingspan");
    s.Button("VK", settings, Place::Anchored({0.5f, 0}, {-110, 12}, {200, 44}),
             {{&s.audio, "Sound"}, {&m, "VK"}})
        .GetComponentInChildren<platform::Text>()
        ->text = "VK";
    s.Button("Facebook", settings, Place::Anchored({0.5f, 0}, {110, 12}, {200, 44}),
             {{&s.audio, "Sound"}, {&m, "Facebook"}})
        .GetComponentInChildren<platform::Text>()
        ->text = "Facebook";
}

} // namespace

// Needs the main screen with its modal panels, since the builders below look their objects up by
// path. The controller goes on its own object under the scene's root, outside MainMenu. The banner
// is built last and so is drawn over the panels already on the main menu.
void BuildOnline(Builder& b) {
    MenuScene s = MainScreen(b);
    GameObject& controllers = b.Object("Online", &b.scene().Root(), Place::At({0, 0}, {0, 0}));
    BuildDaily(s, controllers);
    WirePromoCodes(s);
    WireRatingPrompt(s);
    BuildBanner(s);
    b.registry().Add(DailyGiftController::StaticClass());
    b.registry().Add(DailyGiftItem::StaticClass());
}

} // namespace content
