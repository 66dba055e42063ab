// The account sync: one form POST per request to the configured backend, each a routine of its own.
// Every request builds its form from the settings store at the moment it is sent.
#include "state/DBManager.h"

#include "game/backend.h"
#include "game/services.h"
#include "localisation/backup_messages.h"
#include "localisation/messages.h"
#include "platform/clients.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "protocol/paths.h"
#include "state/SaveLoad.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
using D = DBManager;

platform::Ref<DBManager> DBManager::dBManager;

void DBManager::Describe(platform::ClassBuilder<DBManager>& c) {
    c.Slot(&D::dBManager);
    c.Field("errorpan", &D::errorpan).Field("progressbar", &D::progressbar);
    c.Field("errorcaption", &D::errorcaption).Field("errorreason", &D::errorreason);
    c.Op("Aut", &D::Aut).Op("BUTTONFOR", &D::BUTTONFOR).Op("Reconnect", &D::Reconnect);
    c.Op("RegisterUser", &D::RegisterUser).Op("GetUser", &D::GetUser).Op("SetCoin", &D::SetCoin);
    c.Op("RegisterEmail", &D::RegisterEmail);
}

void DBManager::Awake() {
    dBManager = this;
}

void DBManager::ShowError(bool shown, const std::string& reason) {
    if (errorpan) errorpan->SetActive(shown);
    if (errorcaption) errorcaption->SetActive(reason.empty());
    if (!errorreason) return;
    errorreason->gameObject().SetActive(!reason.empty());
    errorreason->text = reason;
}

// ---- Proofs and refusals ---------------------------------------------------------------------------------

DBManager::Form DBManager::Proved(Form form) const {
    if (!form.empty() && !proof_.field.empty()) form.emplace_back(proof_.field, proof_.value);
    return form;
}

namespace {

constexpr int kRefused = 403;
constexpr int kCannotStore = 503;

// The reply's first word up to ':' ("bound", "token", "proof").
std::string ReasonWord(const std::string& body) {
    const std::size_t colon = body.find(':');
    return colon == std::string::npos ? std::string() : body.substr(0, colon);
}

} // namespace

std::string DBManager::RefusalText(const platform::HttpReply& reply) const {
    namespace m = localisation::messages;
    if (ReasonWord(reply.body) != "bound") return localisation::Say(engine(), m::signInNotVerified);
    return localisation::Say(engine(),
                             proof_.field == "Secret" ? m::accountOtherDevice : m::accountOtherSignIn);
}

// A sign-in again from the error panel (the sign-in panel gone) opens that panel again, saying why.
void DBManager::FetchFailed(const std::string& message, bool retry) {
    if (game::OfferSignInAgain(message, retry)) return;
    ShowError(true, message);
    ShowProgress(false);
}

std::string DBManager::FetchFailureText(const platform::HttpReply& reply) const {
    namespace m = localisation::messages;
    if (reply.status == kRefused) return RefusalText(reply);
    return localisation::Say(engine(), reply.status == 0 ? m::serverUnreachable : m::serverTrouble);
}

void DBManager::ShowProgress(bool shown) {
    if (progressbar) progressbar->SetActive(shown);
}

// ---- Operations ---------------------------------------------------------------------------------------

void DBManager::Aut() {
    if (prefs().GetString(keys::googleid).empty()) return;
    StartRoutine(RegisterUser());
    StartRoutine(GetUser());
}

void DBManager::BUTTONFOR() {
    // Without an account there is nowhere to upload; the record waits under "SaveData".
    if (prefs().GetString(keys::googleid).empty()) {
        Log("BUTTONFOR: not signed in, the save stays local");
        return;
    }
    StartRoutine(SetCoin());
}

void DBManager::Reconnect() {
    if (!device().reachable) {
        ShowProgress(false);
        game::PlayErrorSound();
        game::Notice(localisation::Say(engine(), localisation::messages::noConnection));
        return;
    }
    if (gamesPlatform().Authenticated()) {
        ShowError(false);
        ShowProgress(false);
        if (SaveLoad::saveload) SaveLoad::saveload->Saving();
        return;
    }
    // The record that failed to go up goes first; the sign-in's fetch would otherwise load the older
    // copy the backend still holds over the player's newer state.
    const bool unsent =
        !prefs().GetString(keys::googleid).empty() && !prefs().GetString(keys::SaveData).empty();
    if (unsent) {
        ShowProgress(true);
        StartRoutine(Upload("Reconnect", true));
    } else {
        SignInAgain();
    }
}

