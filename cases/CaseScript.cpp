// The case roulette. Its states, as the per-step work sees them:
//
//   Idle       opencase false                 nothing moves; the strip is empty at its anchor
//   Rolling    opencase, speed < 0            decelerate, tick once per card reaching the marker
//   Creeping   speed 0, no card at the marker nudge the speed back towards -25 for one step
//   Stopped    speed 0 over a card            show the drop (its once-only parts are guarded)
//
// caseBttn and caseBttnRew enter Rolling; only CLoseAll (keep, sell, an abandoned video) leaves Stopped.
#include "cases/CaseScript.h"

#include <algorithm>
#include <cmath>

#include "cases/Scroll.h"
#include "cases/casechoose.h"
#include "cases/droptable.h"
#include "game/services.h"
#include "localisation/gradenames.h"
#include "localisation/messages.h"
#include "platform/engine.h"
#include "state/Catalogue.h"
#include "state/coins.h"
#include "state/grades.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
using C = CaseScript;

platform::Ref<CaseScript> CaseScript::cs;

void CaseScript::Describe(platform::ClassBuilder<CaseScript>& c) {
    c.Slot(&C::cs);
    c.Field("sc", &C::sc).Field("opencase", &C::opencase).Field("prefabs", &C::prefabs).Field("sp", &C::sp);
    c.Field("sellbttn", &C::sellbttn).Field("savebttn", &C::savebttn).Field("dropcase", &C::dropcase);
    c.Field("leftpanblock", &C::leftpanblock).Field("shop", &C::shop).Field("blockimage", &C::blockimage);
    c.Field("cross", &C::cross).Field("afterstat", &C::afterstat).Field("scrollSpeed", &C::scrollSpeed);
    c.Field("velocity", &C::velocity).Field("ws", &C::ws).Field("fakescroll", &C::fakescroll);
    c.Field("prefabsIm", &C::prefabsIm).Field("finalDrop", &C::finalDrop).Field("downSmoke", &C::downSmoke);
    c.Field("upSmoke", &C::upSmoke).Field("dropPan", &C::dropPan).Field("casesopen", &C::casesopen);
    c.Field("caseslist", &C::caseslist).Field("upmenu", &C::upmenu).Field("currentCase", &C::currentCase);
    c.Field("sellcost", &C::sellcost)
        .Field("as", &C::as)
        .Field("ac", &C::ac)
        .Field("wasPlayed", &C::wasPlayed);
    c.Field("wasPlayedDrop", &C::wasPlayedDrop).Field("likegot", &C::likegot).Field("costtxt", &C::costtxt);
    c.Field("weapNametxt", &C::weapNametxt).Field("hit2", &C::hit2).Field("smokes", &C::smokes);
    c.Field("sec", &C::sec).Field("temp", &C::temp).Field("Index", &C::Index).Field("nametemp", &C::nametemp);
    c.Op("caseBttn", &C::caseBttn).Op("caseBttnRew", &C::caseBttnRew).Op("simulateCase", &C::simulateCase);
    c.Op("AddCard", &C::AddCard).Op("SaveKnife", &C::SaveKnife).Op("Sellknife", &C::Sellknife);
    c.Op("CLoseAll", &C::CLoseAll)
        .Op("OpenAgain", &C::OpenAgain)
        .Op("CloseKeepingDrop", &C::CloseKeepingDrop);
    c.Field("dropgrade", &C::dropgrade)
        .Field("winglow", &C::winglow)
        .Field("openagainbttn", &C::openagainbttn)
        .Field("pending", &C::pending);
}

namespace {

// Cases a player has opened before a fine knife raises the rating prompt.
constexpr std::int32_t kCasesBeforeRating = 20;

float MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

// A card's knife picture is its first child's image, its name its second child's text.
platform::Image* CardPicture(const platform::GameObject& card) {
    platform::GameObject* child = card.GetChild(0);
    return child ? child->GetComponent<platform::Image>() : nullptr;
}

platform::Text* CardName(const platform::GameObject& card) {
    platform::GameObject* child = card.GetChild(1);
    return child ? child->GetComponent<platform::Text>() : nullptr;
}

std::string PictureName(const platform::Image* image) {
    return image && image->sprite ? image->sprite->name : std::string();
}

} // namespace

