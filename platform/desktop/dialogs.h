// The outside clients' simulated screens: account dialogs with OK and Cancel, and a rewarded "video".
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/desktop/draw.h"

namespace desktop {

struct Box {
    Vec2 min, max;
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    Vec2 Centre() const { return (min + max) * 0.5f; }
};

// One dialog at a time, over the whole scene; later requests wait their turn.
class Dialogs {
public:
    // An account dialog: a title, a line naming the account, OK and Cancel.
    void AskAccount(std::string title, std::string account, std::function<void(bool ok)> done);
    // A full-screen video with a countdown and a close button; finished is false when closed early.
    void PlayVideo(double seconds, std::function<void(bool finished)> done);

    bool Active() const { return !queue_.empty(); }
    void Update(double realSeconds);
    void Draw(SceneRenderer& painter) const;
    // Takes a press while a dialog is up, so nothing beneath it reacts; false when none is up.
    bool Press(Vec2 point);
    // Enter (confirm) and Escape (not) on the dialog that is up: OK and Cancel, or closing a video.
    void Answer(bool confirm);

    // Where the buttons are, in scene units of the 1280 x 720 reference.
    static Box OkButton();
    static Box CancelButton();
    static Box CloseButton();

private:
    struct Pending {
        bool video = false;
        std::string title, account;
        double remaining = 0, elapsed = 0;
        std::function<void(bool)> done;
    };
    void Finish(bool outcome);

    std::deque<Pending> queue_;
};

} // namespace desktop