// The inventory is emptied so that the fetched record loads into it.
void DBManager::SignInAgain() {
    game::ReloadInventory();
    game::SignIn(prefs().GetInt(keys::whatlog));
    ShowProgress(true);
}

// ---- Requests -----------------------------------------------------------------------------------------

platform::Routine DBManager::RegisterUser() {
    return Register("RegisterUser", knifecase::paths::RegisterUser, "SaveFile", keys::SaveData);
}

platform::Routine DBManager::GetUser() {
    const platform::Prefs& prefs = this->prefs();
    Form form =
        Proved({{"Id", prefs.GetString(keys::googleid)}, {"SaveFile", prefs.GetString(keys::SaveData)}});
    const platform::HttpReply reply =
        co_await PostForm(game::BackendUrl(engine(), knifecase::paths::GetUser), std::move(form));
    // A refused account may be tried again with another method; anything else with the same one.
    if (reply.failed()) {
        Log("GetUser: " + reply.error);
        FetchFailed(FetchFailureText(reply), reply.status != kRefused);
        co_return;
    }
    // A reply that is no record would only be refused by the load; the local record stays instead.
    if (!reply.body.empty()) {
        if (const std::string error = state::ParseRecord(reply.body).error; !error.empty()) {
            Log("GetUser: the backend's reply is not a save record (" + error + ")");
            FetchFailed(localisation::Say(engine(), localisation::messages::serverTrouble), true);
            co_return;
        }
    }
    this->prefs().SetString(keys::SaveData, reply.body);
    loaded_ = this->prefs().GetString(keys::googleid);
    if (SaveLoad::saveload) SaveLoad::saveload->Loading();
    game::HideSignIn();
    game::StartCountdown();
    game::ShowDailyPanel();
    game::StartAds();
    ShowProgress(false);
    ShowError(false);
    Log("GetUser: the save record is loaded");
}

platform::Routine DBManager::SetCoin() {
    return Upload("SetCoin", false);
}

// A refused upload opens the error panel; the reconnect signs in again only once the record is held.
platform::Routine DBManager::Upload(std::string what, bool thenSignIn) {
    const platform::Prefs& prefs = this->prefs();
    Form form = Proved({{"Id", prefs.GetString(keys::googleid)},
                        {"SaveFile", prefs.GetString(keys::SaveData)},
                        {"LastSeen", prefs.GetString(keys::LastSeen)},
                        {"Coins", std::to_string(prefs.GetInt(keys::Coins))}});
    const platform::HttpReply reply =
        co_await PostForm(game::BackendUrl(engine(), knifecase::paths::SetCoin), std::move(form));
    if (reply.failed()) {
        Log(what + ": " + reply.error);
        // A server that answered is no connection problem: the player is told what it said.
        namespace m = localisation::messages;
        std::string reason;
        // A device account refused after it loaded here was moved to another device with a code.
        const bool moved = reply.status == kRefused && ReasonWord(reply.body) == "bound" &&
                           proof_.field == "Secret" && loaded_ == prefs.GetString(keys::googleid);
        if (reply.status == kRefused)
            reason = (moved ? localisation::Say(engine(), m::accountMoved) : RefusalText(reply)) + "\n" +
                     localisation::Say(engine(), m::uploadRefused);
        else if (reply.status == kCannotStore)
            reason = localisation::Say(engine(), m::serverCannotSave);
        ShowError(true, reason);
        ShowProgress(false);
        co_return;
    }
    Log(what + ": uploaded");
    if (thenSignIn) SignInAgain();
}

platform::Routine DBManager::RegisterEmail() {
    return Register("RegisterEmail", knifecase::paths::RegisterEmail, "Email", keys::Email);
}

// A registration sends the account and one value of it, or an empty form without an account; its
// reply only goes to the log.
platform::Routine DBManager::Register(std::string what, const char* path, const char* field,
                                      const char* key) {
    const platform::Prefs& prefs = this->prefs();
    Form form;
    if (const std::string id = prefs.GetString(keys::googleid); !id.empty())
        form = Proved({{"Id", id}, {field, prefs.GetString(key)}});
    const platform::HttpReply reply = co_await PostForm(game::BackendUrl(engine(), path), std::move(form));
    Log(what + ": " + (reply.failed() ? reply.error : "registered"));
}