// ---- Start and openings -------------------------------------------------------------------------------

void CaseScript::Awake() {
    cs = this;
}

void CaseScript::Start() {
    ReturnStrip();
    cs = this;
    Show(cross, true);
    if (const Catalogue* catalogue = state::CatalogueOf(*this)) smokes = catalogue->smokes;
    Show(leftpanblock, false);
    as = gameObject().GetComponent<platform::AudioSource>();
    for (std::size_t i = 0; i < prefabs.size() && i < prefabsIm.size(); ++i) {
        if (!prefabs[i] || !prefabsIm[i]) continue;
        if (auto* background = prefabs[i]->GetComponent<platform::Image>())
            prefabsIm[i]->sprite = background->sprite;
    }
}

// The coins were checked by the confirmation; the charge happens here, when the roll starts.
// The charge is saved together with the knife the roll will bring, so that no end of the game between
// the two loses either.
void CaseScript::caseBttn(std::int32_t caseint) {
    ShowOpenButtons(false);
    platform::Prefs& prefs = this->prefs();
    const auto price = cases::CasePrice(caseint);
    if (price) state::AddCoins(prefs, -std::int64_t{*price});
    state::AddCount(prefs, keys::CaseCount, 1);
    // A negative daily state means today's gift is settled; it counts no more cases.
    if (!prefs.HasKey(keys::Dailyrew) || prefs.GetInt(keys::Dailyrew) >= 0) {
        state::AddCount(prefs, keys::Dailyrew, 1);
        game::CheckDailyTask();
    }
    StartRoll(caseint);
    pending.paid = price.value_or(0);
    game::SaveNow();
}

void CaseScript::caseBttnRew(std::int32_t caseint) {
    ShowOpenButtons(false);
    platform::Prefs& prefs = this->prefs();
    state::AddCount(prefs, keys::CaseCount, 1);
    StartRoll(caseint);
    game::SaveNow();
    game::RestartRewardCountdown();
}

// The speed is left as the last close set it: every roll starts at -25.
void CaseScript::StartRoll(std::int32_t caseint) {
    ReturnStrip();
    opencase = true;
    temp = 0;
    gameObject().SetActive(true);
    currentCase = caseint;
    velocity = random().Range(3.0f, 3.5f);
    simulateCase();
    winShown_ = -1;
    Show(winglow, false);
    const Rest rest = sp ? RestingPlace() : Rest{};
    pending.paid = 0;
    pending = rest.card ? DropOn(*rest.card, false) : PendingDrop{};
    quick_ = prefs().GetInt(keys::QuickOpen) == 1 && sp;
    if (quick_) {
        quickFrom_ = sp->position();
        quickTo_ = rest.at;
        quickTime_ = 0;
    }
}

PendingDrop CaseScript::DropOn(const platform::GameObject& card, bool credited) const {
    return PendingDrop{currentCase, PictureName(CardPicture(card)), credited, pending.paid};
}

// The strip is built anew around the won card, which stands centred under the marker; the next
// physics step finds it at rest there and shows the drop as a roll's stop would.
void CaseScript::ResumeDrop(const PendingDrop& drop) {
    if (opencase) return; // a roll of this run holds its own knife
    const Catalogue* catalogue = state::CatalogueOf(*this);
    platform::Sprite* picture = catalogue ? catalogue->Picture(drop.SpriteName) : nullptr;
    int grade = -1;
    if (catalogue)
        for (const Knifes& knife : catalogue->knifelist)
            if (knife.SpriteName == drop.SpriteName) grade = state::GradeIndex(knife.type);
    if (!picture || grade < 0 || !sp) {
        Log("ResumeDrop: no knife \"" + drop.SpriteName + "\" to show again");
        return;
    }
    ShowOpenButtons(false);
    ReturnStrip();
    opencase = true;
    temp = drop.credited ? 1 : 0;
    gameObject().SetActive(true);
    currentCase = drop.box;
    velocity = random().Range(3.0f, 3.5f);
    constexpr std::int32_t wonAt = cardCount / 2;
    platform::GameObject* won = nullptr;
    for (std::int32_t n = 0; n < cardCount; ++n) {
        if (n == wonAt)
            won = AddCardOf(n, grade, picture);
        else
            AddCard(n, random().Range(0, cases::drawCount));
    }
    resumed_ = won;
    scrollSpeed = 0;
    quick_ = false;
    winShown_ = -1;
    wasPlayedDrop = false;
    pending = drop;
}

