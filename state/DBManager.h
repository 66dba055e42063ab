// The account sync: registers the signed-in account, fetches its save record from the backend and
// uploads the record after every save; owns the error panel that a failed upload opens.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/routine.h"
#include "platform/scene.h"

class DBManager : public platform::Component {
    KNIFECASE_COMPONENT(DBManager)
public:
    static platform::Ref<DBManager> dBManager;

    platform::Ref<platform::GameObject> errorpan;    // covers the screen after a failed upload or sign-in
    platform::Ref<platform::GameObject> progressbar; // shown while a sign-in retry runs

    void Awake() override;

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
    void ShowError(bool shown);
    void ShowProgress(bool shown);
};
