// The game in a browser page: the window on the page's canvas, frames on the browser's animation
// frames, touch and the phone's keyboard, and the console for the page's script.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine.h"

namespace web {

struct WebOptions {
    // The virtual clock of the console: frames run only when a command (wait, until) asks for them.
    bool automate = false;
    // Starts a console command line: its reply, or nothing while it still has frames to run.
    std::function<std::optional<std::string>(const std::string& line)> begin;
    // The reply of the command begun last once it is done; otherwise runs its next frame.
    std::function<std::optional<std::string>()> advance;
    // The page is hidden or closed (the phone's home button, a reload, a discarded tab).
    std::function<void()> hidden;
    // Whether leaving the page now would break off something under way (a roll), to ask first.
    std::function<bool()> busy;
    // The page's own words in the player's language: the portrait hint and the question before leaving.
    std::function<std::string()> turnHint, leaveQuestion;
};

// Opens the window on the canvas, starts the scene and hands the frames to the browser, then returns;
// the game goes on for as long as the page is open. Returns an error text when it cannot start.
std::string RunWeb(platform::Engine& engine, WebOptions options);

// Tells the page that the game could not start, and why: the page shows it and knifecase.ready fails.
void ShowStartFailure(const std::string& error);

// The browser's language, as "ru-RU".
std::string BrowserLanguage();
// The address the page came from, as "http://host:port": the game's backend.
std::string PageOrigin();

// The browser's storage for this site under `key`, which keeps the device's values between visits (a
// browser that refuses it, as some private windows do, keeps them for the visit alone).
platform::LocalKeeper BrowserStorage(const std::string& key);

// The player's files in the page: downloads, and the browser's file picker answering on the main loop.
platform::PlayerFiles BrowserFiles(platform::Engine& engine);

} // namespace web