// On the first physics step, once the view has started and the cards stand in their places.
void CaseScript::CentreResumed() {
    platform::GameObject* won = resumed_.get();
    resumed_ = nullptr;
    engine().ApplyLayouts();
    const auto* box = won ? won->GetComponent<platform::BoxCollider2D>() : nullptr;
    if (!box || !sp) return;
    const platform::Quad quad = box->WorldQuad();
    const float centre = (quad[0].x + quad[1].x + quad[2].x + quad[3].x) / 4;
    platform::Vec3 at = sp->position();
    at.x += std::floor(scene().ScreenSize().x / 2) - centre;
    sp->SetPosition(at);
}

void CaseScript::CloseKeepingDrop() {
    if (!pending.SpriteName.empty()) {
        const Catalogue* catalogue = state::CatalogueOf(*this);
        platform::Sprite* picture = catalogue ? catalogue->Picture(pending.SpriteName) : nullptr;
        pending = {};
        if (picture) game::GiveKnife(picture);
        game::SaveNow();
    }
    CLoseAll();
}

// ---- Quick open ---------------------------------------------------------------------------------------

CaseScript::Rest CaseScript::RestingPlace() {
    platform::Engine& game = engine();
    engine().ApplyLayouts(); // the new cards in their places, as the first physics step will find them
    const platform::Vec3 start = sp->position();
    const double frame = game.FrameSeconds() * game.time.timeScale;
    const float frameDelta = static_cast<float>(frame);
    const float step = velocity * static_cast<float>(platform::GameTime::kFixedStep);
    const platform::Vec2 screen = game.scene.ScreenSize();
    const platform::Vec2 marker{std::floor(screen.x / 2), std::floor(screen.y / 2)};
    double now = game.time.time, fixed = game.time.fixedTime;
    float speed = scrollSpeed;
    bool moving = false; // the strip mover starts with the first physics step
    Rest rest{start};
    // A roll ends within about 700 steps; the bound only guards a strip with no card at all.
    for (int frames = 0; frames < 100000; ++frames) {
        now += frame;
        bool stopped = false;
        while (!stopped && fixed + platform::GameTime::kFixedStep <= now + platform::GameTime::kTimeEpsilon) {
            fixed += platform::GameTime::kFixedStep;
            moving = true;
            speed = MoveTowards(speed, 0, step);
            platform::GameObject* card = CardAtMarker(game.Raycast(marker, {0, 1}));
            if (card && speed == 0) {
                stopped = true;
                rest = {sp->position(), card};
            }
            if (!card && speed == 0) speed = MoveTowards(0, startSpeed, step);
        }
        if (stopped) break;
        if (!moving) continue;
        platform::Vec3 at = sp->position();
        at.x += speed * 100 * frameDelta;
        sp->SetPosition(at);
    }
    sp->SetPosition(start);
    return rest;
}

// Eases the strip to its resting place; the last frame puts it exactly there, at rest.
void CaseScript::MoveQuickly() {
    quickTime_ += time().deltaTime;
    const float done = std::min(1.0f, quickTime_ / quickSeconds);
    const float eased = 1 - (1 - done) * (1 - done) * (1 - done);
    platform::Vec3 at = quickFrom_;
    at.x = quickFrom_.x + (quickTo_.x - quickFrom_.x) * eased;
    sp->SetPosition(done >= 1 ? quickTo_ : at);
    if (done < 1) return;
    quick_ = false;
    scrollSpeed = 0;
}

