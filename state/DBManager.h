// The account sync: registers the signed-in account, fetches its save record from the backend and
// uploads the record after every save; owns the error panel that a failed upload opens.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/ui.h"

// What proves the signed-in account to the backend: the device secret ("Secret") of a device account
// or the provider's identity token ("IdToken"). A credential: it stays out of the settings store, the
// log and the console.
struct AccountProof {
    std::string field; // empty: no proof
    std::string value;
};

class DBManager : public platform::Component {
    KNIFECASE_COMPONENT(DBManager)
public:
    static platform::Ref<DBManager> dBManager;

    platform::Ref<platform::GameObject> errorpan;    // covers the screen after a failed upload or sign-in
    platform::Ref<platform::GameObject> progressbar; // shown while a sign-in retry runs
    // The panel's connection caption, and in its place why the server did not store the upload.
    platform::Ref<platform::GameObject> errorcaption;
    platform::Ref<platform::Text> errorreason;

    void Awake() override;

    // The proof that every per-player request carries from now on; the sign-in sets it before Aut.
    void Prove(AccountProof proof) { proof_ = std::move(proof); }
    // An account moved to this device plays here from now on, as though its record had been fetched.
    void PlayMoved(const std::string& id, AccountProof proof) {
        loaded_ = id;
        proof_ = std::move(proof);
    }

    // Registers the account in "googleid" and fetches its record, both at once; nothing without one.
    void Aut();
    // Uploads the record just stored by a save.
    void BUTTONFOR();
    // The error panel's way out: upload again, or sign in again and fetch.
    void Reconnect();

    platform::Routine RegisterUser();
    platform::Routine GetUser();
    platform::Routine SetCoin();
    platform::Routine RegisterEmail();

private:
    using Form = std::vector<std::pair<std::string, std::string>>;
    platform::Routine Register(std::string what, const char* path, const char* field, const char* key);
    platform::Routine Upload(std::string what, bool thenSignIn);
    void SignInAgain();
    // The panel with its connection caption, or with a reason in its place.
    void ShowError(bool shown, const std::string& reason = "");
    void ShowProgress(bool shown);
    Form Proved(Form form) const;
    std::string RefusalText(const platform::HttpReply& reply) const;
    std::string FetchFailureText(const platform::HttpReply& reply) const;
    void FetchFailed(const std::string& message, bool retry);

    AccountProof proof_;
    std::string loaded_; // the account whose record the last fetch loaded
};
