// The rank controller: experience into the eighteen ranks with their notices and achievements, and the
// four sign-in methods that give the player's account identifier, name and picture.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clients.h"
#include "platform/routine.h"
#include "platform/ui.h"

class RankManager : public platform::Component {
    KNIFECASE_COMPONENT(RankManager)
public:
    using Object = platform::Ref<platform::GameObject>;
    using Picture = platform::Ref<platform::Image>;
    using Label = platform::Ref<platform::Text>;

    static platform::Ref<RankManager> rankManager;

    // The configuration keys of the games platform, the social network and Google (methods 0 to 2).
    // An empty key leaves its method out: no player signs in as an identity nobody proved.
    static constexpr std::array<const char*, 3> providerKeys{"gpgs.appid", "social.appid",
                                                             "google.webclientid"};

    // ---- Ranks ----
    Picture rankim;     // the rank icon
    Picture progressim; // the bar towards the next rank
    Label rank;         // the rank's name
    Label process;      // the progress as a percentage

    // ---- Sign-in ----
    Picture avatar, avatar3, avatar4; // where the player's picture shows
    Object autpan;                    // the sign-in panel
    Object progressbar;               // the sign-in progress indicator
    Object podklbut, podklbut1, podklbut2;
    Object serviceinfo;
    Object googlebut;     // the Google-account method, beside the hint
    Object playhint;      // the hint that points returning players to the games platform
    Object otheraccounts; // says that the methods not offered are not available here
    Label signinmessage;  // why the last sign-in did not load the game
    Object retrybut;      // repeats the last method after a failure that a retry may mend

    std::vector<platform::Sprite*> ranks; // the rank icons, named by rank number
    std::int32_t raznica = 0;             // the experience left over by the last rank-up

    // The achievements of ranks 2 to 18, from the configuration.
    std::string achiv1, achiv2, achiv3, achiv4, achiv5, achiv6, achiv7, achiv8, achiv9, achiv10, achiv11,
        achiv12, achiv13, achiv14, achiv15, achiv16, achiv17;

    void Awake() override;
    void Start() override;
    void Update() override;

    // ---- Ranks ----
    // At most one rank-up per call; the surplus waits for the next call.
    void Levels();
    void NoteRank();
    // The rank icon shows the picture of this rank number; an unknown number leaves it as it is.
    void ShowRankPicture(std::int32_t rankNumber);
    void UpdateName();
    void GetTheAchiv(std::string id);
    void AchivBut();

    // ---- Sign-in ----
    void Aut(std::int32_t log);
    void FaceLog();
    void AuthCallback(const platform::SocialLoginResult& result);
    void NameCallBack(const platform::GraphResult& result);
    void ImageCallBack(const platform::GraphResult& result);
    void GoogleLog(std::string MediaUrl);
    platform::Routine DownloadImage(std::string MediaUrl);
    platform::Routine localImage();
    void Authentification();

    // The three sign-in buttons, and with serviceinfo as well.
    void ShowButtons(bool shown);
    void ShowChoice(bool shown);
    // A sign-in whose fetch failed while the panel is open: the indicator stops, the message says why
    // and the methods show again. false while the panel is not showing.
    bool OfferChoiceAgain(const std::string& message, bool retry);
    // The panel's choice as this run's configuration and clients allow, with its note and captions.
    void OfferMethods();
    // The retry button: the method of "whatlog" once more.
    void RetrySignIn();
    // Whether the panel offers a method: this device always, a provider when it is configured and
    // its client can sign in here.
    bool MethodOffered(std::int32_t method) const;

    // The rank's name in the table, for ranks 1 to 18; empty otherwise.
    static std::string RankName(std::int32_t rankNumber);
    // The experience that leaves a rank (1 to 17); 0 for the top rank or any other number.
    static std::int32_t Threshold(std::int32_t rankNumber);
    // The progress text of a bar fill: the percentage to two places, then "%".
    static std::string PercentText(float fill);

private:
    using Achievement = std::string RankManager::*;
    static const std::array<Achievement, 17>& Achievements();

    void OnPlatformSignIn(bool success);
    void ShowAvatar(platform::Sprite* picture);
    void HandOverToSync(std::int32_t method, std::string proofField, std::string proof);
    void ShowMessage(const std::string& message, bool retry);
    void FailedWhileAway();
};