void CaseScript::Update() {
    if (opencase && quick_ && sp) MoveQuickly();
}

// ---- The drop roll ------------------------------------------------------------------------------------

void CaseScript::simulateCase() {
    for (std::int32_t n = 0; n < cardCount; ++n)
        AddCard(n, random().Range(0, cases::drawCount));
}

void CaseScript::AddCard(std::int32_t n, std::int32_t a) {
    const int grade = cases::DropGrade(currentCase, a);
    const bool known = currentCase >= 0 && static_cast<std::size_t>(currentCase) < ws.size();
    const std::vector<platform::Sprite*>* pictures =
        known ? cases::GradePictures(ws[static_cast<std::size_t>(currentCase)], grade) : nullptr;
    const auto g = static_cast<std::size_t>(grade);
    if (!pictures || pictures->empty() || g >= prefabs.size() || !prefabs[g] || !sp) {
        Log("simulateCase: case " + std::to_string(currentCase) + " has no card for draw " +
            std::to_string(a));
        return;
    }
    AddCardOf(n, grade,
              (*pictures)[static_cast<std::size_t>(random().Range(0, static_cast<int>(pictures->size())))]);
}

// The card template of the grade shows the picture; the copy goes onto the strip at position n.
platform::GameObject* CaseScript::AddCardOf(std::int32_t n, int grade, platform::Sprite* picture) {
    const auto g = static_cast<std::size_t>(grade);
    if (g >= prefabs.size() || !prefabs[g] || !sp) return nullptr;
    platform::GameObject& prefab = *prefabs[g];
    if (g < prefabsIm.size() && prefabsIm[g] && g < sec.size()) prefabsIm[g]->sprite = sec[g];
    if (platform::Image* image = CardPicture(prefab)) image->sprite = picture;
    if (platform::Text* name = CardName(prefab)) FindText(picture, *name);

    platform::GameObject& card = scene().Instantiate(prefab, sp.get());
    card.SetPosition({0, 0, 0});
    card.localRotation = 0;
    card.localScale = {1, 1, 1};
    // Distinct names let two cards of the same knife tick one after the other.
    card.name += std::to_string(n);
    return &card;
}

// The last catalogue knife with a known picture of that name gives the text; with none the text keeps
// what the template last showed.
void CaseScript::FindText(platform::Sprite* picture, platform::Text& txt) {
    const Catalogue* catalogue = state::CatalogueOf(*this);
    if (!picture || picture->name.empty() || !catalogue || !catalogue->Picture(picture->name)) return;
    for (const Knifes& knife : catalogue->knifelist)
        if (knife.SpriteName == picture->name) txt.text = knife.weapName;
}

// ---- Every physics step -------------------------------------------------------------------------------

void CaseScript::FixedUpdate() {
    if (!opencase) return;
    if (resumed_) CentreResumed();
    Show(cross, false);
    Show(leftpanblock, true);
    const platform::Vec2 screen = scene().ScreenSize();
    const platform::Vec2 marker{std::floor(screen.x / 2), std::floor(screen.y / 2)};
    if (quick_) {
        // The quick strip is moved frame by frame towards its resting place; the cards still tick.
        if (sc) sc->scrollgo = false;
        if (platform::GameObject* card = CardAtMarker(engine().Raycast(marker, {0, 1}))) Tick(*card);
        return;
    }
    if (sc) sc->scrollgo = true;
    const float step = velocity * time().deltaTime;
    scrollSpeed = MoveTowards(scrollSpeed, 0, step);

    const platform::RaycastHit2D hit = engine().Raycast(marker, {0, 1});
    if (platform::GameObject* card = CardAtMarker(hit)) {
        if (scrollSpeed == 0) {
            if (ShowWinMoment(hit)) HandleStop(hit);
        } else {
            Tick(*card);
        }
    } else if (scrollSpeed == 0) {
        // Stopped over a gap: one step of speed back towards -25, which the next step takes away again.
        scrollSpeed = MoveTowards(0, startSpeed, step);
    }
}

