// The backup screen's controller: the save record to a file and back (a download and a file picker in
// the page), and a device account moved to another device with a one-time code from the backend.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/routine.h"
#include "platform/scene.h"
#include "platform/ui.h"

class Backup : public platform::Component {
    KNIFECASE_COMPONENT(Backup)
public:
    static platform::Ref<Backup> backup;

    platform::Ref<platform::GameObject> backuppanel; // the screen, over the profile
    platform::Ref<platform::InputField> path;        // where the file goes and comes from (the desktop)
    platform::Ref<platform::Text> status;            // what the last step did
    platform::Ref<platform::Text> code;              // the move code this device was given
    platform::Ref<platform::Text> codehint;          // how to use it
    platform::Ref<platform::InputField> codeinput;   // a code from the other device
    platform::Ref<platform::GameObject> confirm;     // asks before the progress is replaced
    platform::Ref<platform::Text> confirmtxt;
    // The captions the screen writes in the player's language when it opens.
    platform::Ref<platform::Text> titletxt, savetxt, loadtxt, filetxt, movetxt, codecaption, heretxt, yestxt,
        notxt;

    void Awake() override;

    void Open();
    // As Open, over the sign-in screen, which has no tab column or top bar to leave room for.
    void OpenAtSignIn();
    void Close();
    // The buttons: Save to file and Load from file (both ask the page where one runs), Move to another
    // device, Move here, and the confirmation's Yes and No.
    void SaveToFile();
    void LoadFromFile();
    void GetMoveCode();
    void MoveHere();
    void ConfirmYes();
    void ConfirmNo();

    // The progress as a backup file at that path.
    void Export(std::string file);
    // The backup file at that path replaces the progress and is uploaded, as Yes does after Load.
    void Import(std::string file);
    // A move code for this device's account, shown in `code`.
    platform::Routine MoveCode();
    // The account of a move code from another device plays here from now on, as Yes does after Move here.
    platform::Routine Redeem(std::string typed);

private:
    enum class Asked { Nothing, Load, Move };
    void Say(const std::string& text);
    // A backup's text checked; with `confirmed` it replaces the progress at once, otherwise it is asked.
    void Offer(const std::string& text, bool confirmed);
    void OfferFile(const std::string& file, bool confirmed);
    void Replace(const std::string& record);
    void Ask(Asked what, const std::string& question);
    std::string FileName() const;
    std::string DefaultPath() const;
    bool Ready();
    bool NoDropWaiting();

    void Show(bool centred);

    Asked asked_ = Asked::Nothing;
    std::optional<platform::Vec2> builtPosition_;
    std::string pendingRecord_;
    std::string pendingCode_;
};

namespace state {

// The backup file: a first line naming it, the save record on one line, and the SHA-256 of both lines.
std::string BackupText(const std::string& record);
struct BackupContent {
    enum class Fault { None, Foreign, Damaged };
    Fault fault = Fault::None;
    std::string record;
};
BackupContent ReadBackup(std::string_view text);

// A move code as the backend gives it, "ABCD2345", shown as "ABCD-2345".
std::string ShownMoveCode(const std::string& code);

} // namespace state
