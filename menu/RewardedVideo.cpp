// Rewarded videos: the advertising client's set-up and callbacks, the rewards a watched video pays (a free
// case opening, the roulette cashback, a fortune spin) and the refresh of the free-opening buttons.
#include <cmath>
#include <initializer_list>

#include "game/services.h"
#include "localisation/messages.h"
#include "menu/MainMenu.h"
#include "platform/clients.h"
#include "platform/datetime.h"
#include "platform/prefs.h"
#include "state/coins.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
using M = MainMenu;

namespace {

constexpr const char* TempCase = "TempCase"; // the case index of the free opening in progress
constexpr std::int32_t wheelVideo = 55;      // the fortune wheel's and the roulette cashback's video
constexpr float countdownSeconds = 90;
constexpr float noteVideoSeconds = 10;

} // namespace

void MainMenu::DescribeRewardedVideo(platform::ClassBuilder<MainMenu>& c) {
    c.Op("AdsInit", &M::AdsInit).Op("TimerGo", &M::TimerGo).Op("RewardVideo", &M::RewardVideo);
    c.Op("TempTime", &M::TempTime).Op("RewardedVideoBut", &M::RewardedVideoBut);
    c.Op("NoteVideo", &M::NoteVideo);
}

// Videos load only when the per-frame step asks for one. The client is initialised once per run; a later
// fetch only takes the callbacks over again.
void MainMenu::AdsInit() {
    platform::AdsClient& ads = Component::ads();
    ads.SetAutoLoad(false);
    if (!ads.Initialized()) ads.Init(Config("ads.appkey"));
    platform::Ref<MainMenu> self = this;
    ads.onAvailabilityChanged = [self](bool loaded) {
        if (self && loaded) self->onRewardedVideoLoaded(false);
    };
    ads.onRewarded = [self] {
        if (self) self->onRewardedVideoFinished(0, "");
    };
    ads.onClosed = [self](bool finished) {
        if (self) self->onRewardedVideoClosed(finished);
    };
    ads.onOpened = {};
    ads.onLoadFailed = [self](const std::string& error) {
        if (self) self->Log("rewarded video: " + error);
    };
}

void MainMenu::TimerGo() {
    timerEnd = Now().AddSeconds(timer);
}

void MainMenu::RestartCountdown() {
    timerEnd = Now().AddSeconds(timer);
    timer = countdownSeconds;
}

void MainMenu::ShowRewardButtons(bool shown) {
    for (const Object& button : {rewardbut1, rewardbut2, rewardbut3})
        Show(button, shown);
    readyvid = shown;
}

// The case to open is put on screen at once; it rolls only when the video has been watched.
void MainMenu::RewardVideo(std::int32_t i) {
    if (i != wheelVideo) {
        prefs().SetInt(TempCase, i);
        game::ChooseCase(i, i >= 3 && i <= 5 ? CaseSprites(i) : nullptr);
        Show(opencasepan, true);
        Show(cross, true);
    }
    ads().Show();
    RestartCountdown();
    prefs().SetInt(keys::cache2, 0);
    if (i == wheelVideo) return;
    Show(caseop, true);
    Show(caseslist, false);
}

void MainMenu::TempTime() {
    prefs().SetString(keys::LastRewardAd, Now().ToText());
    RestartCountdown();
    ShowRewardButtons(false);
}

platform::Routine MainMenu::RewardedVideoBut() {
    co_await Seconds(0.1f);
    const platform::Prefs& prefs = this->prefs();
    const auto last = platform::ParseDateTime(prefs.GetString(keys::LastRewardAd));
    if (!last) {
        Log("RewardedVideoBut: no date-time of the last countdown restart");
        co_return;
    }
    // Only the minutes part counts: whole hours since the restart are left out.
    const auto seconds = static_cast<std::int64_t>(std::floor(platform::SecondsBetween(Now(), *last)));
    const std::int64_t minutes = seconds / 60 % 60;
    if (minutes < 2)
        ShowRewardButtons(false);
    else if (prefs.GetInt(keys::cache2) == 1 && prefs.GetInt(keys::precache) == 1)
        ShowRewardButtons(true);
}

platform::Routine MainMenu::NoteVideo() {
    Show(noteVideo, true);
    co_await Seconds(noteVideoSeconds);
    Show(noteVideo, false);
}

void MainMenu::onRewardedVideoLoaded(bool) {
    platform::Prefs& prefs = this->prefs();
    if (prefs.GetInt(keys::precache) == 1) return;
    StartRoutine(NoteVideo());
    prefs.SetInt(keys::precache, 1);
    // A wheel left waiting for a video offers its spin as soon as one is ready.
    if (fortune && fortune->activeInHierarchy() && fortunebut2 && fortunebut2->activeSelf())
        StartRoutine(CheckFortune());
}

// The reward follows what is on screen: a pending roulette cashback first, then the free case while the
// cases panel shows, and the fortune wheel's spin only when neither applies.
void MainMenu::onRewardedVideoFinished(double, const std::string&) {
    platform::Prefs& prefs = this->prefs();
    if (game::PayRouletteCashback()) {
        game::SaveNow();
        RestartCountdown();
        prefs.SetInt(keys::precache, 0);
        ShowRewardButtons(false);
    } else if (casepan && casepan->activeSelf()) {
        game::OpenFreeCase(prefs.GetInt(TempCase));
        prefs.SetInt(keys::precache, 0);
        RestartCountdown();
        readyvid = false;
    } else if (isfortune) {
        game::GrantFortuneSpin();
        RestartCountdown();
        prefs.SetInt(keys::precache, 0);
        ShowRewardButtons(false);
        isfortune = false;
    }
}

// An abandoned video pays nothing; the finish callback pays a watched one.
void MainMenu::onRewardedVideoClosed(bool finished) {
    if (finished) return;
    platform::Prefs& prefs = this->prefs();
    RestartCountdown();
    prefs.SetInt(keys::cache2, 0);
    prefs.SetInt(keys::precache, 0);
    ShowRewardButtons(false);
    game::DropRouletteCashback();
    game::BlockFortuneSpin();
    // The hidden spin button leaves its offer button empty: the wheel says what it waits for instead.
    game::ShowFortuneWait(localisation::Say(engine(), localisation::messages::fortuneWaitVideo));
    game::CloseCaseOpening();
}