// A card ticks once when it reaches the marker; a new card under the marker ticks on the next step.
void CaseScript::Tick(const platform::GameObject& card) {
    if (!wasPlayed) {
        PlayClip(0);
        Index = card.name;
        wasPlayed = true;
    }
    if (Index != card.name) wasPlayed = false;
}

// The won card shines for a moment before the drop panel opens; true once the moment is over.
bool CaseScript::ShowWinMoment(const platform::RaycastHit2D& hit) {
    if (winShown_ >= winMoment || !winglow) return true;
    if (winShown_ < 0) {
        winShown_ = 0;
        winglow->SetPosition(hit.object()->position());
        winglow->SetActive(true);
    }
    winShown_ += time().deltaTime;
    const float pulse = 1.04f + 0.04f * std::sin(winShown_ * 18);
    winglow->localScale = {pulse, pulse, 1};
    if (winShown_ < winMoment) return false;
    Show(winglow, false);
    return true;
}

platform::GameObject* CaseScript::CardAtMarker(const platform::RaycastHit2D& hit) const {
    platform::GameObject* object = hit.object();
    return object && sp && object->parent() == sp.get() ? object : nullptr;
}

void CaseScript::HandleStop(const platform::RaycastHit2D& hit) {
    platform::GameObject& card = *hit.object();
    Show(afterstat, false);
    ShowOpenButtons(true);
    Show(dropPan, true);
    const std::string pictureName = PictureName(CardPicture(card));
    const Catalogue* catalogue = state::CatalogueOf(*this);
    if (finalDrop && catalogue)
        if (platform::Sprite* picture = catalogue->Picture(pictureName)) finalDrop->sprite = picture;
    if (weapNametxt)
        if (platform::Text* name = CardName(card)) weapNametxt->text = name->text;
    if (dropgrade) {
        dropgrade->text = localisation::GradeNameOf(engine(), card.tag);
        dropgrade->color = localisation::GradeInk(card.tag);
    }
    if (catalogue) {
        const platform::Prefs& prefs = this->prefs();
        for (const Knifes& knife : catalogue->knifelist) {
            if (knife.SpriteName != pictureName) continue;
            // Asked after a few good moments, not on a new player's first lucky case.
            if (knife.type == "pink" || knife.type == "red")
                likegot = prefs.GetInt(keys::Like) != 1 && !game::RatingPutOff() &&
                          prefs.GetInt(keys::CaseCount) >= kCasesBeforeRating;
            // Cards with extra decoration sell for the full price.
            sellcost = card.childCount() > 2 ? knife.knifePrice : knife.knifePrice / 2;
            nametemp = knife.weapName;
        }
    }
    if (costtxt) costtxt->text = std::to_string(sellcost);
    if (temp == 0) CreditDrop(card.tag);
    temp = 1;
    Show(cross, true);
    if (wasPlayedDrop) return;
    PlayClip(1);
    // The knife at rest is the one kept from now on, its experience counted in the record.
    pending = DropOn(card, true);
    game::SaveNow();
    hit2 = hit;
    Show(shop, false);
    Show(savebttn, true);
    Show(sellbttn, true);
    ShowOpenAgain();
    wasPlayedDrop = true;
    if (blockimage) game::CoverMainScreen(*blockimage);
}

void CaseScript::CreditDrop(const std::string& grade) {
    if (const state::Grade* found = state::FindGrade(grade)) {
        platform::Prefs& prefs = this->prefs();
        state::AddCount(prefs, keys::Exp, found->dropExp);
        if (upSmoke) upSmoke->sprite = state::PictureNamed(smokes, found->smokeUp);
        if (downSmoke) downSmoke->sprite = state::PictureNamed(smokes, found->smokeDown);
    }
    game::CheckRank();
}

// ---- Keep, sell and close -----------------------------------------------------------------------------

