// The Google-account sign-in: asks the Google sign-in client for the account, signs the identity
// service in with its ID token and hands the account to the rank controller's sign-in.
#pragma once

#include <string>

#include "platform/clients.h"
#include "platform/ui.h"

class GoogleSignInDemo : public platform::Component {
    KNIFECASE_COMPONENT(GoogleSignInDemo)
public:
    using Label = platform::Ref<platform::Text>;

    static platform::Ref<GoogleSignInDemo> googleSign;

    Label infoText; // each sign-in appends a line
    Label id;       // the account's display name
    Label name;     // the account's e-mail address
    std::string webClientId;
    platform::IdentityInstance auth; // the identity service's instance; empty app while unavailable
    platform::GoogleSignInConfiguration configuration;

    void Awake() override;

    void SignInWithGoogle();
    void OnAuthenticationFinished(const platform::GoogleAccount& task);
    void SignInWithGoogleOnFirebase(std::string idToken);
    void AddToInformation(std::string str);
    void OnSignInSilently();
    void OnGamesSignIn();
    void SignOutFromGoogle();
    void OnDisconnect();

private:
    void SignIn(bool gameSignIn, bool silently);
};
