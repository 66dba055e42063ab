// The Google-account sign-in (method 2): the account's e-mail address becomes the account identifier.
#include "progression/GoogleSignInDemo.h"

#include "platform/clients.h"
#include "platform/prefs.h"
#include "progression/RankManager.h"
#include "state/settingkeys.h"

namespace keys = state::keys;
using G = GoogleSignInDemo;

// Takes a player from a sign-in request to the rank controller. The three entry points differ only
// in the flags they pass to SignIn, which configures the client and routes its answer to
// OnAuthenticationFinished. A successful answer fills the labels and the preferences, offers the
// ID token to the identity service and then calls RankManager. Awake comes first: it builds the
// configuration that SignIn adjusts and asks for the identity instance.
platform::Ref<GoogleSignInDemo> GoogleSignInDemo::googleSign;

void GoogleSignInDemo::Describe(platform::ClassBuilder<GoogleSignInDemo>& c) {
    c.Slot(&G::googleSign);
    c.Field("infoText", &G::infoText).Field("id", &G::id).Field("name", &G::name);
    c.Field("webClientId", &G::webClientId).Field("auth", &G::auth).Field("configuration", &G::configuration);
    c.Op("SignInWithGoogle", &G::SignInWithGoogle)
        .Op("SignInWithGoogleOnFirebase", &G::SignInWithGoogleOnFirebase);
    c.Op("AddToInformation", &G::AddToInformation).Op("OnSignInSilently", &G::OnSignInSilently);
    c.Op("OnGamesSignIn", &G::OnGamesSignIn).Op("SignOutFromGoogle", &G::SignOutFromGoogle);
    c.Op("OnDisconnect", &G::OnDisconnect);
}

namespace {

// Does nothing while no rank controller is registered.
void ShowSignInButtons() {
    if (RankManager::rankManager) RankManager::rankManager->ShowButtons(true);
}

} // namespace

void GoogleSignInDemo::Awake() {
    googleSign = this;
    // SignIn sets UseGameSignIn and RequestIdToken again for each attempt; it leaves the other
    // settings alone.
    configuration = platform::GoogleSignInConfiguration{webClientId, true, true, false};
    // The answer may come after this component is gone, so the callback holds a Ref and tests it
    // before use.
    platform::Ref<GoogleSignInDemo> self(this);
    google().CheckDependencies([self](std::optional<platform::IdentityInstance> instance) {
        if (!self) return;
        if (instance)
            self->auth = *instance;
        else
            self->Log("Could not resolve all identity service dependencies");
    });
}

void GoogleSignInDemo::SignIn(bool gameSignIn, bool silently) {
    // The two flags are opposites: a games sign-in requests no ID token, an account sign-in does.
    configuration.UseGameSignIn = gameSignIn;
    configuration.RequestIdToken = !gameSignIn;
    platform::GoogleSignIn& client = google();
    // The client must have the configuration before either sign-in call below starts.
    client.Configuration = configuration;
    platform::Ref<GoogleSignInDemo> self(this);
    auto finished = [self](const platform::GoogleAccount& task) {
        if (self) self->OnAuthenticationFinished(task);
    };
    if (silently)
        client.SignInSilently(finished);
    else
        client.SignIn(finished);
}

void GoogleSignInDemo::SignInWithGoogle() {
    SignIn(false, false);
}

void GoogleSignInDemo::OnSignInSilently() {
    SignIn(false, true);
}

void GoogleSignInDemo::OnGamesSignIn() {
    SignIn(true, false);
}

// Any status other than Error or Cancelled is handled as a success.
void GoogleSignInDemo::OnAuthenticationFinished(const platform::GoogleAccount& task) {
    using Status = platform::GoogleAccount::Status;
    if (task.status == Status::Error) {
        if (!task.errors.empty()) ShowSignInButtons();
        return;
    }
    if (task.status == Status::Cancelled) {
        ShowSignInButtons();
        return;
    }
    platform::Prefs& prefs = this->prefs();
    AddToInformation(task.name);
    if (id) id->text = task.name;
    prefs.SetString(keys::username, task.name);
    AddToInformation(task.email);
    if (name) name->text = task.email;
    prefs.SetString(keys::googleid, task.email);
    SignInWithGoogleOnFirebase(task.idToken);
    // Comes last, when both preferences are written, and runs whether or not the identity service
    // was available.
    if (RankManager::rankManager) RankManager::rankManager->GoogleLog(task.pictureUrl);
}

// The identity service's answer changes nothing of the game beyond bringing the buttons back.
void GoogleSignInDemo::SignInWithGoogleOnFirebase(std::string idToken) {
    // The app name is empty until the check begun in Awake delivers an instance, and stays so if
    // the check fails.
    if (auth.app.empty()) {
        Log("SignInWithGoogleOnFirebase: the identity service is not available");
        ShowSignInButtons();
        return;
    }
    platform::Ref<GoogleSignInDemo> self(this);
    google().SignInWithIdToken(idToken, [self](const std::string& error) {
        if (error.empty() || !self) return;
        self->Log("SignInWithGoogleOnFirebase: " + error);
        ShowSignInButtons();
    });
}

void GoogleSignInDemo::AddToInformation(std::string str) {
    // The line break goes in front, so a label that began empty starts with a blank line.
    if (infoText) infoText->text += "\n" + str;
}

void GoogleSignInDemo::SignOutFromGoogle() {
    google().SignOut();
}

void GoogleSignInDemo::OnDisconnect() {
    google().Disconnect();
}