void CaseScript::SaveKnife() {
    game::RecheckRewardedVideos();
    game::CheckPromotion();
    platform::GameObject* card = hit2.object();
    platform::Image* picture = card ? CardPicture(*card) : nullptr;
    RecordDrop(true);
    pending = {};
    // Adding the knife saves; without one the save still drops the pending knife from the record.
    if (picture && picture->sprite)
        game::GiveKnife(picture->sprite);
    else
        game::SaveNow();
    ShowRatingPrompt();
    Show(blockimage, false);
    CLoseAll();
}

void CaseScript::Sellknife() {
    platform::Engine& game = engine();
    game::RecheckRewardedVideos();
    RecordDrop(false);
    pending = {};
    state::AddCoins(game.prefs, sellcost);
    Show(blockimage, false);
    game::CheckPromotion();
    ShowRatingPrompt();
    game::Notice(nametemp + localisation::Say(game, localisation::messages::soldFor) +
                 std::to_string(sellcost));
    game::SaveNow();
    CLoseAll();
}

// The history's line of this opening: the knife at rest, what the case cost and what the knife is worth.
void CaseScript::RecordDrop(bool kept) {
    const platform::GameObject* card = hit2.object();
    if (!card) return;
    game::RecordHistory(HistoryEntry{.kind = "case",
                                     .box = currentCase,
                                     .SpriteName = PictureName(CardPicture(*card)),
                                     .name = nametemp,
                                     .grade = card->tag,
                                     .value = sellcost,
                                     .price = pending.paid,
                                     .kept = kept});
}

// Only a case sold for coins can be opened again from here; its price stands on the button.
void CaseScript::ShowOpenAgain() {
    if (!openagainbttn) return;
    const auto price = cases::CasePrice(currentCase);
    openagainbttn->SetActive(price.has_value());
    if (platform::GameObject* cost = openagainbttn->Find("cost"))
        if (auto* text = cost->GetComponent<platform::Text>())
            text->text = price ? std::to_string(*price) : "";
}

// During a roll there is nothing to keep yet and no second opening.
void CaseScript::OpenAgain() {
    if (opencase && !wasPlayedDrop) {
        Log("OpenAgain: the strip has not stopped yet");
        return;
    }
    const std::int32_t again = currentCase;
    if (opencase) SaveKnife();
    casechoose* chooser = casechoose::Casechoose.get();
    if (!chooser || !cases::CasePrice(again)) return;
    chooser->opencase(again);
    chooser->podtv(again);
    if (chooser->podtvwin && chooser->podtvwin->activeSelf()) {
        chooser->Ok();
    } else {
        chooser->cancel(); // short of coins: the notice shows and the case waits with its buttons
    }
}

void CaseScript::ShowRatingPrompt() {
    game::ShowRatingPrompt(likegot);
}

void CaseScript::CLoseAll() {
    if (sc) sc->Destroychild();
    Show(dropPan, false);
    Show(leftpanblock, false);
    Show(casesopen, false);
    Show(caseslist, true);
    Show(upmenu, true);
    opencase = false;
    scrollSpeed = startSpeed;
    if (sc) sc->scrollgo = false;
    wasPlayedDrop = false;
    ReturnStrip();
    Show(cross, false);
    Show(dropcase, false);
    likegot = false;
    quick_ = false;
    winShown_ = -1;
    Show(winglow, false);
    resumed_ = nullptr;
}

// ---- Helpers ------------------------------------------------------------------------------------------

void CaseScript::ReturnStrip() {
    if (sp && fakescroll) sp->SetPosition(fakescroll->position());
}

void CaseScript::PlayClip(std::size_t which) {
    if (prefs().GetInt(keys::Sound) == 0 || !as || which >= ac.size() || !ac[which]) return;
    as->PlayOneShot(ac[which]);
}

void CaseScript::ShowOpenButtons(bool shown) {
    if (!casechoose::Casechoose) return;
    for (const auto& button : casechoose::Casechoose->opencasesbut)
        Show(button, shown);
}
