// Drawing and clicks of the simulated client screens, laid out on the reference size.
#include "platform/desktop/dialogs.h"

#include <cmath>

namespace desktop {

using platform::Color;

namespace {
// Scene units with y growing upward: the buttons at y 255 to 310 sit just above the panel's lower
// edge at 230, and the title at 420 to 475 near its top.
constexpr Box kPanel{{380, 230}, {900, 490}};
constexpr Box kScreen{{0, 0}, {1280, 720}};
constexpr Color kInk{0.13f, 0.13f, 0.15f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr Color kAccent{0.16f, 0.45f, 0.85f, 1};

// The fill must come first, since each painter call is put on the screen at once and the label has
// to lie on top.
void Button(SceneRenderer& painter, const Box& box, const std::string& label, Color fill, Color ink,
            int size = 24) {
    painter.FillRect(box.min, box.max, fill);
    painter.Label(label, box.min, box.max, size, ink);
}
} // namespace

// Draw and Press both take their rectangles from here, so a moved button is drawn and clicked in
// the same place.
Box Dialogs::OkButton() {
    return {{730, 255}, {870, 310}};
}
Box Dialogs::CancelButton() {
    return {{570, 255}, {710, 310}};
}
Box Dialogs::CloseButton() {
    return {{1200, 640}, {1260, 700}};
}

void Dialogs::AskAccount(std::string title, std::string account, std::function<void(bool ok)> done) {
    queue_.push_back(Pending{false, std::move(title), std::move(account), 0, 0, std::move(done)});
}

void Dialogs::PlayVideo(double seconds, std::function<void(bool finished)> done) {
    queue_.push_back(Pending{true, "Rewarded video", "", seconds, 0, std::move(done)});
}

void Dialogs::Finish(bool outcome) {
    // The entry leaves the queue before its callback runs, so the callback may queue another
    // dialog without disturbing this one.
    Pending finished = std::move(queue_.front());
    queue_.pop_front();
    if (finished.done) finished.done(outcome);
}

void Dialogs::Update(double realSeconds) {
    // Only the front entry counts down; a video waiting behind it keeps its full time.
    if (queue_.empty() || !queue_.front().video) return;
    Pending& video = queue_.front();
    video.elapsed += realSeconds;
    video.remaining -= realSeconds;
    // Finish removes the entry that video refers to, so nothing may use the reference after this.
    if (video.remaining <= 0) Finish(true);
}

bool Dialogs::Press(Vec2 point) {
    if (queue_.empty()) return false;
    if (queue_.front().video) {
        if (CloseButton().Contains(point)) Finish(false);
    } else if (OkButton().Contains(point)) {
        Finish(true);
    } else if (CancelButton().Contains(point)) {
        Finish(false);
    }
    // A press that misses the buttons is still taken.
    return true;
}

void Dialogs::Answer(bool confirm) {
    if (queue_.empty()) return;
    if (queue_.front().video) {
        // Confirming does nothing on a video, so Enter cannot skip the countdown.
        if (!confirm) Finish(false);
    } else {
        Finish(confirm);
    }
}

void Dialogs::Draw(SceneRenderer& painter) const {
    if (queue_.empty()) return;
    const Pending& top = queue_.front();
    if (top.video) {
        // A band of colour sweeping across stands in for the picture.
        const float t = static_cast<float>(top.elapsed);
        painter.FillRect(kScreen.min, kScreen.max, {0.05f, 0.05f, 0.08f, 1});
        // The left edge runs from -400 to 1280, so the band enters and leaves fully off screen;
        // one pass takes 1680 / 320 = 5.25 s.
        const float x = std::fmod(t * 320, 1280 + 400) - 400;
        painter.FillRect({x, 200}, {x + 400, 520},
                         {0.5f + 0.5f * std::sin(t), 0.5f + 0.5f * std::sin(t + 2.1f),
                          0.5f + 0.5f * std::sin(t + 4.2f), 1});
        painter.Label(top.title, {0, 320}, {1280, 400}, 44, kWhite, platform::TextAnchor::MiddleCenter, true);
        // Rounded up: 4.2 s left shows 5.
        const int seconds = static_cast<int>(std::ceil(top.remaining));
        painter.Label("Reward in " + std::to_string(seconds) + " s", {30, 650}, {600, 700}, 26, kWhite,
                      platform::TextAnchor::MiddleLeft);
        Button(painter, CloseButton(), "\u00D7", {0.25f, 0.25f, 0.28f, 1}, kWhite, 44);
        return;
    }
    painter.FillRect(kScreen.min, kScreen.max, {0, 0, 0, 0.55f});
    painter.FillRect(kPanel.min, kPanel.max, {0.96f, 0.96f, 0.97f, 1});
    painter.Label(top.title, {400, 420}, {880, 475}, 28, kInk, platform::TextAnchor::MiddleCenter, true);
    painter.Label(top.account, {400, 330}, {880, 410}, 22, kInk);
    Button(painter, CancelButton(), "Cancel", {0.85f, 0.85f, 0.87f, 1}, kInk);
    Button(painter, OkButton(), "OK", kAccent, kWhite);
}

} // namespace desktop
